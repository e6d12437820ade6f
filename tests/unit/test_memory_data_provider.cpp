/*
 * Checks the in-memory store behind the application: its starting values, when its setters signal,
 * its lookups, its in-place edits of documents and tasks, and its reset at the end of a session.
 * Small builders make records from the models' own factory functions, and docKeys and taskKeys
 * flatten the lists to text so that order and duplicates can be compared in one line. SignalLog
 * spies on the signals the store class declares, so a test first brings the store to a state, then
 * creates the log, then acts and compares what fired. The tests work on stores of their own,
 * except the last one, which uses the shared instance and resets it.
 */
#include <QSignalSpy>
#include <QTest>

#include "providers/memory_data_provider.h"

#include <functional>

namespace {

// The record starts from the model's factory function, so fields that a test does not name keep
// the factory's values. The builders below work the same way.
UserModel user(const QString &key, const QString &name = {})
{
    UserModel u = newUserModel();
    u.keyUser = key;
    u.name = name;
    return u;
}

DocModel doc(const QString &key, const QString &description = {})
{
    DocModel d = newDocModel();
    d.keyDoc = key;
    d.description = description;
    return d;
}

TaskModel task(const QString &key, const QString &title = {})
{
    TaskModel t = newTaskModel();
    t.keyTask = key;
    t.title = title;
    return t;
}

// Both flags are given at each call because admin rights depend on the two together, and a test
// has to state which combination it means.
FamilyMemberModel member(const QString &key, bool admin, bool active)
{
    FamilyMemberModel m = newFamilyMemberModel();
    m.keyUser = key;
    m.admin = admin;
    m.isActive = active;
    return m;
}

FilterItemModel item(const QString &key, const QString &value)
{
    FilterItemModel f = newFilterItemModel();
    f.keyFilter = key;
    f.value = value;
    return f;
}

DocUserFavoriteModel favorite(const QString &keyDoc, bool on)
{
    DocUserFavoriteModel f = newDocUserFavoriteModel();
    f.keyDoc = keyDoc;
    f.isFavorite = on;
    return f;
}

// Gives one "key:description" text per document in list order. Keys alone would not show which of
// two entries with the same key was replaced: after an update of b, "b:2" and "b:dup" tell them
// apart.
QStringList docKeys(const MemoryDataProvider &s)
{
    QStringList out;
    for (const DocModel &d : s.docs())
        out << d.keyDoc + u':' + d.description;
    return out;
}

QStringList taskKeys(const MemoryDataProvider &s)
{
    QStringList out;
    for (const TaskModel &t : s.tasks())
        out << t.keyTask + u':' + t.title;
    return out;
}

// Counts every change signal of a store by signal name.
class SignalLog {
public:
    // Counting starts here, so changes made to the store before the log exists are not seen. The
    // store must outlive the log's use, since the spies are connected to it.
    explicit SignalLog(MemoryDataProvider &s)
    {
        const QMetaObject *mo = s.metaObject();
        // Starting at methodOffset() leaves out what the store inherits, such as QObject's
        // destroyed and objectNameChanged. The spies are stored in the order in which the class
        // declares its signals, and fired() reports in that same order, not in the order of
        // emission.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(m.name()), std::make_unique<QSignalSpy>(&s, m));
        }
    }
    // An unknown name ends the run through qFatal instead of returning 0, so a misspelt or renamed
    // signal cannot pass for one that stayed quiet.
    int count(const QString &name) const
    {
        for (const auto &[n, spy] : m_spies)
            if (n == name)
                return int(spy->count());
        qFatal("no signal %s", qPrintable(name));
    }
    // The names of the signals that fired, each with its count when above one.
    QStringList fired() const
    {
        // A single emission gives the bare name and three give "name*3", so comparing with a bare
        // name also proves that the signal did not fire twice. Signals that did not fire are left
        // out, and an empty list means complete silence.
        QStringList out;
        for (const auto &[n, spy] : m_spies)
            if (spy->count() == 1)
                out << n;
            else if (spy->count() > 1)
                out << n + u'*' + QString::number(spy->count());
        return out;
    }

private:
    // QSignalSpy is a QObject and can be neither copied nor moved. Holding it by pointer lets the
    // vector grow and lets a whole log be replaced by assignment.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

class TestMemoryDataProvider : public QObject {
    Q_OBJECT

private slots:
    // These starting values are also what clearSession() has to restore, so a changed default must
    // be changed in the clearSession test as well.
    void valuesAtCreation()
    {
        MemoryDataProvider s;
        QCOMPARE(s.upgradeSkipped(), false);
        QCOMPARE(s.inProgress(), QString());
        QCOMPARE(s.language(), QStringLiteral("en"));
        QCOMPARE(s.dateFormat(), QStringLiteral("usa"));
        QCOMPARE(s.designIndex(), 0);
        QCOMPARE(s.colorIndex(), 0);
        QCOMPARE(s.token(), QString());
        QCOMPARE(s.sessionSecret(), QString());
        QCOMPARE(s.currentFamily().keyFamily, QString());
        QCOMPARE(s.currentFamily().defaultLanguage, QStringLiteral("en"));
        QCOMPARE(s.currentUser().keyUser, QString());
        QVERIFY(s.users().isEmpty() && s.filterItems().isEmpty() && s.docs().isEmpty() && s.tasks().isEmpty()
                && s.favorites().isEmpty());
        QCOMPARE(s.lastDocUpdated(), QString());
        QCOMPARE(s.newDocsAvailable(), false);
    }

