// HB_TEST_IN_TWO_ZONES
// The event-analysis wizard against the stand-in: the whole road from a
// document to a task created from a found item and its mark, "Analyze again",
// back and close at every step, an offline start, a refused request, a
// result that cannot be fetched, the job view's cancel, the busy state, the
// item cards' tags and dates, the document list and its search, and the
// width rule.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTest>

#include "app/doc/job_detail_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "app/events/analyze_doc_event2_widgets.h"
#include "app/tasks/task_new2_page.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/pending_work.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

using hbtest::awaitTask;
using standin::Behaviour;
using standin::Json;
using standin::Reply;

namespace {
// Looks the instance up on every use, so no test keeps a reference across the resetForTests() that
// runs in init().
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// The member's text for a 500 answer, expected both when the analysis request fails and when the
// result read fails. errors() holds it bare; the errorLine label puts a bullet in front.
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");

// Returns the first descendant of that type and object name that is not hidden below `root`, or
// null. isVisibleTo() asks only about hides between the widget and `root`, so a widget left hidden
// from an earlier step is passed over. Tests also use the null to prove that something is absent.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

QString shownText(QWidget *root, const QString &name)
{
    if (auto *t = shown<GuestText>(root, name))
        return t->text();
    return QStringLiteral("<none>");
}

// Sorts by the top edge in window coordinates, so at(i) is the i-th card from the top whatever
// order the children were created in. Cards at the same height would have no fixed order, so index
// the result only for lists laid out in one column.
QList<EventCardButton *> cards(QWidget *root, const QString &name)
{
    QList<EventCardButton *> out;
    for (auto *c : root->findChildren<EventCardButton *>(name))
        if (c->isVisibleTo(root))
            out.append(c);
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    return out;
}

// The visible buttons and fields under `root` that a screen reader could not
// name.
QStringList unnamed(QWidget *root)
{
    // A button passes with either an accessible name or its own text, while a line edit needs the
    // accessible name; blanks alone count as nothing. Class and object name are returned so that a
    // failed comparison with the empty list prints which control it was.
    QStringList out;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(root) && b->accessibleName().trimmed().isEmpty() && b->text().trimmed().isEmpty())
            out << QString::fromLatin1(b->metaObject()->className()) + QLatin1Char(' ') + b->objectName();
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (e->isVisibleTo(root) && e->accessibleName().trimmed().isEmpty())
            out << QStringLiteral("QLineEdit ") + e->objectName();
    return out;
}

// Documents differ in age only by `day`, a day of March 2024, at 10:00. The list is ordered newest
// first, so the day given here decides where the row is expected.
DocModel doc(const QString &key, const QString &author, int day)
{
    DocModel d = newDocModel();
    d.keyDoc = key;
    d.keyAuthor = author;
    d.publishedDate = *DateTime::fromFields(2024, 3, day, 10, 0);
    return d;
}
} // namespace

