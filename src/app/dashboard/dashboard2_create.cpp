// The home screen's create menu: a bottom sheet with the new-document and
// new-password roads, listed in the order that suits the selected tab.
#include "app/dashboard/dashboard2_page.h"

#include "app/dashboard/home_widgets.h"
#include "app/doc/docs_new2_page.h"
#include "app/pwd/pwd_edit2_page.h"
#include "guest/guest_ui/guest_palette.h"
#include "services/secret_service.h"
#include "widgets/app_assets.h"

#include <QVBoxLayout>

namespace {
const QColor kPasswordGreen = QColor(0x10, 0xB9, 0x81);
// These values travel as the sheet's result from a tile's pop to create(). They name the choice,
// not its place in the list, so the order of the tiles can change freely.
constexpr int kNewDocument = 0;
constexpr int kNewPassword = 1;
} // namespace

// Makes one tile of the sheet. Its navigator is looked up at the press, because the tile has no
// parent yet when it is made. Popping with `index` closes the sheet and hands that number to the
// showBottomSheet call waiting in create().
QWidget *Dashboard2Page::createOption(const QColor &color, const QString &icon, const QString &subtitle,
                                      const QString &title, int index)
{
    auto *tile = new HomeCreateOption(guestPalette(), color, appIcon(icon), title, subtitle, index, nullptr);
    tile->setAction([tile, index] {
        if (Navigator *nav = Navigator::of(tile))
            nav->pop(index);
    });
    return tile;
}

QCoro::Task<void> Dashboard2Page::create()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    const GuestPalette palette = guestPalette();
    QWidget *document = createOption(palette.accent, QStringLiteral("note_add"), t(QStringLiteral("new_document_sub")),
                                     t(QStringLiteral("new_document")), kNewDocument);
    QWidget *password = createOption(kPasswordGreen, QStringLiteral("key"), t(QStringLiteral("new_password_sub")),
                                     t(QStringLiteral("new_password")), kNewPassword);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("createSheet"));
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 8, 20, 24);
    col->setSpacing(12);
    // On tab 1, the one newPassword() selects, the password tile comes first; on other tabs the
    // document tile does.
    if (m_selectedTab == 1) {
        col->addWidget(password);
        col->addWidget(document);
    } else {
        col->addWidget(document);
        col->addWidget(password);
    }
    SheetOptions options;
    options.maxWidth = 560;
    options.dragHandle = true;
    options.background = palette.surface;
    options.handleColor = palette.textMuted;

    QPointer<Dashboard2Page> self(this);
    const std::optional<int> chosen = co_await nav->showBottomSheet<int>(sheet, options);
    // `chosen` is empty when the sheet closed without a choice. The page is checked first, as it
    // may have gone while the sheet was open.
    if (!stillShown(self) || !chosen)
        co_return;
    if (*chosen == kNewPassword)
        co_await newPassword();
    else if (*chosen == kNewDocument)
        co_await newDocument();
}

QCoro::Task<void> Dashboard2Page::newDocument()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<Dashboard2Page> self(this);
    auto *const next = new DocsNew2Page();
    co_await nav->push(next, Transition::fade(400));
    // The push gives back no result here, so the page refreshes whether or not a document was
    // made.
    if (stillShown(self))
        scheduleRefresh();
}

// Opens the password editor only when a personal key was read. Otherwise it stops on the passwords
// tab, with m_keyPresence set to absent for the refresh.
QCoro::Task<void> Dashboard2Page::newPassword()
{
    QPointer<Dashboard2Page> self(this);
    bool hasKey = false;
    try {
        hasKey = (co_await SecretService().getKey()).has_value();
    } catch (const std::exception &e) {
        // A key that fails to read is logged and then handled like a missing one, since hasKey
        // stays false.
        qWarning("Dashboard2: personal key unreadable: %s", e.what());
    }
    if (!stillShown(self))
        co_return;
    // Set before the refresh is scheduled, and before the early return, so both cases leave the
    // tab and the key state up to date.
    m_keyPresence = hasKey ? KeyPresence::present : KeyPresence::absent;
    m_selectedTab = 1;
    scheduleRefresh();
    if (!hasKey)
        co_return;
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    auto *const next = new PwdEdit2Page();
    const std::optional<bool> saved = co_await nav->push<bool>(next, Transition::fade(300));
    // Only a result of true reloads the list; leaving the editor without a result counts as false.
    if (stillShown(self) && saved.value_or(false))
        co_await refreshPasswords();
}
