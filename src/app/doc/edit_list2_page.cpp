#include "app/doc/edit_list2_page.h"

#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"

#include <QVBoxLayout>

// Least form: a back link on the design's background.
EditList2Page::EditList2Page(QString title, QStringList keys, QString type, quint32 chipColor, quint32 chipTextColor, QWidget *parent) : Page(parent), m_title(std::move(title)), m_keys(std::move(keys)), m_type(std::move(type)), m_chipColor(std::move(chipColor)), m_chipTextColor(std::move(chipTextColor))
{
    setObjectName(QStringLiteral("EditList2Page"));
    setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(32, 24, 32, 24);
    auto *back = new GuestBackLink(palette, guestT(QStringLiteral("back")), [this] {
        if (Navigator *nav = navigator())
            nav->pop();
    });
    back->setObjectName(QStringLiteral("back"));
    col->addWidget(back, 0, Qt::AlignLeft);
    col->addStretch(1);
}