    // Applies to single values: a setter signals when the new value differs from the held one and
    // stays quiet when it is equal. Records and lists follow another rule, tested further down.
    void scalarsNotifyOnlyOnChange()
    {
        MemoryDataProvider s;
        SignalLog log(s);
        struct Case {
            const char *signal;
            // Both functions write the same value. The first must signal and the second must not,
            // so the log has to show the name once, without a "*2".
            std::function<void()> change, again;
        };
        const Case cases[] = {
            {"upgradeSkippedChanged", [&] { s.setUpgradeSkipped(true); }, [&] { s.setUpgradeSkipped(true); }},
            {"languageChanged", [&] { s.setLanguage("fr"); }, [&] { s.setLanguage("fr"); }},
            {"dateFormatChanged", [&] { s.setDateFormat("eu"); }, [&] { s.setDateFormat("eu"); }},
            {"designIndexChanged", [&] { s.setDesignIndex(2); }, [&] { s.setDesignIndex(2); }},
            {"colorIndexChanged", [&] { s.setColorIndex(1); }, [&] { s.setColorIndex(1); }},
            {"tokenChanged", [&] { s.setToken("t1"); }, [&] { s.setToken("t1"); }},
            {"sessionSecretChanged", [&] { s.setSessionSecret("s1"); }, [&] { s.setSessionSecret("s1"); }},
            {"lastDocUpdatedChanged", [&] { s.setLastDocUpdated("x"); }, [&] { s.setLastDocUpdated("x"); }},
            {"newDocsAvailableChanged", [&] { s.setNewDocsAvailable(true); }, [&] { s.setNewDocsAvailable(true); }},
        };
        for (const Case &c : cases) {
            c.change();
            c.again();
            QCOMPARE(log.fired(), QStringList{c.signal});
            // A new log starts from zero for the next case. Without it, the signals of earlier
            // cases would still be listed and the comparison with a single name would fail.
            log = SignalLog(s);
        }
        // Writing the value at creation to a fresh store says nothing.
        MemoryDataProvider fresh;
        SignalLog quiet(fresh);
        fresh.setLanguage("en");
        fresh.setDateFormat("usa");
        fresh.setDesignIndex(0);
        fresh.setToken(QString());
        fresh.setNewDocsAvailable(false);
        QCOMPARE(quiet.fired(), QStringList());
    }

