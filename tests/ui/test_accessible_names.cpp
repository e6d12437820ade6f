// What a screen reader finds: every text field and every button of the
// sign-in screen, home and the account sheet has a name to announce, and
// walking the accessible tree while screens change never touches a widget
// that is gone.
#include <QAccessible>
#include <QStandardPaths>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "support/accessible_walk.h"
#include "support/memory_secure_store.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {

MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    Navigator *window()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        nav->show();
        return nav.get();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        SecureStore::setShared(secure);
        // No backend here: home's own checks end at once without a connection.
        setConnectivity(std::make_shared<FixedConnectivity>(false));
    }
    void cleanupTestCase() { setConnectivity(nullptr); }
    void init()
    {
        MemoryDataProvider::resetForTests();
        UserModel u = newUserModel();
        u.keyUser = QStringLiteral("u1");
        u.name = QStringLiteral("Ana Martin");
        u.email = QStringLiteral("ana@demo-family.test");
        store().setCurrentUser(u);
    }
    void cleanup() { nav.reset(); }

    void signInFieldsAndButtonsHaveNames()
    {
        Navigator *n = window();
        n->replaceAll(new Login2Page(true), Transition::none());
        QCoreApplication::processEvents();
        int visited = 0;
        const QStringList missing = hbtest::unnamedControls(n, &visited);
        QVERIFY(visited > 10);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }

    void homeAndTheAccountSheetHaveNames()
    {
        Navigator *n = window();
        auto *home = new Dashboard2Page(QStringList{});
        n->replaceAll(home, Transition::none());
        QTRY_VERIFY(home->isReady());
        QStringList missing = hbtest::unnamedControls(n);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));

        [](QWidget *p) -> QCoro::Task<void> { co_await showAppAccountSheet(p, [] {}); }(home);
        QCoreApplication::processEvents();
        QCOMPARE(n->top()->objectName(), QStringLiteral("accountSheet"));
        missing = hbtest::unnamedControls(n->top());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }

    void walkingTheTreeWhileScreensChange()
    {
        // A screen reader asks for the tree again and again; screens and
        // sheets come and go in between.
        Navigator *n = window();
        for (int round = 0; round < 50; ++round) {
            n->replaceAll(new Login2Page(true), Transition::none());
            hbtest::unnamedControls(n);
            auto *home = new Dashboard2Page(QStringList{});
            n->replaceAll(home, Transition::none());
            hbtest::unnamedControls(n);
            QCoreApplication::processEvents();
            hbtest::unnamedControls(n);
            [](QWidget *p) -> QCoro::Task<void> { co_await showAppAccountSheet(p, [] {}); }(home);
            hbtest::unnamedControls(n);
            n->pop();
            hbtest::unnamedControls(n);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            hbtest::unnamedControls(n);
        }
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
