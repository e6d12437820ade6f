/*
 * Builds the settings screen and carries out its actions. The widgets are never updated in place:
 * an action changes the shared store or one of the page's state fields, then the whole content is
 * built anew from them, keeping focus, scroll position and the earlier look of tiles. Actions that
 * wait for a service or a dialog are coroutines started detached, so after each wait they check
 * that the page still exists before touching it. Deleting the account passes a confirmation and a
 * password dialog first, and ends on the sign-in page.
 */
#include "app/admin/settings_page.h"

#include "app/admin/admin_page.h"
#include "app/admin/family_export_page.h"
#include "app/admin/settings_widgets.h"
#include "app/doc/doc_new_widgets.h"
#include "app/login/login2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_settings.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/device_forget.h"
#include "services/local_clock.h"
#include "services/share_service.h"
#include "services/storage_service.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_assets.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Starts the coroutines that no caller awaits, each with a short name for the task.
constexpr DetachedStarter settingsTasks{"Settings"};

// Shorthand for the many fixed keys below. They are read as Latin-1, so keys have to stay plain
// ASCII.
QString st(const char *key) { return SettingsPage::translate(QString::fromLatin1(key)); }

// Returns a reference to the shared pointer itself, not a copy, because setClock assigns through
// it. One clock serves every settings page.
std::shared_ptr<LocalClock> &settingsClock()
{
    static std::shared_ptr<LocalClock> clock = std::make_shared<SystemLocalClock>();
    return clock;
}

// One language tile: the code kept in the store, the name of the flag's SVG, and the label key.
// The label is translated into the current language, so with French active the English tile reads
// "Anglais".
struct LanguageChoice {
    const char *code;
    const char *flag;
    const char *label;
};
constexpr LanguageChoice kLanguages[] = {
    {"en", "usa", "english"},
    {"es", "spain", "spanish"},
    {"fr", "france", "french"},
};

// One delay tile: the number handed to the lock service, and its label key.
struct DelayChoice {
    int minutes;
    const char *label;
};
// 0 locks at once, and -1 is the marker for locking only when the app is opened, not a length of
// time. The numbers also form the tile names, "delay_5" or "delay_-1". A stored delay that is not
// in this table leaves no tile selected.
constexpr DelayChoice kDelays[] = {
    {0, "delay_now"}, {5, "delay_5"}, {15, "delay_15"}, {60, "delay_60"}, {-1, "delay_open"},
};

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &name = {})
{
    QLabel *label = guestTextLabel(text, font, color);
    // Without this a QLabel guesses the format, and a text that looks like markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// The column of a section's body.
QVBoxLayout *bodyColumn(QWidget *body)
{
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    return col;
}

// A failure's text, for the error notice.

} // namespace

// Shows the page at once from what the store holds, then starts reading the lock settings, which
// need waits. Until those arrive the lock section is left out; loadLock rebuilds the page when
// they do.
SettingsPage::SettingsPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    // paintEvent fills the whole page with the design's background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // This layout lasts as long as the page. A rebuild swaps only the one body widget inside it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    for (auto signal : {&MemoryDataProvider::languageChanged, &MemoryDataProvider::dateFormatChanged,
                        &MemoryDataProvider::designIndexChanged})
        connect(&store, signal, this, [this] {
            // Several changes in a row give one rebuild.
            if (m_rebuildQueued)
                return;
            m_rebuildQueued = true;
            // The page is the timer's context, so the call is dropped if the page is destroyed
            // before the event loop gets to it.
            QTimer::singleShot(0, this, [this] {
                // Cleared before the rebuild, so a change that arrives while it runs queues
                // another one and is not lost.
                m_rebuildQueued = false;
                rebuild();
            });
        });
    rebuild();
    settingsTasks(loadLock(), "app lock");
}

// Finds how many tiles fit side by side, starting from the wanted number and dropping one until
// each is at least minTile wide, with 10 pixels between neighbours. For width 400, minTile 140 and
// 3 columns: (400 - 20) / 3 is about 127, too narrow; (400 - 10) / 2 is 195, so the answer is 2.
// The result is never below 1, even for a width of zero.
int SettingsPage::gridColumns(int width, int minTile, int columns)
{
    int n = std::max(columns, 1);
    while (n > 1 && (width - 10.0 * (n - 1)) / n < minTile)
        --n;
    return n;
}

