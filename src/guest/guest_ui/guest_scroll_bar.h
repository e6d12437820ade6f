#pragma once

#include "guest/guest_ui/guest_palette.h"

class QAbstractScrollArea;

// Gives both scroll bars of `area` the design's thin look: `thickness` pixels
// across with a 2-px margin, a transparent groove without arrows, and a
// rounded handle in the muted text colour at 45 % (dark designs so never show
// the platform's light bar). Call it again with the new palette when the
// design changes.
void guestThinScrollBars(QAbstractScrollArea *area, const GuestPalette &palette, int thickness = 10);