    // The progress mark is the exception among the single values: it signals on every write. The
    // three writes are empty over empty, "P" over empty and "P" over "P". Only the second changes
    // anything, yet three signals are expected.
    void inProgressAlwaysNotifies()
    {
        MemoryDataProvider s;
        SignalLog log(s);
        s.setInProgress(QString());
        s.setInProgress(MemoryDataProvider::kInProgress);
        s.setInProgress(MemoryDataProvider::kInProgress);
        QCOMPARE(log.fired(), QStringList{"inProgressChanged*3"});
        QCOMPARE(s.inProgress(), QStringLiteral("P"));
    }

    void recordsAndListsAlwaysNotify()
    {
        MemoryDataProvider s;
        SignalLog log(s);
        // The same list is set twice to show that the store does not compare lists: the second,
        // equal write signals again and gives "docsChanged*2".
        const QList<DocModel> docs{doc("d1")};
        s.setDocs(docs);
        s.setDocs(docs);
        s.setTaks({});
        s.setUsers({});
        s.setFilterItems({});
        s.setFavorites({});
        // The store's own records are written back unchanged, and still each write signals. The
        // expected list names the family before the user, although the user is set first, because
        // the log follows the order of declaration.
        s.setCurrentUser(s.currentUser());
        s.setCurrentFamily(s.currentFamily());
        QCOMPARE(log.fired(), QStringList({"currentFamilyChanged", "currentUserChanged", "usersChanged",
                                           "filterItemsChanged", "docsChanged*2", "tasksChanged",
                                           "favoritesChanged"}));
        QCOMPARE(docKeys(s), QStringList{"d1:"});
    }

    // A list that failed to load keeps what was held and the reason, told
    // by the list's signal; the next load, or a sign-out, clears the reason.
    // The road home tells the first reason: members, lists, documents, tasks.
    void failedLoadsKeepTheListAndTheReason()
    {
        MemoryDataProvider s;
        s.setDocs({doc("d1")});
        s.setTaks({task("t1")});
        SignalLog log(s);
        // The tasks fail before the documents, yet documentation of the reasons below follows a
        // fixed rank: loadFailure() gives the documents' reason, so the time of failure plays no
        // part.
        s.setTasksFailed("tasks failed");
        s.setDocsFailed("documents failed");
        QCOMPARE(log.fired(), QStringList({"docsChanged", "tasksChanged"}));
        QCOMPARE(docKeys(s), QStringList{"d1:"});
        QCOMPARE(s.tasks().size(), 1);
        QCOMPARE(s.docsFailure(), QStringLiteral("documents failed"));
        QCOMPARE(s.tasksFailure(), QStringLiteral("tasks failed"));
        QCOMPARE(s.loadFailure(), QStringLiteral("documents failed"));
        // Each later failure here ranks above the one before, so the reported reason moves from
        // documents to lists and then to members, while the lower reasons stay held.
        s.setFilterItemsFailed("lists failed");
        QCOMPARE(s.loadFailure(), QStringLiteral("lists failed"));
        s.setUsersFailed("members failed");
        QCOMPARE(s.loadFailure(), QStringLiteral("members failed"));

        // A successful load clears only its own list's reason, and an empty list counts as a
        // successful load. Once members, lists and documents are loaded, the tasks' reason, held
        // since the start, comes to the front.
        s.setUsers({});
        s.setFilterItems({});
        s.setDocs({});
        QCOMPARE(s.docsFailure(), QString());
        QCOMPARE(s.loadFailure(), QStringLiteral("tasks failed"));
        s.setTaks({});
        QCOMPARE(s.tasksFailure(), QString());
        QCOMPARE(s.loadFailure(), QString());

        // Both reasons are set again so that clearSession() has something to clear. A reason left
        // behind would be shown to the next session.
        s.setDocsFailed("documents failed");
        s.setTasksFailed("tasks failed");
        s.clearSession();
        QCOMPARE(s.docsFailure(), QString());
        QCOMPARE(s.tasksFailure(), QString());
    }

