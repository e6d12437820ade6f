// The home screen's passwords tab: the key check, the vault count, the load
// that decrypts the visible fields of every entry, the filters, the
// favourite and the roads to the viewer and the key set-up.
#include "app/dashboard/dashboard2_page.h"

#include "app/admin/key_setup2_page.h"
#include "app/pwd/pwd_star.h"
#include "app/pwd/pwd_view2_page.h"
#include "helpers/pwd_texts.h"
#include "services/app_service.h"
#include "services/pwd_vault.h"
#include "services/secret_service.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"

#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>

#include <memory>

namespace {
// The personal key on this device, or none; an unreadable store counts as
// no key.
QCoro::Task<std::optional<SecretKey>> personalKey()
{
    try {
        co_return co_await SecretService().getKey();
    } catch (const std::exception &e) {
        qWarning("Dashboard2: personal key unreadable: %s", e.what());
    }
    co_return std::nullopt;
}

// The entry as the tab lists it: its visible fields decrypted, titled and
// made searchable; unreadable when one of them does not open with `key`.
QCoro::Task<PwdListItem> listItem(PwdModel entry, SecretKey key)
{
    PwdListItem item;
    item.type = findPwdType(entry.keyPwdType);
    item.entry = std::move(entry);
    try {
        item.values = co_await pwdDecryptValues(item.entry, key, true);
        pwdItemRetitle(item);
        item.readable = true;
    } catch (const std::exception &) {
        // Another key or a damaged value: listed as unreadable.
        item.readable = false;
    }
    co_return item;
}

// The entries whose star's change starts or ends while it lives: a vault
// read made meanwhile may give them an older flag than the one the tab
// shows, which the change sets when it ends.
class StarsMeanwhile {
public:
    explicit StarsMeanwhile(QObject *context)
    {
        PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
        const auto note = [keys = m_keys](const QString &keyPwd) { keys->insert(keyPwd); };
        m_started = QObject::connect(&changes, &PwdFavoriteChanges::started, context, note);
        m_ended = QObject::connect(&changes, &PwdFavoriteChanges::ended, context, note);
    }
    ~StarsMeanwhile()
    {
        QObject::disconnect(m_started);
        QObject::disconnect(m_ended);
    }
    StarsMeanwhile(const StarsMeanwhile &) = delete;
    StarsMeanwhile &operator=(const StarsMeanwhile &) = delete;
    bool contains(const QString &keyPwd) const { return m_keys->contains(keyPwd); }

private:
    std::shared_ptr<QSet<QString>> m_keys = std::make_shared<QSet<QString>>();
    QMetaObject::Connection m_started;
    QMetaObject::Connection m_ended;
};
} // namespace

// A read of the vault, with the stars watched from before it went out until
// the list it gave is shown.
struct Dashboard2Page::VaultRead {
    explicit VaultRead(QObject *context) : stars(context) {}
    StarsMeanwhile stars;
    api::ListResult<PwdModel> list;
};

QCoro::Task<void> Dashboard2Page::checkKey()
{
    co_await checkKeyAndCount();
}

QCoro::Task<std::shared_ptr<Dashboard2Page::VaultRead>> Dashboard2Page::checkKeyAndCount()
{
    QPointer<Dashboard2Page> self(this);
    // Given up ("Try again") or with the page gone, the check ends without
    // a word: the one made in its place says what it finds.
    QPointer<QObject> read(pwdReads());
    const bool present = (co_await personalKey()).has_value();
    if (!read)
        co_return std::shared_ptr<VaultRead>();
    // The count is the number of entries the service lists; a failed read
    // is no count, told apart from an empty vault.
    std::optional<int> count;
    bool countFailed = false;
    std::shared_ptr<VaultRead> vault;
    if (present) {
        vault = std::make_shared<VaultRead>(this);
        vault->list = co_await AppService(read.data()).getPwdsChecked();
        if (vault->list.ok)
            count = int(vault->list.items.size());
        else
            countFailed = true;
    }
    if (!self || !read)
        co_return std::shared_ptr<VaultRead>();
    m_keyPresence = present ? KeyPresence::present : KeyPresence::absent;
    if (count)
        m_vaultCount = count;
    m_vaultCountFailed = countFailed;
    if (m_selectedTab == 1)
        scheduleRefresh();
    co_return vault;
}

