/*
 * Builds the help page as a single column holding a back link, painted on the guest palette's
 * background.
 */
#include "app/help/admin_help.h"

#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"

#include <QVBoxLayout>

// Least form: a back link on the design's background.
AdminHelp::AdminHelp(std::optional<HelpTopic> topic, bool standalone, QWidget *parent)
    : Page(parent), m_topic(topic), m_standalone(standalone)
{
    setObjectName(QStringLiteral("AdminHelp"));
    // A plain child widget does not fill its background by itself; this makes Qt paint the Window
    // colour set below.
    setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(32, 24, 32, 24);
    // The navigator is looked up at the click, and without one the link does nothing.
    auto *back = new GuestBackLink(palette, guestT(QStringLiteral("back")), [this] {
        if (Navigator *nav = navigator())
            nav->pop();
    });
    back->setObjectName(QStringLiteral("back"));
    col->addWidget(back, 0, Qt::AlignLeft);
    col->addStretch(1);
}
