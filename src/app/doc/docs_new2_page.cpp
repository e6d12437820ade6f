#include "app/doc/docs_new2_page.h"

#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"

#include <QVBoxLayout>

DocsNew2Page::DocsNew2Page(std::optional<DocModel> doc, QStringList paths, QWidget *parent)
    : Page(parent), m_doc(std::move(doc)), m_paths(std::move(paths))
{
    setObjectName(QStringLiteral("DocsNew2Page"));
    setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    pal.setColor(QPalette::WindowText, palette.text);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(32, 24, 32, 24);
    col->setSpacing(16);
    auto *back = new GuestBackLink(palette, guestT(QStringLiteral("back")), [this] {
        if (Navigator *nav = navigator())
            nav->pop();
    });
    back->setObjectName(QStringLiteral("back"));
    col->addWidget(back, 0, Qt::AlignLeft);
    col->addStretch(1);
}
