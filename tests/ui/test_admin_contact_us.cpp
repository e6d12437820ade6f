// The signed-in contact form against the stand-in with the demo family: the
// locked name and e-mail rows, the record it sends (keys in order, the
// composed message, the source, the local sending time), Enter and
// Ctrl+Enter in the message, blank messages refused, the three outcomes of
// the sending, the busy state, the label tables and screenshots.
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include "app/admin/admin_contact_us.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "models/date_time.h"
#include "support/admin_section_fixture.h"
#include "services/secure_store.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "ui_base/change.h"

#include <QAbstractButton>
#include <QLabel>

using hbtest::clickCentre;

namespace {
const QByteArray kContactPath = "/api/app/ContactUsWeb/";
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
} // namespace

Q_DECLARE_METATYPE(standin::Behaviour)

class TestAdminContactUs : public QObject {
    Q_OBJECT

    hbtest::AdminSectionFixture fx;

    AdminContactUs *open(QSize size = QSize(1280, 800)) { return fx.open(new AdminContactUs, size); }
    static void type(AdminContactUs *page, const QString &text)
    {
        QTest::keyClicks(page->messageField()->textEdit(), text);
    }
    static void ctrlEnter(AdminContactUs *page)
    {
        QTest::keyClick(page->messageField()->textEdit(), Qt::Key_Return, Qt::ControlModifier);
    }
    static QString rowValue(AdminContactUs *page, const char *row)
    {
        QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(row));
        return w ? w->findChild<QLabel *>(QStringLiteral("value"))->text() : QStringLiteral("<no row>");
    }
    QList<standin::RecordedRequest> sent() { return fx.backend->server().requestsTo(kContactPath); }

