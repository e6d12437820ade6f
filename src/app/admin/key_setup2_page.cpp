/*
 * Puts the key page under a title bar and a thin line, on the decorated background of the current
 * design. The constructor builds everything once, from top to bottom, and reads the language and
 * the palette at that moment, so a later change of either does not reach an open page. The
 * embedded key page does the work; this page adds the way back and the width limit.
 */
#include "app/admin/key_setup2_page.h"

#include "app/admin/admin_key_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "ui_base/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// The match is exact: "FR" or "fr-CA" gives the English title.
QString KeySetup2Page::title(const QString &language)
{
    if (language == u"fr")
        return QStringLiteral("Votre clé personnelle");
    if (language == u"es")
        return QStringLiteral("Tu clave personal");
    return QStringLiteral("Your Personal Key");
}

KeySetup2Page::KeySetup2Page(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("KeySetup2Page"));
    const GuestPalette palette = guestPalette();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("keySetupBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    row->setSpacing(8);
    auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), [this] {
                                         // Without a navigator, as when the page stands alone, the
                                         // button does nothing.
                                         if (Navigator *nav = navigator())
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);
    const QString text = title(MemoryDataProvider::instance().language());
    QLabel *label = guestTextLabel(text, guestFont(19, 700), palette.text);
    label->setObjectName(QStringLiteral("keySetupTitle"));
    label->setWordWrap(false);
    label->setAccessibleName(text);
    row->addWidget(label, 1, Qt::AlignVCenter);
    col->addWidget(bar);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("keySetupDivider"));
    divider->setFixedHeight(1);
    // A plain widget paints its Window colour only when it fills its own background; without this
    // the line would not show.
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, palette.line);
    divider->setPalette(dp);
    col->addWidget(divider);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    m_keyPage = new AdminKeyPage(false);
    m_keyPage->setMaximumWidth(bodyMaxWidth);
    // The side stretches of 0 take space only once the key page has reached its 860 pixels. In a
    // page 1000 wide, 980 are left inside the margins, so 60 go to each side; in a narrower one
    // the key page gets the full width.
    body->addStretch(0);
    body->addWidget(m_keyPage, 1);
    body->addStretch(0);
    col->addLayout(body, 1);
}

void KeySetup2Page::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painted before the children, so the bar and the key page lie over it.
    p.fillRect(rect(), getDecorationMain(guestDesign()));
}