QObject *Dashboard2Page::pwdReads()
{
    if (!m_pwdReads)
        m_pwdReads = new QObject(this);
    return m_pwdReads;
}

QCoro::Task<void> Dashboard2Page::refreshPasswords()
{
    QPointer<Dashboard2Page> self(this);
    // Given up ("Try again") while its check ran, the refresh made in its
    // place loads the list.
    QPointer<QObject> read(pwdReads());
    // The vault is read once: the list the count was read from is the one
    // the tab shows.
    std::shared_ptr<VaultRead> vault = co_await checkKeyAndCount();
    if (!stillShown(self) || !read)
        co_return;
    if (m_keyPresence == KeyPresence::present && m_vaultCount.value_or(0) > 0 && !m_vaultCountFailed && vault) {
        co_await loadPasswordsFrom(std::move(vault));
    } else {
        m_pwdItems = QList<PwdListItem>();
        scheduleRefresh();
    }
}

QCoro::Task<void> Dashboard2Page::loadPasswords()
{
    co_await loadPasswordsFrom(nullptr);
}

QCoro::Task<void> Dashboard2Page::loadPasswordsFrom(std::shared_ptr<VaultRead> vault)
{
    if (m_pwdLoading)
        co_return;
    QPointer<Dashboard2Page> self(this);
    // Given up ("Try again") or with the page gone, the load ends without a
    // word, leaving the state to the one made in its place.
    QPointer<QObject> read(pwdReads());
    m_pwdLoading = true;
    m_pwdLoadError = false;
    const std::optional<SecretKey> key = co_await personalKey();
    if (!read)
        co_return;
    if (!key) {
        if (stillShown(self)) {
            m_keyPresence = KeyPresence::absent;
            m_pwdLoading = false;
            scheduleRefresh();
        } else if (self) {
            m_pwdLoading = false;
        }
        co_return;
    }
    // The list read may predate a star's change that runs meanwhile (or
    // ended meanwhile): that entry keeps the flag the tab shows, which the
    // change sets when it ends. A list handed over (the key check's) was
    // read with the stars watched from before it went out.
    PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
    if (!vault) {
        vault = std::make_shared<VaultRead>(this);
        vault->list = co_await AppService(read.data()).getPwdsChecked();
    }
    const api::ListResult<PwdModel> &list = vault->list;
    // One after another, in the service's order.
    QList<PwdListItem> items;
    if (list.ok)
        for (const PwdModel &entry : list.items)
            items.append(co_await listItem(entry, *key));
    if (!self || !read)
        co_return;
    m_pwdLoading = false;
    if (!stillShown(self))
        co_return;
    m_pwdLoadError = !list.ok;
    if (list.ok) {
        for (PwdListItem &item : items) {
            const QString &keyPwd = item.entry.keyPwd;
            if (!vault->stars.contains(keyPwd) && !changes.isUnderWay(keyPwd)) {
                // Read after the entry's last change ended: its flag is the
                // service's.
                changes.heardFromService(keyPwd);
                continue;
            }
            if (m_pwdItems)
                for (const PwdListItem &shown : std::as_const(*m_pwdItems))
                    if (shown.entry.keyPwd == keyPwd)
                        item.entry.isFavorite = shown.entry.isFavorite;
        }
        m_pwdItems = std::move(items);
        m_vaultCount = int(list.items.size());
        m_vaultCountFailed = false;
    } else if (!m_pwdItems) {
        m_pwdItems = QList<PwdListItem>();
    }
    scheduleRefresh();
}

void Dashboard2Page::setPwdTypeFilter(const QString &code)
{
    m_pwdType = code;
    // From the event loop: the tapped chip is part of what goes.
    scheduleTabRefresh();
}

void Dashboard2Page::setPwdFavoritesOnly(bool on)
{
    m_pwdFavoritesOnly = on;
    scheduleTabRefresh();
}

void Dashboard2Page::clearPwdFilters()
{
    m_pwdType.clear();
    m_pwdFavoritesOnly = false;
    // Rebuilt from the event loop, hero included (its clear button): the
    // tapped link is part of what goes.
    const QSignalBlocker quiet(m_pwdSearch);
    m_pwdSearch->clear();
    m_pwdQuery.clear();
    scheduleRefresh();
}

