#pragma once

#include <QColor>
#include <QList>

#include <algorithm>

#include "models/design_model.h"

// Colour arithmetic of the design kit. Channels are fractions of 1.
namespace guestcolor {
// a mixed t of the way towards b, channel by channel (alpha included), clamped.
QColor mix(const QColor &a, const QColor &b, double t);
// The colour with its alpha replaced by `opacity`.
QColor withOpacity(const QColor &c, double opacity);
// WCAG 2.0 relative luminance of the colour's red, green and blue.
double relativeLuminance(const QColor &c);
// The hue turned by `degrees` in HSL, saturation, lightness and alpha kept,
// rounded to 8-bit channels.
QColor turnHue(const QColor &c, double degrees);
} // namespace guestcolor

// The colour roles of one design, as every kit control draws them. A screen
// computes it once per build (guestPalette()) and hands it to its controls.
struct GuestPalette {
    bool isDark = false;
    QColor background;
    QColor surface;
    QColor card;
    QColor text;
    QColor textMuted;
    QColor textSoft;
    QColor line;
    QColor accent;
    QColor button;
    QColor onButton;
    QColor link;
    QColor focus;
    QColor error;
    QColor backdropBase;
    QList<QColor> auroraColors;

    static GuestPalette of(const DesignModel &design);

    bool operator==(const GuestPalette &other) const = default;
};

// The design at `index`, clamped into the table (below 0: the first, past
// the end: the last).
const DesignModel &guestDesignAt(int index);
// The current design: the session's design index, clamped.
const DesignModel &guestDesign();
// The palette of the current design; every screen takes it once per build.
GuestPalette guestPalette();
