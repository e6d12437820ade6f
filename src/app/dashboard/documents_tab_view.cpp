#include "app/dashboard/documents_tab_view.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/home_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DocumentsTabView::DocumentsTabView(Dashboard2Page *home, bool compact, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("documentsTab"));
    const GuestPalette palette = guestPalette();
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    const int side = compact ? 16 : 32;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(side, 16, side, compact ? 110 : 40);
    col->setSpacing(compact ? 12 : 18);

    for (QWidget *banner : home->banners(store.inProgress(), store.newDocsAvailable()))
        col->addWidget(banner);

    if (home->isArchiveLoading() || home->isReloading()) {
        auto *loader = new GuestOrbitLoader(palette.accent, 44);
        loader->setObjectName(QStringLiteral("documentsLoader"));
        col->addSpacing(24);
        col->addWidget(loader, 0, Qt::AlignHCenter);
    } else if (home->showsProcessingCard()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(compact ? 12 : 18);
        auto *card = new HomeProcessingCard(palette, Dashboard2Page::t(QStringLiteral("processing")),
                                            Dashboard2Page::t(QStringLiteral("processing_hint")));
        card->setFixedSize(compact ? 240 : 272, compact ? 252 : 276);
        row->addWidget(card);
        row->addStretch(1);
        col->addLayout(row);
    }
    col->addStretch(1);
}
