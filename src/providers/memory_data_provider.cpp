/*
 * Keeps the session's values in one object and announces changes through signals. Single values
 * pass through setScalar, which suppresses the signal when nothing changed; records and lists are
 * moved in and announced without comparison. Members, lists, documents and tasks each have a
 * failure text beside them, which a successful load clears and a failed one fills. Members are
 * written before their signal goes out, so a directly connected slot reads the new value.
 * clearSession takes the store back to its starting values and signals step by step.
 */
#include "providers/memory_data_provider.h"

#include <algorithm>

namespace {

// Stores the value and reports whether it differed; the caller emits, since each member has its
// own signal. Calling setDesignIndex(2) twice on a fresh store therefore signals once.
template <typename T>
bool setScalar(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

MemoryDataProvider &MemoryDataProvider::instance()
{
    // Never destroyed: screens and services may still hold it while the
    // process ends.
    static MemoryDataProvider *const store = new MemoryDataProvider;
    return *store;
}

void MemoryDataProvider::resetForTests()
{
    MemoryDataProvider &s = instance();
    // The object itself stays, so references to it and signal connections outlive the reset.
    s.clearSession();
}

// Family and user start from the same factories that clearSession uses; the other members start
// from their initialisers in the class.
MemoryDataProvider::MemoryDataProvider(QObject *parent)
    : QObject(parent), m_currentFamily(newFamilyModel()), m_currentUser(newUserModel())
{
}

void MemoryDataProvider::setUpgradeSkipped(bool value)
{
    if (setScalar(m_upgradeSkipped, value))
        emit upgradeSkippedChanged();
}

void MemoryDataProvider::setInProgress(const QString &value)
{
    m_inProgress = value;
    emit inProgressChanged();
}

void MemoryDataProvider::setLanguage(const QString &value)
{
    if (setScalar(m_language, value))
        emit languageChanged();
}

void MemoryDataProvider::setDateFormat(const QString &value)
{
    if (setScalar(m_dateFormat, value))
        emit dateFormatChanged();
}

void MemoryDataProvider::setDesignIndex(int value)
{
    if (setScalar(m_designIndex, value))
        emit designIndexChanged();
}

void MemoryDataProvider::setColorIndex(int value)
{
    if (setScalar(m_colorIndex, value))
        emit colorIndexChanged();
}

void MemoryDataProvider::setToken(const QString &value)
{
    if (setScalar(m_token, value))
        emit tokenChanged();
}

void MemoryDataProvider::setSessionSecret(const QString &value)
{
    if (setScalar(m_sessionSecret, value))
        emit sessionSecretChanged();
}

void MemoryDataProvider::setCurrentFamily(FamilyModel family)
{
    // The parameter is the setter's own copy, so a caller may pass the held family itself or move
    // a temporary in.
    m_currentFamily = std::move(family);
    emit currentFamilyChanged();
}

void MemoryDataProvider::setCurrentUser(UserModel user)
{
    m_currentUser = std::move(user);
    emit currentUserChanged();
}

void MemoryDataProvider::setUsers(QList<UserModel> users)
{
    m_users = std::move(users);
    // Cleared before the signal, so a reader never sees the new list paired with the old reason.
    m_usersFailure.clear();
    emit usersChanged();
}

void MemoryDataProvider::setUsersFailed(const QString &reason)
{
    // A failure without a reason (a reply of a session that has ended)
    // changes nothing.
    if (reason.isEmpty())
        return;
    m_usersFailure = reason;
    emit usersChanged();
}

void MemoryDataProvider::setFilterItems(QList<FilterItemModel> items)
{
    m_filterItems = std::move(items);
    m_filterItemsFailure.clear();
    emit filterItemsChanged();
}

void MemoryDataProvider::setFilterItemsFailed(const QString &reason)
{
    // A failure without a reason (a reply of a session that has ended)
    // changes nothing.
    if (reason.isEmpty())
        return;
    m_filterItemsFailure = reason;
    emit filterItemsChanged();
}

void MemoryDataProvider::setDocs(QList<DocModel> docs)
{
    m_docs = std::move(docs);
    m_docsFailure.clear();
    emit docsChanged();
}

void MemoryDataProvider::setDocsFailed(const QString &reason)
{
    // A failure without a reason (a reply of a session that has ended)
    // changes nothing.
    if (reason.isEmpty())
        return;
    // The documents held are left alone. With five held, docsUnread() stays false after this; with
    // none held it becomes true.
    m_docsFailure = reason;
    emit docsChanged();
}

void MemoryDataProvider::setLastDocUpdated(const QString &value)
{
    if (setScalar(m_lastDocUpdated, value))
        emit lastDocUpdatedChanged();
}

void MemoryDataProvider::setNewDocsAvailable(bool value)
{
    if (setScalar(m_newDocsAvailable, value))
        emit newDocsAvailableChanged();
}

void MemoryDataProvider::setTaks(QList<TaskModel> tasks)
{
    m_tasks = std::move(tasks);
    // With the reason cleared, an empty list counts as a family without tasks, and tasksUnread()
    // is false.
    m_tasksFailure.clear();
    emit tasksChanged();
}

void MemoryDataProvider::setTasksFailed(const QString &reason)
{
    // A failure without a reason (a reply of a session that has ended)
    // changes nothing.
    if (reason.isEmpty())
        return;
    m_tasksFailure = reason;
    emit tasksChanged();
}

void MemoryDataProvider::setFavorites(QList<DocUserFavoriteModel> favorites)
{
    // Favourites have no failure text, so loadFailure() cannot report on them.
    m_favorites = std::move(favorites);
    emit favoritesChanged();
}

QString MemoryDataProvider::loadFailure() const
{
    // The order of this list decides which reason wins: if documents and tasks both failed, the
    // documents' reason is returned. Pointers avoid copying the texts while looking.
    for (const QString *reason : {&m_usersFailure, &m_filterItemsFailure, &m_docsFailure, &m_tasksFailure})
        if (!reason->isEmpty())
            return *reason;
    return QString();
}

UserModel MemoryDataProvider::getUser(const QString &keyUser) const
{
    for (const UserModel &u : m_users)
        if (u.keyUser == keyUser)
            return u;
    return newUserModel();
}

DocModel MemoryDataProvider::getDoc(const QString &keyDoc) const
{
    // Returns a copy, so edits to it reach the store only through updateDoc.
    for (const DocModel &d : m_docs)
        if (d.keyDoc == keyDoc)
            return d;
    return newDocModel();
}

FamilyMemberModel MemoryDataProvider::getFamilyMember(const QString &keyUser) const
{
    for (const FamilyMemberModel &m : m_currentFamily.members)
        if (m.keyUser == keyUser)
            return m;
    return newFamilyMemberModel();
}

QString MemoryDataProvider::getFilterNameByKey(const QString &keyFilter) const
{
    for (const FilterItemModel &f : m_filterItems)
        if (f.keyFilter == keyFilter)
            return f.value;
    return kUnknownFilterName;
}

bool MemoryDataProvider::isCurrentUserAdmin() const
{
    // The first membership with the user's key settles the answer. If it is inactive, the result
    // is false even if a later entry for the same user is an active admin.
    for (const FamilyMemberModel &m : m_currentFamily.members)
        if (m.keyUser == m_currentUser.keyUser)
            return m.isActive && m.admin;
    return false;
}

bool MemoryDataProvider::isDocFavorite(const QString &keyDoc) const
{
    // Unlike the admin check, an entry with the flag unset doesn't end the search; a later one for
    // the same document can still count.
    for (const DocUserFavoriteModel &f : m_favorites)
        if (f.keyDoc == keyDoc && f.isFavorite)
            return true;
    return false;
}

void MemoryDataProvider::updateDoc(const DocModel &doc)
{
    // Replacing in place keeps the document's position in the list; an unknown key goes to the
    // end. The signal follows in both cases.
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [&](const DocModel &d) { return d.keyDoc == doc.keyDoc; });
    if (it != m_docs.end())
        *it = doc;
    else
        m_docs.append(doc);
    emit docsChanged();
}

void MemoryDataProvider::updateTask(const TaskModel &task)
{
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                           [&](const TaskModel &t) { return t.keyTask == task.keyTask; });
    if (it != m_tasks.end())
        *it = task;
    else
        m_tasks.append(task);
    emit tasksChanged();
}