    void lookups()
    {
        MemoryDataProvider s;
        // The key u1 is held twice with different names, so the lookup shows which entry it takes.
        // The documents below hold d1 twice for the same purpose.
        s.setUsers({user("u1", "Ann"), user("u2", "Bob"), user("u1", "Second Ann")});
        s.setDocs({doc("d1", "first"), doc("d1", "duplicate")});
        s.setFilterItems({item("p1", "Grandma"), item("c1", "Bills")});
        FamilyModel family = newFamilyModel();
        family.members = {member("u1", true, true), member("u2", false, true)};
        s.setCurrentFamily(family);

        // The first match wins; keys are exact, case-sensitive texts.
        QCOMPARE(s.getUser("u1").name, QStringLiteral("Ann"));
        // A failed lookup gives a record with an empty key, not an error. Callers can tell a miss
        // by that empty key.
        QCOMPARE(s.getUser("U1").keyUser, QString());
        QCOMPARE(s.getUser("nobody").name, QString());
        QCOMPARE(s.getDoc("d1").description, QStringLiteral("first"));
        QCOMPARE(s.getDoc("").keyDoc, QString());
        QCOMPARE(s.getDoc("none").description, QString());
        QVERIFY(s.getFamilyMember("u1").admin);
        // For a missing member both flags must be false, so that a caller who reads admin without
        // checking the key does not grant rights to someone outside the family.
        const FamilyMemberModel missing = s.getFamilyMember("u9");
        QVERIFY(missing.keyUser.isEmpty() && !missing.admin && !missing.isActive);

        QCOMPARE(s.getFilterNameByKey("c1"), QStringLiteral("Bills"));
        QCOMPARE(s.getFilterNameByKey("C1"), QStringLiteral("Unknown"));
        // The fallback name is the same English word in each of the three languages: the store
        // does not translate it.
        for (const char *lang : {"en", "fr", "es"}) {
            s.setLanguage(QString::fromLatin1(lang));
            QCOMPARE(s.getFilterNameByKey("zz"), QStringLiteral("Unknown"));
        }
    }

    // Admin rights need three things: a membership with the current user's key, the admin flag and
    // the active flag. Each of the rows that expect false takes away one of them, or lets an
    // earlier membership decide.
    void isCurrentUserAdmin_data()
    {
        QTest::addColumn<QList<FamilyMemberModel>>("members");
        QTest::addColumn<bool>("admin");
        QTest::newRow("active admin") << QList{member("me", true, true)} << true;
        QTest::newRow("inactive admin") << QList{member("me", true, false)} << false;
        QTest::newRow("active member") << QList{member("me", false, true)} << false;
        QTest::newRow("not a member") << QList{member("other", true, true)} << false;
        QTest::newRow("no members") << QList<FamilyMemberModel>{} << false;
        // The entry of the other user is passed over, then the first "me" entry, which is
        // inactive, settles the answer. The active admin entry after it must not be reached, so
        // the result is false.
        QTest::newRow("first membership decides")
            << QList{member("other", true, true), member("me", true, false), member("me", true, true)} << false;
    }

    void isCurrentUserAdmin()
    {
        QFETCH(QList<FamilyMemberModel>, members);
        QFETCH(bool, admin);
        MemoryDataProvider s;
        s.setCurrentUser(user("me"));
        FamilyModel family = newFamilyModel();
        family.members = members;
        s.setCurrentFamily(family);
        QCOMPARE(s.isCurrentUserAdmin(), admin);
    }

    void isDocFavorite()
    {
        MemoryDataProvider s;
        // The document d2 is held twice, first off and then on, and counts as a favorite: one
        // entry that is on is enough. This differs from the record lookups, where the first match
        // decides. The document d3 has an entry, but it is off.
        s.setFavorites({favorite("d1", true), favorite("d2", false), favorite("d2", true), favorite("d3", false)});
        QVERIFY(s.isDocFavorite("d1"));
        QVERIFY(s.isDocFavorite("d2"));
        QVERIFY(!s.isDocFavorite("d3"));
        QVERIFY(!s.isDocFavorite("d4"));
        QVERIFY(!s.isDocFavorite("D1"));
    }

