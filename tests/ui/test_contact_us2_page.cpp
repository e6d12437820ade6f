// The guest contact form against the stand-in backend: opened by the
// contact button of a guest screen, validation (texts of spaces count as
// empty), the body it sends, the source that keeps the language of the
// opening, a refused sending that keeps the texts, the sent view, the label
// tables and screenshots.
#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include "app/contact/contact_us2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/twofactor/disable_otp2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_shell.h"
#include "models/label_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "services/secure_store.h"
#include "support/busy_connections.h"
#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
// Used to set the backend's behaviour, to filter its log and to release held answers, so all of
// these refer to the same path.
const QByteArray kContactPath = "/api/app/ContactUsWeb/";
} // namespace

// One backend serves all the tests and is started once, while the navigator is rebuilt by open()
// and dropped after each test. Tests type into the fields, click controls found by object name,
// and then compare the notice with what the backend received. The tests about leaving and signing
// out also control when the backend answers, so that a message is still under way at the chosen
// moment.
class TestContactUs2Page : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with the application through setConnectivity(), so switching it here takes the
    // running page offline or online.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::unique_ptr<Navigator> nav;

    // The blank page beneath gives nav->pop() a screen to return to and later notices a place to
    // show. Each call replaces the navigator, so page pointers from an earlier call must not be
    // used again.
    ContactUs2Page *open(QSize size = QSize(1280, 900))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        nav->replaceAll(new Page, Transition::none());
        auto *page = new ContactUs2Page;
        nav->push(page, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        return page;
    }
    // Types at the cursor and does not clear the field first, so a second call adds to the text. A
    // field without a line edit is typed into through its text edit.
    static void type(GuestField *field, const QString &text)
    {
        QVERIFY(field);
        if (field->lineEdit())
            QTest::keyClicks(field->lineEdit(), text);
        else
            QTest::keyClicks(field->textEdit(), text);
    }
    static void click(QWidget *w)
    {
        // A failed QVERIFY returns from this helper alone: a missing widget is recorded as a
        // failure instead of being dereferenced, but the calling test runs on.
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Searches the view shown at the moment of the call, since the form and the sent view hold
    // different controls. Callers should look a control up again after the view changes; null is
    // caught by click().
    static QWidget *child(ContactUs2Page *page, const QString &name)
    {
        return page->viewWidget() ? page->viewWidget()->findChild<QWidget *>(name) : nullptr;
    }
    // Gives an empty text when there is no navigator or no notice on show, so tests can poll it at
    // any time and a hidden notice is not mistaken for a current one.
    QString notice() const
    {
        return nav && nav->noticeWidget() && nav->isNoticeShown() ? nav->noticeWidget()->accessibleDescription() : QString();
    }

private slots:
    void initTestCase()
    {
        // Qt's test mode directs the standard paths to separate test locations, away from the
        // user's own data.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        // The demo family, for the one member who signs out while sending.
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(online);
        // Guest screens create the contact form through this factory; opensFromTheContactButton()
        // depends on it.
        GuestTopControls::setContactPageFactory([] { return new ContactUs2Page; });
    }
    // Undoes what a test may leave behind: refusedSendingKeepsTheTexts(), for one, ends offline
    // and with a 503 still set for the contact path.
    void init()
    {
        MemoryDataProvider::resetForTests();
        online->setConnected(true);
        backend.server().clearBehaviours();
        backend.server().clearRequests();
    }
    // Runs after a failed test too, so its pages do not live on into the next one.
    void cleanup() { nav.reset(); }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void opensFromTheContactButton()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 900);
        // This page serves merely as a guest screen that has the contact button.
        auto *guest = new DisableOTP2Page;
        nav->replaceAll(guest, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        click(guest->shell()->topControls()->contactButton());
        QTRY_VERIFY(qobject_cast<ContactUs2Page *>(nav->top()));
        // Motion is instant in these tests, but the navigator still has to report the transition's
        // nominal length.
        QCOMPARE(nav->lastTransitionMs(), 500);
        auto *page = static_cast<ContactUs2Page *>(nav->top());
        // No contact button on the contact form itself; back closes it.
        QVERIFY(!page->shell()->topControls()->contactButton());
        click(page->shell()->backControl());
        QTRY_COMPARE(nav->top(), guest);
    }

    // An empty error column means that the field must show no error. In the last row only the
    // address is wrong: "zoe.example" has no @ sign.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("messageError");
        const QString required = QStringLiteral("* is required!");
        QTest::newRow("all empty") << "" << "" << "" << required << required << required;
        QTest::newRow("spaces") << "   " << "   " << "  " << required << required << required;
        QTest::newRow("invalid address") << "Zoe" << "zoe.example" << "Hello" << "" << "Your email is invalid!" << "";
    }
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, nameError);
        QFETCH(QString, emailError);
        QFETCH(QString, messageError);
        ContactUs2Page *page = open();
        type(page->nameField(), name);
        type(page->emailField(), email);
        type(page->messageField(), message);
        click(child(page, QStringLiteral("submit")));
        QCOMPARE(page->nameField()->errorText().value_or(QString()), nameError);
        QCOMPARE(page->emailField()->errorText().value_or(QString()), emailError);
        QCOMPARE(page->messageField()->errorText().value_or(QString()), messageError);
        QCOMPARE(backend.server().requestCount(), 0);
        // A field in error is checked again at every edit.
        if (!nameError.isEmpty()) {
            // In the row of spaces the name becomes "   Z", which is no longer blank, so the error
            // must go with the edit itself, without another submit.
            type(page->nameField(), QStringLiteral("Z"));
            QVERIFY(!page->nameField()->errorText());
        }
    }

    void sendsTheMessage()
    {
        ContactUs2Page *page = open();
        // Switched to French after the opening: the source keeps "en".
        page->shell()->topControls()->chooseLanguage(QStringLiteral("fr"));
        // Waits until the form shows the new language. The fields are asked from the page again
        // afterwards instead of being kept in variables across the change.
        QTRY_COMPARE(page->nameField()->label(), QStringLiteral("Votre nom *"));
        // All three texts carry outer spaces that must not be sent: "  Zoe Martin " arrives as
        // "Zoe Martin", with the space inside kept.
        type(page->nameField(), QStringLiteral("  Zoe Martin "));
        type(page->emailField(), QStringLiteral(" zoe@demo-family.test "));
        type(page->messageField(), QStringLiteral(" Bonjour "));
        click(child(page, QStringLiteral("submit")));
        QTRY_VERIFY(page->isSent());
        QCOMPARE(notice(), QStringLiteral("Merci\u00A0! Votre message a bien été envoyé."));
        const auto sent = backend.server().requestsTo(kContactPath);
        QCOMPARE(sent.size(), 1);
        const Json body = sent[0].json();
        // The keys are gathered in the order of the body and compared as a list, so a field added,
        // dropped or moved makes the test fail.
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, (QStringList{"keyContactUsWeb", "name", "email", "topic", "message", "turnstile_token", "source",
                                    "page_url", "submitted_at"}));
        QCOMPARE(body["name"].get<std::string>(), std::string("Zoe Martin"));
        QCOMPARE(body["email"].get<std::string>(), std::string("zoe@demo-family.test"));
        QCOMPARE(body["message"].get<std::string>(), std::string("Bonjour"));
        QCOMPARE(body["topic"].get<std::string>(), std::string("appguestpage"));
        // Fields without a value are sent as empty strings and not left out; the list of keys
        // above counts on them.
        QCOMPARE(body["keyContactUsWeb"].get<std::string>(), std::string());
        QCOMPARE(body["turnstile_token"].get<std::string>(), std::string());
        QCOMPARE(body["page_url"].get<std::string>(), std::string());
        // Ends in "en", the language at the opening, although the notice above is already French.
        // The text also contains the version, so a new version needs a new expectation here.
        QCOMPARE(body["source"].get<std::string>(), std::string("windows - 1.0.0+37 - en"));
        // The time differs with every run, so it is only required to be present.
        QVERIFY(!body["submitted_at"].get<std::string>().empty());
        // Another message: an empty form without errors.
        click(child(page, QStringLiteral("sendAnother")));
        QVERIFY(!page->isSent());
        QCOMPARE(page->nameField()->text(), QString());
        QVERIFY(!page->nameField()->errorText());
    }

    void refusedSendingKeepsTheTexts()
    {
        backend.server().setBehaviour(kContactPath, standin::Behaviour::answer(503, "{}"));
        ContactUs2Page *page = open();
        type(page->nameField(), QStringLiteral("Zoe"));
        type(page->emailField(), QStringLiteral("zoe@demo-family.test"));
        type(page->messageField(), QStringLiteral("Hello"));
        click(child(page, QStringLiteral("submit")));
        QTRY_COMPARE(notice(), QStringLiteral("Your message could not be sent. Please try again. (statusCode: 503)"));
        // The page must be ready for another attempt; the second click on submit below relies on
        // it.
        QVERIFY(!page->isBusy());
        QVERIFY(!page->isSent());
        QCOMPARE(page->nameField()->text(), QStringLiteral("Zoe"));
        QCOMPARE(page->messageField()->text(), QStringLiteral("Hello"));
        // Offline: nothing sent.
        backend.server().clearRequests();
        // The log was emptied just before, so the count of 0 below concerns the offline attempt
        // alone.
        online->setConnected(false);
        nav->hideNotice();
        click(child(page, QStringLiteral("submit")));
        QTRY_COMPARE(notice(), QStringLiteral("No Internet connection."));
        QCOMPARE(backend.server().requestCount(), 0);
    }

    // Left while its message waits: one not gone out is never sent, one
    // gone out is awaited no longer than the silence time-out; either end is
    // told by name on the screen under it.
    void leftWhileSending_data()
    {
        // "queued" and "trickling" select how far the message gets before the page is left,
        // "requests" is how many the backend must have seen, and "text" is the notice expected on
        // the screen below.
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("trickling"); // answered 200, its body trickling
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("text");
        const QString mayBeDone = QStringLiteral(
            "Your message to the support team: it is not known whether this was done. Check before trying again.");
        QTest::newRow("queued") << true << false << 0
                                << "Your message to the support team: not sent, the screen was closed before it went out.";
        QTest::newRow("gone out, never answered") << false << false << 1 << mayBeDone;
        // Its status came first: cut short, the answer was lost, not given.
        QTest::newRow("gone out, answer trickling") << false << true << 1 << mayBeDone;
    }
    void leftWhileSending()
    {
        QFETCH(bool, queued);
        QFETCH(bool, trickling);
        QFETCH(int, requests);
        QFETCH(QString, text);
        // Shortens the silence time-out so that the rows whose answer does not complete end
        // quickly.
        hbtest::SilenceTimeout quick(1);
        // Only the queued row fills it; the other rows need a free connection for their message.
        std::optional<hbtest::BusyConnections> busy;
        if (queued) {
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else if (trickling) {
            // The status goes out first and the long body follows in small pieces, so the page is
            // left with a status received but the answer incomplete.
            backend.server().setBehaviour(
                kContactPath, standin::Behaviour::drip(standin::Reply::json(std::string(100000, ' ')), 50));
        } else {
            // The backend keeps the request without answering until release() at the end of the
            // test.
            backend.server().setBehaviour(kContactPath, standin::Behaviour::hold());
        }
        ContactUs2Page *page = open();
        type(page->nameField(), QStringLiteral("Zoe"));
        type(page->emailField(), QStringLiteral("zoe@demo-family.test"));
        type(page->messageField(), QStringLiteral("Hello"));
        click(child(page, QStringLiteral("submit")));
        // This counts requests on the application's side, so it also sees a message that is still
        // waiting for a connection and has not reached the backend.
        QTRY_COMPARE(hbtest::requestsUnderWay(kContactPath), 1);
        // Turns null when the page is destroyed, which proves that a waiting message does not keep
        // the page alive.
        const QPointer<ContactUs2Page> watched(page);
        nav->pop();
        QTRY_VERIFY(watched.isNull());
        QVERIFY(nav->top() != nullptr);
        // With the connections free again, a message that was not dropped would now go out and be
        // counted below.
        if (queued) {
            // No session here to read with: the queue is let run, then quiet.
            busy->release();
            backend.server().waitUntilQuiet(300, 2000);
        }
        // In the rows where the message went out, this waits for the shortened time-out to end it.
        QTRY_COMPARE(notice(), text);
        QCOMPARE(backend.server().requestsTo(kContactPath).size(), requests);
        QTRY_COMPARE(hbtest::requestsUnderWay(kContactPath), 0);
        // Lets go of the request held in the unanswered row, after the application itself has
        // stopped waiting for it.
        backend.server().release(kContactPath);
    }

    // A member signed in writes from the form, then logs out while the
    // message is under way, and signs out at once: the sign-in names it as
    // cut short, and nothing of it is told after that, whether its answer
    // comes whole or is cut short after its status.
    void signedOutWhileSending_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("answered after") << false;
        QTest::newRow("answer cut short after its status") << true;
    }
    void signedOutWhileSending()
    {
        QFETCH(bool, cutShort);
        hbtest::SilenceTimeout quick(1);
        // Set before the sign-in, so that the session is kept in memory and not in the system's
        // own store. The guard removes it again even when a check fails and leaves the function
        // early.
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
        const auto shared = qScopeGuard([] { SecureStore::setShared(nullptr); });
        hbtest::signInHome(backend, 0);
        // Both behaviours leave the message unfinished during the sign-out: one starts an answer
        // but does not complete it in time, the other sends nothing until released.
        backend.server().setBehaviour(kContactPath, cutShort
                                                        ? standin::Behaviour::drip(standin::Reply::json(Json::object()), 4000)
                                                        : standin::Behaviour::hold());
        ContactUs2Page *page = open();
        type(page->nameField(), QStringLiteral("Ana"));
        type(page->emailField(), QStringLiteral("ana@demo-family.test"));
        type(page->messageField(), QStringLiteral("Before I go"));
        click(child(page, QStringLiteral("submit")));
        // The message must have reached the backend before the sign-out starts; otherwise it might
        // still be in the queue, which is a different case.
        QTRY_COMPARE(backend.server().requestsTo(kContactPath).size(), 1);
        // The task is kept and not awaited here, because it waits for a button that this test has
        // to press. It moves on while the QTRY checks run the event loop.
        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        auto *list = nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        // The waiting view has to name the unfinished message, so the member knows what is at
        // stake before leaving at once.
        QVERIFY(list && list->text().contains(QStringLiteral("Your message to the support team")));
        // Ends the wait while the message is still unanswered; the sign-out task can then finish.
        nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
        QTRY_VERIFY(out.isReady());
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        const QString told = QStringLiteral("You signed out before these changes ended, and they may not have been "
                                            "made: Your message to the support team");
        QTRY_COMPARE(notice(), told);
        // The answer is let out only now, with the sign-in already showing. A result of 1 confirms
        // that the request was still held; in the other row the time-out ends it.
        if (!cutShort)
            QCOMPARE(backend.server().release(kContactPath), 1);
        QTRY_COMPARE_WITH_TIMEOUT(hbtest::requestsUnderWay(kContactPath), 0, 15000);
        hbtest::settleReplaced();
        // Repeated after the request has ended, because its late answer or failure must not
        // replace or remove the notice.
        QCOMPARE(notice(), told);
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        // An entry left in the outbox could still be told later, to whoever signs in next.
        QCOMPARE(change::Outbox::instance().pending().size(), 0);
    }

    void labelTables()
    {
        QStringList en, fr, es;
        for (const LabelModel &r : contactLabelsEN())
            en.append(r.code);
        for (const LabelModel &r : contactLabelsFR())
            fr.append(r.code);
        for (const LabelModel &r : contactLabelsES())
            es.append(r.code);
        // The list and the set must both have 18 entries, which rules out duplicate codes. The
        // French and Spanish lists must then match the English one in order as well.
        QCOMPARE(en.size(), 18);
        QCOMPARE(QSet<QString>(en.begin(), en.end()).size(), 18);
        QCOMPARE(fr, en);
        QCOMPARE(es, en);
        // No contact table exists for German, so "send_another" reads as an error text, whereas
        // "back" still gives "Back": the two codes are not resolved in the same way.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(ContactUs2Page::t(QStringLiteral("send_another")), QStringLiteral("Error: send_another"));
        QCOMPARE(ContactUs2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::newRow("wide en") << 1280 << 0 << "en";
        QTest::newRow("compact en") << 420 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 2 << "fr";
        QTest::newRow("compact pink es") << 420 << 1 << "es";
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, design);
        QFETCH(QString, language);
        // Design and language are set before open(), so the page is built with them from the
        // start.
        store().setDesignIndex(design);
        store().setLanguage(language);
        const QString designName = QStringList{"dark", "pink", "light", "green"}.value(design);
        ContactUs2Page *page = open(QSize(width, 900));
        // Submitting the empty form brings up the three required-field errors for the first
        // picture; the valid texts typed afterwards lead to the second.
        click(child(page, QStringLiteral("submit")));
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath("contact_form", designName, language, width));
        type(page->nameField(), QStringLiteral("Zoe"));
        type(page->emailField(), QStringLiteral("zoe@demo-family.test"));
        type(page->messageField(), QStringLiteral("Hello"));
        click(child(page, QStringLiteral("submit")));
        QTRY_VERIFY(page->isSent());
        QCoreApplication::processEvents();
        // processEvents() alone does not carry out deferred deletions, so they are forced here.
        // Otherwise widgets already given up could still appear in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath("contact_sent", designName, language, width));
    }
};

QTEST_MAIN(TestContactUs2Page)
#include "test_contact_us2_page.moc"
