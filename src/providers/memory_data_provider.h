#pragma once

// The one in-memory session store of the run: display settings, the signed-in
// member's credentials, the current family and member, and the family's
// members, lists, documents, tasks and favourites as last loaded.
//
// Every screen and service reads and writes MemoryDataProvider::instance().
// Each observable member has a change signal. Texts, flags and numbers
// notify only when the value changes; setting a record or a list always
// notifies, and so does every change made through the store's list
// operations and setInProgress. Nothing here is persisted by the store itself.
//
// The store holds values: getters give the held value, lookups give a copy.
// A screen that changes a record writes it back through the store (updateDoc,
// updateTask, setCurrentUser, ...), which notifies the readers.

#include "models/doc_model.h"
#include "models/family_models.h"
#include "models/task_models.h"

#include <QList>
#include <QObject>
#include <QString>

class MemoryDataProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool upgradeSkipped READ upgradeSkipped WRITE setUpgradeSkipped NOTIFY upgradeSkippedChanged)
    Q_PROPERTY(QString inProgress READ inProgress WRITE setInProgress NOTIFY inProgressChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString dateFormat READ dateFormat WRITE setDateFormat NOTIFY dateFormatChanged)
    Q_PROPERTY(int designIndex READ designIndex WRITE setDesignIndex NOTIFY designIndexChanged)
    Q_PROPERTY(int colorIndex READ colorIndex WRITE setColorIndex NOTIFY colorIndexChanged)
    Q_PROPERTY(QString lastDocUpdated READ lastDocUpdated WRITE setLastDocUpdated NOTIFY lastDocUpdatedChanged)
    Q_PROPERTY(bool newDocsAvailable READ newDocsAvailable WRITE setNewDocsAvailable NOTIFY newDocsAvailableChanged)

