/*
 * Converts between ISO 8601 text, calendar fields, QDateTime and a single 64-bit count of
 * microseconds. Parsed text and separate fields are range-checked, turned into days since
 * 1970-01-01 and combined with the time of day; the getters and toIso undo this with the same
 * calendar arithmetic. The system's zone rules come in only when a local value is turned into an
 * instant or back, which comparing local values also does.
 */
#include "models/date_time.h"

#include <QTimeZone>

#include <limits>

namespace {

constexpr qint64 kUsPerSec = 1000000;
constexpr qint64 kUsPerDay = 86400 * kUsPerSec;

// C++ division cuts toward zero, which would put times before 1970 on the wrong day. This steps
// down when the signs differ and a remainder is left: -1 divided by kUsPerDay gives -1, and
// floorMod then gives 86399999999, the last microsecond of 1969-12-31.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March so that the leap day comes last; January and February belong to
    // the year before. 2024-02-29 becomes day 365, counted from 0, of year 2023.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, after which the calendar repeats; 719468 is the number
    // of days from 0000-03-01 to 1970-01-01.
    return era * 146097 + qint64(doe) - 719468;
}

struct Civil {
    qint64 y;
    unsigned m;
    unsigned d;
};

Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out the leap days passed so far in the era, so that dividing by 365
    // does not run ahead into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// The toolkit's calendar has no year 0: 1 BC is its year -1, while it is
// year 0 of the proleptic Gregorian calendar used here.
int toolkitYear(qint64 y) { return int(y <= 0 ? y - 1 : y); }

// The wall-clock microseconds of a proleptic Gregorian date and time, or
// nullopt when they do not fit. A margin of two days is kept at both ends so
// that zone conversions and day arithmetic near the edge cannot overflow.
std::optional<qint64> wallClockMicros(qint64 year, unsigned month, unsigned day, qint64 inDayMicros)
{
    // About 106.75 million days either side of 1970, less than a six-digit year can express: year
    // 999999 lies some 364 million days out and gives nullopt.
    constexpr qint64 kLimitDays = std::numeric_limits<qint64>::max() / kUsPerDay - 2;
    const qint64 days = daysFromCivil(year, month, day);
    if (days > kLimitDays || days < -kLimitDays)
        return std::nullopt;
    return days * kUsPerDay + inDayMicros;
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Indexes a table with m, so m must already be 1 to 12; the callers test the month first in the
// same condition.
unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Local wall-clock microseconds (naive) -> instant, through the system zone.
qint64 localNaiveToInstant(qint64 naive)
{
    const qint64 days = floorDiv(naive, kUsPerDay);
    const qint64 inDay = floorMod(naive, kUsPerDay);
    const Civil c = civilFromDays(days);
    const qint64 ms = inDay / 1000;
    const QDateTime dt(QDate(toolkitYear(c.y), int(c.m), int(c.d)),
                       QTime(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)),
                       Qt::LocalTime);
    if (!dt.isValid()) {
        // A wall time inside a daylight-saving gap: take it as standard time.
        const QDateTime base(QDate(toolkitYear(c.y), int(c.m), int(c.d)), QTime(0, 0), Qt::LocalTime);
        // The offset at that day's midnight, before a gap later in the day. With +01:00 at
        // midnight, 02:30 becomes 01:30 UTC, which reads back as 03:30 summer time.
        const qint64 offset = base.isValid() ? base.offsetFromUtc() : 0;
        return naive - offset * kUsPerSec;
    }
    // Qt works in milliseconds here, so the last three microsecond digits are added back
    // separately.
    return dt.toMSecsSinceEpoch() * 1000 + inDay % 1000;
}

qint64 instantToLocalNaive(qint64 us)
{
    const qint64 ms = floorDiv(us, 1000);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const qint64 offset = dt.isValid() ? dt.offsetFromUtc() : 0;
    return us + offset * kUsPerSec;
}

// A read position over char or UTF-16 text. take() moves only on a match, while number(n) checks
// nothing: the caller must first have seen at least n digits through digitsAhead().
template <typename Ch>
struct Cursor {
    const Ch *p;
    const Ch *end;
    bool atEnd() const { return p == end; }
    bool peek(char c) const { return p != end && *p == Ch(c); }
    bool take(char c)
    {
        if (peek(c)) {
            ++p;
            return true;
        }
        return false;
    }
    bool isDigitAt(const Ch *q) const { return q < end && *q >= Ch('0') && *q <= Ch('9'); }
    int digitsAhead() const
    {
        int n = 0;
        while (isDigitAt(p + n))
            ++n;
        return n;
    }
    qint64 number(int n)
    {
        qint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (p[i] - Ch('0'));
        p += n;
        return v;
    }
};

