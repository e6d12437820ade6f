// The job-progress screen against the stand-in: the poll timing (first at
// 3 s, then every 5 s, scaled and on the manual clock), the stop at "D" or
// "E", late and failed answers (the reason told under the content while the
// polls go on), the status card and steps for each status,
// the done and CANCEL buttons with actions that complete later, the label
// lookup, the embedded mode, a job never read (no figure shown), and the
// new document's and the editor's way home, which never waits for the
// documents read.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/job_detail_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

#include <QCoroTimer>
#include <QVBoxLayout>

using hbtest::awaitTask;
using standin::Json;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

QString shownText(QWidget *root, const QString &name)
{
    for (GuestText *t : root->findChildren<GuestText *>(name))
        if (t->isVisibleTo(root))
            return t->text();
    return QStringLiteral("<none>");
}

template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// What the screen under `root` shows and a screen reader reads there: the
// shown texts, and every shown node's name, description and value.
QStringList everythingRead(QWidget *root)
{
    QStringList out;
    for (GuestText *t : root->findChildren<GuestText *>())
        if (t->isVisibleTo(root))
            out << t->text();
    hbtest::walkAccessible(root, [&](QAccessibleInterface *node) {
        out << node->text(QAccessible::Name) << node->text(QAccessible::Description)
            << node->text(QAccessible::Value);
        return true;
    });
    out.removeAll(QString());
    return out;
}

// The figures a job that was never read must not show.
QStringList madeUpFigures(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        if (t.contains(QLatin1String("0/0")) || t.contains(QLatin1String("100 %"))
            || t.contains(QLatin1String("100%")))
            out << t;
    return out;
}

QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json jobJson(const QString &status, int nbrsteps, int reached, const QString &type = QStringLiteral("ANALYZEDOC"),
             bool errorStep = false)
{
    Json job = Json::object();
    job["keyJob"] = "job-fixed";
    job["jobId"] = "7";
    job["keyFamily"] = "";
    job["keyUser"] = "";
    job["keyDoc"] = "";
    job["type"] = type.toStdString();
    job["nbrsteps"] = nbrsteps;
    Json progress = Json::array();
    for (int i = 0; i < reached; ++i)
        progress.push_back(Json{{"error", errorStep && i == reached - 1},
                                {"message", ""},
                                {"label", "Step " + std::to_string(i + 1)},
                                {"description", ""},
                                {"startDate", "2026-03-04T10:0" + std::to_string(i) + ":00.000Z"}});
    job["progress"] = progress;
    job["status"] = status.toStdString();
    job["startDate"] = "2026-03-04T10:00:00.000Z";
    job["endDate"] = "2026-03-04T10:09:00.000Z";
    return job;
}
} // namespace

class TestJobDetailPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    int requestsTo(const QByteArray &path)
    {
        int n = 0;
        for (const auto &r : backend.server().requests())
            if (r.path() == path)
                ++n;
        return n;
    }

    int jobPolls()
    {
        int n = 0;
        for (const auto &r : backend.server().requests())
            if (r.path().startsWith("/api/app/getJob/"))
                ++n;
        return n;
    }

    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        AppService app;
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setCurrentUser(awaitTask(app.getUser()));
    }

    // A real analysis job of the stand-in, for a small new document.
    QString startJob()
    {
        DocModel doc = newDocModel();
        doc.fulltext = QStringLiteral("Invoice 2026-04-01");
        const ApiKeyMessageModel answer = awaitTask(AppService().postDocNew2(doc));
        [&] { QVERIFY2(!answer.error, qPrintable(answer.message)); }();
        backend.server().clearRequests();
        return answer.key;
    }

    // Answers every poll with this job.
    void answerWith(const Json &job)
    {
        backend.server().setBehaviour("/api/app/getJob/*", standin::Behaviour::answer(standin::Reply::json(job)));
    }

    JobDetailPage *open(const QString &key, bool fullPage = true, int width = 900)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, 700);
        auto *page = new JobDetailPage(key, fullPage, QStringLiteral("Back to Dashboard"), {}, {});
        nav->replaceAll(page, Transition::none());
        nav->show();
        return page;
    }

    // Moves the manual clock on and lets the requests sent meanwhile answer.
    void advance(int ms, int expectedPolls)
    {
        Delay::advanceForTests(ms);
        QTRY_COMPARE(jobPolls(), expectedPolls);
        QTest::qWait(30);
        QCoreApplication::processEvents();
    }

    void shot(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        w->grab().save(hbtest::screenshotPath(QStringLiteral("job_detail_") + name, guestDesign().name,
                                              store().language(), w->width()));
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
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        backend.setJobStepMs(3600 * 1000); // jobs stay running
        Delay::setManualForTests(true);
        JobDetailPage::setPollTimingForTests(0, 0);
        signIn();
        backend.server().clearRequests();
    }
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
        Delay::setManualForTests(false);
        JobDetailPage::setPollTimingForTests(0, 0);
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // ---- timing ----

    void pollsAtFirstDelayThenEveryInterval()
    {
        // Injected timing at a tenth of the real one: 300 ms, then every 500.
        JobDetailPage::setPollTimingForTests(300, 500);
        const QString key = startJob();
        JobDetailPage *page = open(key);
        QVERIFY(page->isLoading());
        QVERIFY(shown(page, QStringLiteral("jobLoader")));
        advance(299, 0);
        advance(1, 1); // 300: the first poll, which ends the loader
        QTRY_VERIFY(!page->isLoading());
        advance(200, 2);  // 500
        advance(500, 3);  // 1000
        advance(500, 4);  // 1500
        QCOMPARE(page->job().keyJob, key);
        QCOMPARE(page->job().status, QStringLiteral("S"));
        QVERIFY(page->isPolling());
        // Every poll asked for this job.
        for (const auto &r : backend.server().requests())
            if (r.path().startsWith("/api/app/getJob/"))
                QCOMPARE(QString::fromUtf8(r.path().mid(16)), key);
        shot(nav.get(), QStringLiteral("running"));
    }

    void aJobDoneAtTheFirstPollStopsPolling()
    {
        backend.setJobStepMs(0);
        const QString key = startJob();
        JobDetailPage *page = open(key);
        advance(3000, 1);
        QTRY_COMPARE(page->job().status, QStringLiteral("D"));
        QVERIFY(!page->isPolling());
        QVERIFY(shown(page, QStringLiteral("doneButton")));
        QVERIFY(!shown(page, QStringLiteral("cancelButton")));
        QCOMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 5/5"));
        QVERIFY(shownText(page, QStringLiteral("endText")).startsWith(QStringLiteral("End: ")));
        QCOMPARE(shownText(page, QStringLiteral("jobHeaderTitle")), QStringLiteral("Analysis of your document"));
        // The periodic poll never goes out.
        Delay::advanceForTests(20000);
        QTest::qWait(50);
        QCOMPARE(jobPolls(), 1);
        shot(nav.get(), QStringLiteral("done"));
    }

    // ---- what each status shows ----

    void showsEachStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("nbrsteps");
        QTest::addColumn<int>("reached");
        QTest::addColumn<QString>("steps");  // the status card's count
        QTest::addColumn<QString>("chip");   // "" for none
        QTest::addColumn<QString>("disc");   // the disc's look
        QTest::addColumn<QString>("button"); // "" for none
        QTest::addColumn<double>("bar");     // -1: indeterminate
        QTest::addColumn<bool>("polling");
        QTest::newRow("started S") << "S" << 5 << 2 << "Steps: 2/5" << "Started" << "statusRunning" << "cancelButton" << 0.4 << true;
        // Without a button of its own, the full page offers the way home.
        QTest::newRow("started word") << "started" << 5 << 2 << "Steps: 2/5" << "Started" << "statusRunning" << "homeButton" << 0.4 << true;
        QTest::newRow("error") << "E" << 5 << 3 << "Steps: 3/5" << "Error" << "statusError" << "cancelButton" << 0.6 << false;
        QTest::newRow("done") << "D" << 5 << 5 << "Steps: 5/5" << "Done" << "statusCheck" << "doneButton" << 1.0 << false;
        QTest::newRow("running without a step count") << "S" << 0 << 1 << "Steps: 1/0" << "Started" << "statusRunning" << "cancelButton" << -1.0 << true;
        QTest::newRow("done without a step count") << "D" << 0 << 0 << "Steps: 0/0" << "Done" << "statusCheck" << "doneButton" << 1.0 << false;
        QTest::newRow("more steps than announced") << "S" << 5 << 6 << "Steps: 6/5" << "Started" << "statusRunning" << "cancelButton" << 1.0 << true;
        QTest::newRow("unknown status") << "X" << 5 << 1 << "Steps: 1/5" << "Error: X" << "statusCheck" << "homeButton" << 0.2 << true;
    }
    void showsEachStatus()
    {
        QFETCH(QString, status);
        QFETCH(int, nbrsteps);
        QFETCH(int, reached);
        QFETCH(QString, steps);
        QFETCH(QString, chip);
        QFETCH(QString, disc);
        QFETCH(QString, button);
        QFETCH(double, bar);
        QFETCH(bool, polling);
        answerWith(jobJson(status, nbrsteps, reached));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        QTRY_COMPARE(page->job().status, status);
        QCOMPARE(shownText(page, QStringLiteral("stepsText")), steps);
        QCOMPARE(shownText(page, QStringLiteral("nStepsText")), steps.mid(7) + QStringLiteral(" steps"));
        QWidget *chipWidget = shown(page, QStringLiteral("statusChip"));
        QCOMPARE(chipWidget ? chipWidget->accessibleName() : QString(), chip);
        QVERIFY(shown(page, disc));
        for (const QString &b : {QStringLiteral("doneButton"), QStringLiteral("cancelButton"), QStringLiteral("homeButton")})
            QCOMPARE(bool(shown(page, b)), b == button);
        const std::optional<double> value = JobDetailPage::progressValue(page->job());
        if (bar < 0)
            QVERIFY(!value);
        else
            QCOMPARE(value.value_or(-1), bar);
        QCOMPARE(page->isPolling(), polling);
        QCOMPARE(bool(shown(page, QStringLiteral("endText"))), status == QLatin1String("E") || status == QLatin1String("D"));
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("stepLabel")).size(), reached);
        QCOMPARE(JobDetailPage::statusColor(status, guestPalette()),
                 status == QLatin1String("E") ? guestPalette().error
                 : status == QLatin1String("D") ? JobDetailPage::doneGreen(guestPalette())
                                                 : (guestPalette().isDark ? QColor(0xFF, 0xC9, 0x4D) : QColor(0xE6, 0x77, 0x00)));
        if (status == QLatin1String("E"))
            shot(nav.get(), QStringLiteral("error"));
    }

    void aFailedStepShowsItsMark()
    {
        answerWith(jobJson(QStringLiteral("E"), 4, 2, QStringLiteral("FINDEVENTS"), true));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        QTRY_COMPARE(page->job().status, QStringLiteral("E"));
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("stepDone")).size(), 1);
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("stepError")).size(), 1);
        QCOMPARE(shownText(page, QStringLiteral("jobHeaderTitle")), QStringLiteral("Search for all the tasks in your document"));
    }

    // ---- failed and late answers ----

    void aServiceThatNeverKnowsTheJobKeepsPolling_data()
    {
        QTest::addColumn<bool>("fullPage");
        QTest::newRow("full page") << true;
        QTest::newRow("embedded") << false;
    }
    // Polling goes on; the full page, the only screen, is not a trap: after
    // the first failed poll it offers the way home its done state has. The
    // embedded screen leaves that to its caller's frame.
    void aServiceThatNeverKnowsTheJobKeepsPolling()
    {
        QFETCH(bool, fullPage);
        backend.server().setBehaviour("/api/app/getJob/*", standin::Behaviour::answer(standin::Reply::notFound()));
        nav = std::make_unique<Navigator>();
        nav->resize(900, 700);
        int home = 0;
        auto *page = new JobDetailPage(QStringLiteral("job-missing"), fullPage, QStringLiteral("Back to Dashboard"),
                                       [&] { ++home; }, {});
        nav->replaceAll(page, Transition::none());
        nav->show();
        QVERIFY(!shown(page, QStringLiteral("homeButton")));
        advance(3000, 1);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->job().keyJob.isEmpty());
        // Not read, so not shown as finished: no figure, no check mark.
        QWidget *chip = shown(page, QStringLiteral("statusChip"));
        QCOMPARE(chip ? chip->accessibleName() : QString(), QStringLiteral("Status not known yet"));
        QVERIFY(!shown(page, QStringLiteral("stepsText")));
        QVERIFY(shown(page, QStringLiteral("statusUnread")));
        QVERIFY(!shown(page, QStringLiteral("statusCheck")));
        QVERIFY(!JobDetailPage::progressValue(page->job()));
        QVERIFY(!shown(page, QStringLiteral("cancelButton")) && !shown(page, QStringLiteral("doneButton")));
        QCOMPARE(bool(shown(page, QStringLiteral("homeButton"))), fullPage);
        advance(2000, 2);
        advance(5000, 3);
        if (!fullPage)
            return;
        shot(nav.get(), QStringLiteral("unknown_job"));
        QCOMPARE(shown(page, QStringLiteral("homeButton"))->accessibleName(), QStringLiteral("Back to Dashboard"));
        QTest::mouseClick(shown(page, QStringLiteral("homeButton")), Qt::LeftButton);
        QTRY_COMPARE(home, 1);
    }

    void aFailedPollAfterAKnownJobChangesNothing()
    {
        answerWith(jobJson(QStringLiteral("S"), 5, 2));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        QTRY_COMPARE(page->job().keyJob, QStringLiteral("job-fixed"));
        QWidget *before = page->findChild<QWidget *>(QStringLiteral("statusCard"));
        backend.server().setBehaviour("/api/app/getJob/*", standin::Behaviour::answer(500, "{}"));
        advance(2000, 2);
        QCOMPARE(page->job().keyJob, QStringLiteral("job-fixed"));
        QCOMPARE(page->job().progress.size(), 2);
        // Not even redrawn.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("statusCard")), before);
        QCOMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 2/5"));
    }

    void aLostConnectionIsToldWhilePollingGoesOn_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("service failing") << false;
        QTest::newRow("no connection") << true;
    }
    // The job is running when the polls start failing: the screen keeps its
    // status and spinner, says why under them as an alert, polls on, and
    // drops the line at the first poll that answers.
    void aLostConnectionIsToldWhilePollingGoesOn()
    {
        QFETCH(bool, offline);
        auto net = std::make_shared<FixedConnectivity>(true);
        setConnectivity(net);
        answerWith(jobJson(QStringLiteral("S"), 5, 2));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        QTRY_COMPARE(page->job().keyJob, QStringLiteral("job-fixed"));
        QVERIFY(!shown(page, QStringLiteral("pollFailure")));
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("statusCard"));
        if (offline) {
            net->setConnected(false);
            backend.server().setBehaviour("/api/app/getJob/*", standin::Behaviour::close());
        } else {
            backend.server().setBehaviour("/api/app/getJob/*", standin::Behaviour::answer(500, "{}"));
        }
        // Without a connection nothing is sent.
        if (offline)
            Delay::advanceForTests(2000);
        else
            advance(2000, 2);
        const AppService app;
        const QString reason = offline ? app.failureText(api::Failure::NoInternet) : app.failureText(api::Failure::ServerError);
        QTRY_COMPARE(page->pollFailure(), reason);
        QVERIFY(shown(page, QStringLiteral("pollFailure")));
        QVERIFY2(hbtest::alertReads(nav.get(), reason), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        QVERIFY(page->isPolling());
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("statusCard")), card);
        QCOMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 2/5"));
        shot(nav.get(), offline ? QStringLiteral("poll_offline") : QStringLiteral("poll_failing"));
        // Back: the line goes, the news comes.
        net->setConnected(true);
        answerWith(jobJson(QStringLiteral("S"), 5, 3));
        advance(5000, offline ? 2 : 3);
        QTRY_COMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 3/5"));
        QCOMPARE(page->pollFailure(), QString());
        QVERIFY(!shown(page, QStringLiteral("pollFailure")));
        QVERIFY(hbtest::shownAlerts(nav.get()).isEmpty());
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }

    // One poll at a time: while the first poll is held by the service, the
    // ticks at 5 and 10 s send nothing more; once it answers, the next tick
    // asks again. The full page, still on its loader, offers its way home
    // from the interval after the held poll was asked.
    void aPollUnderWayIsNotJoinedByAnother()
    {
        backend.server().setBehaviour("/api/app/getJob/*",
                                      standin::Behaviour::hold(standin::Reply::json(jobJson(QStringLiteral("S"), 5, 2))));
        int home = 0;
        nav = std::make_unique<Navigator>();
        nav->resize(900, 700);
        auto *page = new JobDetailPage(QStringLiteral("job-fixed"), true, QStringLiteral("Back to Dashboard"),
                                       [&] { ++home; }, {});
        nav->replaceAll(page, Transition::none());
        nav->show();
        advance(3000, 1);
        QVERIFY(!shown(page, QStringLiteral("homeButton")));
        Delay::advanceForTests(2000); // 5 s: the first poll is under way
        Delay::advanceForTests(5000); // 10 s
        QTest::qWait(100);
        QCOMPARE(jobPolls(), 1);
        QVERIFY(page->isLoading());
        // The loader is no trap: the way home shows under it.
        QTRY_VERIFY(shown(page, QStringLiteral("homeButton")));
        QVERIFY(shown(page, QStringLiteral("jobLoader")));
        shot(nav.get(), QStringLiteral("first_poll_held"));
        answerWith(jobJson(QStringLiteral("D"), 5, 5));
        QCOMPARE(backend.server().release("/api/app/getJob/*"), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->job().status, QStringLiteral("S"));
        advance(5000, 2); // 15 s: asked again
        QTRY_COMPARE(page->job().status, QStringLiteral("D"));
        QVERIFY(shown(page, QStringLiteral("doneButton")));
        Delay::advanceForTests(20000);
        QTest::qWait(30);
        QCOMPARE(jobPolls(), 2);
        QCOMPARE(home, 0);
    }

    // A status reply that trickles a byte a second never meets the silence
    // time-out: the poll ends at that time-out all the same (not at the
    // calls' deadline of minutes), is told in place, and the next tick asks
    // again and gets through. One poll at a time all along.
    void aTricklingPollEndsAtTheRequestTimeout()
    {
        const AppSettings before = appSettings();
        AppSettings quick = before;
        quick.requestTimeoutSeconds = 1;
        setAppSettings(quick);
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        backend.server().setBehaviour(
            "/api/app/getJob/*", standin::Behaviour::drip(standin::Reply::json(std::string(100000, 'x')), 200));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        const QString offline = AppService().failureText(api::Failure::NoInternet);
        QTRY_COMPARE_WITH_TIMEOUT(page->pollFailure(), offline, 10000);
        QVERIFY(!page->isLoading());
        QVERIFY2(hbtest::alertReads(nav.get(), offline), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        QCOMPARE(jobPolls(), 1);
        answerWith(jobJson(QStringLiteral("S"), 5, 3));
        advance(2000, 2);
        QTRY_COMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 3/5"));
        QCOMPARE(page->pollFailure(), QString());
    }

    // A screen closed before its first poll asks nothing, and a poll under
    // way when it closes ends with it.
    void aClosedScreenAsksNothingMore_data()
    {
        QTest::addColumn<bool>("underWay");
        QTest::newRow("closed before the first poll") << false;
        QTest::newRow("closed with a poll under way") << true;
    }
    void aClosedScreenAsksNothingMore()
    {
        QFETCH(bool, underWay);
        if (underWay)
            backend.server().setBehaviour(
                "/api/app/getJob/*", standin::Behaviour::hold(standin::Reply::json(jobJson(QStringLiteral("S"), 5, 2))));
        else
            answerWith(jobJson(QStringLiteral("S"), 5, 2));
        QPointer<JobDetailPage> page = open(QStringLiteral("job-fixed"));
        if (underWay)
            advance(3000, 1);
        nav->replaceAll(new QWidget, Transition::none());
        if (!underWay)
            Delay::advanceForTests(3000);
        QTRY_VERIFY(!page);
        Delay::advanceForTests(20000);
        QTest::qWait(30);
        QCOMPARE(jobPolls(), underWay ? 1 : 0);
    }

    // While every status read fails from the start, the job is not known:
    // the screen says so and shows no step count, share, date or mark of an
    // end, neither to the eye nor to a screen reader (a made-up "0/0" and
    // "100 %" read as a job done). The first read that answers shows the
    // real figures.
    void aJobNeverReadShowsNoFigure_data()
    {
        QTest::addColumn<bool>("fullPage");
        QTest::addColumn<int>("failure"); // 0: server error, 1: connection closed, 2: an answer that is no job
        QTest::newRow("full page, server error") << true << 0;
        QTest::newRow("full page, connection closed") << true << 1;
        QTest::newRow("full page, no job in the answer") << true << 2;
        QTest::newRow("embedded, server error") << false << 0;
        QTest::newRow("embedded, connection closed") << false << 1;
    }
    void aJobNeverReadShowsNoFigure()
    {
        QFETCH(bool, fullPage);
        QFETCH(int, failure);
        backend.server().setBehaviour("/api/app/getJob/*", failure == 0   ? standin::Behaviour::answer(500, "{}")
                                                           : failure == 1 ? standin::Behaviour::close()
                                                                          : standin::Behaviour::answer(200, "{}"));
        nav = std::make_unique<Navigator>();
        nav->resize(900, 700);
        auto *frame = new QWidget;
        auto *col = new QVBoxLayout(frame);
        auto *page = new JobDetailPage(QStringLiteral("job-fixed"), fullPage, QStringLiteral("Back to Dashboard"), {}, {});
        col->addWidget(page);
        nav->replaceAll(frame, Transition::none());
        nav->show();
        // (Qt's client may ask again on a closed connection: the polls are
        // not counted here.)
        Delay::advanceForTests(3000);
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(!page->pollFailure().isEmpty());
        Delay::advanceForTests(2000);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QVERIFY(page->job().keyJob.isEmpty());
        const QStringList read = everythingRead(nav.get());
        QVERIFY2(madeUpFigures(read).isEmpty(), qPrintable(madeUpFigures(read).join(u';')));
        QVERIFY2(read.contains(QStringLiteral("Status not known yet")), qPrintable(read.join(u';')));
        for (const char *name : {"stepsText", "nStepsText", "jobProgressBar", "startText", "endText", "statusCheck",
                                 "statusError"})
            QVERIFY2(!shown(page, QString::fromLatin1(name)), name);
        // The reason is told, the polls go on.
        QVERIFY(hbtest::alertReads(nav.get(), page->pollFailure()));
        QVERIFY(page->isPolling());
        shot(nav.get(), fullPage ? QStringLiteral("never_read") : QStringLiteral("never_read_embedded"));

        answerWith(jobJson(QStringLiteral("S"), 5, 2));
        Delay::advanceForTests(5000);
        QTRY_COMPARE(shownText(page, QStringLiteral("stepsText")), QStringLiteral("Steps: 2/5"));
        QCOMPARE(shownText(page, QStringLiteral("nStepsText")), QStringLiteral("2/5 steps"));
        QCOMPARE(shown(page, QStringLiteral("jobProgressBar"))->accessibleName(), QStringLiteral("40 %"));
        QCOMPARE(shown(page, QStringLiteral("statusChip"))->accessibleName(), QStringLiteral("Started"));
        QVERIFY(!shown(page, QStringLiteral("statusUnread")));
        QCOMPARE(page->pollFailure(), QString());
    }

    // ---- the way home of the new document and the editor ----

    // The job screen of a sent document (new, or changed in the editor)
    // leads home through its done button ("D") or CANCEL ("E"). Home comes
    // while the documents read is still held: it shows the documents the
    // store had, reads them itself, and tells a failed read as its own
    // refresh does, keeping them shown; the processing marker goes once the
    // read has ended. The update stamp, the documents and the favourites
    // are read once each on the way home: the reload's are the start's.
    void theWayHomeNeverWaitsForTheDocumentsRead_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("new document, done, read answers") << false << "D" << false;
        QTest::newRow("new document, done, read fails") << false << "D" << true;
        QTest::newRow("new document, failed job, CANCEL, read fails") << false << "E" << true;
        QTest::newRow("editor, done, read answers") << true << "D" << false;
        QTest::newRow("editor, done, read fails") << true << "D" << true;
    }
    void theWayHomeNeverWaitsForTheDocumentsRead()
    {
        QFETCH(bool, editor);
        QFETCH(QString, status);
        QFETCH(bool, readFails);
        AppService app;
        store().setUsers(awaitTask(app.getUsers()));
        store().setFilterItems(awaitTask(app.getFilterItems()));
        store().setDocs(awaitTask(app.getDocs()));
        QVERIFY(!store().docs().isEmpty());
        const QList<DocModel> had = store().docs();
        backend.server().clearRequests();

        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        auto *form = editor ? new DocsNew2Page(had.first()) : new DocsNew2Page();
        nav->replaceAll(form, Transition::none());
        nav->show();
        QVERIFY(form->addFile(QStringLiteral("page.png"), pngBytes()));
        answerWith(jobJson(status, 5, status == QLatin1String("D") ? 5 : 3));
        awaitTask(form->submit());
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
        auto *job = qobject_cast<JobDetailPage *>(nav->top());
        QCOMPARE(store().inProgress(), MemoryDataProvider::kInProgress);
        advance(3000, 1);
        const QString button = status == QLatin1String("D") ? QStringLiteral("doneButton") : QStringLiteral("cancelButton");
        QTRY_VERIFY(shown(job, button));
        // The editor's save read the documents it was built on: only home's
        // read counts from here.
        backend.server().clearRequests();

        backend.server().setBehaviour("/api/app/getDocs/",
                                      readFails ? standin::Behaviour::hold(standin::Reply::raw(500, "{}", "application/json"))
                                                : standin::Behaviour::holdRoute());
        QTest::mouseClick(shown(job, button), Qt::LeftButton);
        // Home, while the read is held.
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        auto *home = qobject_cast<Dashboard2Page *>(nav->top());
        QCOMPARE(nav->depth(), 1);
        QTRY_VERIFY(home->isReady());
        QTRY_COMPARE(requestsTo("/api/app/getDocs/"), 1);
        // The documents it had show meanwhile, with the card of the one
        // under analysis; no loader stands in their place.
        QTRY_VERIFY(shown(home, QStringLiteral("docGrid")));
        QVERIFY(!shown(home, QStringLiteral("documentsLoader")));
        QVERIFY(shown(home, QStringLiteral("processingCard")));
        QCOMPARE(store().docs().size(), had.size());
        shot(nav.get(), QStringLiteral("home_while_docs_read"));

        QCOMPARE(backend.server().release("/api/app/getDocs/"), 1);
        QTRY_COMPARE(store().inProgress(), QString());
        QTRY_VERIFY(!shown(home, QStringLiteral("processingCard")));
        const QString serverError = app.failureText(api::Failure::ServerError);
        if (readFails) {
            QTRY_VERIFY(nav->noticeWidget());
            QCOMPARE(nav->noticeWidget()->accessibleDescription(), serverError);
            QVERIFY2(hbtest::alertReads(nav.get(), serverError), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
            QCOMPARE(store().docs().size(), had.size());
            QTRY_VERIFY(shown(home, QStringLiteral("docGrid")));
            QVERIFY(!shown(home, QStringLiteral("docsLoadError")));
        } else {
            QTRY_COMPARE(store().docs().size(), had.size() + (editor ? 0 : 1));
            QTest::qWait(30);
            QVERIFY(!nav->noticeWidget() || nav->noticeWidget()->accessibleDescription() != serverError);
        }
        QCOMPARE(nav->top(), home);
        backend.server().waitUntilQuiet(200);
        QCOMPARE(requestsTo("/api/app/getLastDocUpdated"), 1);
        QCOMPARE(requestsTo("/api/app/getDocs/"), 1);
        QCOMPARE(requestsTo("/api/app/getDocFavoriteByUser/"), 1);
    }

    // ---- the buttons ----

    void theDoneButtonRunsItsActionOnce()
    {
        answerWith(jobJson(QStringLiteral("D"), 5, 5));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        int runs = 0;
        bool finish = false;
        auto action = [&]() -> QCoro::Task<void> {
            ++runs;
            while (!finish)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        };
        page->setAsyncActions(action, action);
        advance(3000, 1);
        QTRY_VERIFY(shown(page, QStringLiteral("doneButton")));
        QTest::mouseClick(shown(page, QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_VERIFY(page->isBusy());
        auto *done = shown<GuestPrimaryButton>(page, QStringLiteral("doneButton"));
        QVERIFY(done && done->isBusy());
        QCOMPARE(done->accessibleName(), QStringLiteral("Back to Dashboard"));
        page->pressDone();
        page->pressCancel(); // no CANCEL for "D", and busy anyway
        QTest::qWait(30);
        QCOMPARE(runs, 1);
        finish = true;
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(!shown<GuestPrimaryButton>(page, QStringLiteral("doneButton"))->isBusy());
    }

    void cancelIsIgnoredWhileAnActionRuns()
    {
        answerWith(jobJson(QStringLiteral("S"), 5, 1));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        int cancels = 0;
        bool finish = false;
        page->setAsyncActions({}, [&]() -> QCoro::Task<void> {
            ++cancels;
            while (!finish)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        });
        advance(3000, 1);
        QTRY_VERIFY(shown(page, QStringLiteral("cancelButton")));
        QTest::mouseClick(shown(page, QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(page->isBusy());
        QTest::mouseClick(shown(page, QStringLiteral("cancelButton")), Qt::LeftButton);
        QCOMPARE(cancels, 1);
        finish = true;
        QTRY_VERIFY(!page->isBusy());
        // CANCEL asks nothing of the service.
        for (const auto &r : backend.server().requests())
            QVERIFY(r.path().startsWith("/api/app/getJob/"));
    }

    void plainActionsRunToo()
    {
        answerWith(jobJson(QStringLiteral("D"), 2, 2));
        nav = std::make_unique<Navigator>();
        nav->resize(800, 600);
        int done = 0;
        auto *page = new JobDetailPage(QStringLiteral("job-fixed"), true, QStringLiteral("OK"), [&] { ++done; }, {});
        nav->replaceAll(page, Transition::none());
        nav->show();
        advance(3000, 1);
        QTRY_VERIFY(shown(page, QStringLiteral("doneButton")));
        page->pressDone();
        QTRY_COMPARE(done, 1);
        QTRY_VERIFY(!page->isBusy());
    }

    // ---- modes and labels ----

    void embeddedShowsTheTypeInTheCard()
    {
        answerWith(jobJson(QStringLiteral("S"), 4, 2, QStringLiteral("FINDEVENTS")));
        nav = std::make_unique<Navigator>();
        nav->resize(700, 600);
        auto *frame = new QWidget;
        auto *col = new QVBoxLayout(frame);
        auto *page = new JobDetailPage(QStringLiteral("job-fixed"), false, QStringLiteral("View tasks"), {}, {});
        col->addWidget(page);
        nav->replaceAll(frame, Transition::none());
        nav->show();
        advance(3000, 1);
        QTRY_COMPARE(page->job().status, QStringLiteral("S"));
        QVERIFY(!shown(page, QStringLiteral("jobHeaderTitle")));
        QCOMPARE(shownText(page, QStringLiteral("jobTypeTitle")), QStringLiteral("Search for all the tasks in your document"));
        advance(2000, 2);
        shot(frame, QStringLiteral("embedded"));
    }

    void labelLookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("chip");
        QTest::newRow("en") << "en" << "Steps: 2/5" << "CANCEL" << "Started";
        QTest::newRow("fr") << "fr" << "Étapes : 2/5" << "ANNULER" << "En cours";
        QTest::newRow("es") << "es" << "Pasos: 2/5" << "CANCELAR" << "En curso";
        QTest::newRow("other language") << "de" << "Error: steps2/5" << "Error: cancel" << "Error: S";
    }
    void labelLookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, steps);
        QFETCH(QString, cancel);
        QFETCH(QString, chip);
        store().setLanguage(language);
        answerWith(jobJson(QStringLiteral("S"), 5, 2));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        QTRY_VERIFY(shown(page, QStringLiteral("cancelButton")));
        QCOMPARE(shownText(page, QStringLiteral("stepsText")), steps);
        QCOMPARE(shown(page, QStringLiteral("cancelButton"))->accessibleName(), cancel);
        QCOMPARE(shown(page, QStringLiteral("statusChip"))->accessibleName(), chip);
        shot(nav.get(), QStringLiteral("lang"));
    }

    void theTablesHoldTheSameKeysInOrder()
    {
        const auto codes = [](const QList<LabelModel> &rows) {
            QStringList c;
            for (const LabelModel &r : rows)
                c.append(r.code);
            return c;
        };
        QCOMPARE(codes(JobDetailPage::labelsFR()), codes(JobDetailPage::labelsEN()));
        QCOMPARE(codes(JobDetailPage::labelsES()), codes(JobDetailPage::labelsEN()));
        QCOMPARE(JobDetailPage::labelsEN().size(), 14);
    }

    void ticksWaitWhileTheScreenIsHidden()
    {
        answerWith(jobJson(QStringLiteral("S"), 5, 1));
        JobDetailPage *page = open(QStringLiteral("job-fixed"));
        advance(3000, 1);
        nav->hide();
        Delay::advanceForTests(20000);
        QTest::qWait(50);
        QCOMPARE(jobPolls(), 1); // the tick at 5 s found the screen hidden
        nav->show();
        advance(5000, 2); // back on screen: every 5 s again
        advance(5000, 3);
        QVERIFY(page->isPolling());
    }
};

QTEST_MAIN(TestJobDetailPage)
#include "test_job_detail_page.moc"