public:
    // The processing marker while a new or edited document is analysed.
    static inline const QString kInProgress = QStringLiteral("P");
    // The name given for a list-item key that no entry has, in every language.
    static inline const QString kUnknownFilterName = QStringLiteral("Unknown");

    // The shared store, created at the first request.
    static MemoryDataProvider &instance();
    // Tests only: puts every member of the shared store back to its value at
    // creation, notifying as the setters do.
    static void resetForTests();

    // A separate store with the values at creation; the application uses
    // instance() only.
    explicit MemoryDataProvider(QObject *parent = nullptr);

    bool upgradeSkipped() const { return m_upgradeSkipped; }
    const QString &inProgress() const { return m_inProgress; }
    const QString &language() const { return m_language; }
    const QString &dateFormat() const { return m_dateFormat; }
    int designIndex() const { return m_designIndex; }
    int colorIndex() const { return m_colorIndex; }
    const QString &token() const { return m_token; }
    const QString &sessionSecret() const { return m_sessionSecret; }
    const FamilyModel &currentFamily() const { return m_currentFamily; }
    const UserModel &currentUser() const { return m_currentUser; }
    const QList<UserModel> &users() const { return m_users; }
    const QList<FilterItemModel> &filterItems() const { return m_filterItems; }
    // Why the last load of the members, or of the lists, failed; empty once
    // one has loaded. The list held is then not the family's: a screen that
    // shows it says why rather than show it as empty.
    const QString &usersFailure() const { return m_usersFailure; }
    const QString &filterItemsFailure() const { return m_filterItemsFailure; }
    const QList<DocModel> &docs() const { return m_docs; }
    // Why the last load of the documents, or of the tasks, failed; empty
    // once one has loaded. The list held is then not known to be the
    // family's: home says why rather than show an empty vault, and the task
    // count is not taken from it.
    const QString &docsFailure() const { return m_docsFailure; }
    const QString &tasksFailure() const { return m_tasksFailure; }
    // None held and the last read failed: not known to be none, so shown as
    // a failure, never as an empty list or a count of zero.
    bool docsUnread() const { return m_docs.isEmpty() && !m_docsFailure.isEmpty(); }
    bool tasksUnread() const { return m_tasks.isEmpty() && !m_tasksFailure.isEmpty(); }
    // The first of those four reasons (members, lists, documents, tasks);
    // empty when every one loaded. What a sign-in tells on its way home.
    QString loadFailure() const;
    const QString &lastDocUpdated() const { return m_lastDocUpdated; }
    bool newDocsAvailable() const { return m_newDocsAvailable; }
    const QList<TaskModel> &tasks() const { return m_tasks; }
    const QList<DocUserFavoriteModel> &favorites() const { return m_favorites; }

    void setUpgradeSkipped(bool value);
    // Always notifies, even when the text is unchanged.
    void setInProgress(const QString &value);
    void setLanguage(const QString &value);
    void setDateFormat(const QString &value);
    void setDesignIndex(int value);
    void setColorIndex(int value);
    void setToken(const QString &value);
    void setSessionSecret(const QString &value);
    void setCurrentFamily(FamilyModel family);
    void setCurrentUser(UserModel user);
    // A loaded list: it replaces the one held and clears its failure.
    void setUsers(QList<UserModel> users);
    void setFilterItems(QList<FilterItemModel> items);
    // A load that failed: the list held stays, the reason is kept, and the
    // list's change signal tells the readers. An empty reason (the reply of
    // a session that has ended tells none) changes nothing.
    void setUsersFailed(const QString &reason);
    void setFilterItemsFailed(const QString &reason);
    void setDocs(QList<DocModel> docs);
    void setLastDocUpdated(const QString &value);
    void setNewDocsAvailable(bool value);
    void setTaks(QList<TaskModel> tasks);
    // As for the members: the list held stays and its signal tells.
    void setDocsFailed(const QString &reason);
    void setTasksFailed(const QString &reason);
    void setFavorites(QList<DocUserFavoriteModel> favorites);

    // The first user with that key, else an empty UserModel.
    UserModel getUser(const QString &keyUser) const;
    // The first document with that key, else an empty DocModel.
    DocModel getDoc(const QString &keyDoc) const;
    // The current family's first membership of that user, else an empty one.
    FamilyMemberModel getFamilyMember(const QString &keyUser) const;
    // The name of the first list item with that key, else "Unknown".
    QString getFilterNameByKey(const QString &keyFilter) const;
    // The current member's first membership exists, is active and is admin.
    bool isCurrentUserAdmin() const;
    // Some favourite entry has that document key and isFavorite set.
    bool isDocFavorite(const QString &keyDoc) const;

    // Replaces the first document with the same keyDoc in place, or appends it.
    void updateDoc(const DocModel &doc);
    // Replaces the first task with the same keyTask in place, or appends it.
    void updateTask(const TaskModel &task);
    // Removes every task with the given task's keyTask.
    void removeTask(const TaskModel &task);
    // Removes every document with that key.
    void removeDoc(const QString &keyDoc);
    // Removes every member with that key, and the current family's
    // memberships of that user.
    void removeUser(const QString &keyUser);

    // Sign-out reset: display settings back to "en", "usa", 0 and 0, the
    // credentials, family, member, every list, the document-update stamp and
    // the new-documents flag emptied: nothing of the session stays. Callers
    // that keep the member's language and design read them before and write
    // them back after.
    void clearSession();

    // The stamp check of start-up, sign-in and the home screen, given the
    // backend's last document update: an empty stamp changes nothing; the
    // first stamp is taken over without a notice; after that the
    // new-documents flag tells whether the stamp differs from the one held.
    void checkDocStamp(const QString &received);
    // A reload of the documents takes a non-empty stamp over and clears the
    // new-documents flag; an empty stamp changes nothing.
    void takeDocStamp(const QString &received);

signals:
    void upgradeSkippedChanged();
    void inProgressChanged();
    void languageChanged();
    void dateFormatChanged();
    void designIndexChanged();
    void colorIndexChanged();
    void tokenChanged();
    void sessionSecretChanged();
    void currentFamilyChanged();
    void currentUserChanged();
    void usersChanged();
    void filterItemsChanged();
    void docsChanged();
    void lastDocUpdatedChanged();
    void newDocsAvailableChanged();
    void tasksChanged();
    void favoritesChanged();

private:
    bool m_upgradeSkipped = false;
    QString m_inProgress;
    QString m_language = QStringLiteral("en");
    QString m_dateFormat = QStringLiteral("usa");
    int m_designIndex = 0;
    int m_colorIndex = 0;
    QString m_token;
    QString m_sessionSecret;
    FamilyModel m_currentFamily;
    UserModel m_currentUser;
    QList<UserModel> m_users;
    QList<FilterItemModel> m_filterItems;
    QString m_usersFailure;
    QString m_filterItemsFailure;
    QList<DocModel> m_docs;
    QString m_docsFailure;
    QString m_lastDocUpdated;
    bool m_newDocsAvailable = false;
    QList<TaskModel> m_tasks;
    QString m_tasksFailure;
    QList<DocUserFavoriteModel> m_favorites;
};