private slots:
    void initTestCase() { QVERIFY(fx.start()); }
    void init() { fx.signIn(); }
    void cleanupTestCase() { fx.stop(); }

    // Ana in French: Enter adds a line, the button sends the whole record.
    void sendsTheComposedMessage()
    {
        fx.signIn(QStringLiteral("fr"));
        AdminContactUs *page = open();
        QCOMPARE(rowValue(page, "nameRow"), QStringLiteral("Ana Martin"));
        QCOMPARE(rowValue(page, "emailRow"), QStringLiteral("ana@demo-family.test"));
        QCOMPARE(page->messageField()->minimumLines(), 5);
        QCOMPARE(page->messageField()->maximumLines(), 10);
        type(page, QStringLiteral("  hello there"));
        QTest::keyClick(page->messageField()->textEdit(), Qt::Key_Return);
        QCOMPARE(page->messageField()->text(), QStringLiteral("  hello there\n"));
        QVERIFY(sent().isEmpty());
        // The language changed after the opening: the source keeps "fr".
        store().setLanguage(QStringLiteral("en"));
        const DateTime before = DateTime::nowLocal().addSeconds(-1);
        clickCentre(page->submitButton());
        QTRY_COMPARE(fx.notice(), QStringLiteral("Thank you! Your message has been sent."));
        QCOMPARE(sent().size(), 1);
        const Json body = sent()[0].json();
        QStringList keys, values;
        for (auto it = body.begin(); it != body.end(); ++it) {
            keys.append(QString::fromStdString(it.key()));
            values.append(QString::fromStdString(it->get<std::string>()));
        }
        QCOMPARE(keys, (QStringList{"keyContactUsWeb", "name", "email", "topic", "message", "turnstile_token", "source",
                                    "page_url", "submitted_at"}));
        QCOMPARE(values.mid(0, 8),
                 (QStringList{"", "Ana Martin", "ana@demo-family.test", "appContactUs",
                              "keyFamily: fam-demo \n keyUser: usr-ana \n Message: hello there", "",
                              "windows - 1.0.0+37 - fr", ""}));
        // Local time without a zone, taken at the sending.
        const QString at = values[8];
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?")))
                     .match(at)
                     .hasMatch(),
                 qPrintable(at));
        const std::optional<DateTime> when = DateTime::parse(at);
        QVERIFY(when && !when->isUtc());
        QVERIFY(*when >= before && *when <= DateTime::nowLocal().addSeconds(1));
        // Emptied, without an error; a second message goes at once, by Ctrl+Enter.
        QCOMPARE(page->messageField()->text(), QString());
        QVERIFY(!page->messageField()->errorText());
        type(page, QStringLiteral("again"));
        ctrlEnter(page);
        QTRY_COMPARE(sent().size(), 2);
        QCOMPARE(QString::fromStdString(sent()[1].json()["message"].get<std::string>()),
                 QStringLiteral("keyFamily: fam-demo \n keyUser: usr-ana \n Message: again"));
        QTRY_COMPARE(page->messageField()->text(), QString());
    }

    void blankMessages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // what is sent after "Message: ", or empty when refused
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks and line breaks") << " \n\t \n " << "";
        QTest::newRow("inner line breaks kept") << "\n  first line\n\n  second \n" << "first line\n\n  second";
    }
    void blankMessages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        AdminContactUs *page = open();
        page->messageField()->setText(typed);
        ctrlEnter(page);
        if (message.isEmpty()) {
            QCOMPARE(page->messageField()->errorText().value_or(QString()), QStringLiteral("* is required!"));
            QTest::qWait(50);
            QVERIFY(sent().isEmpty());
            // The error goes with the first visible character.
            type(page, QStringLiteral(" "));
            QVERIFY(page->messageField()->errorText());
            type(page, QStringLiteral("x"));
            QVERIFY(!page->messageField()->errorText());
        } else {
            QTRY_COMPARE(sent().size(), 1);
            QCOMPARE(QString::fromStdString(sent()[0].json()["message"].get<std::string>()),
                     QStringLiteral("keyFamily: fam-demo \n keyUser: usr-ana \n Message: ") + message);
        }
    }

    void failures_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        const standin::Behaviour error = standin::Behaviour::answer(500, "{}");
        QTest::newRow("500") << true << error << "en"
                             << "Your message could not be sent. Please try again. (statusCode: 500)" << 1;
        // The outage reads as on every other screen, in the session's
        // language.
        QTest::newRow("no connection") << false << error << "en" << "No Internet connection." << 0;
        QTest::newRow("no connection, fr") << false << error << "fr" << "Pas de connexion Internet." << 0;
        QTest::newRow("no connection, es") << false << error << "es" << "Sin conexión a Internet." << 0;
        // The connection closes once the message went out: it is sent once
        // and may have arrived.
        const QString mayBeDone = QStringLiteral(
            "The connection was lost before the answer came: this may have been done. Check before trying again.");
        QTest::newRow("answer lost") << true << standin::Behaviour::close() << "en" << mayBeDone << 1;
        QTest::newRow("answer lost, fr") << true << standin::Behaviour::close() << "fr"
                                         << "La connexion a été perdue avant la réponse\u00A0: l'opération a peut-être été "
                                            "effectuée. Vérifiez avant de réessayer."
                                         << 1;
        // Its status came, then the answer was cut short: it may have
        // arrived, and is never told as sent.
        QTest::newRow("answer cut short after its status")
            << true << standin::Behaviour::truncate(standin::Reply::json(Json{{"message", "message_sent"}})) << "en"
            << mayBeDone << 1;
    }
    void failures()
    {
        QFETCH(bool, online);
        QFETCH(standin::Behaviour, reply);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(int, requests);
        MemoryDataProvider::instance().setLanguage(language);
        fx.backend->server().setBehaviour(kContactPath, reply);
        fx.online->setConnected(online);
        AdminContactUs *page = open();
        type(page, QStringLiteral("Help"));
        clickCentre(page->submitButton());
        QTRY_COMPARE(fx.notice(), text);
        QCOMPARE(sent().size(), requests);
        QCOMPARE(page->messageField()->text(), QStringLiteral("Help"));
        QVERIFY(!page->isSending());
        QVERIFY(!page->submitButton()->isBusy());
    }

    // One message at a time; a page closed while sending is left alone.
    void busyWhileSending()
    {
        fx.backend->server().setBehaviour(kContactPath, standin::Behaviour::holdRoute());
        AdminContactUs *page = open();
        type(page, QStringLiteral("Once"));
        clickCentre(page->submitButton());
        QTRY_COMPARE(sent().size(), 1);
        QVERIFY(page->isSending());
        QVERIFY(page->submitButton()->isBusy());
        ctrlEnter(page);
        page->submit();
        QTest::qWait(50);
        QCOMPARE(sent().size(), 1);
        fx.nav.reset();
        QCOMPARE(fx.backend->server().release(kContactPath), 1);
        QTest::qWait(100);
    }

    // The message is the form's: left before it went out, it is never sent;
    // once out, it is awaited no longer than the silence time-out, and its
    // end is told by name on the screen the member went to.
    void leftWhileSending_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("text");
        QTest::newRow("queued") << "queued" << 0
                                << "Your message to the support team: not sent, the screen was closed before it went out.";
        QTest::newRow("gone out, never answered")
            << "unanswered" << 1
            << "Your message to the support team: it is not known whether this was done. Check before trying again.";
        QTest::newRow("gone out, answered after") << "answered" << 1 << "Your message to the support team: done.";
    }
    void leftWhileSending()
    {
        QFETCH(QString, held);
        QFETCH(int, requests);
        QFETCH(QString, text);
        hbtest::SilenceTimeout quick(1);
        std::optional<hbtest::BusyConnections> busy;
        if (held == u"queued") {
            busy.emplace(*fx.backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else {
            fx.backend->server().setBehaviour(kContactPath, held == u"answered" ? standin::Behaviour::holdRoute()
                                                                                 : standin::Behaviour::hold());
        }
        AdminContactUs *page = open();
        type(page, QStringLiteral("Left behind"));
        clickCentre(page->submitButton());
        if (held == u"queued")
            QTRY_COMPARE(hbtest::requestsUnderWay(kContactPath), 1);
        else
            QTRY_COMPARE(sent().size(), 1);
        // The member goes elsewhere in the same window.
        const QPointer<AdminContactUs> watched(page);
        auto *elsewhere = new Page;
        fx.nav->replaceAll(elsewhere, Transition::none());
        QTRY_VERIFY(watched.isNull());
        if (held == u"queued")
            QVERIFY(busy->releaseThenRead());
        else if (held == u"answered")
            QCOMPARE(fx.backend->server().release(kContactPath), 1);
        QTRY_COMPARE(fx.notice(), text);
        QCOMPARE(fx.nav->top(), elsewhere);
        QCOMPARE(sent().size(), requests);
        QTRY_COMPARE(hbtest::requestsUnderWay(kContactPath), 0);
        fx.backend->server().release(kContactPath);
        fx.backend->server().clearBehaviours();
    }

    // Log out while a message is under way: the sign-out waits for it and
    // names it. Signed out at once, the sign-in names it as cut short, and
    // nothing of the message is told after that, whenever its answer comes
    // (at once, or cut short after its status). Let to end with its answer
    // cut short after its status, it is not known, never sent.
    void aMessageUnderWayAtTheSignOut_data()
    {
        QTest::addColumn<bool>("now");
        QTest::addColumn<bool>("cutShort"); // its status comes, then its answer stops
        QTest::newRow("signed out now, answered after") << true << false;
        QTest::newRow("signed out now, answer cut short after its status") << true << true;
        QTest::newRow("waited for, answer cut short after its status") << false << true;
    }
    void aMessageUnderWayAtTheSignOut()
    {
        QFETCH(bool, now);
        QFETCH(bool, cutShort);
        hbtest::SilenceTimeout quick(1);
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
        const auto shared = qScopeGuard([] { SecureStore::setShared(nullptr); });
        auto &server = fx.backend->server();
        // One byte after a silence longer than the time-out: the status
        // line came, and the answer is cut short there.
        server.setBehaviour(kContactPath, cutShort ? standin::Behaviour::drip(standin::Reply::json(Json::object()), 4000)
                                                   : standin::Behaviour::hold());
        AdminContactUs *page = open();
        type(page, QStringLiteral("Before I go"));
        clickCentre(page->submitButton());
        QTRY_COMPARE(sent().size(), 1);
        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        QTRY_VERIFY(fx.nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        auto *list = fx.nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list);
        QVERIFY2(list->text().contains(QStringLiteral("Your message to the support team")), qPrintable(list->text()));
        QVERIFY(!out.isReady());
        const QString mayBeDone = QStringLiteral(
            "The connection was lost before the answer came: this may have been done. Check before trying again.");
        if (!now) {
            // It ends by itself, not known; then the sign-out goes on.
            QTRY_VERIFY_WITH_TIMEOUT(out.isReady(), 15000);
            QVERIFY(qobject_cast<Login2Page *>(fx.nav->top()));
            QCOMPARE(fx.notice(), mayBeDone);
            QVERIFY(!fx.notice().contains(QLatin1String("has been sent")));
            QCOMPARE(change::Outbox::instance().pending().size(), 0);
            server.clearBehaviours();
            return;
        }
        fx.nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
        QTRY_VERIFY(out.isReady());
        QVERIFY(qobject_cast<Login2Page *>(fx.nav->top()));
        const QString told = QStringLiteral("You signed out before these changes ended, and they may not have been "
                                            "made: Your message to the support team");
        QTRY_COMPARE(fx.notice(), told);
        // Its answer comes (or is cut short) after the sign-out: the
        // sign-in still shows only what the sign-out said.
        if (!cutShort)
            QCOMPARE(server.release(kContactPath), 1);
        QTRY_COMPARE_WITH_TIMEOUT(hbtest::requestsUnderWay(kContactPath), 0, 15000);
        hbtest::settleReplaced();
        QCOMPARE(fx.notice(), told);
        QVERIFY(qobject_cast<Login2Page *>(fx.nav->top()));
        server.clearBehaviours();
    }

    // A member without a name or an address: "—" shown, empty values sent.
    void memberWithoutNameOrEmail()
    {
        UserModel user = store().currentUser();
        user.name.clear();
        user.email.clear();
        store().setCurrentUser(user);
        AdminContactUs *page = open();
        QCOMPARE(rowValue(page, "nameRow"), QStringLiteral("—"));
        QCOMPARE(rowValue(page, "emailRow"), QStringLiteral("—"));
        type(page, QStringLiteral("Hi"));
        clickCentre(page->submitButton());
        QTRY_COMPARE(sent().size(), 1);
        QCOMPARE(sent()[0].json()["name"].get<std::string>(), std::string());
        QCOMPARE(sent()[0].json()["email"].get<std::string>(), std::string());
    }

    void labels()
    {
        QCOMPARE(hbtest::labelCodes(AdminContactUs::labelsFR()), hbtest::labelCodes(AdminContactUs::labelsEN()));
        QCOMPARE(hbtest::labelCodes(AdminContactUs::labelsES()), hbtest::labelCodes(AdminContactUs::labelsEN()));
        QCOMPARE(AdminContactUs::translate(QStringLiteral("help_reasons")),
                 QStringLiteral("Feedback or a bug to report? Your name, email and family details are sent automatically "
                                "with your message."));
        QCOMPARE(AdminContactUs::translate(QStringLiteral("back")), QStringLiteral("Error: back"));
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(AdminContactUs::translate(QStringLiteral("button_submit")), QStringLiteral("Error: button_submit"));
    }

    void screenshots_data() { hbtest::addDesignRows({QSize(1280, 800), QSize(560, 800)}); }
    void screenshots()
    {
        const QSize size = fx.signInForScreenshot();
        AdminContactUs *page = open(size);
        QCOMPARE(page->isCompact(), size.width() < 600);
        fx.screenshot(QStringLiteral("admin_contact_us"), size.width());
    }
};

QTEST_MAIN(TestAdminContactUs)
#include "test_admin_contact_us.moc"
