/*
 * Formats dates for display, reads loosely typed JSON into dates and lists, and makes record and
 * type keys. The formatting overloads without a format fetch it from the session store and pass it
 * on. All of them end in datePart, which expects a value already converted to local time.
 */
#include "helpers/helpers.h"

#include "helpers/secure_random.h"
#include "providers/memory_data_provider.h"

#include <cmath>

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString datePart(const DateTime &local, const QString &dateFormat)
{
    const QString year = QStringLiteral("%1").arg(local.year(), 4, 10, QLatin1Char('0'));
    const QString month = twoDigits(local.month());
    const QString day = twoDigits(local.day());
    if (dateFormat == kDateFormatUsa)
        return month + u'/' + day + u'/' + year;
    return day + u'/' + month + u'/' + year;
}

} // namespace

QString formatDate(const DateTime &value, const QString &dateFormat)
{
    const DateTime local = value.toLocal();
    QString out = datePart(local, dateFormat);
    // Seconds and smaller units do not count: 00:00:30 is still "midnight".
    if (local.hour() != 0 || local.minute() != 0)
        out += u' ' + twoDigits(local.hour()) + u':' + twoDigits(local.minute());
    return out;
}

QString formatDateOnly(const DateTime &value, const QString &dateFormat)
{
    return datePart(value.toLocal(), dateFormat);
}

QString formatDate(const DateTime &value) { return formatDate(value, MemoryDataProvider::instance().dateFormat()); }

QString formatDateOnly(const DateTime &value)
{
    return formatDateOnly(value, MemoryDataProvider::instance().dateFormat());
}

DateTime parseDate(const Json &value)
{
    // An object or an array never reads as a date: its text form is not made.
    const QString text = value.is_null() || value.is_structured() ? QString() : jsonTextForm(value);
    const auto parsed = DateTime::parse(text);
    // An unreadable value becomes the moment of the call, so reading it twice can give two
    // different dates.
    return parsed ? *parsed : DateTime::nowLocal();
}

QStringList stringList(const Json &value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &e : value)
        out.append(jsonTextForm(e));
    return out;
}

QString docTypeKey(const DocModel &doc) { return doc.typeDocument().trimmed().toLower(); }

QString generateKey()
{
    QByteArray b = secure_random::bytes(16);
    // The mask keeps the low four bits and the OR sets the high ones: 0xAB becomes 0x4B.
    b[6] = char((uchar(b[6]) & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so the seventeenth digit is 8, 9, a or b: 0xFF becomes 0xBF.
    b[8] = char((uchar(b[8]) & 0x3F) | 0x80); // RFC 4122 variant
    const QString hex = QString::fromLatin1(b.toHex());
    // The 32 digits are cut into groups of 8, 4, 4, 4 and 12.
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