    void updateDocReplacesInPlaceOrAppends()
    {
        MemoryDataProvider s;
        // The key b appears twice so that the update shows its reach: only the first b is
        // replaced, in its place, and "b:dup" stays. The unknown key c goes to the end of the
        // list.
        s.setDocs({doc("a", "1"), doc("b", "1"), doc("b", "dup")});
        SignalLog log(s);
        s.updateDoc(doc("b", "2"));
        QCOMPARE(docKeys(s), QStringList({"a:1", "b:2", "b:dup"}));
        s.updateDoc(doc("c", "new"));
        QCOMPARE(docKeys(s), QStringList({"a:1", "b:2", "b:dup", "c:new"}));
        QCOMPARE(log.fired(), QStringList{"docsChanged*2"});
    }

    void updateAndRemoveTasks()
    {
        MemoryDataProvider s;
        // The key t1 is held twice, at positions one and three, so that the removal below has to
        // find entries that are not neighbours.
        s.setTaks({task("t1", "one"), task("t2", "two"), task("t1", "again"), task("t3", "three")});
        SignalLog log(s);
        s.updateTask(task("t2", "changed"));
        QCOMPARE(taskKeys(s), QStringList({"t1:one", "t2:changed", "t1:again", "t3:three"}));
        s.updateTask(task("t4", "new"));
        QCOMPARE(taskKeys(s), QStringList({"t1:one", "t2:changed", "t1:again", "t3:three", "t4:new"}));
        // Every entry with the key goes, even when the task given is one of them.
        s.removeTask(s.tasks().first());
        QCOMPARE(taskKeys(s), QStringList({"t2:changed", "t3:three", "t4:new"}));
        // Removing an unknown key leaves the three tasks as they are but still signals. That makes
        // four signals in all: two updates and two removals.
        s.removeTask(task("none"));
        QCOMPARE(taskKeys(s).size(), 3);
        QCOMPARE(log.fired(), QStringList{"tasksChanged*4"});
    }

    // A record the service no longer holds leaves with every entry of its
    // key: a document from the documents, a member from the members and the
    // family's memberships.
    void removeDocsAndMembers()
    {
        MemoryDataProvider s;
        s.setDocs({doc("a", "1"), doc("b", "1"), doc("a", "dup")});
        s.setUsers({user("u1"), user("u2")});
        FamilyModel family = newFamilyModel();
        family.members = {member("u1", true, true), member("u2", false, true)};
        s.setCurrentFamily(family);
        SignalLog log(s);
        s.removeDoc("a");
        QCOMPARE(docKeys(s), QStringList({"b:1"}));
        s.removeUser("u2");
        QCOMPARE(s.users().size(), 1);
        QCOMPARE(s.users().first().keyUser, QStringLiteral("u1"));
        QCOMPARE(s.currentFamily().members.size(), 1);
        QCOMPARE(s.getFamilyMember("u2").keyUser, QString());
        QCOMPARE(log.fired(), QStringList({"currentFamilyChanged", "usersChanged", "docsChanged"}));
    }

