#pragma once

#include <QCoroTask>

// Stores the session's display settings (language, date format, design and
// colour indexes) as the preferences record. The values are read before the
// first wait, so each call writes the values of the moment it started. A
// failure of the preferences store is logged and goes no further: the values
// stay in the session store for this run. Callers may start it and go on.
QCoro::Task<void> guestSaveSettings();