template <typename Ch>
std::optional<DateTime> parseImpl(const Ch *begin, const Ch *end)
{
    Cursor<Ch> c{begin, end};
    int sign = 1;
    if (c.take('-'))
        sign = -1;
    else
        c.take('+');
    // The year is four to six digits; with hyphens omitted the month and day
    // follow directly, so the run of digits decides how many belong to it.
    int run = c.digitsAhead();
    // "2024-03-15" starts with a run of 4 ended by a hyphen, all of it year; "20240315" has a run
    // of 8, less 4 for month and day. An empty text gives -4 and fails the check below.
    int yearDigits;
    if (c.p + run < c.end && *(c.p + run) == Ch('-'))
        yearDigits = run;
    else
        yearDigits = run - 4;
    if (yearDigits < 4 || yearDigits > 6)
        return std::nullopt;
    const qint64 year = sign * c.number(yearDigits);
    c.take('-');
    if (c.digitsAhead() < 2)
        return std::nullopt;
    const int month = int(c.number(2));
    c.take('-');
    if (c.digitsAhead() < 2)
        return std::nullopt;
    const int day = int(c.number(2));
    if (c.digitsAhead() != 0)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    qint64 micro = 0;
    bool hasZone = false;
    qint64 offsetMinutes = 0;
    if (!c.atEnd()) {
        if (!(c.take('T') || c.take(' ')))
            return std::nullopt;
        if (c.digitsAhead() < 2)
            return std::nullopt;
        hour = int(c.number(2));
        // Kept so that a colon without two digits after it is given back: "T10:" then stops at the
        // colon and fails, while "T10+02" goes on to the zone.
        const Ch *save = c.p;
        c.take(':');
        if (c.digitsAhead() >= 2) {
            minute = int(c.number(2));
            const Ch *save2 = c.p;
            c.take(':');
            if (c.digitsAhead() >= 2) {
                second = int(c.number(2));
                if (c.peek('.') || c.peek(',')) {
                    ++c.p;
                    const int n = c.digitsAhead();
                    if (n == 0)
                        return std::nullopt;
                    // Always six rounds, so a short fraction is scaled up and a long one cut, not
                    // rounded: .5 gives 500000 and .1234567 gives 123456.
                    for (int i = 0; i < 6; ++i) {
                        micro *= 10;
                        if (i < n)
                            micro += c.p[i] - Ch('0');
                    }
                    c.p += n;
                }
            } else {
                c.p = save2;
            }
        } else {
            c.p = save;
        }
        if (c.digitsAhead() != 0)
            return std::nullopt;
        if (!c.atEnd()) {
            c.take(' ');
            if (c.take('Z') || c.take('z')) {
                hasZone = true;
            } else if (c.peek('+') || c.peek('-')) {
                const int osign = c.peek('-') ? -1 : 1;
                ++c.p;
                if (c.digitsAhead() < 2)
                    return std::nullopt;
                const qint64 oh = c.number(2);
                qint64 om = 0;
                c.take(':');
                if (c.digitsAhead() >= 2)
                    om = c.number(2);
                if (oh > 23 || om > 59)
                    return std::nullopt;
                hasZone = true;
                offsetMinutes = osign * (oh * 60 + om);
            } else {
                return std::nullopt;
            }
            if (!c.atEnd())
                return std::nullopt;
        }
    }
    // Ranges are tested once the syntax is accepted. Hour 24 and second 60 are refused.
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    const std::optional<qint64> naive = wallClockMicros(year, unsigned(month), unsigned(day),
                                                        ((hour * 60 + minute) * 60 + second) * kUsPerSec + micro);
    if (!naive)
        return std::nullopt;
    // A positive offset is ahead of UTC, so the offset is subtracted: 12:00+02:00 is held as 10:00
    // UTC. It stays under one day, within the margin that wallClockMicros leaves.
    if (hasZone)
        return DateTime::fromWallClockMicros(*naive - offsetMinutes * 60 * kUsPerSec, true);
    return DateTime::fromWallClockMicros(*naive, false);
}

} // namespace

std::optional<DateTime> DateTime::fromFields(int year, int month, int day, int hour, int minute, int second,
                                             int microsecond, bool utc)
{
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || microsecond < 0
        || microsecond > 999999)
        return std::nullopt;
    const std::optional<qint64> v = wallClockMicros(
        year, unsigned(month), unsigned(day), ((qint64(hour) * 60 + minute) * 60 + second) * kUsPerSec + microsecond);
    if (!v)
        return std::nullopt;
    return DateTime(*v, utc);
}

DateTime DateTime::nowUtc() { return DateTime(QDateTime::currentMSecsSinceEpoch() * 1000, true); }

