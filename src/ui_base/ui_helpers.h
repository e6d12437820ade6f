#pragma once

// The shared ways every screen talks to the member: the two transient
// notices and the opening of links.

#include "models/design_model.h"

#include <QBrush>
#include <QString>

#include <exception>

// The red error notice (title "Error", an alert bell, 5 seconds) in the
// current window. An empty text shows nothing, so a reply's message can be
// passed without testing it.
void displayErrorMessage(const QString &message);
// The same for `seconds` seconds (a long text that must be read whole).
void displayErrorMessage(const QString &message, int seconds);
// How long a notice of `text` stays so that it can be read: 5 seconds, and
// one more for each 15 characters past the first 75.
int readingSeconds(const QString &text);
// The text of a raised failure, as a notice shows it.
inline QString exceptionText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The green success notice (title "Hearthbox", no icon) for `seconds` seconds.
void displaySuccessMessage(const QString &message, int seconds = 5);

// Opens a web, e-mail or telephone link (http, https, mailto, tel) with the
// system's handler. A link of any other scheme, or one the system cannot
// open, gives the error notice "Could not launch this url!"; a text that is
// not a link at all is ignored.
void openUrl(const QString &url);

// The plain page background of a design: a top-left to bottom-right gradient
// whose two stops are both the design's background colour. Fill a widget's
// rectangle with it.
QBrush getDecorationMain(const DesignModel &design);
