#pragma once

// Putting a task into the member's own calendar as a one-hour event from its
// due date: the calendar service's event-template link and the iCalendar
// (RFC 5545) file. Texts only, and the file writing; opening them is the
// screen's.

#include "models/date_time.h"

#include <QString>

// The instant in UTC as yyyyMMddTHHmmssZ.
QString icsUtcStamp(const DateTime &value);

// iCalendar text escaping: line breaks (CR LF, CR or LF) become "\n", and a
// backslash, comma or semicolon gets a backslash before it.
QString escapeIcs(QString text);

// The fields of one calendar event; the end is the start plus 3600 seconds.
struct CalendarEvent {
    DateTime start;
    QString title;   // already trimmed
    QString details; // already trimmed; may be empty
};

// The calendar file's text: its lines joined by CR LF, none after the last;
// no DESCRIPTION line when the details are empty.
QString icsText(const CalendarEvent &event, const QString &uid, const DateTime &stamp);

// "https://<host>/calendar/render?action=TEMPLATE&text=..&dates=../..&details=..",
// each key and value form-encoded (UTF-8, unreserved kept, blank as "+",
// every other byte as %XX); an empty value leaves the key alone.
QString calendarTemplateLink(const QString &host, const CalendarEvent &event);

// Writes the text as UTF-8 (no byte-order mark) to
// <folder>/event_<msSinceEpoch>.ics (the next free millisecond when that file
// exists already); the path written, or "" when the folder
// is missing or the write fails.
QString writeIcsFile(const QString &folder, const QString &text, qint64 msSinceEpoch);