class TestAnalyzeDocEvent2Page : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with the application through setConnectivity(), so a test can go offline in the
    // middle of a run by changing this object. init() puts it back online for the next test.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // Owns the pages pushed on it. open() replaces it, which ends any earlier wizard, and
    // cleanup() drops it before the leftover work is ended.
    std::unique_ptr<Navigator> nav;

    // Counts what reached the service since init() cleared the log, including requests whose
    // answer is still held. Callers end the prefix with a slash, so that the key behind it is
    // ignored but a longer route name does not match.
    int requestsTo(const QByteArray &prefix)
    {
        int n = 0;
        for (const auto &r : backend.server().requests())
            if (r.path().startsWith(prefix))
                ++n;
        return n;
    }

    // Opens a session for the demo administrator and fills the store with the family, user, filter
    // items and documents, each read finished before the next begins. The last check guards the
    // tests that look up "doc-002", which need the demo documents to be there.
    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        AppService app;
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setCurrentUser(awaitTask(app.getUser()));
        store().setFilterItems(awaitTask(app.getFilterItems()));
        store().setDocs(awaitTask(app.getDocs()));
        QVERIFY(!store().docs().isEmpty());
    }

    // Without a document the wizard starts at step 0, the document list; with one it starts at
    // step 1, the analysis choice. The returned page belongs to `nav` and goes when the wizard
    // closes, so tests that close it watch it through a QPointer.
    AnalyzeDocEvent2Page *open(std::optional<DocModel> given = std::nullopt, int width = 1000)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, 760);
        // The wizard is always opened over another screen.
        nav->replaceAll(new Page, Transition::none());
        auto *page = new AnalyzeDocEvent2Page(std::move(given));
        nav->push(page, Transition::none());
        nav->show();
        // Lets the pending layout and show events run, so that the positions and sizes read
        // afterwards are the real ones.
        QCoreApplication::processEvents();
        return page;
    }

    // A null widget fails the check and returns before its size is read, so callers can pass the
    // result of shown() directly.
    static void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

    // The file name carries the step, design, language and window width. Tests that use the same
    // step name, such as the three widths of narrowWidthStacksAndHidesNames() or the French
    // screens, therefore do not overwrite each other's picture.
    void shot(const QString &name)
    {
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("analyze_doc_event_") + name, guestDesign().name,
                                                store().language(), nav->width()));
    }

    // From step 1: the analysis started, the job polled once and done.
    void analyseToDone(AnalyzeDocEvent2Page *page)
    {
        // run() goes up by one for each analysis that starts, so comparing with the value taken
        // here works for the first search (0 to 1) as well as for a repeated one (1 to 2).
        const int run = page->run();
        // The choice step offers analyzeButton and the results step reanalyzeButton; taking
        // whichever is visible lets the same helper serve both steps.
        click(shown(page, QStringLiteral("analyzeButton")) ? shown(page, QStringLiteral("analyzeButton"))
                                                           : shown(page, QStringLiteral("reanalyzeButton")));
        QTRY_COMPARE(page->run(), run + 1);
        QCOMPARE(page->step(), 2);
        QVERIFY(page->jobView());
        QCOMPARE(page->jobView()->keyJob(), page->jobKey());
        // The job view's first poll waits on the manual delay, so it is sent only once the test
        // advances the time. init() sets the job's step time to 0, hence this single read already
        // finds the job done.
        Delay::advanceForTests(JobDetailPage::firstPollMs());
        QTRY_VERIFY(shown(page->jobView(), QStringLiteral("doneButton")));
        QCOMPARE(page->jobView()->job().status, QStringLiteral("D"));
    }

    // The job view's done button, then the result read.
    void loadResults(AnalyzeDocEvent2Page *page)
    {
        // Only presses the button and does not wait. The caller waits for step 3, or for isBusy()
        // to end when the read is meant to fail, and one test needs the page while the answer is
        // still held.
        click(shown(page->jobView(), QStringLiteral("doneButton")));
    }

    AnalyzeDocEvent2Page *atResults(const Json &result)
    {
        // Replaces the service's own result with `result` for the rest of the test; init() clears
        // it again. It must be in place before loadResults() sends the read.
        backend.server().setBehaviour("/api/app/getTaskJob/*", Behaviour::answer(Reply::json(result)));
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        analyseToDone(page);
        loadResults(page);
        // The check macro contains a plain return for the failing case, which does not compile in
        // a function that returns a pointer. The void lambda gives it a body it can return from.
        [&] { QTRY_COMPARE(page->step(), 3); }();
        return page;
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
        setConnectivity(online);
    }
    // The order matters: the store is emptied before signIn() fills it, and behaviours are cleared
    // and the connection restored before signIn() reads from the service. The request log is
    // cleared last, so the counts in a test start at 0 without the reads of the sign-in.
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        backend.setJobStepMs(0); // done at the first read
        online->setConnected(true);
        Delay::setManualForTests(true);
        JobDetailPage::setPollTimingForTests(0, 0);
        signIn();
        // Most expected dates are written month first, such as 05/10/2024, so the format is fixed
        // here; itemTags() sets its own.
        store().setDateFormat(QStringLiteral("usa"));
        backend.server().clearRequests();
    }
    // The pages go first, so that what they still wait for is given up with them. The remaining
    // work is ended while delays are still manual, and only then do delays run in real time again.
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
        Delay::setManualForTests(false);
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    // ---- the whole road ----

    void wholeRoad()
    {
        // step() counts from 0 while the line on screen counts from 1: step() 0 reads "Step 1/4"
        // and step() 3 is the results step.
        AnalyzeDocEvent2Page *page = open();
        QCOMPARE(page->step(), 0);
        QCOMPARE(shownText(page, QStringLiteral("stepLine")), QStringLiteral("Step 1/4 · Document"));
        QVERIFY(shown(page, QStringLiteral("docRow")));
        shot(QStringLiteral("step1_documents"));
        // The names are checked with text in the search field, then the field is cleared again,
        // because the filter could otherwise hide the doc-002 row needed next.
        QTest::keyClicks(page->searchEdit(), QStringLiteral("x"));
        QCOMPARE(unnamed(page), QStringList());
        page->searchEdit()->clear();

        // The row is found by its key and not by its place, which depends on the dates of the demo
        // documents. With no match `row` stays null and click() fails.
        EventCardButton *row = nullptr;
        for (EventCardButton *r : cards(page, QStringLiteral("docRow")))
            if (r->property("keyDoc").toString() == QLatin1String("doc-002"))
                row = r;
        click(row);
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->workingDoc().keyDoc, QStringLiteral("doc-002"));
        QCOMPARE(shownText(page, QStringLiteral("stepLine")), QStringLiteral("Step 2/4 · Analysis"));
        QVERIFY(shown(page, QStringLiteral("changeDoc")));
        shot(QStringLiteral("step2_analysis"));
        QCOMPARE(unnamed(page), QStringList());

        analyseToDone(page);
        // The activity record of the analysis went out beside the request.
        QCOMPARE(requestsTo("/api/app/findAllEvents2/doc-002"), 1);
        // The record travels separately from the analysis request, so its arrival is waited for,
        // while the analysis itself has already been answered. The count of one also makes sure
        // that the loop below has a record to check.
        QTRY_COMPARE(requestsTo("/api/app/postFamilyLog/"), 1);
        for (const auto &r : backend.server().requests())
            if (r.path().startsWith("/api/app/postFamilyLog/")) {
                QCOMPARE(r.json().value("actionName", ""), std::string("[TASK_MSG04]"));
                QCOMPARE(r.json().value("category", ""), std::string("[TASK]"));
                QCOMPARE(r.json().value("keyDoc", ""), std::string("doc-002"));
            }
        QCOMPARE(shownText(page, QStringLiteral("stepLine")), QStringLiteral("Step 3/4 · Processing"));
        shot(QStringLiteral("step3_job"));
        QCOMPARE(unnamed(page), QStringList());

        // Watches the first job view, which must be destroyed when the results replace it and not
        // just hidden; the deletion may come a little after the change of step, hence the wait
        // further down.
        QPointer<JobDetailPage> firstJob = page->jobView();
        loadResults(page);
        QTRY_COMPARE(page->step(), 3);
        QTRY_VERIFY(!firstJob);
        QCOMPARE(page->items().size(), 3);
        QCOMPARE(shownText(page, QStringLiteral("heading")), QStringLiteral("3 item(s) found"));
        QList<EventCardButton *> items = cards(page, QStringLiteral("itemCard"));
        QCOMPARE(items.size(), 3);
        shot(QStringLiteral("step4_results"));
        QCOMPARE(unnamed(page), QStringList());

        // Result 2 becomes a task: only its card is marked.
        click(items.at(1));
        QTRY_VERIFY(qobject_cast<TaskNew2Page *>(nav->top()));
        auto *newTask = qobject_cast<TaskNew2Page *>(nav->top());
        // items(), created() and the sorted cards share one index from 0, so the second card must
        // open the second item.
        QCOMPARE(newTask->item().title, page->items().at(1).title);
        QCOMPARE(newTask->doc().keyDoc, QStringLiteral("doc-002"));
        QCOMPARE(nav->lastTransitionMs(), 300);
        // Popping with true is how the new-task screen reports that a task was created. The plain
        // pop() and back() used below leave without that result and must not add a mark.
        nav->pop(true);
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(page->created(), QSet<int>{1});
        // The cards are looked up again because the page may have rebuilt its list to show the
        // mark, which would leave the earlier pointers stale.
        items = cards(page, QStringLiteral("itemCard"));
        QCOMPARE(items.at(1)->property("created").toBool(), true);
        QVERIFY(shown(items.at(1), QStringLiteral("createdMark")));
        QCOMPARE(shown(items.at(1), QStringLiteral("createdMark"))->toolTip(), QStringLiteral("Created"));
        for (int i : {0, 2}) {
            QCOMPARE(items.at(i)->property("created").toBool(), false);
            QVERIFY(shown(items.at(i), QStringLiteral("addMark")));
        }
        shot(QStringLiteral("step4_marked"));

        // Leaving the new-task screen without a task marks nothing; a marked
        // card opens the same item again.
        click(items.at(0));
        QTRY_VERIFY(qobject_cast<TaskNew2Page *>(nav->top()));
        nav->pop();
        QTRY_COMPARE(nav->top(), page);
        click(cards(page, QStringLiteral("itemCard")).at(1));
        QTRY_VERIFY(qobject_cast<TaskNew2Page *>(nav->top()));
        QCOMPARE(qobject_cast<TaskNew2Page *>(nav->top())->item().title, page->items().at(1).title);
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        QCOMPARE(page->created(), QSet<int>{1});

        // "Analyze again" clears every mark, with a new job view.
        analyseToDone(page);
        // The second run empties both the marks and the items as soon as its job view stands,
        // before any new result is read, so an old mark cannot land on a new item with the same
        // index.
        QCOMPARE(page->run(), 2);
        QVERIFY(page->created().isEmpty());
        QVERIFY(page->items().isEmpty());
        loadResults(page);
        QTRY_COMPARE(page->step(), 3);
        for (EventCardButton *c : cards(page, QStringLiteral("itemCard")))
            QCOMPARE(c->property("created").toBool(), false);

        // Done closes the wizard.
        QPointer<AnalyzeDocEvent2Page> alive(page);
        // Here the name finds the wizard's own button, since the job view is gone. On the job step
        // the same name belongs to the job view, which is why loadResults() searches below
        // jobView().
        click(shown(page, QStringLiteral("doneButton")));
        QTRY_VERIFY(!alive);
        QCOMPARE(nav->depth(), 1);
    }

    void manualEntryMarksNothing()
    {
        // The manual entry hands the new-task screen a blank item of type "event". Even a task
        // created from it, reported with pop(true), belongs to no found item, so the wizard stays
        // on step 1 without a mark.
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        click(shown(page, QStringLiteral("manualButton")));
        QTRY_VERIFY(qobject_cast<TaskNew2Page *>(nav->top()));
        const TaskEventItemModel item = qobject_cast<TaskNew2Page *>(nav->top())->item();
        QCOMPARE(item.type, QStringLiteral("event"));
        QVERIFY(item.title.isEmpty() && item.due.isEmpty() && item.persons.isEmpty());
        QCOMPARE(item.confidence, 0.0);
        QCOMPARE(item.sourcePage, qint64(0));
        nav->pop(true);
        QTRY_COMPARE(nav->top(), page);
        QCOMPARE(page->step(), 1);
        QVERIFY(page->created().isEmpty());
    }

    // ---- back and close ----

    void backAndClose_data()
    {
        // The rows follow one rule. Where there is nothing to go back to, at step 0 or at step 1
        // with a given document, the leading button is named "Close" and no second close button
        // appears. Elsewhere it is named "Back" with a close button beside it. Back from step 2 or
        // 3 leads to step 1 however the wizard was opened; back from step 1 leads to the list only
        // when it was opened from there.
        QTest::addColumn<bool>("given");     // opened with a document
        QTest::addColumn<int>("step");       // reached before the action
        QTest::addColumn<QString>("action"); // "back", "lead" or "close"
        QTest::addColumn<int>("after");      // -1: the wizard closed
        QTest::addColumn<QString>("leadName");
        QTest::addColumn<bool>("hasClose");
        QTest::newRow("list, step 1, back") << false << 0 << "back" << -1 << "Close" << false;
        QTest::newRow("list, step 1, leading close") << false << 0 << "lead" << -1 << "Close" << false;
        QTest::newRow("list, step 2, back") << false << 1 << "back" << 0 << "Back" << true;
        QTest::newRow("list, step 2, leading back") << false << 1 << "lead" << 0 << "Back" << true;
        QTest::newRow("list, step 2, close") << false << 1 << "close" << -1 << "Back" << true;
        QTest::newRow("document, step 2, back") << true << 1 << "back" << -1 << "Close" << false;
        QTest::newRow("document, step 2, leading close") << true << 1 << "lead" << -1 << "Close" << false;
        QTest::newRow("step 3, back") << true << 2 << "back" << 1 << "Back" << true;
        QTest::newRow("step 3, close") << true << 2 << "close" << -1 << "Back" << true;
        QTest::newRow("step 4, back") << true << 3 << "back" << 1 << "Back" << true;
        QTest::newRow("step 4, leading back") << false << 3 << "lead" << 1 << "Back" << true;
        QTest::newRow("step 4, close") << true << 3 << "close" << -1 << "Back" << true;
    }
    void backAndClose()
    {
        QFETCH(bool, given);
        QFETCH(int, step);
        QFETCH(QString, action);
        QFETCH(int, after);
        QFETCH(QString, leadName);
        QFETCH(bool, hasClose);
        AnalyzeDocEvent2Page *page = open(given ? std::optional(store().getDoc(QStringLiteral("doc-002"))) : std::nullopt);
        if (!given && step >= 1)
            click(cards(page, QStringLiteral("docRow")).first());
        // Before an analysis the page can be at step 1 at most. A row for step 3, for example,
        // expects 1 here and is brought further by the two blocks below.
        QCOMPARE(page->step(), qMin(step, 1));
        if (step >= 2)
            analyseToDone(page);
        if (step == 3) {
            loadResults(page);
            QTRY_COMPARE(page->step(), 3);
        }
        QCOMPARE(page->step(), step);
        QCOMPARE(shown(page, QStringLiteral("leadButton"))->accessibleName(), leadName);
        QCOMPARE(shown(page, QStringLiteral("leadButton"))->toolTip(), leadName);
        QCOMPARE(bool(shown(page, QStringLiteral("closeButton"))), hasClose);
        if (hasClose)
            QCOMPARE(shown(page, QStringLiteral("closeButton"))->accessibleName(), QStringLiteral("Close"));
        // "Choose another document" only when opened without one.
        if (step == 1)
            QCOMPARE(bool(shown(page, QStringLiteral("changeDoc"))), !given);

        QPointer<AnalyzeDocEvent2Page> alive(page);
        // Null unless the row stands on the job step. The pointer empties itself when the view is
        // destroyed, which is why the polling check below also asks for step 2.
        QPointer<JobDetailPage> job = page->jobView();
        if (action == QLatin1String("back"))
            nav->back();
        else
            click(shown(page, action == QLatin1String("lead") ? QStringLiteral("leadButton") : QStringLiteral("closeButton")));
        if (after < 0) {
            QTRY_VERIFY(!alive);
        } else {
            QTRY_COMPARE(page->step(), after);
            QCOMPARE(nav->top(), page);
            QVERIFY(page->errors().isEmpty());
        }
        // A job view that leaves stops polling.
        if (job || step == 2) {
            // The count is taken after the view has left. Advancing the delays by 20 seconds would
            // fire any poll still waiting, and the 30 ms of real time let such a request reach the
            // service before it is counted again.
            const int polls = requestsTo("/api/app/getJob/");
            Delay::advanceForTests(20000);
            QTest::qWait(30);
            QCOMPARE(requestsTo("/api/app/getJob/"), polls);
        }
    }

    void openedFromDocumentShowsItsCard()
    {
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")), 1000);
        QCOMPARE(shownText(page, QStringLiteral("title")), QStringLiteral("Find events & tasks"));
        QCOMPARE(shownText(page, QStringLiteral("stepLine")), QStringLiteral("Step 2/4 · Analysis"));
        QVERIFY(page->canPop());
        QVERIFY(shown(page, QStringLiteral("docCard")));
        QVERIFY(shown(page, QStringLiteral("aiBox")) && shown(page, QStringLiteral("manualBox")));
        // Side by side from 600 px.
        QCOMPARE(shown(page, QStringLiteral("aiBox"))->y(), shown(page, QStringLiteral("manualBox"))->y());
        QVERIFY(shown<EventStepper>(page, QStringLiteral("stepper"))->showsNames());
    }

    void narrowWidthStacksAndHidesNames_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two options side by side only while the analysis button's label
        // fits whole in its box.
        QTest::addColumn<bool>("sideBySide");
        // Two different limits are at work. Between 599 and 600 the step names appear and the
        // thumbnail grows from 76 to 96 px, but at 600 the two boxes are still stacked; they stand
        // side by side in the 900 row.
        QTest::newRow("599") << 599 << false << false;
        QTest::newRow("600") << 600 << true << false;
        QTest::newRow("900") << 900 << true << true;
    }
    void narrowWidthStacksAndHidesNames()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(bool, sideBySide);
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")), width);
        QCOMPARE(shown<EventStepper>(page, QStringLiteral("stepper"))->showsNames(), wide);
        // Equal top edges mean that the two boxes share a row; when stacked, their tops differ.
        QCOMPARE(shown(page, QStringLiteral("aiBox"))->y() == shown(page, QStringLiteral("manualBox"))->y(), sideBySide);
        QCOMPARE(shown(page, QStringLiteral("thumbnail"))->width(), wide ? 96 : 76);
        shot(QStringLiteral("step2_analysis"));
    }

    // ---- failures ----

    void offlineStartSendsNothing()
    {
        // The page opens online and the connection goes just before the click, so it is the start
        // of the analysis that meets the missing connection.
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        online->setConnected(false);
        click(shown(page, QStringLiteral("analyzeButton")));
        QTRY_VERIFY(!page->isBusy());
        // Gives a request sent by mistake time to reach the service, as the zero counts below
        // would otherwise pass too early.
        QTest::qWait(50);
        QCOMPARE(page->step(), 1);
        // The errors panel says why.
        QCOMPARE(page->errors(), QStringList{QStringLiteral("No Internet connection.")});
        QVERIFY(shown(page, QStringLiteral("errorsPanel")));
        // Not even the activity record.
        QCOMPARE(requestsTo("/api/app/postFamilyLog/"), 0);
        QCOMPARE(requestsTo("/api/app/findAllEvents2/"), 0);
        // Shows that the connection was really asked about, so the message comes from that check
        // and not from a request that failed.
        QVERIFY(online->askedCount() > 0);
    }

    void refusedAnalysisStaysOnItsStep()
    {
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        // The body claims "error": false, so the status 500 alone has to turn the answer into a
        // failure. run() stays at 0, because a refused search has not started.
        backend.server().setBehaviour("/api/app/findAllEvents2/*",
                                      Behaviour::answer(Reply::json(Json{{"error", false}}, 500)));
        click(shown(page, QStringLiteral("analyzeButton")));
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->run(), 0);
        QCOMPARE(page->errors(), QStringList{kServerError});
        QCOMPARE(shownText(page, QStringLiteral("errorsTitle")), QStringLiteral("Something needs your attention"));
        QCOMPARE(shownText(page, QStringLiteral("errorLine")), QStringLiteral("•  ") + kServerError);
        // The search reached the service, which refused it: no activity
        // record, since the service holds no search.
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(requestsTo("/api/app/postFamilyLog/"), 0);
        shot(QStringLiteral("step2_error"));
        // Closing the panel empties the page's error list as well, so a later redraw has nothing
        // to bring it back with.
        click(shown(page, QStringLiteral("errorsClose")));
        QVERIFY(page->errors().isEmpty());
        QVERIFY(!shown(page, QStringLiteral("errorsPanel")));
    }

    void resultFetchFailureIsAnErrorOnTheJobStep()
    {
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        analyseToDone(page);
        // The failing answer carries a well-formed empty list. The page must go by the status 500
        // and show an error, not the "Nothing found" of a real empty result.
        backend.server().setBehaviour("/api/app/getTaskJob/*",
                                      Behaviour::answer(Reply::json(Json{{"error", false}, {"items", Json::array()}}, 500)));
        QPointer<JobDetailPage> first = page->jobView();
        loadResults(page);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->step(), 2);
        QCOMPARE(page->errors(), QStringList{kServerError});
        QCOMPARE(shownText(page, QStringLiteral("errorLine")), QStringLiteral("•  ") + kServerError);
        QVERIFY(!shown(page, QStringLiteral("nothingFound")));
        // A new job view polls the job again and offers its done button.
        QTRY_VERIFY(!first);
        QVERIFY(page->jobView());
        // The first view has already polled, so only the difference counts: the new view sends
        // exactly one more read once its first delay has passed.
        const int polls = requestsTo("/api/app/getJob/");
        Delay::advanceForTests(JobDetailPage::firstPollMs());
        QTRY_COMPARE(requestsTo("/api/app/getJob/"), polls + 1);
        QTRY_VERIFY(shown(page->jobView(), QStringLiteral("doneButton")));
        shot(QStringLiteral("step3_result_error"));
        // Once the result reads, the errors go with the step.
        backend.server().clearBehaviour("/api/app/getTaskJob/*");
        loadResults(page);
        QTRY_COMPARE(page->step(), 3);
        QVERIFY(page->errors().isEmpty());
    }

    void emptyResultShowsNothingFound()
    {
        // An empty list in a good answer is a result, not a failure: the wizard reaches step 3 and
        // still offers manual entry, another analysis and the way out.
        AnalyzeDocEvent2Page *page = atResults(Json{{"error", false}, {"message", ""}, {"items", Json::array()}});
        QVERIFY(shown(page, QStringLiteral("nothingFound")));
        QCOMPARE(shownText(page, QStringLiteral("nothingTitle")), QStringLiteral("Nothing found"));
        QVERIFY(shown(page, QStringLiteral("manualButton")));
        QVERIFY(shown(page, QStringLiteral("reanalyzeButton")) && shown(page, QStringLiteral("doneButton")));
        shot(QStringLiteral("step4_nothing_found"));
    }

    void resultWithAnErrorStaysOnTheJobStep()
    {
        // Here the status is good and the body itself reports the error. The wizard stays on the
        // job step, and the message code must be turned into readable text before it is shown.
        backend.server().setBehaviour("/api/app/getTaskJob/*",
                                      Behaviour::answer(Reply::json(Json{{"error", true}, {"message", "[MSG119]"}, {"items", Json::array()}})));
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        analyseToDone(page);
        loadResults(page);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->step(), 2);
        QCOMPARE(page->errors().size(), 1);
        QVERIFY(!page->errors().first().isEmpty() && !page->errors().first().contains(QLatin1String("[MSG")));
    }

    void cancelOfARunningJobGoesBackToTheChoice()
    {
        // Each job step takes an hour, so the first poll finds the job still running and the view
        // offers cancel instead of done.
        backend.setJobStepMs(3600 * 1000);
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        click(shown(page, QStringLiteral("analyzeButton")));
        QTRY_COMPARE(page->step(), 2);
        Delay::advanceForTests(JobDetailPage::firstPollMs());
        QTRY_VERIFY(page->jobView() && shown(page->jobView(), QStringLiteral("cancelButton")));
        click(shown(page->jobView(), QStringLiteral("cancelButton")));
        QTRY_COMPARE(page->step(), 1);
        QVERIFY(page->errors().isEmpty());
        QVERIFY(!page->jobView());
    }

    // A wait the service holds never holds the member: back and close stay
    // usable, by click and by a screen reader's action. Back from the
    // analysis request returns to the document list, from the result read
    // to the choice; close leaves. A read waited for ends with the wait, and
    // an answer that comes after it is dropped.
    void aHeldWaitCanBeLeft_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("stepAfter"); // -1: the wizard closed
        QTest::newRow("analysis, back") << false << QStringLiteral("leadButton") << 0;
        QTest::newRow("analysis, close") << false << QStringLiteral("closeButton") << -1;
        QTest::newRow("results, back") << true << QStringLiteral("leadButton") << 1;
        QTest::newRow("results, close by its action") << true << QStringLiteral("closeButton") << -1;
    }
    void aHeldWaitCanBeLeft()
    {
        QFETCH(bool, results);
        QFETCH(QString, leave);
        QFETCH(int, stepAfter);
        const QByteArray held = results ? "/api/app/getTaskJob/*" : "/api/app/findAllEvents2/*";
        // Opened from the list, so that going back from the analysis request has the document
        // list, step 0, to return to.
        AnalyzeDocEvent2Page *page = open();
        click(cards(page, QStringLiteral("docRow")).first());
        if (results) {
            analyseToDone(page);
            backend.server().setBehaviour(held, Behaviour::holdRoute());
            loadResults(page);
        } else {
            backend.server().setBehaviour(held, Behaviour::holdRoute());
            click(shown(page, QStringLiteral("analyzeButton")));
        }
        QTRY_COMPARE(requestsTo(held.chopped(1)), 1);
        QVERIFY(page->isBusy());
        QCOMPARE(shownText(page, QStringLiteral("busyText")),
                 results ? QStringLiteral("Loading what was found…") : QStringLiteral("Sending your document to the AI…"));
        QVERIFY(shown(page, QStringLiteral("leadButton"))->isEnabled());
        QVERIFY(shown(page, QStringLiteral("closeButton"))->isEnabled());
        shot(results ? QStringLiteral("busy_results") : QStringLiteral("busy"));
        QPointer<AnalyzeDocEvent2Page> watched(page);
        // Only the row that closes while the results load uses the accessible press action; the
        // other rows click with the mouse.
        if (leave.contains(QLatin1String("close")) && results)
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(shown(page, leave)),
                                               QAccessibleActionInterface::pressAction()));
        else
            click(shown(page, leave));
        if (stepAfter < 0) {
            // Compares the pointer only and does not follow it, so the line holds even when the
            // page has already been destroyed. After this point the page is used only if `watched`
            // is still set.
            QTRY_VERIFY(nav->top() != page);
        } else {
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(page->step(), stepAfter);
        }
        // The held answer comes now: it changes nothing.
        backend.server().release(held);
        QTest::qWait(100);
        QCoreApplication::processEvents();
        if (watched) {
            QCOMPARE(page->step(), stepAfter);
            QVERIFY(!page->isBusy());
            QVERIFY(page->errors().isEmpty());
        }
    }

    // The search's activity record goes only once the service answered it:
    // a search dropped unsent with its wizard has none, and neither has one
    // whose answer was cut with its wizard (nothing tells whether the
    // service holds it); the member is told its end by name.
    void aSearchIsLoggedOnceItWentOut_data()
    {
        QTest::addColumn<bool>("queued"); // the connections taken before it is sent
        QTest::newRow("closed while waiting for a connection") << true;
        QTest::newRow("closed once gone out") << false;
    }
    void aSearchIsLoggedOnceItWentOut()
    {
        QFETCH(bool, queued);
        const QByteArray path = "/api/app/findAllEvents2/";
        // A failed check returns from the test at once, so the held route is released here on
        // every way out. The guard is declared before `busy` and therefore runs after the
        // connections have been given back.
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path + "*");
        });
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        QPointer<AnalyzeDocEvent2Page> watched(page);
        std::optional<hbtest::BusyConnections> busy;
        if (queued) {
            // With every connection to the service taken, the search stays queued in the
            // application: requestsUnderWay() counts it while requestsTo() still reads 0. The
            // other row holds the answer instead, so there the service has received the search.
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else {
            backend.server().setBehaviour(path + "*", Behaviour::holdRoute());
        }
        click(shown(page, QStringLiteral("analyzeButton")));
        if (queued)
            QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        else
            QTRY_COMPARE(requestsTo(path), 1);
        click(shown(page, QStringLiteral("closeButton")));
        QTRY_VERIFY(!watched);
        // With the connections free again, a search still in the queue would now get its chance to
        // go out, which the counts below would show.
        if (busy)
            QVERIFY(busy->releaseThenRead());
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 0);
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(requestsTo(path), queued ? 0 : 1);
        QCOMPARE(requestsTo("/api/app/postFamilyLog/"), 0);
        // The wizard is gone by now, so the notice is shown by the navigator, and it names the
        // document whose search was cut off.
        QTRY_VERIFY(nav->isNoticeShown());
        QVERIFY2(nav->noticeMessage().startsWith(QStringLiteral("The event search in the document \u201C")),
                 qPrintable(nav->noticeMessage()));
    }

    // Wizards closed one after the other while the event search trickles
    // (a byte now and then, so that no silence ends it) leave nothing
    // behind: a search that went out ends within the silence time-out once
    // its wizard has gone (the service may have started the job), one still
    // waiting for a connection when its wizard goes is never sent, and the
    // other screens' reads then reach the service. Six such searches once
    // held every connection to the service until the calls' deadline.
    void closedWizardsLeaveNoSearchBehind()
    {
        const hbtest::SilenceTimeout quick(2);
        backend.server().setBehaviour("/api/app/findAllEvents2/*", hbtest::tricklingReply());
        const auto searchesUnderWay = [] { return hbtest::requestsUnderWay("/api/app/findAllEvents2/"); };
        const DocModel payslip = store().getDoc(QStringLiteral("doc-002"));
        QVERIFY(!payslip.keyDoc.isEmpty());
        // Builds its own navigator instead of calling open(), which would replace it in each
        // round. The wizards have to follow one another in the same window, so that the searches
        // they leave behind add up.
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 760);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        // One round more than there are connections to the service, so that the last search has to
        // wait while the others hold them all.
        constexpr int rounds = hbtest::BusyConnections::perHost + 1;
        bool lastQueued = false;
        for (int round = 1; round <= rounds; ++round) {
            auto *page = new AnalyzeDocEvent2Page(payslip);
            nav->push(page, Transition::none());
            QTRY_COMPARE(nav->top(), page);
            QTRY_VERIFY(shown(page, QStringLiteral("analyzeButton")));
            click(shown(page, QStringLiteral("analyzeButton")));
            QVERIFY(page->isBusy());
            if (round < rounds) {
                QTRY_COMPARE(requestsTo("/api/app/findAllEvents2/"), round);
            } else {
                // The last search waits behind the others, unless one of
                // them has ended already (a slow run).
                QTRY_VERIFY(searchesUnderWay() == rounds || requestsTo("/api/app/findAllEvents2/") == rounds);
                // Both outcomes of the wait are valid, so the one that happened is kept. All
                // rounds under way at once means that no earlier search had ended and the last one
                // is queued; only then can the test demand below that it was never sent.
                lastQueued = searchesUnderWay() == rounds;
            }
            QPointer<AnalyzeDocEvent2Page> watched(page);
            click(shown(page, QStringLiteral("closeButton")));
            QTRY_VERIFY(nav->top() != page);
            QTRY_VERIFY(!watched);
        }
        // Every search left behind ends: far inside the calls' deadline, only
        // their wizards' going ends them.
        QTRY_VERIFY_WITH_TIMEOUT(searchesUnderWay() == 0, 20000);
        const int reached = requestsTo("/api/app/findAllEvents2/");
        QVERIFY(reached <= rounds);
        if (lastQueued)
            QCOMPARE(reached, rounds - 1);
        // The other screens' reads reach the service and are answered.
        const int taskReads = requestsTo("/api/app/getTasks/");
        bool read = false;
        bool readOk = false;
        // The coroutine uses its captures through the lambda object, so the lambda is named and
        // kept, like the task it returns, until the read has ended. `readOk` is set before `read`,
        // so once the wait on `read` succeeds the outcome is known.
        auto readTasks = [&]() -> QCoro::Task<void> {
            const api::ListResult<TaskModel> tasks = co_await AppService().getTasksChecked();
            readOk = tasks.ok;
            read = true;
        };
        QCoro::Task<void> reading = readTasks();
        QTRY_VERIFY_WITH_TIMEOUT(read, 15000);
        QVERIFY(readOk);
        QCOMPARE(requestsTo("/api/app/getTasks/"), taskReads + 1);
        // No search of a closed wizard goes out later.
        backend.server().waitUntilQuiet(300, 2000);
        // Compared with the count taken when the searches had all ended; a higher one would mean
        // that a queued search went out after its wizard had closed.
        QCOMPARE(requestsTo("/api/app/findAllEvents2/"), reached);
        // None of them was answered: no activity record, whatever reached
        // the service.
        QCOMPARE(requestsTo("/api/app/postFamilyLog/"), 0);
    }

    // The analysis request starts a job: it goes out once, and a reply lost
    // after the service started it is told as a result not known (the job
    // may run), the step unchanged.
    void aLostAnalysisIsAResultNotKnown()
    {
        // The service handles the request and then closes the connection without a reply. The
        // count of one after a short wait shows that the page does not send it again, which could
        // start a second job.
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        backend.server().setBehaviour("/api/app/findAllEvents2/*", Behaviour::routeThenClose());
        click(shown(page, QStringLiteral("analyzeButton")));
        QTRY_VERIFY(!page->isBusy());
        QTest::qWait(50);
        QCOMPARE(requestsTo("/api/app/findAllEvents2/"), 1);
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->run(), 0);
        // The expected text is taken from the service class, so the test follows any change of
        // wording and checks only that this kind of failure is the one told.
        const QString unknown = AppService().failureText(api::Failure::Unknown);
        QCOMPARE(page->errors(), QStringList{unknown});
        QVERIFY2(hbtest::alertReads(nav.get(), unknown), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        shot(QStringLiteral("analysis_unknown"));
    }

    // While the job's status reads fail from the start, the job step shows
    // no made-up figure ("0/0", "100 %"), neither to the eye nor to a screen
    // reader, and says the status is not known; the first read that answers
    // shows the job's own figures.
    void aJobNeverReadShowsNoFigureOnTheJobStep()
    {
        // Set before the analysis starts, so not one status read succeeds and the view has no
        // earlier figures to fall back on.
        backend.server().setBehaviour("/api/app/getJob/*", Behaviour::answer(500, "{}"));
        AnalyzeDocEvent2Page *page = open(store().getDoc(QStringLiteral("doc-002")));
        click(shown(page, QStringLiteral("analyzeButton")));
        QTRY_COMPARE(page->step(), 2);
        Delay::advanceForTests(JobDetailPage::firstPollMs());
        QTRY_VERIFY(page->jobView() && !page->jobView()->isLoading());
        QTRY_VERIFY(!page->jobView()->pollFailure().isEmpty());
        // Gathers what the eye reads, the visible texts, and what a screen reader gets, the name,
        // description and value of each accessible node, then keeps those with a made-up figure.
        // An empty list is the pass, and otherwise the offending texts are printed.
        const auto figures = [this] {
            QStringList read;
            for (GuestText *t : nav->findChildren<GuestText *>())
                if (t->isVisibleTo(nav.get()))
                    read << t->text();
            hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *node) {
                read << node->text(QAccessible::Name) << node->text(QAccessible::Description)
                     << node->text(QAccessible::Value);
                return true;
            });
            QStringList out;
            for (const QString &t : read)
                if (t.contains(QLatin1String("0/0")) || t.contains(QLatin1String("100 %")))
                    out << t;
            return out;
        };
        QVERIFY2(figures().isEmpty(), qPrintable(figures().join(u';')));
        QWidget *chip = shown(page->jobView(), QStringLiteral("statusChip"));
        QCOMPARE(chip ? chip->accessibleName() : QString(), QStringLiteral("Status not known yet"));
        shot(QStringLiteral("job_never_read"));

        backend.server().clearBehaviours();
        // The first delay has been used up by the failed read, so the next read comes after the
        // regular interval.
        Delay::advanceForTests(JobDetailPage::pollIntervalMs());
        QTRY_VERIFY(shown(page->jobView(), QStringLiteral("doneButton")));
        const JobModel job = page->jobView()->job();
        // Makes sure the job now has real steps; without this the text compared below could itself
        // be built as "0/0" and still match.
        QVERIFY(job.nbrsteps > 0);
        QCOMPARE(shownText(page->jobView(), QStringLiteral("stepsText")),
                 QStringLiteral("Steps: %1/%2").arg(job.progress.size()).arg(job.nbrsteps));
    }

    // ---- the item cards ----

    void itemTags_data()
    {
        // The rows settle which date wins and how it is written. A task shows its due date, and
        // its start when it has none. An event shows its start and end, or only its start even
        // when a due date is given, and falls back to the due date. The time is left out for
        // all-day items and at exactly midnight, so 2024-05-10T00:00:00 gives "Due 05/10/2024".
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("date");
        const QString d = QStringLiteral("2024-05-10T14:05:00");
        QTest::newRow("task due, usa") << "task" << "" << "" << d << false << "usa" << "Due 05/10/2024 14:05";
        QTest::newRow("task due all day") << "task" << "" << "" << d << true << "usa" << "Due 05/10/2024";
        QTest::newRow("task due at midnight") << "task" << "" << "" << "2024-05-10T00:00:00" << false << "usa" << "Due 05/10/2024";
        QTest::newRow("task due, eu") << "task" << "" << "" << d << false << "eu" << "Due 10/05/2024 14:05";
        QTest::newRow("event start and end") << "event" << d << "2024-05-10T15:30:00" << "" << false << "usa"
                                             << "05/10/2024 14:05 → 05/10/2024 15:30";
        QTest::newRow("event start only") << "event" << d << "" << d << false << "usa" << "05/10/2024 14:05";
        QTest::newRow("event due only") << "event" << "" << "" << d << false << "usa" << "Due 05/10/2024 14:05";
        QTest::newRow("task with start, no due") << "task" << d << "" << "" << false << "usa" << "05/10/2024 14:05";
        QTest::newRow("no date") << "event" << "" << "" << "" << false << "usa" << "No date found";
        QTest::newRow("unreadable due") << "task" << "" << "" << "next week" << false << "usa" << "Due invalid date";
        // The expected day is computed and not written out, because a moment in UTC can fall on
        // another calendar day elsewhere: 14:05 UTC on 10 May is 00:05 on 11 May at ten hours
        // ahead.
        QTest::newRow("date in UTC") << "task" << "" << "" << "2024-05-10T14:05:00Z" << true << "usa"
                                     << QStringLiteral("Due ") + formatDateOnly(*DateTime::parse(u"2024-05-10T14:05:00Z"), QStringLiteral("usa"));
    }
    void itemTags()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, due);
        QFETCH(bool, allDay);
        QFETCH(QString, format);
        QFETCH(QString, date);
        store().setDateFormat(format);
        TaskEventItemModel item;
        item.type = type;
        item.start = start;
        item.end = end;
        item.due = due;
        item.isAllDay = allDay;
        // The line is built by a static method from the item and the stored date format, so no
        // page has to be opened.
        QCOMPARE(AnalyzeDocEvent2Page::dateLine(item), date);
    }

    void itemCardsShowTheirTags()
    {
        // Builds an item as the service sends it. All of them share the same due date, so the
        // cards differ only in the fields under test.
        auto item = [](const char *type, const char *title, double confidence, int page, Json persons = Json::array(),
                       const char *snippet = "") {
            return Json{{"type", type}, {"title", title}, {"start", ""}, {"end", ""}, {"due", "2024-05-10T14:05:00"},
                        {"is_all_day", false}, {"persons", persons}, {"confidence", confidence},
                        {"source_snippet", snippet}, {"source_page", page}};
        };
        Json items = Json::array({item("task", "Pay the rent", 0.59, 3, Json::array({"Ana", "Ben"}), "Rent due May 10"),
                                  item("event", "", 0.6, 0), item("event", "School fair", 0, 1)});
        // A result without confidence or page reads as 0.
        items.push_back(Json{{"type", "event"}, {"title", "Bare"}});
        AnalyzeDocEvent2Page *page = atResults(Json{{"error", false}, {"message", ""}, {"items", items}});
        const QList<EventCardButton *> list = cards(page, QStringLiteral("itemCard"));
        // The item that has only a type and a title still gets its card, so the missing fields
        // must not cause it to be dropped.
        QCOMPARE(list.size(), 4);
        // Confidence 0.59 is to check, 0.6 and 0 are not; page 3 shows, 0 does not.
        const bool check[] = {true, false, false, false};
        const char *pages[] = {"Page 3", "", "Page 1", ""};
        for (int i = 0; i < 4; ++i) {
            auto *tag = shown<EventTag>(list.at(i), QStringLiteral("checkTag"));
            QCOMPARE(bool(tag), check[i]);
            if (tag) {
                QCOMPARE(tag->text(), QStringLiteral("To check"));
                QCOMPARE(tag->color(), eventcolors::warn(guestPalette().isDark));
            }
            auto *pageTag = shown<EventTag>(list.at(i), QStringLiteral("pageTag"));
            QCOMPARE(pageTag ? pageTag->text() : QString(), QString::fromLatin1(pages[i]));
        }
        QCOMPARE(shown<EventTag>(list.at(0), QStringLiteral("typeTag"))->text(), QStringLiteral("Task"));
        QVERIFY(shown<EventTag>(list.at(0), QStringLiteral("typeTag"))->isFilled());
        QCOMPARE(shown<EventTag>(list.at(1), QStringLiteral("typeTag"))->text(), QStringLiteral("Event"));
        QCOMPARE(shown<EventTag>(list.at(0), QStringLiteral("dateTag"))->text(), QStringLiteral("Due 05/10/2024 14:05"));
        QCOMPARE(shownText(list.at(0), QStringLiteral("persons")), QStringLiteral("Ana, Ben"));
        QCOMPARE(shownText(list.at(0), QStringLiteral("snippetText")), QStringLiteral("“Rent due May 10”"));
        QVERIFY(!shown(list.at(1), QStringLiteral("persons")) && !shown(list.at(1), QStringLiteral("snippet")));
        // An empty title is replaced both on screen and in the accessible name, so a screen reader
        // does not meet a nameless card.
        QCOMPARE(shownText(list.at(1), QStringLiteral("itemTitle")), QStringLiteral("(untitled)"));
        QCOMPARE(list.at(1)->accessibleName(), QStringLiteral("(untitled)"));
        shot(QStringLiteral("step4_tags"));
    }

    // ---- the document list ----

    void documentSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("empty");
        // The documents are dated 1 to 5 March. The expected order is by day 5, 3, 2, 1; day 4 is
        // missing because it is another member's private document, while the member's own private
        // one is listed.
        QTest::newRow("all I may see, newest first") << "" << QStringList{"d-mine-private", "d-zebra", "d-secret", "d-paris"} << "";
        QTest::newRow("location, other case, trailing blank") << "PARIS " << QStringList{"d-paris"} << "";
        QTest::newRow("plain description") << "zebra" << QStringList{"d-zebra"} << "";
        QTest::newRow("type label") << "invoice" << QStringList{"d-paris"} << "";
        QTest::newRow("people") << "ana" << QStringList{"d-zebra"} << "";
        QTest::newRow("only in an encrypted description") << "walrus" << QStringList{} << "No document matches your search.";
        QTest::newRow("another member's private document") << "hidden" << QStringList{} << "No document matches your search.";
    }
    void documentSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        QFETCH(QString, empty);
        const QString me = store().currentUser().keyUser;
        DocModel paris = doc(QStringLiteral("d-paris"), me, 1);
        paris.grokLocation = QStringLiteral("Paris");
        paris.grokTypeDocument = QStringLiteral("invoice");
        DocModel secret = doc(QStringLiteral("d-secret"), me, 2);
        secret.description = QStringLiteral("walrus");
        secret.isDescriptionEncrypted = true;
        DocModel zebra = doc(QStringLiteral("d-zebra"), me, 3);
        zebra.description = QStringLiteral("The zebra keeper\nsecond line");
        zebra.grokPeople = QStringLiteral("Ana");
        DocModel hidden = doc(QStringLiteral("d-hidden"), QStringLiteral("someone-else"), 4);
        hidden.isPrivate = true;
        hidden.description = QStringLiteral("hidden");
        DocModel mine = doc(QStringLiteral("d-mine-private"), me, 5);
        mine.isPrivate = true;
        // Stored oldest first, so the newest-first order expected on screen has to come from the
        // page and not from the store.
        store().setDocs({paris, secret, zebra, hidden, mine});

        AnalyzeDocEvent2Page *page = open();
        QTest::keyClicks(page->searchEdit(), typed);
        // The typed text is trimmed and lowered before it is matched, so "PARIS " searches for
        // "paris" and finds the location "Paris".
        QCOMPARE(page->keyword(), typed.trimmed().toLower());
        QStringList got;
        for (EventCardButton *row : cards(page, QStringLiteral("docRow")))
            got.append(row->property("keyDoc").toString());
        QCOMPARE(got, keys);
        QCOMPARE(shownText(page, QStringLiteral("emptyText")), empty.isEmpty() ? QStringLiteral("<none>") : empty);
        // Only the unfiltered row has all the cards. By the expected order, index 1 is the zebra
        // document and index 2 the one with the encrypted description, which must show no subtitle
        // at all.
        if (typed.isEmpty()) {
            // The subtitle: the description's first line when not encrypted.
            QCOMPARE(shownText(cards(page, QStringLiteral("docRow")).at(1), QStringLiteral("docSubtitle")),
                     QStringLiteral("The zebra keeper"));
            QVERIFY(!shown(cards(page, QStringLiteral("docRow")).at(2), QStringLiteral("docSubtitle")));
            shot(QStringLiteral("step1_search"));
        }
    }

    void noDocumentAtAll()
    {
        // A member without documents gets advice on adding one, a different text from the one for
        // a search without a match.
        store().setDocs({});
        AnalyzeDocEvent2Page *page = open();
        QCOMPARE(shownText(page, QStringLiteral("emptyText")),
                 QStringLiteral("You have no document yet. Add one from the dashboard first."));
    }

    void documentCard_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("pdfPages"); // pages of each PDF
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("picture");
        // The count adds the pictures and the pages of all PDFs, here 1 + 1 = 2, and is shown only
        // from two pages on. A PDF without pages adds nothing and gives no thumbnail either.
        QTest::newRow("a picture and a PDF with a page") << 1 << QList<int>{1} << "Published 03/05/2024 10:00  ·  2 pages" << true;
        QTest::newRow("one picture") << 1 << QList<int>{} << "Published 03/05/2024 10:00" << true;
        QTest::newRow("a PDF without pages") << 0 << QList<int>{0} << "Published 03/05/2024 10:00" << false;
        QTest::newRow("nothing") << 0 << QList<int>{} << "Published 03/05/2024 10:00" << false;
    }
    void documentCard()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, pdfPages);
        QFETCH(QString, published);
        QFETCH(bool, picture);
        // The document is handed straight to the wizard and is not in the store's list, so the
        // card is drawn from the given object alone.
        DocModel d = doc(QStringLiteral("d-card"), store().currentUser().keyUser, 5);
        for (int i = 0; i < pictures; ++i) {
            DocImageModel image;
            image.keyImageThumbnail = QStringLiteral("thumb-%1").arg(i);
            d.pictures.append(image);
        }
        for (int pages : pdfPages) {
            DocPdfModel pdf;
            for (int i = 0; i < pages; ++i) {
                DocImageModel p;
                p.keyImageThumbnail = QStringLiteral("page-%1").arg(i);
                pdf.pages.append(p);
            }
            d.pdfs.append(pdf);
        }
        d.categoriesKey = {QStringLiteral("no-such-category")};
        AnalyzeDocEvent2Page *page = open(d);
        QCOMPARE(shownText(page, QStringLiteral("publishedLine")), published);
        QCOMPARE(shown<EventThumb>(page, QStringLiteral("thumbnail"))->showsPicture(), picture);
        // A key missing from the family's lists is named "Unknown".
        QCOMPARE(shownText(page, QStringLiteral("docTitle")), QStringLiteral("Unknown"));
        QCOMPARE(shownText(page, QStringLiteral("namesLine_categories")), QStringLiteral("Categories  Unknown"));
        // The document names no persons, so the line is left out instead of being shown empty.
        QVERIFY(!shown(page, QStringLiteral("namesLine_persons")));
    }

    // ---- labels ----

    void labelTablesMatch()
    {
        const auto keys = [](const QList<LabelModel> &rows) {
            QStringList out;
            for (const LabelModel &r : rows)
                out.append(r.code);
            return out;
        };
        // The comparison covers the order of the codes too, so the three tables must list their
        // rows in the same sequence.
        QStringList en = keys(AnalyzeDocEvent2Page::labelsEN());
        QCOMPARE(keys(AnalyzeDocEvent2Page::labelsFR()), en);
        QCOMPARE(keys(AnalyzeDocEvent2Page::labelsES()), en);
        // A label added to or taken from the tables needs this number changed along with it.
        QCOMPARE(en.size(), 50);
        // removeDuplicates() returns how many entries it removed, so 0 means that each code occurs
        // once. It changes the list, so it comes after the comparisons that use it.
        QCOMPARE(en.removeDuplicates(), qsizetype(0));
        store().setLanguage(QStringLiteral("fr"));
        // The blank at the end belongs to the label, because the date follows it directly, as in
        // "Due 05/10/2024".
        QCOMPARE(AnalyzeDocEvent2Page::t(QStringLiteral("due")), QStringLiteral("Échéance "));
        QCOMPARE(AnalyzeDocEvent2Page::t(QStringLiteral("back")), QStringLiteral("Retour"));
        store().setLanguage(QStringLiteral("es"));
        // t() returns the text with its placeholder; the page number is put in for {n} when a card
        // is built.
        QCOMPARE(AnalyzeDocEvent2Page::t(QStringLiteral("page_n")), QStringLiteral("Página {n}"));
        store().setLanguage(QStringLiteral("de"));
        // A language without a table of its own does not fall back to English here, but shows the
        // key as an error.
        QCOMPARE(AnalyzeDocEvent2Page::t(QStringLiteral("title")), QStringLiteral("Error: title"));
    }

    void frenchScreens()
    {
        // The language is set before the page is built, so this covers a wizard that starts in
        // French, not a change while it is open.
        store().setLanguage(QStringLiteral("fr"));
        AnalyzeDocEvent2Page *page = open();
        QCOMPARE(shownText(page, QStringLiteral("stepLine")), QStringLiteral("Étape 1/4 · Document"));
        shot(QStringLiteral("step1_documents"));
        click(cards(page, QStringLiteral("docRow")).first());
        QCOMPARE(shown(page, QStringLiteral("leadButton"))->accessibleName(), QStringLiteral("Retour"));
        shot(QStringLiteral("step2_analysis"));
    }
};

// Supplies the main function with a QApplication and runs the private slots as tests. The
// generated file included after it is needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestAnalyzeDocEvent2Page)
#include "test_analyze_doc_event2_page.moc"