void MemoryDataProvider::removeTask(const TaskModel &task)
{
    // Copy the key first: `task` may be an entry of the list itself.
    const QString key = task.keyTask;
    m_tasks.removeIf([&](const TaskModel &t) { return t.keyTask == key; });
    emit tasksChanged();
}

void MemoryDataProvider::removeDoc(const QString &keyDoc)
{
    // The argument may refer to the key inside an entry being removed, so it is copied before the
    // list changes.
    const QString key = keyDoc;
    m_docs.removeIf([&](const DocModel &d) { return d.keyDoc == key; });
    emit docsChanged();
}

void MemoryDataProvider::removeUser(const QString &keyUser)
{
    const QString key = keyUser;
    m_users.removeIf([&](const UserModel &u) { return u.keyUser == key; });
    // Both lists are already changed when the first signal goes out. The family signal depends on
    // a membership having been removed; the users signal does not.
    if (m_currentFamily.members.removeIf([&](const FamilyMemberModel &m) { return m.keyUser == key; }) > 0)
        emit currentFamilyChanged();
    emit usersChanged();
}

void MemoryDataProvider::clearSession()
{
    setUpgradeSkipped(false);
    // Unlike setInProgress, the reset notifies only when a marker was set.
    if (setScalar(m_inProgress, QString()))
        emit inProgressChanged();
    // These four settings must match the initialisers in the class, because resetForTests promises
    // the values at creation.
    setLanguage(QStringLiteral("en"));
    setDateFormat(QStringLiteral("usa"));
    setDesignIndex(0);
    setColorIndex(0);
    setToken(QString());
    setSessionSecret(QString());
    setCurrentFamily(newFamilyModel());
    setCurrentUser(newUserModel());
    // Emptying a list here includes its failure text; otherwise loadFailure() would carry a reason
    // from the ended session into the next.
    m_users.clear();
    m_usersFailure.clear();
    emit usersChanged();
    m_filterItems.clear();
    m_filterItemsFailure.clear();
    emit filterItemsChanged();
    m_docs.clear();
    m_docsFailure.clear();
    emit docsChanged();
    m_tasks.clear();
    m_tasksFailure.clear();
    emit tasksChanged();
    m_favorites.clear();
    emit favoritesChanged();
    // The stamp belongs to the family of the session that ended: the next
    // session's first stamp is taken over, never compared with it.
    setLastDocUpdated(QString());
    setNewDocsAvailable(false);
}

void MemoryDataProvider::checkDocStamp(const QString &received)
{
    if (received.isEmpty())
        return;
    if (m_lastDocUpdated.isEmpty()) {
        setLastDocUpdated(received);
        setNewDocsAvailable(false);
        return;
    }
    // Tests for difference, not for which stamp is newer, and leaves the held stamp as it is. With
    // "A" held, receiving "B" sets the flag on every check until takeDocStamp("B") is called;
    // receiving "A" again clears it.
    setNewDocsAvailable(m_lastDocUpdated != received);
}

void MemoryDataProvider::takeDocStamp(const QString &received)
{
    if (received.isEmpty())
        return;
    // The reloaded documents now match this stamp, so a following checkDocStamp with the same text
    // leaves the flag clear.
    setLastDocUpdated(received);
    setNewDocsAvailable(false);
}
