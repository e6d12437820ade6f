/*
 * Turns the date texts of found items into date-times and date-times back into the texts, day
 * counts and colours the task screens show. parseTaskIsoDate is the single reader: candidateDate
 * joins a date and a time for it, and prefillDue tries an item's two texts before the first
 * candidate. The display functions convert to local time before they look at the hour or the day.
 * Nothing is kept between calls.
 */
#include "services/task_dates.h"

#include "helpers/helpers.h"

#include <QRegularExpression>

namespace {
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

std::optional<DateTime> parseTaskIsoDate(QStringView text)
{
    // Date (with or without hyphens, not mixed), then an optional time, then
    // an optional zone after the time.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:(\\d{4})-(\\d{2})-(\\d{2})|(\\d{4})(\\d{2})(\\d{2}))"
        "(?:[T ](\\d{2})(?::(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        "(Z|[+-]\\d{2}(?::\\d{2})?)?)?")));
    // The length limit keeps long free text away from the pattern; no accepted form comes near 64
    // characters.
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // Groups 1 to 3 are filled by the hyphenated form and 4 to 6 by the compact one, never both.
    const bool hyphens = m.capturedLength(1) > 0;
    const int year = m.captured(hyphens ? 1 : 4).toInt();
    const int month = m.captured(hyphens ? 2 : 5).toInt();
    const int day = m.captured(hyphens ? 3 : 6).toInt();
    const int hour = m.capturedLength(7) ? m.captured(7).toInt() : 0;
    const int minute = m.capturedLength(8) ? m.captured(8).toInt() : 0;
    const int second = m.capturedLength(9) ? m.captured(9).toInt() : 0;
    int micro = 0;
    // The fraction is cut or padded to six digits: "5" becomes 500000 and "123456789" becomes
    // 123456.
    if (m.capturedLength(10))
        micro = m.captured(10).left(6).leftJustified(6, QLatin1Char('0')).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QString zone = m.captured(11);
    // With a zone the fields are first taken as UTC; the offset is applied below.
    std::optional<DateTime> value = DateTime::fromFields(year, month, day, hour, minute, second, micro, !zone.isEmpty());
    if (!value || zone.isEmpty() || zone == QLatin1String("Z"))
        return value;
    const int offHours = zone.mid(1, 2).toInt();
    const int offMinutes = zone.size() > 3 ? zone.mid(4, 2).toInt() : 0;
    if (offHours > 23 || offMinutes > 59)
        return std::nullopt;
    // A zone ahead of UTC is subtracted: 10:00+02:00 gives 7200 seconds and so 08:00 UTC.
    const qint64 offset = (offHours * 60 + offMinutes) * 60;
    return value->addSeconds(zone.startsWith(QLatin1Char('+')) ? -offset : offset);
}

std::optional<DateTime> candidateDate(const TaskEventDateCandidateModel &candidate)
{
    if (candidate.date.isEmpty())
        return std::nullopt;
    QString text = candidate.date;
    if (!candidate.time.isEmpty())
        text += u' ' + candidate.time;
    return parseTaskIsoDate(text);
}

TaskPrefill prefillDue(const TaskEventItemModel &item, const QList<TaskEventDateCandidateModel> &candidates)
{
    const bool task = item.type == QLatin1String("task");
    const QString &first = task ? item.due : item.start;
    const QString &second = task ? item.start : item.due;
    TaskPrefill out;
    out.due = parseTaskIsoDate(first);
    // A text that is present but unreadable falls through to the second one just as an empty text
    // does.
    if (!out.due)
        out.due = parseTaskIsoDate(second);
    if (!out.due && !candidates.isEmpty()) {
        // The candidate is marked as selected only when its date could be read; otherwise both
        // fields stay empty.
        out.due = candidateDate(candidates.first());
        if (out.due)
            out.selectedCandidate = 0;
    }
    return out;
}

QString taskTimeOfDay(const DateTime &value, const QString &language)
{
    const DateTime local = value.toLocal();
    const int h = local.hour();
    if (language == QLatin1String("en")) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        return QString::number(h12) + u':' + twoDigits(local.minute()) + (h < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    }
    return twoDigits(h) + u':' + twoDigits(local.minute());
}

namespace {
QString dueText(const DateTime &value, const QString &language, const QString &dateFormat, const QString &at,
                const QString &gap)
{
    const DateTime local = value.toLocal();
    // Local midnight stands for a date without a time, so a task really due at 00:00 shows no time
    // either. Seconds are not looked at.
    if (local.hour() == 0 && local.minute() == 0)
        return formatDateOnly(local, dateFormat);
    return formatDateOnly(local, dateFormat) + gap + at + u' ' + taskTimeOfDay(local, language);
}
} // namespace

QString editorDueText(const DateTime &value, const QString &language, const QString &dateFormat, const QString &at)
{
    return dueText(value, language, dateFormat, at, QStringLiteral("  "));
}

QString newTaskDueText(const DateTime &value, const QString &language, const QString &dateFormat, const QString &at)
{
    return dueText(value, language, dateFormat, at, QStringLiteral(" "));
}

QString historyEntryTime(const DateTime &value, const QString &dateFormat)
{
    const DateTime local = value.toLocal();
    return formatDateOnly(local, dateFormat) + QStringLiteral(" · ") + twoDigits(local.hour()) + u':' +
           twoDigits(local.minute());
}

int calendarDaysFrom(const QDate &today, const QDate &day)
{
    return int(today.daysTo(day));
}

QDate heldDate(const DateTime &value)
{
    return QDate(value.year(), value.month(), value.day());
}

QDate localDate(const DateTime &value)
{
    return heldDate(value.toLocal());
}

QColor taskStatusColor(const QString &status, bool dark, const QColor &accent)
{
    // Status codes match in any case; a code not listed here gets the last colour.
    const QString code = status.toUpper();
    auto pick = [dark](QRgb d, QRgb l) { return QColor::fromRgba(dark ? d : l); };
    if (code == QLatin1String("COMPLETED"))
        return pick(0xFF69DB7C, 0xFF2B8A3E);
    if (code == QLatin1String("BLOCKED"))
        return pick(0xFFFF6B6B, 0xFFC92A2A);
    if (code == QLatin1String("INPROGRESS"))
        return pick(0xFF74C0FC, 0xFF1971C2);
    if (code == QLatin1String("INREVIEW"))
        return pick(0xFFDA77F2, 0xFF9C36B5);
    if (code == QLatin1String("PENDING"))
        return pick(0xFFFFC94D, 0xFFB7791F);
    if (code == QLatin1String("TODO"))
        return accent;
    return pick(0xFF91A7FF, 0xFF4263EB);
}

bool newTaskFormChanged(const TaskEventItemModel &item, const QString &title, const QString &description,
                        bool important, const QString &status, bool done)
{
    if (done)
        return false;
    // The snippet is the starting text of the description, so it is the one compared.
    return title.trimmed() != item.title.trimmed() || description.trimmed() != item.sourceSnippet.trimmed() ||
           important || status != QLatin1String("TODO");
}
