// A screen reader's load, in-process: the whole accessible tree is walked
// again and again from a zero-interval timer, the way an AT-SPI or UI
// Automation client does (from the application's root down, and back
// through the interfaces it kept from its last walk), while the demo
// administrator signs in with a stored "Don't ask me again" (so sign-in goes
// straight home), visits every other destination and comes back, opens and
// closes the account sheet and signs out: fifty rounds against the stand-in.
// Then home pulled to refresh under the same walk, and a child asked by the
// index a reader counted before the list was built again.
// The sanitizer build builds and runs this test too (HB_UI_TESTS), where a
// walk that reaches a widget that is gone is a use after free.
#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "providers/session_store.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/confirm_message_widget.h"

namespace {

// Reads what a screen reader reads of every node, from the application's
// root; first it goes back to the nodes of the previous walk by their ids,
// as a client that cached them does, and asks each for its children by the
// count it read then (a reader walking in order asks for a node's later
// children only after the whole content of the earlier ones).
class TreeWalker : public QObject {
public:
    TreeWalker()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { walk(); });
    }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    int walks() const { return m_walks; }
    qint64 nodes() const { return m_nodes; }

    void walk()
    {
        ++m_walks;
        for (const auto &[id, count] : std::exchange(m_seen, {})) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
            if (!iface || !iface->isValid())
                continue;
            read(iface, false);
            for (int i = 0; i < count; ++i)
                if (QAccessibleInterface *child = iface->child(i); child && child->isValid())
                    child->text(QAccessible::Name);
        }
        QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(qApp)};
        while (!pending.isEmpty()) {
            QAccessibleInterface *iface = pending.takeLast();
            if (!iface || !iface->isValid())
                continue;
            ++m_nodes;
            const int count = iface->childCount();
            m_seen.append({QAccessible::uniqueId(iface), count});
            read(iface, true);
            for (int i = count - 1; i >= 0; --i)
                pending.append(iface->child(i));
        }
    }

private:
    static void read(QAccessibleInterface *iface, bool withRelations)
    {
        QString sink = iface->text(QAccessible::Name) + iface->text(QAccessible::Description);
        sink += QString::number(int(iface->role())) + QString::number(iface->state().invisible);
        sink += QString::number(iface->rect().width());
        if (QAccessibleInterface *parent = iface->parent())
            sink += QString::number(parent->indexOfChild(iface));
        if (QAccessibleInterface *focus = iface->focusChild())
            sink += focus->text(QAccessible::Name);
        if (withRelations) {
            for (const auto &relation : iface->relations())
                if (relation.first && relation.first->isValid())
                    sink += relation.first->text(QAccessible::Name);
        }
        if (QAccessibleActionInterface *actions = iface->actionInterface())
            sink += actions->actionNames().join(QLatin1Char(','));
        if (QAccessibleTextInterface *text = iface->textInterface())
            sink += QString::number(text->characterCount());
        Q_UNUSED(sink);
    }

    QTimer m_timer;
    QList<std::pair<QAccessible::Id, int>> m_seen;
    int m_walks = 0;
    qint64 m_nodes = 0;
};

const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);

} // namespace

