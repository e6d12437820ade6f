// A long session against the stand-in with the demo family signed in: 200
// rounds of moving between home, the assistant, tasks and settings through
// the frame's own navigation, opening and closing home's create menu and the
// account sheet. After a warm-up of 20 rounds, resident memory grows by less
// than 10 MB (plus the address sanitizer's quarantine in a sanitizer build)
// and the window holds as many top-level widgets and objects at
// the end as at the start.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include "app/dashboard/dashboard2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    // Freed memory that the allocator still holds is not growth.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// What the address sanitizer keeps of freed memory before it can be used
// again (its quarantine: quarantine_size_mb in ASAN_OPTIONS, 256 MB unless
// set), resident all the same; 0 without the sanitizer.
qint64 sanitizerQuarantineBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(HB_SANITIZED)
    static const QRegularExpression option(QStringLiteral("(?:^|[:, ])quarantine_size_mb=([0-9]+)"));
    const QRegularExpressionMatch m = option.match(qEnvironmentVariable("ASAN_OPTIONS"));
    return (m.hasMatch() ? m.captured(1).toLongLong() : 256) * 1024 * 1024;
#else
    return 0;
#endif
}

struct Census {
    int topLevels;
    int objects;
};
} // namespace

class TestLongSession : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    // Lets replaced pages go and the event loop settle.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    Census census() const
    {
        return {int(QApplication::topLevelWidgets().size()), int(nav->findChildren<QObject *>().size())};
    }

    bool homeReady()
    {
        auto *home = qobject_cast<Dashboard2Page *>(nav->top());
        return home && home->isReady() && nav->depth() == 1;
    }

    // Clicks the control named `name` on the top route.
    bool click(const QString &name)
    {
        QWidget *w = shown(nav->top(), name);
        if (!w)
            return false;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        return true;
    }

    // One round from home back to home.
    bool round()
    {
        // The create menu and the account sheet open over home and close.
        for (const QString &control : {QStringLiteral("sidebarCreate"), QStringLiteral("accountTile")}) {
            if (!click(control) || !QTest::qWaitFor([&] { return nav->depth() == 2; }))
                return false;
            nav->back();
            if (!QTest::qWaitFor([&] { return nav->depth() == 1; }))
                return false;
            settle();
        }
        // Each other destination, then home again (by the destination's own
        // home item where its frame has one).
        const std::pair<QString, AppDestination> destinations[] = {
            {QStringLiteral("sideItem_nav_ask"), AppDestination::ask},
            {QStringLiteral("sideItem_nav_tasks"), AppDestination::tasks},
            {QStringLiteral("sideItem_nav_settings"), AppDestination::settings},
        };
        for (const auto &[item, destination] : destinations) {
            if (!click(item)
                || !QTest::qWaitFor([&] { return !qobject_cast<Dashboard2Page *>(nav->top()) && nav->depth() == 1; }))
                return false;
            settle();
            if (!click(QStringLiteral("sideItem_nav_home")))
                appNavigate(AppDestination::home, destination);
            if (!QTest::qWaitFor([&] { return homeReady(); }))
                return false;
            settle();
        }
        // The stand-in keeps every request and activity record it receives;
        // it runs in this process, which is measured, so they go.
        backend.server().clearRequests();
        backend.withData([](standin::FamilyData &d) { d.familyLogs.clear(); });
        return true;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        // Real delays: the manual clock of the tests keeps every delay it is
        // given until it is advanced.
        Delay::setManualForTests(false);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
        // No published version: home stays home.
        backend.withData([](standin::FamilyData &d) { d.versionFile = Json(nullptr); });
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks);
    }
    void cleanupTestCase()
    {
        nav.reset();
        // The reads that the last screens started end with them.
        hbtest::endPendingWork();
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    void memoryAndObjectsStayFlat()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        nav->replaceAll(new Dashboard2Page(QStringList()), Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        QTRY_VERIFY(homeReady());
        settle();

        QElapsedTimer clock;
        clock.start();
        const int warmUp = 20, rounds = qEnvironmentVariableIntValue("HB_SOAK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HB_SOAK_ROUNDS") : 200;
        Census start{};
        qint64 startBytes = 0;
        for (int i = 0; i < rounds; ++i) {
            if (i == warmUp) {
                start = census();
                startBytes = residentBytes();
            }
            if (i % 20 == 0 && qEnvironmentVariableIsSet("HB_SOAK_TRACE"))
                qInfo("round %d: %.1f MB resident, %d objects", i, residentBytes() / 1048576.0, census().objects);
            QVERIFY2(round(), qPrintable(QStringLiteral("round %1 stopped on %2 (depth %3)")
                                             .arg(i)
                                             .arg(QString::fromLatin1(nav->top()->metaObject()->className()))
                                             .arg(nav->depth())));
        }
        const Census end = census();
        const qint64 grown = residentBytes() - startBytes;
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("long_session_home"), QStringLiteral("dark"),
                                                QStringLiteral("en"), 1280));
        qInfo("%d rounds in %.1f s; resident memory %+.2f MB after the warm-up; top-level widgets %d -> %d, "
              "objects under the window %d -> %d",
              rounds, clock.elapsed() / 1000.0, grown / 1048576.0, start.topLevels, end.topLevels, start.objects,
              end.objects);
        QCOMPARE(end.topLevels, start.topLevels);
        QCOMPARE(end.objects, start.objects);
        // Under the address sanitizer freed memory fills its quarantine first.
        QVERIFY2(grown < 10 * 1024 * 1024 + sanitizerQuarantineBytes(),
                 qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
    }
};

QTEST_MAIN(TestLongSession)
#include "test_long_session.moc"