    void clearSession()
    {
        MemoryDataProvider s;
        // Each value is moved away from its default before the log exists. A value left at its
        // default would not signal on clearing, and the check for exactly one signal each would
        // fail.
        s.setUpgradeSkipped(true);
        s.setInProgress("P");
        s.setLanguage("es");
        s.setDateFormat("eu");
        s.setDesignIndex(3);
        s.setColorIndex(2);
        s.setToken("tok");
        s.setSessionSecret("sec");
        FamilyModel family = newFamilyModel();
        family.keyFamily = "f1";
        family.members = {member("me", true, true)};
        s.setCurrentFamily(family);
        s.setCurrentUser(user("me", "Me"));
        s.setUsers({user("me")});
        s.setFilterItems({item("p", "P")});
        s.setDocs({doc("d")});
        s.setTaks({task("t")});
        s.setFavorites({favorite("d", true)});
        s.setLastDocUpdated("2025-01-01T00:00:00");
        s.setNewDocsAvailable(true);

        SignalLog log(s);
        s.clearSession();

        QCOMPARE(s.upgradeSkipped(), false);
        QCOMPARE(s.inProgress(), QString());
        QCOMPARE(s.language(), QStringLiteral("en"));
        QCOMPARE(s.dateFormat(), QStringLiteral("usa"));
        QCOMPARE(s.designIndex(), 0);
        QCOMPARE(s.colorIndex(), 0);
        QCOMPARE(s.token(), QString());
        QCOMPARE(s.sessionSecret(), QString());
        QCOMPARE(s.currentFamily().keyFamily, QString());
        QVERIFY(s.currentFamily().members.isEmpty());
        QCOMPARE(s.currentUser().keyUser, QString());
        QVERIFY(!s.isCurrentUserAdmin());
        QVERIFY(s.users().isEmpty() && s.filterItems().isEmpty() && s.docs().isEmpty() && s.tasks().isEmpty()
                && s.favorites().isEmpty());
        // Nothing of the session stays: not its family's update stamp either.
        QCOMPARE(s.lastDocUpdated(), QString());
        QCOMPARE(s.newDocsAvailable(), false);
        // Exactly one signal each also shows that the reset does not pass through intermediate
        // values. The name is given as the message, so a failure tells which signal was wrong.
        for (const char *sig : {"upgradeSkippedChanged", "inProgressChanged", "languageChanged", "dateFormatChanged",
                                "designIndexChanged", "colorIndexChanged", "tokenChanged", "sessionSecretChanged",
                                "currentFamilyChanged", "currentUserChanged", "usersChanged", "filterItemsChanged",
                                "docsChanged", "tasksChanged", "favoritesChanged", "lastDocUpdatedChanged",
                                "newDocsAvailableChanged"})
            QVERIFY2(log.count(sig) == 1, sig);

        // Clearing a cleared store: texts, flags and numbers stay quiet.
        SignalLog again(s);
        s.clearSession();
        // The records and lists signal even when they are already empty, as their setters do. The
        // progress mark stays quiet here, although its setter would signal on an equal write.
        QCOMPARE(again.fired(), QStringList({"currentFamilyChanged", "currentUserChanged", "usersChanged",
                                             "filterItemsChanged", "docsChanged", "tasksChanged",
                                             "favoritesChanged"}));

        // The next session's first stamp is taken over, whatever the ended
        // session held: no "new documents" from another session's stamp.
        s.checkDocStamp("2025-06-01T00:00:00");
        QCOMPARE(s.newDocsAvailable(), false);
        QCOMPARE(s.lastDocUpdated(), QStringLiteral("2025-06-01T00:00:00"));
    }

    void signOutKeepsLanguageAndDesign()
    {
        // How the sign-out paths use the store.
        MemoryDataProvider s;
        s.setLanguage("fr");
        s.setDesignIndex(2);
        s.setDateFormat("eu");
        // Both values have to be read before clearSession(), which sets them back to their
        // defaults, and written again after it. The date format is not carried over and ends as
        // "usa".
        const QString language = s.language();
        const int design = s.designIndex();
        s.clearSession();
        s.setLanguage(language);
        s.setDesignIndex(design);
        QCOMPARE(s.language(), QStringLiteral("fr"));
        QCOMPARE(s.designIndex(), 2);
        QCOMPARE(s.dateFormat(), QStringLiteral("usa"));
    }

    // Each row gives the held stamp and flag, the stamp received, and the held stamp and flag
    // expected afterwards. An empty received stamp carries no information and changes nothing.
    void checkDocStamp_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("heldAfter");
        QTest::addColumn<bool>("flagAfter");

