// The assistant screen against the stand-in, with documents of its own in the
// store and the clock set to 2026-03-10 18:30: an answer's text and sources,
// the plain-text rendering, the failure entries, the composer's keys, the
// history (groups, search, reopen, delete one or all, share), the category
// sheet and the layouts by width.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

#include "app/ask/ask2_page.h"
#include "app/ask/ask2_widgets.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/doc/doc_detail2_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/text_share.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "support/text_fit.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/confirm_message_widget.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// Finds the first descendant of the type, and of the name if one is given, that is not hidden in
// relation to `root`. isVisibleTo() asks whether the widget would show if `root` did, so it skips
// hidden copies in other layouts. The null result is used as well: many tests check that something
// is not shown.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name = {})
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Keeps the order of findChildren(), which the comparisons of chips and cards rely on.
template <typename T>
QList<T *> allShown(QWidget *root, const QString &name = {})
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            out.append(w);
    return out;
}

// A document has two keys that are easy to mix up: `keyDoc` names it in the store, `keyDocAI` is
// the one the service cites. An answer citing "3fa" therefore leads to "doc-lease".
DocModel doc(const QString &keyDoc, const QString &keyDocAI, const QString &type, QStringList categories = {})
{
    DocModel d = newDocModel();
    d.keyDoc = keyDoc;
    d.keyDocAI = keyDocAI;
    d.keyFamily = QStringLiteral("fam-ask");
    d.grokTypeDocument = type;
    d.grokDocDate = QStringLiteral("2026-02-01");
    d.categoriesKey = std::move(categories);
    return d;
}

FilterItemModel category(const QString &key, const QString &name)
{
    FilterItemModel f;
    f.keyFilter = key;
    f.keyFamily = QStringLiteral("fam-ask");
    f.type = QStringLiteral("categories");
    f.value = name;
    return f;
}

// The shape of a successful reply to a question. `keyDocs` holds the cited documents, apart from
// the "[ID: ...]" marks that may stand in the text; the tests vary the two separately.
Json answer(const std::string &response, Json keyDocs = Json::array())
{
    return Json{{"error", false}, {"message", ""}, {"response", response}, {"keyDocs", keyDocs}, {"totalTokenCount", 9}};
}

// A stored conversation, published `daysBack` days before the test's today
// at 10:00 local time (none: no date at all).
Json storedChat(const std::string &key, const std::string &question, std::optional<int> daysBack,
                const std::string &response = "It ends in May.")
{
    Json c = Json::object();
    c["keyDocAskChat"] = key;
    // storeChats() overwrites this key and the next with those of the signed-in member, so the
    // values here never reach the service.
    c["keyFamily"] = "fam-ask";
    c["keyUser"] = "";
    // One exchange per conversation. Its answer cites "9bc", the invoice, and with the default
    // text holds the word "May", which the search test uses.
    Json item = {{"userquestion", question},
                 {"airesponse", {{"error", false}, {"message", ""}, {"response", response}, {"keyDocs", Json::array({"9bc"})}}},
                 {"questionDate", "2026-03-01T09:15:00.000"}};
    c["chatItems"] = Json::array({item});
    // Without a day the key is left out altogether, not set to null. With 7 the date is
    // 2026-03-03T10:00:00.000.
    if (daysBack)
        c["publishedDate"] = QDate(2026, 3, 10).addDays(-*daysBack).toString(Qt::ISODate).toStdString() + "T10:00:00.000";
    return c;
}
} // namespace

