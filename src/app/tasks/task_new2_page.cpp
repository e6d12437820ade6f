#include "app/tasks/task_new2_page.h"

#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"

#include <QVBoxLayout>

// Least form: a back link on the design's background.
TaskNew2Page::TaskNew2Page(TaskEventItemModel item, DocModel doc, QWidget *parent)
    : Page(parent), m_item(std::move(item)), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("TaskNew2Page"));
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