class TestAccessibleStress : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    QWidget *top() const { return nav ? nav->top() : nullptr; }
    template <typename T>
    T *topAs() const
    {
        return qobject_cast<T *>(top());
    }

    static void typeInto(QWidget *view, const QString &name, const QString &text)
    {
        QLineEdit *line = nullptr;
        for (QWidget *w : view->findChildren<QWidget *>(name)) {
            if (!w->isVisibleTo(view))
                continue;
            if (auto *f = qobject_cast<GuestField *>(w))
                line = f->lineEdit();
            else if (auto *p = qobject_cast<GuestPasswordField *>(w))
                line = p->field()->lineEdit();
        }
        QVERIFY2(line, qPrintable(name));
        line->clear();
        QTest::keyClicks(line, text);
    }

    void signIn()
    {
        QTRY_VERIFY(topAs<Login2Page>());
        Login2Page *page = topAs<Login2Page>();
        QTRY_VERIFY(page->viewWidget());
        typeInto(page->viewWidget(), QStringLiteral("email"), kAna);
        typeInto(page->viewWidget(), QStringLiteral("password"), kPassword);
        QWidget *logIn = nullptr;
        for (QWidget *w : page->viewWidget()->findChildren<QWidget *>(QStringLiteral("logIn")))
            if (w->isVisibleTo(page))
                logIn = w;
        QVERIFY(logIn);
        QTest::mouseClick(logIn, Qt::LeftButton, {}, logIn->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(topAs<Dashboard2Page>() && topAs<Dashboard2Page>()->isReady(), 10000);
    }

    void visit(AppDestination dest, const char *className)
    {
        appNavigate(dest, AppDestination::home);
        QTRY_VERIFY(top() && top()->inherits(className));
        QTest::qWait(5);
        appNavigate(AppDestination::home, dest);
        QTRY_VERIFY(topAs<Dashboard2Page>() && topAs<Dashboard2Page>()->isReady());
    }

    void accountSheetOpensAndCloses()
    {
        [](QWidget *p) -> QCoro::Task<void> { co_await showAppAccountSheet(p, [] {}); }(top());
        QTRY_COMPARE(top()->objectName(), QStringLiteral("accountSheet"));
        QTest::qWait(5);
        nav->pop();
        QTRY_VERIFY(topAs<Dashboard2Page>());
    }

    void signOut()
    {
        appLogout();
        QTRY_VERIFY(topAs<ConfirmMessageWidget>());
        ConfirmMessageWidget *confirm = topAs<ConfirmMessageWidget>();
        QTest::qWait(5);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton, {}, confirm->confirmButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(topAs<Login2Page>(), 10000);
    }

    void openLogin(int width, int height)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        nav->replaceAll(new Login2Page(true), Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }

    void openHome(int width, int height)
    {
        openLogin(width, height);
        signIn();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        SecureStore::setShared(secure);
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        // The offer of a second factor was declined on this machine before.
        secure->entries[QStringLiteral("needtwoauth_usr-ana")] = QStringLiteral("YES");
    }
    void cleanupTestCase()
    {
        nav.reset();
        // The last screens' picture reads still under way end here, not as
        // suspended coroutines at exit.
        hbtest::endPendingWork();
        setConnectivity(nullptr);
    }

    void walkingTheTreeWhileScreensChange()
    {
        openLogin(1280, 720);

        TreeWalker walker;
        walker.start();
        for (int round = 0; round < 50; ++round) {
            signIn();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("round %1: sign-in").arg(round)));
            visit(AppDestination::tasks, "Tasks2Page");
            visit(AppDestination::ask, "Ask2Page");
            visit(AppDestination::settings, "AdminPage");
            accountSheetOpensAndCloses();
            signOut();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("round %1").arg(round)));
        }
        walker.stop();
        // The walker ran between the steps, not only around them.
        QVERIFY2(walker.walks() > 50 * 10, qPrintable(QString::number(walker.walks())));
        QVERIFY(walker.nodes() > walker.walks());
    }

    // A reader counts a scroll area's children (the viewport and the bar's
    // container while the list scrolls), then the window grows and the bar
    // hides: the child it asks for by its old count, or any index past the
    // children, is none.
    void aChildAskedByAnOldCountIsNoneOnceTheBarHid()
    {
        openHome(1280, 520);
        auto *area = top()->findChild<QScrollArea *>(QStringLiteral("homeScroll"));
        QVERIFY(area);
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(area);
        QVERIFY(iface && iface->isValid());
        const int count = iface->childCount();
        QCOMPARE(count, 2);
        QCOMPARE(iface->child(0)->object(), area->viewport());
        QCOMPARE(iface->indexOfChild(iface->child(1)), 1);

        nav->resize(1280, 4000);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(iface->childCount(), 1);
        for (int index : {count - 1, count, count + 40, 1 << 20})
            QVERIFY2(!iface->child(index), qPrintable(QString::number(index)));
        QCOMPARE(iface->child(0)->object(), area->viewport());
        QCOMPARE(iface->indexOfChild(iface->child(0)), 0);
        nav.reset();
    }

    // Home pulled to refresh again and again (the wheel turned up over the
    // list) while the walk runs, with the documents read answered or
    // failing: every pull builds the list again under the reader.
    void homePulledUnderTheWalk_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("answered") << 0;
        QTest::newRow("documents read closed unanswered") << 1;
        QTest::newRow("documents read refused (500)") << 2;
    }
    void homePulledUnderTheWalk()
    {
        QFETCH(int, failure);
        openHome(1280, 720);
        const QByteArray path = "/api/app/getDocs/";
        if (failure == 1)
            backend.server().setBehaviour(path, standin::Behaviour::close());
        else if (failure == 2)
            backend.server().setBehaviour(path, standin::Behaviour::answer(500, "{}"));
        auto *page = topAs<Dashboard2Page>();
        TreeWalker walker;
        walker.start();
        for (int pull = 0; pull < 15; ++pull) {
            QWidget *viewport = page->findChild<QScrollArea *>(QStringLiteral("homeScroll"))->viewport();
            const QPointF at(200, 200);
            QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 600), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &e);
            QTRY_VERIFY(!page->isReloading());
            QTest::qWait(5);
        }
        walker.stop();
        backend.server().clearBehaviours();
        QVERIFY(walker.walks() > 15);
        // What was shown stays when the read fails.
        QVERIFY(!session::store().docs().isEmpty());
        nav.reset();
    }
};

QTEST_MAIN(TestAccessibleStress)
#include "test_accessible_stress.moc"
