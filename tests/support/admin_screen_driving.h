#pragma once

// What the administration screens' widget tests share: the stand-in with
// the demo family (Ana the administrator, Ben, Léa who has not registered),
// a memory secure store, a member signed in with what sign-in loads, and the
// page opened alone in a navigator of a given size.

#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/signed_in_home.h"

namespace hbtest {

inline const char *const benEmail = "ben@demo-family.test";

// For initTestCase: instant motion, manual delays, the stand-in with the
// demo family, and `secure` as the secure store.
inline bool startAdminStandin(standin::Backend &backend, std::shared_ptr<MemorySecureStore> secure)
{
    if (!startGuestStandin(backend, std::make_shared<FixedConnectivity>(true), secure))
        return false;
    backend.setJobStepMs(0);
    return true;
}

// Signs `email` in as sign-in would and forgets the requests made on the way.
inline void signInMember(standin::Backend &backend, const char *email)
{
    MemoryDataProvider::resetForTests();
    signInHome(backend, 0, email);
}

// The requests of one method and path prefix, in order, as "METHOD target".
inline QStringList requestLines(standin::Backend &backend, const QByteArray &prefix)
{
    QStringList out;
    for (const standin::RecordedRequest &r : backend.server().requests())
        if (r.target.startsWith(prefix))
            out.append(QString::fromLatin1(r.method + ' ' + r.target));
    return out;
}

// Types `text` key by key; a character outside ASCII comes as the text of
// its key event, as an input method gives it.
inline void typeKeys(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The base of the administration screens' test classes: a stand-in of its
// own for each test function (deletions do not carry over), the memory
// secure store, and the navigator the screen is shown in.
class AdminScreenTest : public QObject {
protected:
    std::unique_ptr<standin::Backend> backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    // For init(): a fresh stand-in and an empty, working secure store.
    void startFresh()
    {
        secure->failing = false;
        secure->entries.clear();
        backend = std::make_unique<standin::Backend>();
        QVERIFY(startAdminStandin(*backend, secure));
    }
    // For cleanup(): the window and the stand-in go; English again.
    void tearDown()
    {
        nav.reset();
        settleReplaced();
        backend.reset();
        MemoryDataProvider::instance().setLanguage(QStringLiteral("en"));
        MemoryDataProvider::instance().setDesignIndex(0);
    }
    // The shown widget of that name on the top route.
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        return shownChild<T>(nav.get(), name, nav->top());
    }
};

// The rows of a test whose change opens the family menu at once while the
// family and the members are read again behind it: which read is held, and
// the status it ends with once released (0: the stand-in's own answer).
inline void addReadAgainHeldRows()
{
    QTest::addColumn<QByteArray>("heldPath");
    QTest::addColumn<int>("status");
    QTest::newRow("family held") << QByteArray("/api/app/getFamily/") << 0;
    QTest::newRow("members held") << QByteArray("/api/app/getUsers/") << 0;
    QTest::newRow("members held, then failing") << QByteArray("/api/app/getUsers/") << 500;
}

// Holds the reads of `path` until released, then answers as a row of
// addReadAgainHeldRows() says.
inline void holdReadAgain(standin::Backend &backend, const QByteArray &path, int status)
{
    backend.server().setBehaviour(
        path, status == 0 ? standin::Behaviour::holdRoute()
                          : standin::Behaviour::hold(standin::Reply::raw(status, "{}", "application/json; charset=utf-8")));
}

} // namespace hbtest