QString SettingsPage::dateExample(const QString &code, const QDate &date)
{
    // In Qt's format strings MM is the month and mm the minutes, so the case matters. 5 March 2024
    // gives 03/05/2024 for "usa" and 05/03/2024 for any other code. An invalid date gives an empty
    // string.
    return date.toString(code == QLatin1String("usa") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
}

// Replaces the clock behind the date examples for all settings pages; null brings the system clock
// back. Pages already on show keep their examples until their next rebuild.
void SettingsPage::setClock(std::shared_ptr<LocalClock> clock)
{
    settingsClock() = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

// The key under which the lock settings are read and written. While it is empty, loadLock reads
// nothing and content leaves the lock section out.
QString SettingsPage::keyUser() const
{
    return MemoryDataProvider::instance().currentUser().keyUser;
}

// ---- layout ----

void SettingsPage::rebuild()
{
    // The focused control, found again by name in the new content.
    const QWidget *focused = focusWidget();
    // Focus and scroll position are read here, before the old body is hidden, since hiding it
    // takes the focus from the controls inside. A control without an object name cannot be found
    // again.
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    const int scrollY = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Remembers how each tile looked, by name, so that tile() can let its successor start from
    // there.
    m_tileLooks.clear();
    if (m_body)
        for (const SettingsTile *old : m_body->findChildren<SettingsTile *>())
            m_tileLooks.insert(old->objectName(), old->look());
    if (m_body) {
        // Deletion waits for the event loop, so a rebuild reached from a handler of one of these
        // widgets does not destroy it while its code still runs. Until then the old body is still
        // in the layout, and hiding it keeps it from taking up space beside the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    const GuestPalette palette = guestPalette();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("settingsBody"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    // The old scroll area goes with the old body. The pointer stays null while the deletion loader
    // is on show, and the next rebuild then starts from scroll position 0.
    m_scroll = nullptr;
    // During the deletion the loader replaces everything, so no control is left that could start
    // another action.
    if (m_deleting) {
        auto *loader = new GuestOrbitLoader(palette.accent, 56);
        loader->setObjectName(QStringLiteral("deletingLoader"));
        col->addWidget(loader, 0, Qt::AlignCenter);
    } else {
        auto *title = textLabel(st("settings"), guestFont(24, 800), palette.text, QStringLiteral("title"));
        title->setAlignment(Qt::AlignCenter);
        col->addSpacing(16);
        col->addWidget(title);
        col->addSpacing(12);
        m_scroll = listScrollArea(QStringLiteral("settingsScroll"), palette);
        col->addWidget(m_scroll, 1);
        showListContent(m_scroll, centredColumn(content(), 680, QStringLiteral("settingsColumn")), scrollY);
    }
    // The looks count for this rebuild only; kept longer, they would hand a later tile an outdated
    // start.
    m_tileLooks.clear();
    m_body = body;
    m_layout->addWidget(body);
    // Shown explicitly, so the new body is visible before the focus is given back to a control in
    // it.
    body->show();
    if (!focusName.isEmpty())
        if (QWidget *again = body->findChild<QWidget *>(focusName))
            again->setFocus(Qt::OtherFocusReason);
}

// Builds the sections in display order from the store and the page's state. What a user may not
// see is not built at all, rather than hidden or disabled.
QWidget *SettingsPage::content()
{
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 8, 16, 32);
    col->setSpacing(16);
    col->addWidget(section(QStringLiteral("language"), st("language"), languages()));
    col->addWidget(section(QStringLiteral("calendar"), st("date_format"), dateFormats()));
    col->addWidget(section(QStringLiteral("palette"), st("design"), designs()));
    // m_lockSupported has no value until loadLock has finished. That differs from false, which
    // does show the section, with the text that says the lock is not available.
    if (!keyUser().isEmpty() && m_lockSupported.has_value())
        col->addWidget(section(QStringLiteral("fingerprint"), st("app_lock"), appLock()));
    // Export and deletion concern the whole family, so only an admin gets them.
    if (MemoryDataProvider::instance().isCurrentUserAdmin()) {
        col->addWidget(section(QStringLiteral("download"), st("export_family"), exportSection()));
        col->addWidget(dangerZone());
    }
    col->addStretch(1);
    return column;
}

// Makes a tile and, if the previous content had one of the same name with another look, hands it
// that look to change from. Going from English to French does this for "language_en" and
// "language_fr", while the Spanish tile is simply drawn as it is. Names must therefore be unique
// on the page and the same in every rebuild.
SettingsTile *SettingsPage::tile(const QString &name, bool selected, int height, std::function<void()> onTap)
{
    auto *made = new SettingsTile(guestPalette(), selected, height, std::move(onTap));
    made->setObjectName(name);
    const auto before = m_tileLooks.constFind(name);
    if (before != m_tileLooks.constEnd() && *before != made->look())
        made->changeFrom(*before);
    return made;
}

// The icon's name also makes the card's object name, such as "section_language", so two sections
// must not share an icon. The body becomes the card's child and is deleted with it.
QWidget *SettingsPage::section(const QString &icon, const QString &title, QWidget *body)
{
    const GuestPalette palette = guestPalette();
    auto *card = new GuestCard(palette, 16);
    card->setObjectName(QStringLiteral("section_") + icon);
    card->setAccessibleName(title);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(settingsIcon(icon), 20, palette.accent));
    head->addWidget(textLabel(title, guestFont(16, 700), palette.text), 1);
    col->addLayout(head);
    col->addWidget(body);
    return card;
}

QWidget *SettingsPage::languages()
{
    const QString current = MemoryDataProvider::instance().language();
    auto *grid = new SettingsGrid(140, 3);
    grid->setObjectName(QStringLiteral("languageGrid"));
    for (const LanguageChoice &choice : kLanguages) {
        const QString code = QString::fromLatin1(choice.code);
        // this-> is needed here, because the new variable hides the method of the same name.
        SettingsTile *tile = this->tile(QStringLiteral("language_") + code, code == current, 56,
                                        [this, code] { setLanguage(code); });
        tile->setContent(SettingsTile::flagAndLabel(guestAssetIcon(QStringLiteral("assets/svg/%1.svg")
                                                                       .arg(QString::fromLatin1(choice.flag))),
                                                    st(choice.label)));
        grid->add(tile);
    }
    return grid;
}

QWidget *SettingsPage::dateFormats()
{
    const QString current = MemoryDataProvider::instance().dateFormat();
    // Read once, so both tiles show the same day even if midnight falls between them.
    const QDate today = settingsClock()->now().date();
    auto *grid = new SettingsGrid(140, 2);
    grid->setObjectName(QStringLiteral("dateGrid"));
    for (const auto &[code, title] : {std::pair{QStringLiteral("usa"), QStringLiteral("mm/dd/yyyy")},
                                      std::pair{QStringLiteral("eu"), QStringLiteral("dd/mm/yyyy")}}) {
        SettingsTile *tile =
            this->tile(QStringLiteral("date_") + code, code == current, 64, [this, code] { setDateFormat(code); });
        tile->setContent(SettingsTile::titleAndLine(title, dateExample(code, today)));
        grid->add(tile);
    }
    return grid;
}

QWidget *SettingsPage::designs()
{
    const int current = MemoryDataProvider::instance().designIndex();
    auto *grid = new SettingsGrid(120, 4);
    grid->setObjectName(QStringLiteral("designGrid"));
    // The leading :: picks the global table of designs; without it the name would mean this
    // method.
    const QList<DesignModel> &table = ::designs();
    for (int i = 0; i < table.size(); ++i) {
        // The position in the table is what the store keeps as the chosen design, so reordering
        // the table changes what a saved choice means.
        SettingsTile *tile = this->tile(QStringLiteral("design_%1").arg(i), i == current, 108, [this, i] { setDesign(i); });
        // Each design's lower-case name needs a "theme_" row in all three label tables.
        tile->setContent(SettingsTile::designPreview(table[i], translate(QStringLiteral("theme_") +
                                                                             table[i].name.toLower())));
        grid->add(tile);
    }
    return grid;
}

// Shows the text, the switch or its spinner, and the delay tiles once the lock is on. It draws
// only from the m_lock fields and never asks the lock service, because building widgets cannot
// wait.
QWidget *SettingsPage::appLock()
{
    const GuestPalette palette = guestPalette();
    auto *body = new QWidget;
    QVBoxLayout *col = bodyColumn(body);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const bool supported = m_lockSupported.value_or(false);
    row->addWidget(textLabel(supported ? st("app_lock_desc") : st("app_lock_unavailable"), guestFont(14, 400),
                             palette.textMuted, QStringLiteral("lockText")),
                   1);
    // While the user is being authenticated the switch is gone, so it cannot be flipped a second
    // time.
    if (m_lockBusy) {
        auto *spinner = new GuestOrbitLoader(palette.accent, 22);
        spinner->setObjectName(QStringLiteral("lockSpinner"));
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        QPointer<SettingsPage> self(this);
        auto *toggle = new DocsNewSwitch(palette, m_lockEnabled, [self](bool on) {
            if (!self)
                return;
            // The switch shows the stored state until the change is made.
            QTimer::singleShot(0, self, [self, on] {
                if (self)
                    settingsTasks(self->toggleLock(on), "app lock switch");
            });
        });
        toggle->setObjectName(QStringLiteral("lockSwitch"));
        toggle->setAccessibleName(st("app_lock"));
        // A lock that is on can always be switched off.
        toggle->setEnabled(supported || m_lockEnabled);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
    }
    col->addLayout(row);
    // A delay means nothing while the lock is off, so the tiles appear only when it is on.
    if (m_lockEnabled) {
        col->addWidget(textLabel(st("app_lock_delay"), guestFont(14, 700), palette.text));
        auto *grid = new SettingsGrid(130, 3);
        grid->setObjectName(QStringLiteral("delayGrid"));
        for (const DelayChoice &d : kDelays) {
            const int minutes = d.minutes;
            SettingsTile *tile = this->tile(QStringLiteral("delay_%1").arg(minutes), minutes == m_lockDelay, 48,
                                            [this, minutes] { settingsTasks(setLockDelay(minutes), "lock delay"); });
            tile->setCentredLabel(st(d.label), minutes == m_lockDelay);
            grid->add(tile);
        }
        col->addWidget(grid);
    }
    return body;
}

QWidget *SettingsPage::exportSection()
{
    const GuestPalette palette = guestPalette();
    auto *body = new QWidget;
    QVBoxLayout *col = bodyColumn(body);
    col->addWidget(textLabel(st("export_family_info"), guestFont(14, 400), palette.textMuted));
    // The spinner takes the button's place while a request is under way, which keeps a second one
    // from being started here.
    if (m_exporting) {
        auto *spinner = new GuestOrbitLoader(palette.accent, 28);
        spinner->setObjectName(QStringLiteral("exportSpinner"));
        col->addWidget(spinner, 0, Qt::AlignLeft);
    } else {
        auto *request = new GuestSecondaryButton(palette, appIcon(QStringLiteral("download")), st("export_request"),
                                                 [this] { settingsTasks(requestExport(), "export request"); });
        request->setObjectName(QStringLiteral("exportRequest"));
        request->setAccessibleName(st("export_request"));
        col->addWidget(request);
    }
    // Stays usable during a request: the code comes by email, perhaps many hours later, and may
    // belong to an earlier request.
    auto *code = new GuestLinkButton(palette, st("have_code"), [this] { openExport(); }, guestIcon(QStringLiteral("key")));
    code->setObjectName(QStringLiteral("haveCode"));
    code->setAccessibleName(st("have_code"));
    col->addWidget(code, 0, Qt::AlignLeft);
    return body;
}

QWidget *SettingsPage::dangerZone()
{
    // A copy that is not const, because its link colour is changed below for this card alone.
    GuestPalette palette = guestPalette();
    auto *card = new GuestCard(guestcolor::withOpacity(palette.error, 0.06), guestcolor::withOpacity(palette.error, 0.30),
                               16);
    card->setObjectName(QStringLiteral("dangerZone"));
    card->setAccessibleName(st("delete_account"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GuestTintedIcon(guestIcon(QStringLiteral("warning")), 20, palette.error), 0, Qt::AlignTop);
    row->addWidget(textLabel(st("delete_account_info"), guestFont(14, 400), palette.text), 1);
    col->addLayout(row);
    // Must come before the button is made, since the button takes its colour from the palette it
    // is given.
    palette.link = palette.error;
    auto *del = new GuestLinkButton(palette, st("delete_account"), [this] { settingsTasks(deleteAccount(), "deletion"); },
                                    settingsIcon(QStringLiteral("delete")));
    del->setObjectName(QStringLiteral("deleteAccount"));
    del->setAccessibleName(st("delete_account"));
    col->addWidget(del, 0, Qt::AlignLeft);
    return card;
}

// ---- display choices ----

void SettingsPage::setLanguage(const QString &code)
{
    // The store changes first, and its signal queues a rebuild, so the page follows at once
    // without waiting for the save.
    MemoryDataProvider::instance().setLanguage(code);
    settingsTasks(post(true), "language");
}

// The one display choice that does not reload the admin page: language and design alter the
// surroundings of this page too, while here a rebuild of the page is enough.
void SettingsPage::setDateFormat(const QString &code)
{
    MemoryDataProvider::instance().setDateFormat(code);
    settingsTasks(post(false), "date format");
}

void SettingsPage::setDesign(int index)
{
    MemoryDataProvider::instance().setDesignIndex(index);
    settingsTasks(post(true), "design");
}

// Saves the settings, then refreshes what is on screen. With reload the whole admin page is made
// anew, so the parts around this page take on the new language or colours as well.
QCoro::Task<void> SettingsPage::post(bool reload)
{
    QPointer<SettingsPage> self(this);
    // The page may be closed during the save. The save itself still runs to its end; only the
    // refresh is skipped.
    co_await guestSaveSettings();
    if (!self)
        co_return;
    rebuild();
    if (reload)
        reloadAdmin();
}

// Replaces every page on the navigator, this one included, with an admin page opened on its
// settings. Nothing of this page should be used after the call. Without a navigator it does
// nothing.
void SettingsPage::reloadAdmin()
{
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new AdminPage(QStringLiteral("settings")), Transition::fade(500));
}

// ---- app lock ----

QCoro::Task<void> SettingsPage::loadLock()
{
    // Taken once before the first wait, so the three reads belong to the same user.
    const QString key = keyUser();
    if (key.isEmpty())
        co_return;
    QPointer<SettingsPage> self(this);
    AppLockService &lock = AppLockService::instance();
    const bool supported = co_await lock.isSupported();
    const bool enabled = co_await lock.isEnabled(key);
    const int delay = co_await lock.getDelay(key);
    if (!self)
        co_return;
    // All three values are set together, after the last wait, so no rebuild can show a half-loaded
    // lock section.
    m_lockSupported = supported;
    m_lockEnabled = enabled;
    m_lockDelay = delay;
    rebuild();
    emit lockLoaded();
}

// Switching off is stored directly. Switching on first asks the user to authenticate, so that
// nobody turns on a lock they could not open again on this device. The page's own fields change
// only after the service's calls have returned.
QCoro::Task<void> SettingsPage::toggleLock(bool on)
{
    if (m_lockBusy)
        co_return;
    QPointer<SettingsPage> self(this);
    const QString key = keyUser();
    AppLockService &lock = AppLockService::instance();
    if (!on) {
        co_await lock.setEnabled(key, false);
        if (!self)
            co_return;
        m_lockEnabled = false;
        rebuild();
        emit actionFinished();
        co_return;
    }
    // Set before the wait and drawn at once: the rebuild puts the spinner where the switch was.
    m_lockBusy = true;
    rebuild();
    bool passed = false;
    try {
        passed = co_await lock.authenticate(st("unlock_reason"));
        // A refused or cancelled authentication stores nothing and shows no error; the switch just
        // comes back as off.
        if (passed) {
            // The page may have gone during the authentication, and its fields with it. The lock
            // is still switched on then, with a delay of 60 minutes.
            const int delay = self ? m_lockDelay : 60;
            co_await lock.setEnabled(key, true);
            co_await lock.setDelay(key, delay);
            co_await lock.setOffered(key);
        }
    } catch (const std::exception &e) {
        qWarning("Settings: the app lock could not be switched on: %s", e.what());
        // An exception may come after the authentication has passed, so the flag is taken back.
        passed = false;
        if (self)
            displayErrorMessage(exceptionText(e));
    }
    if (!self)
        co_return;
    m_lockBusy = false;
    if (passed)
        m_lockEnabled = true;
    rebuild();
    emit actionFinished();
}

// Stores the delay first and moves the selection afterwards, so the selected tile is one the
// service has accepted.
QCoro::Task<void> SettingsPage::setLockDelay(int minutes)
{
    QPointer<SettingsPage> self(this);
    co_await AppLockService::instance().setDelay(keyUser(), minutes);
    if (!self)
        co_return;
    m_lockDelay = minutes;
    rebuild();
    emit actionFinished();
}

// ---- export ----

QCoro::Task<void> SettingsPage::requestExport()
{
    if (m_exporting)
        co_return;
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<SettingsPage> self(this);
    // The dialog's button may be pressed after the navigator has gone, so its handler holds a
    // guarded pointer and not the plain one.
    QPointer<Navigator> navigator(nav);
    auto *confirm = new ConfirmMessageWidget(st("export_confirm_title"), st("export_confirm_message"), false,
                                             st("export_request"), guestDesign().logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    confirm->setObjectName(QStringLiteral("exportConfirm"));
    const std::optional<bool> confirmed = co_await nav->push<bool>(confirm);
    // No value means the dialog was closed without an answer, which counts as a no. m_exporting is
    // tested again because another request may have started while this one waited for its answer.
    if (!confirmed.value_or(false) || !self || m_exporting)
        co_return;
    m_exporting = true;
    rebuild();
    // A change of the family, in the session of the confirmation, after any
    // earlier change of the family has ended; the page's until it went out.
    change::Change change(QStringLiteral("family"), change::t(QStringLiteral("family_export")),
                          QPointer<QObject>(this));
    change::Settled end;
    if (!co_await change.turn()) {
        // The change did not get its turn, so no request goes out, and it is settled as not sent.
        end = co_await change::settle(change, change::Fate::NotSent, {}, std::nullopt);
    } else {
        const api::Checked<ApiMessageModel> sent = co_await change.app().requestFamilyExportChecked();
        // Nothing reads whether an export was asked: a lost reply stays not known.
        end = co_await change::settle(change, change.note(sent), sent.message, std::nullopt);
        // When told is set, the outcome has already been reported, and a second notice here would
        // repeat it.
        if (!end.told) {
            if (end.fate == change::Fate::Done)
                displaySuccessMessage(st("export_requested"));
            else
                displayErrorMessage(sent.value.message);
        }
    }
    if (!self || end.fate == change::Fate::Ended)
        co_return;
    m_exporting = false;
    rebuild();
    emit actionFinished();
}

void SettingsPage::openExport()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(new FamilyExportPage);
}

// ---- account deletion ----

QCoro::Task<void> SettingsPage::deleteAccount()
{
    Navigator *nav = Navigator::of(this);
    // Checked before any dialog opens: without a navigator there is nowhere to ask, and a deletion
    // under way must not be joined by another.
    if (!nav || m_deleting)
        co_return;
    QPointer<SettingsPage> self(this);
    QPointer<Navigator> navigator(nav);
    auto *confirm = new ConfirmMessageWidget(st("delete_account_title"), st("delete_account_message"), true,
                                             st("delete_account_short"), guestDesign().logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    const std::optional<bool> confirmed = co_await nav->push<bool>(confirm);
    if (!confirmed.value_or(false) || !self)
        co_return;
    // The second barrier. Only a true from the password dialog lets the deletion start.
    const bool passed = co_await confirmWithPassword();
    if (!passed || !self)
        co_return;
    co_await doDeleteAccount();
}

// Asks for the password of the signed-in user in a dialog and gives true only if the dialog closes
// with true. A missing navigator or a dialog closed without a result gives false, so every
// doubtful case stops the deletion.
QCoro::Task<bool> SettingsPage::confirmWithPassword()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return false;
    auto *dialog = new DeletePasswordDialog(guestPalette(), MemoryDataProvider::instance().currentUser().email);
    DialogOptions options;
    // A stray tap beside the dialog must not close it in the middle of this step.
    options.dismissible = false;
    options.maxWidth = 560;
    options.background = guestPalette().card;
    const std::optional<bool> result = co_await nav->showDialog<bool>(dialog, options);
    co_return result.value_or(false);
}

// Sends the deletion, makes sure of its outcome, then clears the device and goes to sign-in.
// Nothing local is removed until the outcome is Done; the roads that stop earlier go through
// giveUp, which brings the normal content back.
QCoro::Task<void> SettingsPage::doDeleteAccount()
{
    QPointer<SettingsPage> self(this);
    m_deleting = true;
    rebuild();
    // A change of the family, in the session of the confirmation, after any
    // earlier change of it has ended. The page's until it went out: not sent
    // once the page has gone.
    change::Change change(QStringLiteral("family"), change::t(QStringLiteral("account_delete")),
                          QPointer<QObject>(this));
    // Holds the guarded pointer instead of this, since it may run after the page has gone; it then
    // does nothing.
    const auto giveUp = [self] {
        if (self) {
            self->m_deleting = false;
            self->rebuild();
            emit self->actionFinished();
        }
    };
    if (!co_await change.turn()) {
        giveUp();
        co_return;
    }
    const api::Checked<ApiMessageModel> sent = co_await change.app().deleteAccountChecked();
    // Kept apart from the settled fate, because the choice of the error text below compares the
    // two.
    const change::Fate fate = change.note(sent);
    // The reply was lost: the service says whether the family is still there
    // before a retry is offered. The road goes on when the page has gone, so
    // the read has no owner, and a short bound.
    const api::SessionMark session = change.session();
    const change::Settled end = co_await change::settle(
        change, fate, sent.message, std::nullopt, [session]() -> QCoro::Task<std::optional<bool>> {
            const api::Checked<FamilyModel> family = co_await change::readBack(session).getFamilyChecked();
            // A failed read proves nothing about the family, so the answer is "not known" and not
            // "still there".
            if (!family.ok())
                co_return std::nullopt;
            // A reply without a family key means the family no longer exists, so the deletion did
            // take place.
            co_return family.value.keyFamily.isEmpty();
        });
    if (end.fate == change::Fate::Ended) {
        giveUp();
        co_return;
    }
    if (end.fate != change::Fate::Done) {
        // If the reply was lost and the outcome was then settled as refused, the text is made from
        // that outcome, because the lost reply cannot explain it. Otherwise the message that came
        // with the reply is shown.
        if (!end.told)
            displayErrorMessage(fate == change::Fate::Unknown && end.fate == change::Fate::Refused
                                    ? change::toldText(end.fate, change.what())
                                    : sent.value.message);
        giveUp();
        co_return;
    }

    // The family is gone on the service: every local removal is tried on its
    // own, and the road ends on sign-in whatever fails, saying so.
    const QString key = keyUser();
    const bool failed = !co_await forgetMemberOnDevice(key, QStringLiteral("Settings"), true);
    // Translated before clearSession, so the language of the message does not depend on what that
    // call leaves in the store.
    const QString done = st(failed ? "delete_incomplete" : "account_deleted");
    // The session is cleared before the sign-in page is built, so that page does not start with
    // the deleted user still in the store.
    MemoryDataProvider::instance().clearSession();
    // With the page gone its navigator can no longer be looked up through it, so the current one
    // is used. The user must reach sign-in either way, as the account behind the open pages no
    // longer exists.
    if (Navigator *nav = self ? Navigator::of(this) : Navigator::current())
        nav->replaceAll(new Login2Page(false), Transition::fade(1000));
    if (failed)
        displayErrorMessage(done);
    else
        displaySuccessMessage(done);
}

// The page is marked as opaque, so Qt does not clear it first and every pixel has to be filled
// here. The colour is fetched at each paint, so a new design needs no stored colour to be updated.
void SettingsPage::paintEvent(QPaintEvent *)
{
    // The page stands on the design's background wherever it is shown.
    QPainter(this).fillRect(rect(), guestPalette().background);
}
