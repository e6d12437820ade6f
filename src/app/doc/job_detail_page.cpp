#include "app/doc/job_detail_page.h"

#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"

#include <QVBoxLayout>

// Least form: a back link on the design's background.
JobDetailPage::JobDetailPage(QString keyJob, bool fullPage, QString doneLabel, std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent) : Page(parent), m_keyJob(std::move(keyJob)), m_fullPage(std::move(fullPage)), m_doneLabel(std::move(doneLabel)), m_onDone(std::move(onDone)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("JobDetailPage"));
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
