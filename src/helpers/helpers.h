#pragma once

// Shared helper functions: date display by the member's date format, lenient
// JSON values, record keys and design colours. They hold no state and touch
// neither the network nor the screen.

#include "models/date_time.h"
#include "models/design_model.h"
#include "models/doc_model.h"
#include "models/json_record.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The date format that puts the month first; any other value puts the day first.
inline const QString kDateFormatUsa = QStringLiteral("usa");

// The value in local time as "MM/dd/yyyy" ("usa") or "dd/MM/yyyy", followed by
// " HH:mm" unless its local hour and minute are both zero. Without a format,
// the session store's date format.
QString formatDate(const DateTime &value);
QString formatDate(const DateTime &value, const QString &dateFormat);
// The local date alone: "MM/dd/yyyy" ("usa") or "dd/MM/yyyy".
QString formatDateOnly(const DateTime &value);
QString formatDateOnly(const DateTime &value, const QString &dateFormat);

// Lenient date reader: the text form of the value (a string as it is) read as
// ISO 8601; a missing, null or unreadable value gives the current local time.
DateTime parseDate(const Json &value = Json());

// The text form of each element of a JSON array; anything else gives an
// empty list.
QStringList stringList(const Json &value = Json());

// The document's type (user-set, else found by the analysis), trimmed and in
// lower case: the key that groups and filters documents by type.
QString docTypeKey(const DocModel &doc);

// A new random UUID version 4, 36 lower-case characters with hyphens.
QString generateKey();