DateTime DateTime::nowLocal() { return nowUtc().toLocal(); }

// Only a UTC value stays UTC; one in another zone or with a fixed offset keeps its instant but is
// held in this system's local time.
DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    const DateTime utc(dt.toMSecsSinceEpoch() * 1000, true);
    return dt.timeSpec() == Qt::UTC ? utc : utc.toLocal();
}

DateTime DateTime::toUtc() const { return m_utc ? *this : DateTime(localNaiveToInstant(m_us), true); }

DateTime DateTime::toLocal() const { return m_utc ? DateTime(instantToLocalNaive(m_us), false) : *this; }

qint64 DateTime::toMicrosSinceEpoch() const { return m_utc ? m_us : localNaiveToInstant(m_us); }

qint64 DateTime::toMSecsSinceEpoch() const { return floorDiv(toMicrosSinceEpoch(), 1000); }

int DateTime::year() const { return int(civilFromDays(floorDiv(m_us, kUsPerDay)).y); }
int DateTime::month() const { return int(civilFromDays(floorDiv(m_us, kUsPerDay)).m); }
int DateTime::day() const { return int(civilFromDays(floorDiv(m_us, kUsPerDay)).d); }
int DateTime::hour() const { return int(floorMod(m_us, kUsPerDay) / (3600 * kUsPerSec)); }
int DateTime::minute() const { return int(floorMod(m_us, kUsPerDay) / (60 * kUsPerSec) % 60); }
int DateTime::second() const { return int(floorMod(m_us, kUsPerDay) / kUsPerSec % 60); }
int DateTime::microsecond() const { return int(floorMod(m_us, kUsPerSec)); }
// 1970-01-01 was a Thursday: day 0 gives (0 + 3) mod 7 + 1 = 4.
int DateTime::weekday() const { return int(floorMod(floorDiv(m_us, kUsPerDay) + 3, 7)) + 1; }

// Adds elapsed time: a local value goes through its instant, so the wall clock may move by more or
// less than `us` across a clock change. addDays instead shifts the wall clock and keeps the time
// of day.
DateTime DateTime::addMicroseconds(qint64 us) const
{
    if (m_utc)
        return DateTime(m_us + us, true);
    return DateTime(localNaiveToInstant(m_us) + us, true).toLocal();
}

DateTime DateTime::addDays(qint64 d) const { return DateTime(m_us + d * kUsPerDay, m_utc); }

std::string DateTime::toIsoStd() const
{
    const qint64 days = floorDiv(m_us, kUsPerDay);
    const qint64 inDay = floorMod(m_us, kUsPerDay);
    const Civil c = civilFromDays(days);
    char buf[48];
    char *p = buf;
    // Years outside 0 to 9999 get a sign and six digits, a form parse() reads back: year 12024 is
    // written +012024.
    if (c.y >= 0 && c.y <= 9999) {
        p += std::snprintf(p, 8, "%04d", int(c.y));
    } else {
        p += std::snprintf(p, 10, "%c%06lld", c.y < 0 ? '-' : '+', static_cast<long long>(c.y < 0 ? -c.y : c.y));
    }
    const qint64 secs = inDay / kUsPerSec;
    const qint64 us = inDay % kUsPerSec;
    p += std::snprintf(p, 32, "-%02u-%02uT%02d:%02d:%02d.%03d", c.m, c.d, int(secs / 3600), int(secs / 60 % 60),
                       int(secs % 60), int(us / 1000));
    if (us % 1000 != 0)
        p += std::snprintf(p, 8, "%03d", int(us % 1000));
    // The "Z" overwrites the zero that snprintf left; the string is built from buf up to p, so no
    // terminator is needed.
    if (m_utc)
        *p++ = 'Z';
    return std::string(buf, p);
}

QString DateTime::toIso() const { return QString::fromLatin1(toIsoStd()); }

QDateTime DateTime::toQDateTime() const
{
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(floorDiv(m_us, 1000), QTimeZone::utc());
    const qint64 days = floorDiv(m_us, kUsPerDay);
    const qint64 ms = floorMod(m_us, kUsPerDay) / 1000;
    const Civil c = civilFromDays(days);
    return QDateTime(QDate(toolkitYear(c.y), int(c.m), int(c.d)),
                     QTime(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)),
                     Qt::LocalTime);
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    return parseImpl(text.utf16(), text.utf16() + text.size());
}

// Both overloads run the same template. The grammar is pure ASCII, so the bytes need no UTF-8
// decoding.
std::optional<DateTime> DateTime::parse(const char *utf8, size_t size) { return parseImpl(utf8, utf8 + size); }
