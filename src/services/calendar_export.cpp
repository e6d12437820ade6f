/*
 * Turns one event into the text of an iCalendar file or into a link with the same data, and saves
 * such a text to disk. Both forms take their times from icsUtcStamp and end 3600 seconds after the
 * start, but each has its own escaping: escapeIcs for the file, formEncode for the link. The
 * writer does not look into the text it is given and reports failure only through an empty path.
 */
#include "services/calendar_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
// Fills with zeros on the left but never cuts: 7 gives "07", 123 stays "123".
QString pad(int n, int width = 2)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// application/x-www-form-urlencoded, one component.
QString formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Works on UTF-8 bytes, not characters, so "é" (C3 A9) becomes "%C3%A9".
    for (const char c : text.toUtf8()) {
        // Where char is signed, a byte such as 0xC3 would be negative and index before the start
        // of hex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}
} // namespace

QString icsUtcStamp(const DateTime &value)
{
    // The closing Z promises UTC, so the conversion comes first and may change the date: 00:30 on
    // 1 March 2025 at UTC+2 gives 20250228T223000Z.
    const DateTime u = value.toUtc();
    return QString::number(u.year()) + pad(u.month()) + pad(u.day()) + u'T' + pad(u.hour()) + pad(u.minute()) +
           pad(u.second()) + u'Z';
}

QString escapeIcs(QString text)
{
    // A line break typed on Windows (CR LF) or an old Mac (CR) is one line feed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Backslashes are doubled before the steps below add their own; done later, the "\," made from
    // a comma would become "\\,".
    text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    text.replace(QStringLiteral(","), QStringLiteral("\\,"));
    text.replace(QStringLiteral(";"), QStringLiteral("\\;"));
    return text;
}

QString icsText(const CalendarEvent &event, const QString &uid, const DateTime &stamp)
{
    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//HEARTHBOX//EN"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + uid,
        QStringLiteral("DTSTAMP:") + icsUtcStamp(stamp),
        QStringLiteral("DTSTART:") + icsUtcStamp(event.start),
        QStringLiteral("DTEND:") + icsUtcStamp(event.start.addSeconds(3600)),
        QStringLiteral("SUMMARY:") + escapeIcs(event.title),
    };
    if (!event.details.isEmpty())
        lines.append(QStringLiteral("DESCRIPTION:") + escapeIcs(event.details));
    lines.append(QStringLiteral("END:VEVENT"));
    lines.append(QStringLiteral("END:VCALENDAR"));
    return lines.join(QStringLiteral("\r\n"));
}

QString calendarTemplateLink(const QString &host, const CalendarEvent &event)
{
    const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("action"), QStringLiteral("TEMPLATE")},
        {QStringLiteral("text"), event.title},
        {QStringLiteral("dates"), icsUtcStamp(event.start) + u'/' + icsUtcStamp(event.start.addSeconds(3600))},
        {QStringLiteral("details"), event.details},
    };
    QStringList query;
    // Values are encoded one by one, so an "&" in a title becomes %26 and cannot start a new pair;
    // the slash between the two dates becomes %2F.
    for (const auto &[key, value] : pairs)
        query.append(value.isEmpty() ? formEncode(key) : formEncode(key) + u'=' + formEncode(value));
    return QStringLiteral("https://") + host + QStringLiteral("/calendar/render?") + query.join(u'&');
}

QString writeIcsFile(const QString &folder, const QString &text, qint64 msSinceEpoch)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // Two exports within one millisecond must not write over each other.
    QString path;
    // If event_1000.ics exists, event_1001.ics is tried next.
    for (qint64 ms = msSinceEpoch;; ++ms) {
        path = QDir(folder).filePath(QStringLiteral("event_") + QString::number(ms) + QStringLiteral(".ics"));
        if (!QFileInfo::exists(path))
            break;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no half-written .ics behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}