void Dashboard2Page::dropStalePwdFilters()
{
    const QList<PwdListItem> items = m_pwdItems.value_or(QList<PwdListItem>());
    const auto any = [&items](auto pred) { return std::any_of(items.begin(), items.end(), pred); };
    if (!m_pwdType.isEmpty()
        && !any([this](const PwdListItem &i) { return i.type && i.type->code == m_pwdType; }))
        m_pwdType.clear();
    if (m_pwdFavoritesOnly && !any([](const PwdListItem &i) { return i.entry.isFavorite; }))
        m_pwdFavoritesOnly = false;
}

QCoro::Task<void> Dashboard2Page::togglePwdFavorite(QString keyPwd)
{
    PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
    // One change at a time per entry, here or on the entry's page: its star
    // waits until the one under way is over.
    if (!m_pwdItems || changes.isUnderWay(keyPwd))
        co_return;
    const auto find = [this, &keyPwd]() -> PwdListItem * {
        if (m_pwdItems)
            for (PwdListItem &i : *m_pwdItems)
                if (i.entry.keyPwd == keyPwd)
                    return &i;
        return nullptr;
    };
    PwdListItem *item = find();
    if (!item)
        co_return;
    QPointer<Dashboard2Page> self(this);
    const PwdModel sent = item->entry;
    const QString title = item->readable && !item->title.isEmpty() ? item->title : pwdItemTypeName(*item);
    // A star whose flag is not known asks again for the flag last chosen.
    const bool asked = changes.notKnown(keyPwd).value_or(!sent.isFavorite);
    // The star is a change of the entry: its session is the press's, and it
    // waits for an earlier change of the entry to end.
    change::Change change(QStringLiteral("vault:") + keyPwd, pwdStarWhat(asked, title), QPointer<QObject>(this));
    item->entry.isFavorite = asked;
    scheduleTabRefresh();
    const std::optional<PwdStarEnd> end = co_await changes.change(change, sent, asked);
    // Home gone meanwhile (or its member signed out): the end was told
    // where the member is.
    if (!end || end->told || !self)
        co_return;
    // A load may have replaced the items meanwhile: find the entry again.
    // It shows the flag the change ended with: the one asked for, the one
    // it had, or after a lost reply the one the service holds.
    const PwdFavoriteChange &ended = end->change;
    if (PwdListItem *again = find())
        again->entry.isFavorite = ended.isFavorite;
    scheduleTabRefresh();
    if (!stillShown(self))
        co_return;
    // Told as the change ended: a lost reply the vault read again decided
    // says nothing more than the star; a vault that could not be read, why.
    displayErrorMessage(end->toldText(t(QStringLiteral("favorite_error"))));
}

QCoro::Task<void> Dashboard2Page::openPassword(PwdModel entry)
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<Dashboard2Page> self(this);
    const QString keyPwd = entry.keyPwd;
    auto *const next = new PwdView2Page(std::move(entry));
    const std::optional<bool> changed = co_await nav->push<bool>(next, Transition::fade(300));
    if (!stillShown(self))
        co_return;
    if (changed.value_or(false)) {
        co_await refreshPasswords();
        co_return;
    }
    // The page was left while its star's change ran: the entry takes the
    // flag that change ends with, or the vault is read again when that flag
    // is not known (the page's own read ended with it).
    const std::optional<PwdFavoriteChange> ended = co_await PwdFavoriteChanges::instance().whenEnded(keyPwd);
    if (!ended || !self)
        co_return;
    if (ended->save == FavoriteSave::Unknown && !ended->reread) {
        if (stillShown(self))
            co_await refreshPasswords();
        co_return;
    }
    if (m_pwdItems)
        for (PwdListItem &i : *m_pwdItems)
            if (i.entry.keyPwd == keyPwd)
                i.entry.isFavorite = ended->isFavorite;
    scheduleTabRefresh();
}

QCoro::Task<void> Dashboard2Page::openKeySetup()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<Dashboard2Page> self(this);
    auto *const next = new KeySetup2Page();
    co_await nav->push(next, Transition::fade(300));
    if (stillShown(self))
        co_await refreshPasswords();
}
