/*
 * Styles the two scroll bars of an area with one style sheet each, built from the same handle
 * colour and thickness, so the bars differ only in axis.
 */
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void guestThinScrollBars(QAbstractScrollArea *area, const GuestPalette &palette, int thickness)
{
    // HexArgb puts the alpha first (#AARRGGBB), so the handle stays translucent; a plain name()
    // would drop it.
    const QString handle = guestcolor::withOpacity(palette.textMuted, 0.45).name(QColor::HexArgb);
    // arg() fills the lowest-numbered marker left, so the handle colour goes to %1 although %2
    // stands earlier in the text.
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:%2px;margin:2px}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:3px;min-height:40px}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent}")
            .arg(handle)
            .arg(thickness));
    area->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{background:transparent;height:%2px;margin:2px}"
                       "QScrollBar::handle:horizontal{background:%1;border-radius:3px;min-width:40px}"
                       "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0}"
                       "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent}")
            .arg(handle)
            .arg(thickness));
}
