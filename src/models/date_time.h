#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

// An instant with microsecond precision that remembers whether it is held as
// local time or as UTC. This is the wire type of every record date: QDateTime
// keeps only milliseconds and parses another grammar, so it is used for zone
// arithmetic and display only.
//
// A local value keeps its wall-clock fields exactly as read, so a local text
// always writes back unchanged; conversions to UTC go through the system's
// time zone rules.
class DateTime {
public:
    // The epoch instant held as UTC. Records use nowLocal() for their empty form.
    DateTime() = default;

    static DateTime nowLocal();
    static DateTime nowUtc();
    static DateTime epochUtc() { return DateTime(0, true); }
    // The instant 0 of the epoch, converted to and held as local time.
    static DateTime epochLocal() { return epochUtc().toLocal(); }
    static DateTime fromMicrosSinceEpochUtc(qint64 us) { return DateTime(us, true); }
    static DateTime fromMicrosSinceEpochLocal(qint64 us) { return DateTime(us, true).toLocal(); }
    // Microseconds since 1970-01-01T00:00 on the wall clock of the given kind
    // (for UTC this is the instant itself).
    static DateTime fromWallClockMicros(qint64 us, bool utc) { return DateTime(us, utc); }
    static std::optional<DateTime> fromFields(int year, int month, int day, int hour = 0, int minute = 0,
                                              int second = 0, int microsecond = 0, bool utc = false);
    static DateTime fromQDateTime(const QDateTime &dt);

    // ISO 8601: a year of four to six digits (optionally signed), month and
    // day with or without hyphens; optionally "T" or a blank and a time of
    // hours with optional minutes and seconds (colons optional) and a fraction
    // after "." or "," kept to the microsecond; optionally "Z"/"z" or an
    // offset +hh, +hhmm or +hh:mm, which a blank may precede. With a zone the
    // value is held as UTC, otherwise as local time. Out-of-range fields fail.
    static std::optional<DateTime> parse(QStringView text);
    static std::optional<DateTime> parse(const char *utf8, size_t size);

    bool isUtc() const { return m_utc; }
    DateTime toUtc() const;
    DateTime toLocal() const;

    // The instant, in microseconds since 1970-01-01T00:00:00Z.
    qint64 toMicrosSinceEpoch() const;
    qint64 toMSecsSinceEpoch() const;

    // Fields of the value as held (local wall clock, or UTC).
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int microsecond() const;
    int weekday() const; // 1 = Monday ... 7 = Sunday

    DateTime addMicroseconds(qint64 us) const;
    DateTime addSeconds(qint64 s) const { return addMicroseconds(s * 1000000); }
    DateTime addDays(qint64 d) const;

    // yyyy-MM-ddTHH:mm:ss.mmm, three more digits when the microsecond part
    // is not zero, "Z" when held as UTC.
    QString toIso() const;
    std::string toIsoStd() const;
    // Millisecond precision, in the zone the value is held in.
    QDateTime toQDateTime() const;

    // Instants compare equal whatever zone they are held in.
    bool operator==(const DateTime &o) const { return toMicrosSinceEpoch() == o.toMicrosSinceEpoch(); }
    std::strong_ordering operator<=>(const DateTime &o) const { return toMicrosSinceEpoch() <=> o.toMicrosSinceEpoch(); }
    // Same instant, same zone kind and same fields.
    bool identical(const DateTime &o) const { return m_utc == o.m_utc && m_us == o.m_us; }

private:
    DateTime(qint64 us, bool utc) : m_us(us), m_utc(utc) {}
    // UTC: microseconds since the epoch. Local: wall-clock microseconds since
    // 1970-01-01T00:00 with no zone.
    qint64 m_us = 0;
    bool m_utc = true;
};