// One backend serves the whole class, while store, requests, clipboard and window are new for each
// test. A test sets how a route behaves, opens the page, acts on it, then compares what the page
// shows with the requests the backend received.
class TestAsk2Page : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with Ask2Page, so "today" is the same on any day the tests run and the history groups
    // come out the same.
    std::shared_ptr<ManualLocalClock> clock = std::make_shared<ManualLocalClock>();
    std::shared_ptr<FixedConnectivity> connectivity = std::make_shared<FixedConnectivity>(true);
    std::unique_ptr<Navigator> nav;
    // This and `family` are filled by signIn() and read by storeChats(), so signIn() has to run
    // first, as it does in init().
    QString me;
    QString family;
    // Borrowed: TextShare owns the object once init() has handed it over, and the next init()
    // replaces it. The same goes for `clipboard`.
    MemoryTextShare *shares = nullptr;
    MemoryClipboard *clipboard = nullptr;

    // Opens the session directly on the backend and copies it into the store, without the sign-in
    // screen, so the tests start with a valid token and send no request for it.
    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        // In a helper, a failed QVERIFY marks the test as failed but returns only from the helper;
        // the test's next lines still run.
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        me = session->keyUser;
        family = session->keyFamily;
        UserModel user;
        user.keyUser = me;
        user.name = QStringLiteral("Ana Martin");
        store().setCurrentUser(user);
        // The names mix upper and lower case on purpose for the sort check, and "cat-empty" is the
        // category no document belongs to.
        store().setFilterItems({category("cat-home", "Home"), category("cat-bank", "bank"), category("cat-car", "Car"),
                                category("cat-empty", "Empty")});
        // "111" is cited by the service but not in the store.
        store().setDocs({doc("doc-lease", "3fa", "lease", {"cat-home"}), doc("doc-invoice", "9bc", "invoice", {"cat-bank"}),
                         doc("doc-car", "c01", "", {"cat-car", "cat-car"})});
    }

    // The member's stored conversations on the stand-in.
    void storeChats(QList<Json> chats)
    {
        // `chats` is the helper's own copy, so giving each conversation its owner does not touch
        // the caller's list.
        for (Json &c : chats)
            c["keyUser"] = me.toStdString(), c["keyFamily"] = family.toStdString();
        // Replaces the whole stored list, so an empty argument removes what an earlier test left.
        backend.withData([&](auto &d) {
            d.chats = chats;
            return 0;
        });
    }

    // Returns with the page shown and its first history read normally over. The page belongs to
    // `nav`, so the pointer is good until the window is closed or its pages are replaced.
    Ask2Page *open(int width = 1280, const QString &question = {}, int height = 800)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *page = new Ask2Page(question);
        nav->replaceAll(page, Transition::none());
        nav->show();
        nav->activateWindow();
        // Only a warning, because a platform may never make the window active and most checks do
        // not need it. If key input then goes missing, this line explains why.
        if (!QTest::qWaitForWindowActive(nav.get()))
            qWarning("window not active");
        settle();
        // Waits at most 500 times 10 ms, about five seconds, and then goes on even if the read is
        // not over. A held history route would use up all of it, so the two tests that hold it
        // from the start build their window by hand.
        for (int i = 0; i < 500 && page->isLoadingChats(); ++i)
            QTest::qWait(10);
        settle();
        return page;
    }

    // Four rounds, because handling an event can post another one or a deferred deletion. Replaced
    // widgets are really gone afterwards, so lookups by name do not meet them. It does not wait
    // for the network; replies need QTRY.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The file name says "design0" whatever the store holds; the test that changes the design
    // takes no picture through this helper.
    void shot(const QString &name, int width)
    {
        settle();
        QVERIFY(QDir().mkpath(hbtest::screenshotDir()));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(name, "design0", store().language(), width)));
    }

    // Types a question and presses Enter; waits for the answer or failure.
    void ask(Ask2Page *page, const QString &question)
    {
        auto *field = shown<AskComposerEdit>(page);
        QVERIFY(field);
        // Focus comes first because the composer handles the keys as a user's typing, including
        // Enter, which sends.
        field->setFocus();
        QTest::keyClicks(field, question);
        QTest::keyClick(field, Qt::Key_Return);
        // Not for a route that is held: the page would stay busy and the wait would fail. Tests
        // that look at the time before the answer type the question themselves.
        QTRY_VERIFY(!page->isBusy());
        settle();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        // Delays no longer run by the clock but only when a test moves them on, so the slow-read
        // note appears at a chosen moment and without real waiting.
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        // The address exists only once the backend has started, so the settings are filled after
        // start() and put in force before any page is made.
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(connectivity);
        // Half past six in the evening, later than the 10:00 of the stored conversations, so one
        // of today already lies in the past.
        clock->set(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
        Ask2Page::setClockForTests(clock);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        connectivity->setConnected(true);
        // The plain pointer is taken before the move, since afterwards `share` is empty. The
        // clipboard below is handled the same way.
        auto share = std::make_unique<MemoryTextShare>();
        shares = share.get();
        TextShare::setInstance(std::move(share));
        auto board = std::make_unique<MemoryClipboard>();
        clipboard = board.get();
        Clipboard::setInstance(std::move(board));
        signIn();
        storeChats({});
        // Last, so that the counts in the tests begin with the page's own requests.
        backend.server().clearRequests();
    }
    void cleanup() { nav.reset(); }
    void cleanupTestCase()
    {
        Ask2Page::setClockForTests(nullptr);
        TextShare::setInstance(nullptr);
        Clipboard::setInstance(nullptr);
        setConnectivity(nullptr);
    }

    // ---- asking ----

    void answerShowsCleanTextAndSourcesInOrder()
    {
        backend.server().setBehaviour("/api/app/askDoc/",
                                      standin::Behaviour::answer(standin::Reply::json(
                                          answer("See [ID: 3fa] and [ID: 9bc].", Json::array({"9bc", "111"})))));
        Ask2Page *page = open(1280);
        QVERIFY(shown(page, "welcome"));
        ask(page, "Which documents matter?");

        QCOMPARE(page->messages().size(), 2);
        const Ask2Page::Msg &a = page->messages()[1];
        // Both marks are cut from the text, and with them the "and" and the blanks between: what
        // is left is the word and its full stop.
        QCOMPARE(a.text, QStringLiteral("See."));
        // The keys of the reply come first, in its order, then those found only in the text. "9bc"
        // is in both and is listed once; "3fa" comes last because only the text names it.
        QCOMPARE(a.sources, (QStringList{"9bc", "111", "3fa"}));
        QVERIFY(!a.isError);
        // Chips only for documents in the store, in the entry's order.
        QStringList chips;
        for (AskSourceChip *c : allShown<AskSourceChip>(page))
            chips.append(c->title());
        // "9bc" gives the invoice, "111" gives no chip as no document has that key, "3fa" gives
        // the lease. The entry's `sources` still keeps all three.
        QCOMPARE(chips, (QStringList{"Invoice", "Lease"}));
        QCOMPARE(page->sourceDocs().size(), 2);
        QCOMPARE(page->sourceDocs()[0].keyDoc, QStringLiteral("doc-invoice"));

        // The question went out trimmed, under the conversation's key, for all
        // documents, after its activity record.
        const auto asked = backend.server().requestsTo("/api/app/askDoc/");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].json(), (Json{{"keyDocAskChat", page->chatKey().toStdString()},
                                        {"question", "Which documents matter?"},
                                        {"categoriesKey", Json::array()}}));
        // The record goes out as a call of its own and may arrive after the answer, so it is
        // waited for.
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        const Json log = backend.server().requestsTo("/api/app/postFamilyLog/")[0].json();
        QCOMPARE(log["actionName"], Json("[CHAT_MSG01]"));
        QCOMPARE(log["category"], Json("[CHAT]"));
        QCOMPARE(log["keyDoc"], Json(page->chatKey().toStdString()));
        // A first question reloads the history.
        QTRY_COMPARE(backend.server().requestsTo("/api/app/getChats/").size(), 2);

        // At 1,280 px the body (1,192 px) has the history but not the sources column.
        QVERIFY(page->showsHistoryColumn());
        // The rail takes 88 of the 1,280 px. The 1,192 left are more than the 900 at which the
        // history column shows and less than the 1,250 of the next test.
        QVERIFY(!page->showsSourcesColumn());
        shot("ask2_conversation", 1280);

        // The copy action puts the entry's text on the clipboard.
        QList<GuestIconButton *> copies = allShown<GuestIconButton>(page, "copyAction");
        // Two entries but one copy button: only the answer offers it.
        QCOMPARE(copies.size(), 1);
        copies[0]->click();
        QCOMPARE(clipboard->value, QStringLiteral("See."));

        // A source chip opens the document read-only.
        allShown<AskSourceChip>(page).constFirst()->click();
        // Opening the document takes a turn of the event loop or more, so the page on top is
        // waited for.
        QTRY_VERIFY(qobject_cast<DocDetail2Page *>(nav->top()));
        auto *detail = qobject_cast<DocDetail2Page *>(nav->top());
        QVERIFY(detail->readOnly());
    }

    void wideBodyShowsTheSourcesColumn()
    {
        backend.server().setBehaviour("/api/app/askDoc/",
                                      standin::Behaviour::answer(standin::Reply::json(
                                          answer("## Lease\nIt ends in **May** [ID: 3fa]", Json::array({"9bc"})))));
        // 1,338 px of window: a body of exactly 1,250 px beside the rail.
        Ask2Page *page = open(1250 + AppShell::railWidth);
        QVERIFY(!page->showsSourcesColumn()); // no source yet
        ask(page, "When does the lease end?");
        // Width alone was not enough a moment ago. The column needs room and at least one source
        // that is in the store.
        QTRY_VERIFY(page->showsSourcesColumn());
        QStringList cards;
        for (AskSourceCard *c : allShown<AskSourceCard>(page))
            cards.append(c->title());
        // The reply's key comes before the one in the text, although the lease is the document the
        // sentence is about.
        QCOMPARE(cards, (QStringList{"Invoice", "Lease"}));
        shot("ask2_conversation_sources", 1250 + AppShell::railWidth);
    }

    void answersAreDrawnAsPlainTextRuns_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("firstBold");
        // The mark of the heading disappears and its weight remains: the text is "Total" in bold.
        QTest::newRow("heading") << "## Total" << "Total" << true;
        // Tags in an answer are characters like any other; they are shown, and neither bold text
        // nor an image comes of them.
        QTest::newRow("markup stays text") << "<b>x</b> <img src=\"y.png\">" << "<b>x</b> <img src=\"y.png\">" << false;
        // Both bullet marks, "-" and "*", turn into the same dot followed by two blanks.
        QTest::newRow("bullets") << "Two:\n- a\n* b" << "Two:\n•  a\n•  b" << false;
        QTest::newRow("outer blanks kept") << "  plain  " << "  plain  " << false;
    }
    void answersAreDrawnAsPlainTextRuns()
    {
        QFETCH(QString, response);
        QFETCH(QString, shown);
        QFETCH(bool, firstBold);
        backend.server().setBehaviour("/api/app/askDoc/",
                                      standin::Behaviour::answer(standin::Reply::json(answer(response.toStdString()))));
        Ask2Page *page = open(1280);
        ask(page, "q");
        // The leading colons are needed: the local string `shown` hides the function of the same
        // name.
        auto *text = ::shown<AskAnswerText>(page);
        QVERIFY(text);
        // Brings paragraph separators to line feeds, so the expected texts can be written with
        // "\n".
        QCOMPARE(text->toPlainText().replace(QChar::ParagraphSeparator, u'\n'), shown);
        // The format of the first piece of text in the first block, which is enough to tell a
        // heading from plain text.
        const QTextCharFormat first = text->document()->begin().begin().fragment().charFormat();
        QCOMPARE(first.fontWeight() >= 700, firstBold);
        // Literal "<" characters are escaped in the generated HTML, so "<img" could appear there
        // only if the document held a real image.
        QCOMPARE(text->document()->toHtml().contains(QStringLiteral("<img")), false);
    }

    // `asked` is the number of questions that reach the service: 0 without a connection, 1
    // otherwise, so a silent second attempt fails the row. An empty body sets no behaviour at all,
    // which makes the status of the offline row irrelevant.
    void aFailedQuestionShowsAFailureEntry_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("asked");
        QTest::newRow("offline") << false << 200 << QByteArray() << AppService().translate("[NO_INTERNET]") << 0;
        QTest::newRow("server error") << true << 500 << QByteArray("{}") << AppService().translate("[SERVER_ERROR]") << 1;
        QTest::newRow("refused") << true << 401 << QByteArray("{}") << AppService().translate("[SERVER_ERROR]") << 1;
        // A question changes the conversation: it goes out once, and an
        // answer lost on the way is a result not known (the service may hold
        // the exchange), not an outage.
        QTest::newRow("connection lost") << true << 0 << QByteArray("close") << AppService().translate("[RESULT_UNKNOWN]")
                                         << 1;
        // HTTP says 200 and the body says error; the service's own message is then shown as it
        // stands.
        QTest::newRow("error with message")
            << true << 200 << QByteArray(R"({"error":true,"message":"Quota reached","response":"","keyDocs":[]})")
            << QStringLiteral("Quota reached") << 1;
    }
    void aFailedQuestionShowsAFailureEntry()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(int, asked);
        // An unknown code might come back as its own name in brackets. Page and row would then
        // agree on it and the test would pass without any readable text, so that is ruled out
        // first.
        QVERIFY(!failure.isEmpty() && !failure.startsWith(u'['));
        // The word "close" is no body to send but the sign for cutting the connection.
        if (body == "close")
            backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::close());
        else if (!body.isEmpty())
            backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::answer(status, body));
        Ask2Page *page = open(1280);
        // The connection goes only after the page has opened, so its history read succeeded and
        // the failure seen belongs to the question.
        connectivity->setConnected(online);
        ask(page, "When does the lease end?");
        // The question stays in the conversation and the failure is an entry after it.
        QCOMPARE(page->messages().size(), 2);
        const Ask2Page::Msg &m = page->messages()[1];
        QVERIFY(m.isError);
        QVERIFY(!m.isUser);
        QCOMPARE(m.text, failure);
        QVERIFY(m.sources.isEmpty());
        QVERIFY(shown(page, "failureBubble"));
        QVERIFY(!shown(page, "answerBubble"));
        QCOMPARE(int(backend.server().requestsTo("/api/app/askDoc/").size()), asked);
        // The composer works again.
        QVERIFY(!page->isBusy());
        if (!online)
            shot("ask2_failure", 1280);
    }

    // The conversations' load held on the wire: after WayOut::afterMs the
    // history says so with "Try again" (Ask is a tab), which reads the
    // conversations afresh; the line goes once they are read.
    void aLoadThatWaitsSaysSoAndTriesAgain()
    {
        const QByteArray path = "/api/app/getChats/";
        backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        auto *page = new Ask2Page();
        nav->replaceAll(page, Transition::none());
        nav->show();
        settle();
        QVERIFY(page->isLoadingChats());
        // Without this the note could be tested before the read is really waiting at the service.
        QVERIFY(backend.server().waitForRequests(1));
        auto *panel = page->findChild<AskConversationsPanel *>(QStringLiteral("conversationsPanel"));
        QVERIFY(panel);
        hbtest::expectSlowNoteAfterWayOut(panel, nav.get());
        shot("ask2_slow_read", 1280);
        QVERIFY(hbtest::pressSlowWayOut(panel));
        settle();
        QVERIFY(!hbtest::shownSlowNote(panel));
        // The second read goes out while the first is still held, so pressing the button does not
        // wait for the old one.
        QTRY_COMPARE(backend.server().requestsTo(path).size(), 2);
        QVERIFY(page->isLoadingChats());
        // Only requests to come are affected. The two already held stay held until release(),
        // which returns how many it let go.
        backend.server().clearBehaviour(path);
        QCOMPARE(backend.server().release(path), 2);
        QTRY_VERIFY(!page->isLoadingChats());
        settle();
        QVERIFY(!hbtest::shownSlowNote(panel));
        QVERIFY(!nav->isNoticeShown());
    }

    // "Try again" gives up the load under way: its read is dropped, so one
    // read of the conversations is under way, and the end of the load given
    // up (its answer released late) leaves the new load's loader showing
    // until the new read answers.
    void aTryAgainLeavesOneLoad()
    {
        const QByteArray path = "/api/app/getChats/";
        // The first read is held under its own key, so that it is released alone.
        const QByteArray later = "/api/app/getChats*";
        storeChats({storedChat("c-x", "X", 0)});
        backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        // A failed check returns early, and a request still held would then disturb the tests that
        // follow. Behaviours are cleared before the release so that no new request is caught in
        // between.
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
            backend.server().release(later);
        });
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        auto *page = new Ask2Page();
        nav->replaceAll(page, Transition::none());
        nav->show();
        QTRY_COMPARE(backend.server().requestsTo(path).size(), 1);
        auto *panel = page->findChild<AskConversationsPanel *>(QStringLiteral("conversationsPanel"));
        QVERIFY(panel);
        hbtest::expectSlowNoteAfterWayOut(panel, nav.get());
        // The first read stays held under `path`; from here on new reads are caught under `later`.
        // That is what lets the two be answered one by one.
        backend.server().clearBehaviour(path);
        backend.server().setBehaviour(later, standin::Behaviour::holdRoute());
        QVERIFY(hbtest::pressSlowWayOut(panel));
        QTRY_COMPARE(backend.server().requestsTo(path).size(), 2);
        // The backend has received two reads, but only one is still open on the page's side: the
        // first was dropped when the new one began.
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        // The first read's answer, late: the new load still waits.
        backend.server().release(path);
        settle();
        QVERIFY(page->isLoadingChats());
        QVERIFY(shown(panel, "conversationsSpinner"));
        // The service does hold a conversation, so an empty list here shows that the late first
        // answer was not used.
        QVERIFY(page->chats().isEmpty());
        QCOMPARE(hbtest::requestsUnderWay(path), 1);
        // The new read answers: the conversations show, and nothing failed.
        QCOMPARE(backend.server().release(later), 1);
        QTRY_VERIFY(!page->isLoadingChats());
        settle();
        QCOMPARE(page->chats().size(), 1);
        QVERIFY(!shown(panel, "conversationsSpinner"));
        QVERIFY(!hbtest::shownSlowNote(panel));
        QVERIFY(!nav->isNoticeShown());
    }

    // "Delete all" shows a loader of its own: reading the conversations again
    // is no way out of a deletion, so the slow-read note offers none then.
    void aDeletionOfAllOffersNoReadAgain()
    {
        const QByteArray path = "/api/app/deleteChat/c-x";
        storeChats({storedChat("c-x", "X", 0)});
        Ask2Page *page = open(1280);
        QTRY_COMPARE(page->chats().size(), 1);
        auto *panel = page->findChild<AskConversationsPanel *>(QStringLiteral("conversationsPanel"));
        QVERIFY(panel);
        // Set after the page has opened; only the deletion is held, and it waits at its own path.
        backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        static_cast<QAbstractButton *>(shown(panel, "deleteAllButton"))->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_COMPARE(backend.server().requestsTo(path).size(), 1);
        settle();
        // Moves the manual delays past the time at which a waiting read would show its note. The
        // settle() before it lets any such delay begin first; otherwise the absence of the note
        // would prove nothing.
        Delay::advanceForTests(WayOut::afterMs);
        settle();
        QVERIFY(!hbtest::shownSlowNote(panel));
        QVERIFY(page->isDeletingChats());
        // The two loaders have different names: this one stands for the deletion,
        // "conversationsSpinner" for reading.
        QVERIFY(shown(panel, "conversationsBusySpinner"));
        QVERIFY(!shown(panel, "conversationsSpinner"));
        QCOMPARE(backend.server().release(path), 1);
        QTRY_VERIFY(!page->isDeletingChats());
        settle();
        QVERIFY(page->chats().isEmpty());
        QVERIFY(!shown(panel, "conversationsBusySpinner"));
        // The only read is the one made on opening; the list is emptied from the result of the
        // deletion, without asking the service again.
        QCOMPARE(backend.server().requestsTo("/api/app/getChats/").size(), 1);
    }

    // The answer is lost after the service stored the exchange: the question
    // went out once, the loss is told as a result not known while the
    // conversations are read again, then the conversation is shown as the
    // service holds it: the question and its answer, once each.
    void lostAnswerShowsTheStoredExchange()
    {
        Ask2Page *page = open(1280);
        // The exchange is carried out and stored, then the connection is cut before the answer, so
        // service and page disagree about what happened.
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::routeThenClose());
        // Holds the second history read, so that the failure entry shown in the meantime can be
        // looked at before the stored exchange replaces it.
        backend.server().setBehaviour("/api/app/getChats/", standin::Behaviour::holdRoute());
        // Taken after opening, so the check below counts one read more than whatever the page had
        // already made.
        const qsizetype reads = backend.server().requestsTo("/api/app/getChats/").size();
        ask(page, "When does the lease end?");
        QCOMPARE(page->messages().size(), 2);
        QVERIFY(page->messages()[1].isError);
        QCOMPARE(page->messages()[1].text, AppService().translate("[RESULT_UNKNOWN]"));
        QVERIFY(shown(page, "failureBubble"));
        QTRY_COMPARE(backend.server().requestsTo("/api/app/getChats/").size(), reads + 1);
        QCOMPARE(backend.server().release("/api/app/getChats/"), 1);
        QTRY_VERIFY(!page->isLoadingChats());
        settle();

        // The question itself is not sent again; only the reading of the conversations repairs the
        // display.
        QCOMPARE(backend.server().requestsTo("/api/app/askDoc/").size(), 1);
        QList<Json> stored;
        backend.withData([&](auto &d) {
            stored = d.chats;
            return 0;
        });
        QCOMPARE(stored.size(), 1);
        const Json &items = stored[0]["chatItems"];
        QCOMPARE(items.size(), size_t(1));
        // Still two entries: the stored exchange takes the place of the question and the failure
        // and is not added after them.
        QCOMPARE(page->messages().size(), 2);
        QCOMPARE(page->messages()[0].text, QStringLiteral("When does the lease end?"));
        QVERIFY(!page->messages()[1].isError);
        QCOMPARE(page->messages()[1].text,
                 ask::clean(QString::fromStdString(items[0]["airesponse"]["response"].get<std::string>())).text);
        QVERIFY(!shown(page, "failureBubble"));
        QVERIFY(shown(page, "answerBubble"));
        QCOMPARE(page->chats().size(), 1);
    }

    // A question whose page goes while it waits: one still waiting for a
    // connection is never asked (the service keeps no exchange) nor logged,
    // one that went out and whose answer trickles ends within the silence
    // time-out, one answered after the page went, or whose answer is lost
    // then, is logged once asked. The window now showing tells each end as
    // the service holds it (the conversations read again after a lost answer).
    void aQuestionOfALeftPageEnds_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("kept"); // the exchanges the service holds in the end
        QTest::addColumn<int>("logs");
        QTest::addColumn<QString>("told");
        const QString q = QStringLiteral("Your question \u201CWhen does the lease end?\u201D");
        const QString notKnown = QStringLiteral(": it is not known whether this was done. Check before trying again.");
        QTest::newRow("not sent yet") << "queued" << 0 << 0
                                      << q + QStringLiteral(": not sent, the screen was closed before it went out.");
        // Never kept by the service (its answer only trickled): the
        // conversations read again say so, and the log records nothing.
        QTest::newRow("gone out, trickling") << "trickling" << 0 << 0 << q + QStringLiteral(": not done.");
        QTest::newRow("answered after") << "answered" << 1 << 1 << q + QStringLiteral(": done.");
        QTest::newRow("answer lost after") << "lost" << 1 << 1 << q + QStringLiteral(": done.");
        // Not known: nothing decides it, and the log records nothing.
        QTest::newRow("answer lost after, conversations not read") << "lost, unread" << 1 << 0 << q + notKnown;
    }
    void aQuestionOfALeftPageEnds()
    {
        QFETCH(QString, when);
        QFETCH(int, kept);
        QFETCH(int, logs);
        QFETCH(QString, told);
        const bool queued = when == QLatin1String("queued");
        // Splits the rows in three: "queued" never leaves, "trickling" has gone out and gets its
        // answer in drops, and the other three are held at the service until the page is gone.
        const bool held = when != QLatin1String("queued") && when != QLatin1String("trickling");
        // The short time-out is wanted only for the rows that are not held. The optional keeps it
        // in force until the test returns and leaves the other rows without it.
        std::optional<hbtest::SilenceTimeout> quick;
        if (!held)
            quick.emplace(1);
        const QByteArray path = "/api/app/askDoc/";
        const auto underWay = [&] { return hbtest::requestsUnderWay(path); };
        Ask2Page *page = open(1280);
        // Becomes null when the page is deleted, which is the one way to see that it is really
        // gone and not just hidden.
        QPointer<Ask2Page> watch(page);
        if (held)
            backend.server().setBehaviour(path, when == QLatin1String("answered")
                                                    ? standin::Behaviour::holdRoute()
                                                    : standin::Behaviour::holdRouteThenClose());
        std::optional<hbtest::BusyConnections> busy =
            held ? std::optional<hbtest::BusyConnections>() : hbtest::holdUp(backend, queued, path);
        // With this read failing, nothing can settle whether the question was stored, so the
        // notice has to leave it open.
        if (when == QLatin1String("lost, unread"))
            backend.server().setBehaviour("/api/app/getChats/", standin::Behaviour::answer(500, "{}"));
        QVERIFY(!busy || busy->ok());
        auto *field = shown<AskComposerEdit>(page);
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("When does the lease end?"));
        QTest::keyClick(field, Qt::Key_Return);
        // The question is typed by hand because ask() would wait for the end of the busy state,
        // and the page has to be left within it.
        QVERIFY(page->isBusy());
        // A queued question has not reached the service, so it can be seen only among the requests
        // open on this side. The others are waited for at the service.
        if (queued)
            QTRY_COMPARE(underWay(), 1);
        else
            QTRY_COMPARE(backend.server().requestsTo(path).size(), 1);
        // The page goes; the window stays.
        nav->replaceAll(new QWidget, Transition::none());
        // From here on neither `page` nor `field` may be used.
        QTRY_VERIFY(!watch);
        if (queued) {
            // A read after the connections freed is answered; the question
            // waiting before it was dropped.
            QVERIFY(busy->releaseThenRead());
            QCOMPARE(backend.server().requestsTo(path).size(), 0);
        } else if (held) {
            // The answer, or its loss, comes only now, after the page was deleted; something other
            // than the page has to take it.
            QCOMPARE(backend.server().release(path), 1);
        } else {
            // Far inside the calls' deadline: only the page's going ends it.
            QTRY_VERIFY_WITH_TIMEOUT(underWay() == 0, 20000);
            QCOMPARE(backend.server().requestsTo(path).size(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(nav->isNoticeShown(), 15000);
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
        // Starts at -1, a count no list can have, so a value that was never read cannot pass for
        // the expected 0.
        qsizetype stored = -1;
        backend.withData([&](auto &d) {
            stored = d.chats.size();
            return 0;
        });
        QCOMPARE(stored, qsizetype(kept));
        backend.server().clearBehaviours();
        // Two rows expect no log or have it sent late. Comparing at once could pass before a stray
        // record arrives, so the service has to be quiet for a while first.
        backend.server().waitUntilQuiet(300);
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), logs);
    }

    // Questions of several pages, each left while its answer is awaited,
    // ending together: the window now showing names what became of each in
    // one notice, none replacing another.
    void leftQuestionsEndingTogetherAreToldTogether()
    {
        const QByteArray path = "/api/app/askDoc/";
        backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        // Only the window is wanted here; the page opened with it is replaced in the first turn of
        // the loop.
        open(1280);
        QStringList questions;
        for (int i = 1; i <= 5; ++i) {
            auto *page = new Ask2Page(QString());
            nav->replaceAll(page, Transition::none());
            settle();
            QTRY_VERIFY(!page->isLoadingChats());
            questions.append(QStringLiteral("Question number %1?").arg(i));
            auto *field = shown<AskComposerEdit>(page);
            QVERIFY(field);
            field->setFocus();
            QTest::keyClicks(field, questions.last());
            QTest::keyClick(field, Qt::Key_Return);
            // Waits until the question has reached the service before the next turn replaces its
            // page. A question left earlier than that would be dropped unsent and never be told as
            // done.
            QTRY_COMPARE(backend.server().requestsTo(path).size(), i);
        }
        nav->replaceAll(new QWidget, Transition::none());
        settle();
        // All five are let go in one call, so their ends fall close together, and the notice must
        // gather them.
        QCOMPARE(backend.server().release(path), 5);
        // Looks for all five sentences in the one message shown at that moment. If a later notice
        // replaced an earlier one, some question would be missing and the wait would run out.
        const auto toldAll = [&] {
            const QString told = nav->noticeMessage();
            for (const QString &q : std::as_const(questions))
                if (!told.contains(QStringLiteral("Your question \u201C%1\u201D: done.").arg(q)))
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(toldAll(), qPrintable(nav->noticeMessage()), 15000);
        backend.server().clearBehaviours();
    }

    void composerKeysAndTheBusyGuard()
    {
        // The answer is held, which keeps the page busy for as long as the checks need.
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::hold(standin::Reply::json(answer("Done."))));
        Ask2Page *page = open(800, QStringLiteral("   "));
        // A blank first question sends nothing; the welcome stays.
        QVERIFY(shown(page, "welcome"));
        QVERIFY(page->messages().isEmpty());

        auto *field = shown<AskComposerEdit>(page);
        auto *button = shown<AskRoundButton>(page);
        // The same round button has two roles: with an empty composer it asks by voice, with text
        // in it, it sends.
        QVERIFY(!button->isSendMode());
        QCOMPARE(button->accessibleName(), QStringLiteral("Ask by voice"));
        field->setFocus();
        QTest::keyClicks(field, "line one");
        // Shift with Enter breaks the line and sends nothing; Enter alone, a few lines below,
        // sends both lines as one question.
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field, "line two");
        QVERIFY(button->isSendMode());
        QCOMPARE(button->accessibleName(), QStringLiteral("Send"));
        QCOMPARE(field->toPlainText(), QStringLiteral("line one\nline two"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(backend.server().requestsTo("/api/app/askDoc/").size(), 1);
        QVERIFY(page->isBusy());
        // The composer is emptied on sending, not on the answer, so the member can write on while
        // waiting.
        QCOMPARE(field->toPlainText(), QString());
        settle();
        QVERIFY(shown<AskTypingBubble>(page));
        // While the answer is awaited, neither Enter nor a suggestion sends.
        QTest::keyClicks(field, "second");
        // Key_Enter is the key of the number pad, so both Enter keys are covered between this
        // press and the one before.
        QTest::keyClick(field, Qt::Key_Enter);
        // Calls send() directly, past the composer, to show that the guard sits in the page and
        // covers suggestions too.
        page->send(QStringLiteral("third"));
        settle();
        // A refused Enter neither clears the draft nor adds a line to it.
        QCOMPARE(field->toPlainText(), QStringLiteral("second"));
        QCOMPARE(page->messages().size(), 1);
        QCOMPARE(page->messages()[0].text, QStringLiteral("line one\nline two"));
        backend.server().release("/api/app/askDoc/");
        QTRY_VERIFY(!page->isBusy());
        settle();
        QVERIFY(!shown<AskTypingBubble>(page));
        // The held answer is the only addition; "second" and "third" were not kept for later.
        QCOMPARE(page->messages().size(), 2);
    }

    void initialQuestionAndSuggestionsAreSent()
    {
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::answer(standin::Reply::json(answer("Ok."))));
        Ask2Page *page = open(1280, QStringLiteral("  passport holder  "));
        QTRY_COMPARE(page->messages().size(), 2);
        // The question given to the constructor is sent without any key press and loses its outer
        // blanks.
        QCOMPARE(page->messages()[0].text, QStringLiteral("passport holder"));

        page->newChat();
        settle();
        auto *field = shown<AskComposerEdit>(page);
        QTest::keyClicks(field, "draft");
        QList<GuestChipButton *> suggestions = allShown<GuestChipButton>(page, "suggestion");
        QCOMPARE(suggestions.size(), 3);
        suggestions[1]->click();
        QTRY_COMPARE(page->messages().size(), 2);
        QCOMPARE(page->messages()[0].text, QStringLiteral("Summarize my most recent document"));
        // Sending a suggestion clears the composer as well, so the unsent "draft" is gone.
        QCOMPARE(field->toPlainText(), QString());
    }

    // A question bubble shows every line of its text: one line when it fits,
    // more lines (and the height they need) when it does not.
    void questionBubbleShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("short") << QStringLiteral("Which of my documents expire this year?") << true;
        QTest::newRow("long") << QStringLiteral("When does the lease of the flat in Paris end, and what notice do we "
                                                "have to give the owner before we leave it next summer?")
                              << false;
    }
    void questionBubbleShowsItsWholeText()
    {
        QFETCH(QString, question);
        QFETCH(bool, oneLine);
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::answer(standin::Reply::json(answer("Ok."))));
        Ask2Page *page = open(1280);
        ask(page, question);
        settle();
        auto *bubble = page->findChild<QLabel *>(QStringLiteral("questionText"));
        QVERIFY(bubble);
        // Measures the same text afresh with the bubble's own font and width and compares the
        // height it needs with the height it was given. The rectangle is 10,000 px tall so that
        // only the width limits it.
        const QFontMetrics fm(bubble->font());
        const QRect text = bubble->contentsRect();
        const QRect needed = fm.boundingRect(QRect(0, 0, text.width(), 10000), Qt::TextWordWrap, question);
        QVERIFY2(text.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(text.height()).arg(needed.height())));
        // Makes sure that each row tests what it says: the short question must fit one line and
        // the long one must wrap. The extra pixel allows for rounding.
        QCOMPARE(needed.height() <= fm.lineSpacing() + 1, oneLine);
        QVERIFY(bubble->width() <= 600);
    }

    // ---- history ----

    void historyGroupsOrderAndSearch()
    {
        // Stored in mixed order, so the order seen later is the page's own work.
        storeChats({storedChat("c-old", "Car insurance?", 7), storedChat("c-none", "No date", std::nullopt),
                    storedChat("c-today", "When does the lease end?", 0), storedChat("c-six", "Bank LEASE fees", 6),
                    storedChat("c-yday", "School fees", 1)});
        Ask2Page *page = open(1280);
        auto *panel = shown<AskConversationsPanel>(page, "conversationsPanel");
        QVERIFY(panel);
        QStringList titles;
        for (AskConversationTile *tile : panel->tiles())
            titles.append(tile->title());
        // Newest first, and the conversation without a date at the end.
        QCOMPARE(titles, (QStringList{"When does the lease end?", "School fees", "Bank LEASE fees", "Car insurance?", "No date"}));
        // Counted back from 10 March: 0 days is today, 1 is yesterday, 6 still falls in the
        // previous seven days and 7 is already older. The one without a date joins the older ones,
        // so five conversations make four headings.
        QCOMPARE(panel->groupHeadings(), (QStringList{"TODAY", "YESTERDAY", "PREVIOUS 7 DAYS", "OLDER"}));
        shot("ask2_history", 1280);

        // The search looks at the questions, without regard to case or outer blanks.
        QTest::keyClicks(panel->searchField(), "  lease ");
        settle();
        titles.clear();
        for (AskConversationTile *tile : panel->tiles())
            titles.append(tile->title());
        QCOMPARE(titles, (QStringList{"When does the lease end?", "Bank LEASE fees"}));
        // A group whose conversations are all filtered out loses its heading too.
        QCOMPARE(panel->groupHeadings(), (QStringList{"TODAY", "PREVIOUS 7 DAYS"}));
        // Answers are not searched; Delete all stays while conversations exist.
        panel->searchField()->setText(QStringLiteral("May"));
        settle();
        // Each stored answer contains "May" and no question does, so a search that looked at
        // answers would find all five.
        QVERIFY(panel->tiles().isEmpty());
        QVERIFY(shown(panel, "noConversations"));
        QVERIFY(shown(panel, "deleteAllButton"));
    }

    void reopenContinuesAndSharesTheConversation()
    {
        storeChats({storedChat("c-lease", "When does the lease end?", 2, "It ends in May. [ID: 9bc]")});
        Ask2Page *page = open(1280);
        auto *panel = shown<AskConversationsPanel>(page, "conversationsPanel");
        QCOMPARE(panel->tiles().size(), 1);
        // Opening the page selects no stored conversation; it starts with a new one.
        QVERIFY(!panel->tiles()[0]->isSelected());
        panel->tiles()[0]->click();
        settle();
        QCOMPARE(page->chatKey(), QStringLiteral("c-lease"));
        QCOMPARE(page->messages().size(), 2);
        // The stored text still holds its mark; it is cleaned on reopening just as a fresh answer
        // is.
        QCOMPARE(page->messages()[1].text, QStringLiteral("It ends in May."));
        // The invoice is cited in the list of keys and in the text, and counts once.
        QCOMPARE(page->sourceDocs().size(), 1);
        // Looks the panel up again, as opening a conversation may have rebuilt it.
        panel = shown<AskConversationsPanel>(page, "conversationsPanel");
        QVERIFY(panel->tiles()[0]->isSelected());

        shown<GuestIconButton>(page, "shareButton")->click();
        // The text is compared to the last blank: an introduction, an empty line, then one line
        // per entry with the speaker's name, two blanks before the text and one after it.
        QCOMPARE(shares->shared, (QStringList{"Conversation from Hearthbox:\n\nYou:  When does the lease end? \n"
                                              "Assistant:  It ends in May. \n"}));
        // One answer shared alone.
        shown<GuestIconButton>(page, "shareAction")->click();
        QCOMPARE(shares->shared.last(), QStringLiteral("It ends in May."));

        // A next question continues the stored conversation, without a reload.
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::answer(standin::Reply::json(answer("Yes."))));
        // The opening read is dropped from the record, so the count of 0 below speaks only of what
        // follows the question.
        backend.server().clearRequests();
        ask(page, "Is it renewed?");
        QCOMPARE(backend.server().requestsTo("/api/app/askDoc/")[0].json()["keyDocAskChat"], Json("c-lease"));
        // Gives an unwanted reload the time to arrive; without the pause the check could pass
        // before it was sent.
        QTest::qWait(50);
        QCOMPARE(backend.server().requestsTo("/api/app/getChats/").size(), 0);
    }

    void deleteOneAndAll()
    {
        storeChats({storedChat("c-a", "First", 0), storedChat("c-b", "Second", 1), storedChat("c-c", "Third", 2)});
        Ask2Page *page = open(1280);
        // Looks the panel up at each use, because the list changes after each deletion and an
        // older pointer could be stale.
        auto panel = [page] { return shown<AskConversationsPanel>(page, "conversationsPanel"); };
        panel()->tiles()[0]->click();
        settle();
        QCOMPARE(page->chatKey(), QStringLiteral("c-a"));

        // Deleting another conversation leaves the chat as it is; Cancel does nothing.
        panel()->tiles()[1]->deleteButton()->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->cancelButton()->click();
        // Waiting for the page to be on top again shows the question is closed before the count is
        // read.
        QTRY_VERIFY(nav->top() == page);
        QCOMPARE(page->chats().size(), 3);
        panel()->tiles()[1]->deleteButton()->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_COMPARE(page->chats().size(), 2);
        // One call in all: the cancelled attempt sent nothing.
        QCOMPARE(backend.server().requestsTo("/api/app/deleteChat/c-b").size(), 1);
        QCOMPARE(page->chatKey(), QStringLiteral("c-a"));
        QCOMPARE(page->messages().size(), 2);

        // Deleting the conversation shown starts a new one.
        panel()->tiles()[0]->deleteButton()->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_COMPARE(page->chats().size(), 1);
        QVERIFY(page->messages().isEmpty());
        // The deleted key must not be used again, or the next question would be put under a
        // conversation that is gone. The new one has 36 characters, the length of a UUID written
        // with hyphens and without braces.
        QVERIFY(page->chatKey() != QStringLiteral("c-a"));
        QCOMPARE(page->chatKey().size(), 36);

        // A refused delete keeps the conversation.
        backend.server().setBehaviour("/api/app/deleteChat/c-c",
                                      standin::Behaviour::answer(200, R"({"error":true,"message":"[MSG076]"})"));
        panel()->tiles()[0]->deleteButton()->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/deleteChat/c-c").size(), 1);
        settle();
        QCOMPARE(page->chats().size(), 1);
        backend.server().clearBehaviours();

        // Delete all: one call per conversation, then the empty list.
        storeChats({storedChat("c-x", "X", 0), storedChat("c-y", "Y", 0)});
        // The conversations were replaced behind the page's back, so it is told to read them again
        // before deleting.
        page->loadChats();
        QTRY_COMPARE(page->chats().size(), 2);
        backend.server().clearRequests();
        shown(panel(), "deleteAllButton")->metaObject(); // shown while conversations exist
        // The cast is needed because shown() without a type argument returns a plain QWidget,
        // which has no click().
        static_cast<QAbstractButton *>(shown(panel(), "deleteAllButton"))->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_VERIFY(page->chats().isEmpty());
        QTRY_VERIFY(!page->isLoadingChats());
        QStringList deleted;
        for (const auto &r : backend.server().requestsTo("/api/app/deleteChat/"))
            deleted.append(QString::fromUtf8(r.path()));
        QCOMPARE(backend.server().requestsTo("/api/app/deleteChat/c-x").size(), 1);
        QCOMPARE(backend.server().requestsTo("/api/app/deleteChat/c-y").size(), 1);
        settle();
        QVERIFY(shown(panel(), "noConversations"));
        QVERIFY(!shown(panel(), "deleteAllButton"));
    }

    // Covers the history on both sides of its limit: a column when the body has 900 px, a button
    // that opens a sheet when it is narrower. At 800 px of window the frame has no rail, so the
    // body has the full width.
    void narrowBodyUsesTheHistorySheet()
    {
        storeChats({storedChat("c-a", "When does the lease end?", 0), storedChat("c-b", "Second", 3)});
        // 900 px of body exactly: the column is there.
        Ask2Page *page = open(900 + AppShell::railWidth);
        QVERIFY(page->showsHistoryColumn());
        QVERIFY(!shown(page, "historyButton"));
        // Closes the first window before the second opens; `page` is given its new value on the
        // next line and is not used in between.
        nav.reset();

        page = open(800);
        QVERIFY(!page->showsHistoryColumn());
        QVERIFY(!shown(page, "conversationsPanel"));
        QVERIFY(shown(page, "newChatHeaderButton"));
        static_cast<QAbstractButton *>(shown(page, "historyButton"))->click();
        // The sheet is searched for from the window, since it lies over the page and is not part
        // of it. Its name differs from the column's, so the two cannot be mistaken for each other.
        QTRY_VERIFY(nav->findChild<AskConversationsPanel *>("conversationsSheet"));
        auto *sheet = nav->findChild<AskConversationsPanel *>("conversationsSheet");
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->tiles().size(), 2);
        shot("ask2_history_sheet", 800);
        // Tapping a conversation closes the sheet and opens it.
        sheet->tiles()[1]->click();
        // Waiting until the sheet can no longer be found means `sheet` is not to be used from here
        // on.
        QTRY_VERIFY(!nav->findChild<AskConversationsPanel *>("conversationsSheet"));
        QCOMPARE(page->chatKey(), QStringLiteral("c-b"));
        settle();
        shot("ask2_conversation", 800);
    }

    void textsStandWhole_data()
    {
        hbtest::addWidthLanguageRows();
    }
    // The filter button's "All documents", and in the history column "Delete
    // all my conversations" and the search hint, stand whole in every
    // language.
    void textsStandWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        // Set before the page is opened, so all its labels are built in this language.
        store().setLanguage(language);
        storeChats({storedChat("c-lease", "When does the lease end?", 2, "It ends in May. [ID: 9bc]")});
        Ask2Page *page = open(width, {}, 720);
        auto *filter = shown<AskFilterButton>(page, "filterButton");
        QVERIFY(filter);
        // The label is compared with the full translation first; a label shortened at its source
        // would otherwise pass as not cut.
        QCOMPARE(filter->label(), Ask2Page::t(QStringLiteral("all_documents")));
        QVERIFY2(!filter->isLabelCut(), qPrintable(filter->label()));
        // Narrow widths have no history column, so its texts are checked only where it shows.
        if (page->showsHistoryColumn()) {
            auto *deleteAll = shown<QLabel>(page, "deleteAllLabel");
            QVERIFY(deleteAll);
            QCOMPARE(deleteAll->text(), Ask2Page::t(QStringLiteral("delete_all_chats")));
            const QString cut = hbtest::labelCut(deleteAll);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
            auto *search = shown<QLineEdit>(page, "conversationSearch");
            QVERIFY(search);
            // Border and padding (2 x 9), the search icon's place (32).
            const int room = search->width() - 2 * 9 - 32;
            // Qt does not report a hint that is too long for its field, so its width is measured
            // here. A field of 200 px would leave 200 - 18 - 32 = 150 px for the text.
            const int needed = QFontMetrics(search->font()).horizontalAdvance(search->placeholderText());
            QVERIFY2(needed <= room, qPrintable(QStringLiteral("\"%1\" needs %2, has %3")
                                                    .arg(search->placeholderText())
                                                    .arg(needed)
                                                    .arg(room)));
        }
        shot(QStringLiteral("ask2_texts"), width);
    }

    void deleteAllInTheErrorColour_data()
    {
        QTest::addColumn<int>("design");
        // The rows are taken from designs(), so a design added later is tested without a change
        // here.
        for (int design = 0; design < designs().size(); ++design)
            QTest::newRow(qPrintable(designs()[design].name)) << design;
    }
    // "Delete all my conversations" reads in the design's error colour, its
    // text as well as its icon, in every design.
    void deleteAllInTheErrorColour()
    {
        QFETCH(int, design);
        // Set before the page is opened, so that the label is built with this design's colours.
        store().setDesignIndex(design);
        storeChats({storedChat("c-lease", "When does the lease end?", 2, "It ends in May. [ID: 9bc]")});
        Ask2Page *page = open(1280, {}, 720);
        auto *deleteAll = shown<QLabel>(page, "deleteAllLabel");
        QVERIFY(deleteAll);
        // This is the colour the label was given; the scan below looks at what was painted, which
        // a style sheet could make different.
        QCOMPARE(deleteAll->palette().color(deleteAll->foregroundRole()), guestPalette().error);
        // As painted: the text's darkest (light designs) or brightest (dark
        // designs) pixels are the error colour.
        const QImage shot = deleteAll->grab().toImage();
        const QColor error = guestPalette().error;
        // One pixel of the exact colour is enough. Smoothing mixes the edges of the letters with
        // the background, so most pixels of the text may differ a little.
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y)
            for (int x = 0; x < shot.width() && !found; ++x)
                found = shot.pixelColor(x, y).rgb() == error.rgb();
        QVERIFY(found);
        store().setDesignIndex(0);
    }

    // ---- categories ----

    void categorySheetCountsSelectsAndApplies()
    {
        Ask2Page *page = open(1280);
        auto *filter = shown<AskFilterButton>(page, "filterButton");
        QCOMPARE(filter->label(), QStringLiteral("All documents"));
        QVERIFY(!filter->isActive());
        filter->click();
        QTRY_VERIFY(nav->findChild<AskFilterSheet *>());
        auto *sheet = nav->findChild<AskFilterSheet *>();
        settle();
        QStringList chips;
        // A chip without a count would read -1 and fail the comparison, instead of passing for 0.
        for (DocSelectChip *c : sheet->findChildren<DocSelectChip *>("categoryChip"))
            chips.append(QStringLiteral("%1 %2").arg(c->label()).arg(c->count().value_or(-1)));
        // By lower-case name; a key written twice counts twice; empty ones are not offered.
        QCOMPARE(chips, (QStringList{"bank 1", "Car 2", "Home 1"}));
        shot("ask2_categories", 1280);

        // Toggled keys are appended in tapping order; Apply keeps that order.
        sheet->toggle("cat-home");
        sheet->toggle("cat-bank");
        settle();
        static_cast<QAbstractButton *>(sheet->findChild<QWidget *>("categoryApply"))->click();
        QTRY_VERIFY(!nav->findChild<AskFilterSheet *>());
        settle();
        // The order is that of the taps, not that of the sheet, where "bank" stands before "Home".
        QCOMPARE(page->selectedCategories(), (QStringList{"cat-home", "cat-bank"}));
        filter = shown<AskFilterButton>(page, "filterButton");
        // The button joins the chosen names in the same order as the selection.
        QCOMPARE(filter->label(), QStringLiteral("Home, bank"));
        QVERIFY(filter->isActive());

        // New chat keeps the selection; the next question carries it.
        page->newChat();
        backend.server().setBehaviour("/api/app/askDoc/", standin::Behaviour::answer(standin::Reply::json(answer("Ok."))));
        ask(page, "Anything?");
        // The last request is compared, and its keys are in tapping order as well.
        QCOMPARE(backend.server().requestsTo("/api/app/askDoc/").last().json()["categoriesKey"],
                 (Json::array({"cat-home", "cat-bank"})));

        // "All documents" and Cancel change nothing.
        shown<AskFilterButton>(page, "filterButton")->click();
        QTRY_VERIFY(nav->findChild<AskFilterSheet *>());
        sheet = nav->findChild<AskFilterSheet *>();
        sheet->clearSelection();
        // Only the sheet's working copy is empty. The page keeps its own selection until Apply,
        // which is why Cancel below loses nothing.
        QVERIFY(sheet->working().isEmpty());
        static_cast<QAbstractButton *>(sheet->findChild<QWidget *>("categoryCancel"))->click();
        QTRY_VERIFY(!nav->findChild<AskFilterSheet *>());
        QCOMPARE(page->selectedCategories(), (QStringList{"cat-home", "cat-bank"}));
    }

    void categoryOffersKeepTheSelection()
    {
        // A chosen category without documents is offered with 0; a chosen key
        // without an item is not offered but stays chosen.
        const QList<AskFilterSheet::Offer> offers = AskFilterSheet::offers({"cat-empty", "cat-gone"});
        QStringList names;
        for (const auto &o : offers)
            names.append(QStringLiteral("%1 %2").arg(o.name).arg(o.count));
        // "Empty" is listed with 0 only because it is chosen; the sheet opened without a selection
        // leaves it out. "cat-gone" has no name to show, so it gets no entry.
        QCOMPARE(names, (QStringList{"bank 1", "Car 2", "Empty 0", "Home 1"}));

        store().setDocs({});
        // Without documents no category has a count and none is chosen, so nothing is offered
        // although the categories still exist.
        QVERIFY(AskFilterSheet::offers({}).isEmpty());
        Ask2Page *page = open(800);
        static_cast<QAbstractButton *>(shown(page, "filterButton"))->click();
        QTRY_VERIFY(nav->findChild<AskFilterSheet *>());
        auto *sheet = nav->findChild<AskFilterSheet *>();
        // With nothing to offer, the sheet says so in a label, and Apply still works.
        QTRY_VERIFY(sheet->findChild<QLabel *>("noCategories"));
        shot("ask2_categories", 800);
        // Apply keeps the selection empty: all documents.
        static_cast<QAbstractButton *>(sheet->findChild<QWidget *>("categoryApply"))->click();
        QTRY_VERIFY(!nav->findChild<AskFilterSheet *>());
        QVERIFY(page->selectedCategories().isEmpty());
    }

    void labelTablesMatch()
    {
        const auto keys = [](const QList<LabelModel> &rows) {
            QStringList out;
            for (const LabelModel &r : rows)
                out.append(r.code);
            return out;
        };
        // Compares the codes in order, so a missing, extra or moved row in one language fails the
        // test and the output shows which list differs.
        QCOMPARE(keys(Ask2Page::labelsFR()), keys(Ask2Page::labelsEN()));
        QCOMPARE(keys(Ask2Page::labelsES()), keys(Ask2Page::labelsEN()));
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(Ask2Page::t("history"), QStringLiteral("Historique"));
        // Keys of no table come from the kit's common labels.
        QCOMPARE(Ask2Page::t("copy"), guestT("copy"));
        Ask2Page *page = open(1280);
        shot("ask2_welcome", 1280);
        // The blank before the question mark is a no-break space, as French typesetting asks; with
        // an ordinary blank the mark could fall alone onto the next line.
        QCOMPARE(shown<QLabel>(page, "welcomeTitle")->text(), QStringLiteral("Que souhaitez-vous savoir\u00A0?"));
    }
};

QTEST_MAIN(TestAsk2Page)
#include "test_ask2_page.moc"
