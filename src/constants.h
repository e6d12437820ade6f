#pragma once

#include <QString>

namespace constants {
// The application's version text, compared with the published version file.
inline const QString appVersion = QStringLiteral("1.0.0+37");
inline const QString appName = QStringLiteral("Hearthbox");
// The host of the calendar service's event-template page (the new-task
// screen's "add to a calendar" link).
inline const QString calendarTemplateHost = QStringLiteral("calendar.google.com");
} // namespace constants