        QTest::newRow("empty stamp changes nothing") << "s1" << false << "" << "s1" << false;
        QTest::newRow("empty stamp keeps the flag") << "s1" << true << "" << "s1" << true;
        QTest::newRow("empty stamp on an empty store") << "" << true << "" << "" << true;
        // With no stamp held there is nothing to compare with, so the received one is taken over
        // and a raised flag is lowered.
        QTest::newRow("first stamp is taken without notice") << "" << true << "s1" << "s1" << false;
        QTest::newRow("same stamp") << "s1" << true << "s1" << "s1" << false;
        // The held stamp stays at s1, so a later check with s2 differs again and the flag stays
        // up. Taking s2 over here would make the next check see equal stamps and lower the flag.
        QTest::newRow("newer stamp raises the flag, keeps the held one") << "s1" << false << "s2" << "s1" << true;
        // Only equality counts, not order: "S1" sorts before "s1" as text and still raises the
        // flag.
        QTest::newRow("stamps compare exactly") << "s1" << false << "S1" << "s1" << true;
    }

    void checkDocStamp()
    {
        QFETCH(QString, held);
        QFETCH(bool, flag);
        QFETCH(QString, received);
        QFETCH(QString, heldAfter);
        QFETCH(bool, flagAfter);
        MemoryDataProvider s;
        s.setLastDocUpdated(held);
        s.setNewDocsAvailable(flag);
        // The log is created after the starting values are set, so it counts only what
        // checkDocStamp() itself causes.
        SignalLog log(s);
        s.checkDocStamp(received);
        QCOMPARE(s.lastDocUpdated(), heldAfter);
        QCOMPARE(s.newDocsAvailable(), flagAfter);
        // The expected count follows from the row: a changed value signals once, an unchanged one
        // not at all. For the first stamp, "" becomes "s1" and the flag falls from true to false,
        // so both signals are due once.
        QCOMPARE(log.count("lastDocUpdatedChanged"), held != heldAfter ? 1 : 0);
        QCOMPARE(log.count("newDocsAvailableChanged"), flag != flagAfter ? 1 : 0);
    }

    // Unlike checkDocStamp(), this takes a differing stamp over and lowers the flag: s2 replaces
    // s1. An empty stamp again leaves both as they were.
    void takeDocStamp()
    {
        MemoryDataProvider s;
        s.setLastDocUpdated("s1");
        s.setNewDocsAvailable(true);
        s.takeDocStamp(QString());
        QCOMPARE(s.lastDocUpdated(), QStringLiteral("s1"));
        QCOMPARE(s.newDocsAvailable(), true);
        s.takeDocStamp("s2");
        QCOMPARE(s.lastDocUpdated(), QStringLiteral("s2"));
        QCOMPARE(s.newDocsAvailable(), false);
    }

    void oneSharedInstance()
    {
        MemoryDataProvider &a = MemoryDataProvider::instance();
        MemoryDataProvider other;
        // A store made directly shares nothing with the shared instance, so the language set here
        // must not show up there.
        other.setLanguage("es");
        QCOMPARE(&MemoryDataProvider::instance(), &a);
        QCOMPARE(a.language(), QStringLiteral("en"));

        a.setLanguage("fr");
        a.setToken("tok");
        a.setLastDocUpdated("s1");
        a.setNewDocsAvailable(true);
        a.setDocs({doc("d")});
        MemoryDataProvider::resetForTests();
        // The reset works on the same object, so references taken earlier, like a, stay valid and
        // see the default values.
        QCOMPARE(&MemoryDataProvider::instance(), &a);
        QCOMPARE(a.language(), QStringLiteral("en"));
        QCOMPARE(a.token(), QString());
        QCOMPARE(a.lastDocUpdated(), QString());
        QCOMPARE(a.newDocsAvailable(), false);
        QVERIFY(a.docs().isEmpty());
    }
};

// Runs the tests with a QCoreApplication and without any GUI. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMemoryDataProvider)
#include "test_memory_data_provider.moc"
