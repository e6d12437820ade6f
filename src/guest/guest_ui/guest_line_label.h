#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// A plain-text label on one line (no wrapping) in one font and colour, named
// `objectName` when one is given, its text placed by `align` (a row taller
// than the text shows it in the middle unless told to keep it at the top).
// Its text is never read as HTML, and it stays as wide as its text: a screen
// that wants a wrapped block uses `guestTextLabel` (guest_style.h).
QLabel *guestLineLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {},
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
