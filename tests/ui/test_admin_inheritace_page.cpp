// HB_TEST_WITH_ZXING
// The inheritance keys page driven through its controls against the
// stand-in's demo family: what the author, another administrator and a
// member see; deletion after confirmation (and a refused one); generation
// with the hash the service receives recomputed here, the keys shown before
// it answers, refusals; both certificates printed and read back (text and QR
// code) in three languages and the folder named; the compact print buttons;
// a later visit; reads that fail or wait at opening; the help link; the
// labels; and the road a new administrator takes, ending with a sign-in by
// the two new keys.
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/admin/admin_help.h"
#include "app/admin/admin_inheritace_page.h"
#include "app/admin/admin_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/help/help_link_button.h"
#include "app/login/login2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/key_certificates.h"
#include "services/local_clock.h"
#include "services/secure_store.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/certificate_reading.h"
#include "support/fake_link_launcher.h"
#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "widgets/common_widgets.h"
#include "widgets/confirm_message_widget.h"

using hbtest::awaitTask;

namespace {
// These paths serve twice: they pick the route whose behaviour a test changes, and they filter the
// recorded requests that the test then counts.
const QByteArray kSetPath = "/api/app/setInheritanceKey/";
const QByteArray kClearPath = "/api/app/clearInheritanceKey/";
const QByteArray kFamilyPath = "/api/app/getFamily/";
const QByteArray kUsersPath = "/api/app/getUsers/";
const QString kOtherAdmin = u"carla@demo-family.test"_qs;
const QString kMember = u"ben@demo-family.test"_qs;
const QString kServerError = u"A server error occurred. Please try again later."_qs;

// Fetched at each use, so no test keeps a reference to the store across resetForTests(), which
// init() runs before every test.
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// The names come in the order the object iterates. The caller compares the whole list, so an
// added, missing or reordered field fails the comparison, not just a wrong value.
QStringList keysOf(const Json &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}
// A missing field reads as an empty string, so the comparison in the test fails on the value
// instead of the lookup stopping the test.
QString str(const Json &object, const char *key) { return QString::fromStdString(object.value(key, std::string())); }

} // namespace

class TestAdminInheritacePage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // Kept here so that a test can read back its entries and prove that no key was written to it.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Owns the pages pushed on it. Replacing or resetting it destroys them, which is how a test
    // leaves the page.
    std::unique_ptr<Navigator> nav;
    // Holds the clipboard, the link launcher and the Downloads and documents folders that the
    // tests look into after a copy or a print.
    hbtest::CertificateDesk desk;
    // The hash of the demo family's keys, taken once before any test can clear it. init() writes
    // it back each time.
    QString demoHash;
    // Becomes null by itself when the navigator destroys the page, so it cannot dangle between two
    // visits.
    QPointer<AdminInheritacePage> m_page;

    // A session as sign-in leaves it: credentials, member, family, members.
    void signIn(const QString &email)
    {
        QVERIFY(hbtest::signInGuestSession(backend, email, QString()));
        AppService app;
        // The three reads run one after the other, each awaited to its end, so the store is
        // complete before any page is opened on it.
        store().setCurrentUser(awaitTask(app.getUser()));
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setUsers(awaitTask(app.getUsers()));
        QVERIFY(!store().currentUser().keyUser.isEmpty());
        // The sign-in's own requests are dropped, so the counts in the tests start with what the
        // page itself sends. Without this, the check for exactly two requests at opening would
        // also count the reads above.
        backend.server().clearRequests();
    }
    // Shows the page at the given width over a plain page and returns once its opening reads have
    // ended. It is not for tests that hold those reads back: it would wait up to 20 seconds for
    // them.
    AdminInheritacePage *open(int width = 900)
    {
        auto *page = new AdminInheritacePage();
        // On a second call in the same test, this destroys the earlier navigator together with the
        // page of the earlier visit.
        nav = std::make_unique<Navigator>();
        nav->resize(width, 1000);
        // A page underneath gives the pushed page something to go back to.
        nav->replaceAll(new Page(), Transition::none());
        nav->show();
        nav->push(page, Transition::none());
        m_page = page;
        // No events are processed between creating the spy and asking isLoading(), so the signal
        // is either caught here or the page has already finished and no wait is needed.
        QSignalSpy loaded(page, &AdminInheritacePage::loaded);
        if (page->isLoading())
            loaded.wait(20000);
        hbtest::settleReplaced();
        return page;
    }
    AdminInheritacePage *page() { return m_page; }
    // Looks under the navigator's top page unless a root is given. While the deletion question is
    // on top, the names of the page below are therefore not found. The tests read a null result as
    // "not shown".
    template <typename T = QWidget>
    T *shown(const QString &name, QWidget *root = nullptr)
    {
        QWidget *r = root ? root : nav->top();
        return hbtest::shownChild<T>(r, name, r);
    }
    // A label gives its text and any other widget its accessible name, so cards and buttons are
    // checked by what a screen reader would be told. A widget that is not shown gives an empty
    // string, which fails against every non-empty expectation.
    QString text(const QString &name)
    {
        QWidget *w = shown(name);
        if (!w)
            return QString();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        return w->accessibleName();
    }
    // Finds the widget at the moment of the click rather than keeping a pointer, because the same
    // name can belong to a new widget after a change of state or width.
    void click(const QString &name)
    {
        QWidget *w = shown(name);
        QVERIFY2(w, qPrintable(name));
        hbtest::clickCentre(w);
    }
    // Waits for the running action to end. If the page is not busy it goes on at once, so it must
    // come after the click that starts the action. With a held route it would run into its 20
    // second limit, so release the route first.
    void settleAction(AdminInheritacePage *p)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!p->isBusy(), 20000);
        hbtest::settleReplaced();
    }
    QString notice() const { return hbtest::noticeOf(nav); }
    // The picture's name carries the view, the design, the language and the window width, so runs
    // of one test with different data do not overwrite each other. Nothing is compared with the
    // picture.
    void snap(const QString &view)
    {
        hbtest::settleReplaced();
        nav->grab().save(hbtest::screenshotPath(u"inheritance_"_qs + view, hbtest::designName(store().designIndex()),
                                                store().language(), nav->width()));
    }
    // Confirms (or cancels) the deletion question that shows.
    void answerDelete(bool confirm)
    {
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        auto *question = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QWidget *button = confirm ? static_cast<QWidget *>(question->confirmButton())
                                  : static_cast<QWidget *>(question->cancelButton());
        // The spy is created before the click, so a deletion that ends quickly is still counted.
        QSignalSpy finished(page(), &AdminInheritacePage::actionFinished);
        hbtest::clickCentre(button);
        // Both answers close the question. Only after that is the page on top again, where shown()
        // and text() can find its widgets.
        QTRY_VERIFY(qobject_cast<AdminInheritacePage *>(nav->top()));
        // Confirmed: the deletion runs to its end.
        if (confirm)
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        hbtest::settleReplaced();
    }
    // Clears the hash and its author together, as the tests of a family without keys need. Call it
    // before signIn() and open(), so that both the store and the page start without keys. init()
    // restores both values.
    void removeKeysOnTheService()
    {
        backend.withData([](standin::FamilyData &d) {
            d.families[u"fam-demo"_qs].inheritanceKey.clear();
            d.families[u"fam-demo"_qs].inheritanceKeyUser.clear();
        });
    }
    // Generates a pair on the page; gives the two readable keys.
    QStringList generatePair()
    {
        // After a refused generation both returned strings are empty, so this also serves tests
        // that expect a failure. A test that holds the service's answer has to click by itself,
        // since this waits for the action to end.
        click(u"generateKeys"_qs);
        settleAction(page());
        return {page()->shownKey1(), page()->shownKey2()};
    }
    // The no-keys view: its status, subtitle, the three cards and Generate.
    void verifyNoKeysView(bool generateEnabled = true)
    {
        // Checks what must be absent as well as what must show: a leftover key card, print card or
        // author line would mean that the earlier state was not fully cleared. Pass false for a
        // member, who sees the button disabled.
        QCOMPARE(text(u"status"_qs), u"Your keys have not been generated."_qs);
        QCOMPARE(text(u"keySubtitle"_qs), u"Create secure inheritance keys"_qs);
        QVERIFY(shown(u"introCard"_qs));
        QVERIFY(shown(u"stepsCard"_qs));
        QVERIFY(shown(u"securityNotes"_qs));
        QVERIFY(shown(u"generateKeys"_qs));
        QCOMPARE(shown(u"generateKeys"_qs)->isEnabled(), generateEnabled);
        QVERIFY(!shown(u"keysCard"_qs));
        QVERIFY(!shown(u"certificatesCard"_qs));
        QVERIFY(!shown(u"generatedBy"_qs));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
        // A fixed local time keeps the certificates independent of the day and hour at which the
        // tests run.
        keycertificates::setClock(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
        // Added once for the whole run and never removed, so the family has four members in every
        // test; failedReadsKeepTheStore counts on that number.
        backend.addMember(u"fam-demo"_qs, u"Carla Martin"_qs, kOtherAdmin, QString::fromLatin1(standin::Backend::demoPassword),
                          true, true);
        // Must be read before the first test, because several tests clear or replace the hash on
        // the service.
        demoHash = backend.withData([](standin::FamilyData &d) { return d.families[u"fam-demo"_qs].inheritanceKey; });
        QVERIFY(!demoHash.isEmpty());
    }
    void init()
    {
        // The language is set after the reset, since a reset would drop a choice made earlier. The
        // printing test leaves the store in French or Spanish, and the English texts expected
        // elsewhere depend on this line.
        MemoryDataProvider::resetForTests();
        store().setLanguage(u"en"_qs);
        online->setConnected(true);
        secure->entries.clear();
        // A held or failing route left by a test that stopped halfway would otherwise affect the
        // next one.
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        // The author is restored with the hash: "Generated by: Ana Martin" and the author's delete
        // button depend on the identifier, not on the hash.
        backend.withData([this](standin::FamilyData &d) {
            d.families[u"fam-demo"_qs].inheritanceKey = demoHash;
            d.families[u"fam-demo"_qs].inheritanceKeyUser = u"usr-ana"_qs;
        });
        desk.install();
    }
    void cleanup()
    {
        // The pages go first, while the clipboard, launcher and folders they may use are still
        // installed.
        nav.reset();
        desk.uninstall();
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    // Ana made the demo keys: generated, active, by her, delete only.
    void authorSeesDeleteOnly()
    {
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
        QCOMPARE(text(u"keysGenerated2"_qs),
                 u"Your keys are active. For security, they are not stored and can no longer be displayed or printed. "
                 "If they are lost, delete them and generate new ones."_qs);
        QCOMPARE(text(u"generatedByText"_qs), u"Generated by: Ana Martin"_qs);
        QCOMPARE(text(u"keyTitle"_qs), u"Inheritance Key Management"_qs);
        QVERIFY(!shown(u"keySubtitle"_qs));
        QVERIFY(shown(u"deleteCertificates"_qs));
        QCOMPARE(text(u"deleteCertificates"_qs), u"Delete certificates"_qs);
        QVERIFY(!shown(u"print1"_qs));
        QVERIFY(!shown(u"print2"_qs));
        QVERIFY(!shown(u"generateKeys"_qs));
        QVERIFY(!shown(u"keysCard"_qs));
        QVERIFY(!shown(u"introCards"_qs));
        QVERIFY(!shown(u"adminOnly"_qs));
        // The family has active keys, yet the page holds none: the service keeps only a hash, from
        // which the keys cannot be shown or printed again.
        QVERIFY(!p->hasKeysInMemory());
        // The page asked for the family, then the members.
        const auto requests = backend.server().requests();
        // The exact size rules out a third request, and the indexes below check the order of the
        // two as well.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path(), kFamilyPath);
        QCOMPARE(requests[1].path(), kUsersPath);
        snap(u"author"_qs);
    }

    // Another administrator and a member who is not one.
    void othersSeeNoControls_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("admin");
        // Both rows share nearly every expectation; being an administrator is not enough to delete
        // keys made by someone else. The flag changes only whether the "administrators only" note
        // shows.
        QTest::newRow("other administrator") << kOtherAdmin << true;
        QTest::newRow("member") << kMember << false;
    }
    void othersSeeNoControls()
    {
        QFETCH(QString, email);
        QFETCH(bool, admin);
        signIn(email);
        open();
        QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
        QVERIFY(shown(u"keysGenerated2"_qs));
        QCOMPARE(text(u"generatedByText"_qs), u"Generated by: Ana Martin"_qs);
        QVERIFY(!shown(u"certificatesCard"_qs));
        QVERIFY(!shown(u"deleteCertificates"_qs));
        QVERIFY(!shown(u"print1"_qs));
        QVERIFY(!shown(u"generateKeys"_qs));
        QCOMPARE(bool(shown(u"adminOnly"_qs)), !admin);
        if (!admin)
            QCOMPARE(shown(u"adminOnly"_qs)->accessibleName(), u"Only administrators have access to this feature."_qs);
        snap(admin ? u"other_admin"_qs : u"member"_qs);
    }

    // A member on a family without keys: the button is there but disabled.
    void memberWithoutKeys()
    {
        // Comes before the sign-in, so neither the store nor the page's own read ever sees the
        // demo keys.
        removeKeysOnTheService();
        signIn(kMember);
        AdminInheritacePage *p = open();
        verifyNoKeysView(false);
        QVERIFY(shown(u"adminOnly"_qs));
        // Called directly because a disabled button cannot be clicked. It shows that the page
        // refuses by itself, and the last check that it does so before anything is sent.
        p->generate();
        QCOMPARE(notice(), u"Only administrators have access to this feature."_qs);
        QVERIFY(backend.server().requestsTo(kSetPath).isEmpty());
    }

    // Deletion asks first; confirmed, the service clears the keys and the
    // page shows the no-keys view.
    void deleteAfterConfirmation()
    {
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        click(u"deleteCertificates"_qs);
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        auto *question = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(question->isDanger());
        QCOMPARE(question->titleWidget()->text(), u"Delete your keys!"_qs);
        QCOMPARE(question->messageWidget()->text(), u"Do you want to delete your keys?"_qs);
        snap(u"delete_question"_qs);
        // Cancelled first, then asked again below: the single request counted at the end therefore
        // belongs to the confirmed question alone.
        answerDelete(false);
        QVERIFY(backend.server().requestsTo(kClearPath).isEmpty());
        QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);

        click(u"deleteCertificates"_qs);
        answerDelete(true);
        settleAction(p);
        const auto sent = backend.server().requestsTo(kClearPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        // The shared store has to change as well as the page, since other pages read the family
        // from there.
        QVERIFY(store().currentFamily().inheritanceKeyUser.isEmpty());
        verifyNoKeysView();
        snap(u"no_keys"_qs);
    }

    // Keys just generated are cleared from the page as soon as the deletion
    // is confirmed, before the service answers.
    void deletionClearsShownKeysFirst()
    {
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        generatePair();
        QVERIFY(p->hasKeysInMemory());
        // Set only now, after the pair was generated. From here the deletion reaches the service
        // but gets no answer until release().
        backend.server().setBehaviour(kClearPath, standin::Behaviour::holdRoute());
        click(u"deleteCertificates"_qs);
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        // answerDelete(true) cannot be used here: it waits for actionFinished, which does not come
        // while the route is held.
        hbtest::clickCentre(qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton());
        // The request has arrived and is unanswered at this point, so whatever the checks below
        // find gone was removed without waiting for the service.
        QTRY_COMPARE(backend.server().requestsTo(kClearPath).size(), 1);
        hbtest::settleReplaced();
        QVERIFY(p->isBusy());
        QVERIFY(!p->hasKeysInMemory());
        QVERIFY(p->shownKey1().isEmpty());
        QVERIFY(!shown(u"keysCard"_qs));
        QVERIFY(!shown(u"print1"_qs));
        // Still shown but disabled, so a second deletion cannot be started while the first one
        // waits.
        QVERIFY(!shown(u"deleteCertificates"_qs)->isEnabled());
        backend.server().release(kClearPath);
        settleAction(p);
        verifyNoKeysView();
    }

    // A refused deletion leaves the keys in place, with nothing to print.
    void refusedDeletion()
    {
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        // Set after open(), and for the deletion alone, so the opening reads succeed and only the
        // change is refused.
        backend.server().setBehaviour(kClearPath, standin::Behaviour::answer(500, "{}"));
        click(u"deleteCertificates"_qs);
        answerDelete(true);
        settleAction(p);
        QCOMPARE(notice(), kServerError);
        QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
        QVERIFY(shown(u"deleteCertificates"_qs));
        QVERIFY(!shown(u"print1"_qs));
    }

    // Generation: the keys show before the service answers; the service gets
    // the hash of the pair and the member; the print rows come.
    void generateRegistersTheHash()
    {
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        verifyNoKeysView();
        backend.server().setBehaviour(kSetPath, standin::Behaviour::holdRoute());
        click(u"generateKeys"_qs);
        // Marks the moment between sending and answering. The keys read below are those shown
        // while the service has not yet accepted anything.
        QTRY_COMPARE(backend.server().requestsTo(kSetPath).size(), 1);
        hbtest::settleReplaced();
        QVERIFY(p->isBusy());
        QVERIFY(shown<GuestPrimaryButton>(u"generateKeys"_qs)->isBusy());
        const QString key1 = text(u"shownKey1Value"_qs);
        const QString key2 = text(u"shownKey2Value"_qs);
        QVERIFY(!key1.isEmpty() && !key2.isEmpty());
        // Printing waits for the service: a certificate printed now would be worthless if the
        // registration were refused.
        QVERIFY(!shown(u"print1"_qs)->isEnabled());
        snap(u"generating"_qs);
        backend.server().release(kSetPath);
        settleAction(p);

        // Eight groups of four hexadecimal digits joined by hyphens: 4 + 7 × 5 = 39 characters, of
        // which 32 are digits, so each key is 16 bytes. The anchored pattern refuses anything
        // before or after them.
        const QRegularExpression form(
            QRegularExpression::anchoredPattern(u"[0-9A-F]{4}(-[0-9A-F]{4}){7}"_qs));
        QVERIFY2(form.match(key1).hasMatch(), qPrintable(key1));
        QVERIFY(form.match(key2).hasMatch());
        QVERIFY(key1 != key2);
        // The page still shows the pair it showed before the answer; it did not generate another
        // one when the service accepted it.
        QCOMPARE(p->shownKey1(), key1);
        const auto sent = backend.server().requestsTo(kSetPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        const Json body = sent[0].json();
        // The complete list of names matters: a readable key sent in an additional field would
        // fail here.
        QCOMPARE(keysOf(body), (QStringList{u"accessCode"_qs, u"inheritanceKey1"_qs, u"inheritanceKey2"_qs,
                                            u"inheritanceKeyUser"_qs}));
        // The hash is taken over bare lower-case digits, not over the printed form: a key starting
        // "12AB-34CD" enters it as "12ab34cd". Changing the case or keeping the hyphens gives
        // another hash, and a later sign-in would not match.
        const QString hex1 = QString(key1).remove(u'-').toLower();
        const QString hex2 = QString(key2).remove(u'-').toLower();
        // SHA-256 over the label, the first key, a "|" and the second key, written as 64
        // hexadecimal digits. The order of the keys counts. The label comes from the application's
        // own function, so this checks how the text is put together and not the label's wording.
        const QByteArray expected = QCryptographicHash::hash((inheritanceHashLabel() + hex1 + u'|' + hex2).toUtf8(),
                                                            QCryptographicHash::Sha256)
                                        .toHex();
        QCOMPARE(str(body, "inheritanceKey1"), QString::fromLatin1(expected));
        // The second field carries the fixed text "1" and no key; the hash in the first field
        // already covers both keys.
        QCOMPARE(str(body, "inheritanceKey2"), u"1"_qs);
        QCOMPARE(str(body, "inheritanceKeyUser"), u"usr-ana"_qs);

        QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
        QCOMPARE(text(u"generatedByText"_qs), u"Generated by: Ana Martin"_qs);
        // This text says that the keys can no longer be displayed, so it must stay away while they
        // are on the page.
        QVERIFY(!shown(u"keysGenerated2"_qs));
        QVERIFY(!shown(u"introCards"_qs));
        QVERIFY(shown(u"print1"_qs)->isEnabled());
        QVERIFY(shown(u"print2"_qs)->isEnabled());
        QVERIFY(shown(u"deleteCertificates"_qs));
        QCOMPARE(text(u"certificate1"_qs), u"Key 1 of 2"_qs);
        QCOMPARE(text(u"certificate2"_qs), u"Key 2 of 2"_qs);

        // The second key is copied rather than the first, to catch a button wired to the wrong
        // key. The clipboard gets the readable form with its hyphens.
        click(u"shownKey2Copy"_qs);
        QCOMPARE(desk.clipboard->value, key2);
        QCOMPARE(notice(), u"Copied!"_qs);

        // Nothing of the keys is kept on the device.
        QSettings settings;
        // Collects each value of the secure store and of the application settings as text, to be
        // searched below.
        QStringList kept = secure->entries.values();
        for (const QString &k : settings.allKeys())
            kept.append(settings.value(k).toString());
        // Four forms are looked for in each value, both keys with and without hyphens, ignoring
        // case, so a key stored in its hashing form is found too.
        for (const QString &value : kept)
            for (const QString &k : {key1, key2, hex1, hex2})
                QVERIFY2(!value.contains(k, Qt::CaseInsensitive), qPrintable(value));
        snap(u"generated"_qs);
    }

    // A refused generation: its reason, the no-keys view, no key anywhere.
    void refusedGeneration_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("message");
        // The two rows fail at different places: the first gets an error from the service, the
        // second has no connection when the keys are generated.
        QTest::newRow("server error") << false << kServerError;
        QTest::newRow("no connection") << true << u"No Internet connection."_qs;
    }
    void refusedGeneration()
    {
        QFETCH(bool, offline);
        QFETCH(QString, message);
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        // The failure is arranged after open(), so the opening reads succeed and the notice can
        // only come from the generation.
        if (offline)
            online->setConnected(false);
        else
            backend.server().setBehaviour(kSetPath, standin::Behaviour::answer(500, "{}"));
        // The returned keys are not used; the call only clicks Generate and waits for the refusal.
        generatePair();
        QCOMPARE(notice(), message);
        QVERIFY(!p->hasKeysInMemory());
        QVERIFY(p->shownKey1().isEmpty() && p->shownKey2().isEmpty());
        verifyNoKeysView();
        // The family on the service has no hash either, so the page and the service agree that no
        // keys exist.
        QVERIFY(backend.withData([](standin::FamilyData &d) { return d.families[u"fam-demo"_qs].inheritanceKey; })
                    .isEmpty());
    }

    // New keys or their removal whose reply is lost: the family read again
    // decides it. Held, the page shows it as after an answer (the new keys
    // printable, or the no-keys view) with nothing to tell; not held, it
    // says so by name and shows what the family holds.
    void aLostReplyIsDecidedByTheFamilyReadAgain_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<bool>("done");
        QTest::newRow("new keys, held") << false << true;
        QTest::newRow("new keys, not held") << false << false;
        QTest::newRow("removal, held") << true << true;
        QTest::newRow("removal, not held") << true << false;
    }
    void aLostReplyIsDecidedByTheFamilyReadAgain()
    {
        QFETCH(bool, removal);
        QFETCH(bool, done);
        if (!removal)
            removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open();
        const QByteArray path = removal ? kClearPath : kSetPath;
        // The two behaviours look alike to the page, a connection closed without a reply. With
        // routeThenClose() the service has carried out the change; with close() it has not. Only a
        // new read of the family can tell them apart.
        backend.server().setBehaviour(path, done ? standin::Behaviour::routeThenClose() : standin::Behaviour::close());
        if (removal) {
            click(u"deleteCertificates"_qs);
            answerDelete(true);
        } else {
            click(u"generateKeys"_qs);
        }
        settleAction(p);
        // The change is sent once. Repeating it blindly after a lost reply could apply it twice.
        QCOMPARE(backend.server().requestsTo(path).size(), 1);
        // Read again after the change.
        QVERIFY(!backend.server().requestsTo(kFamilyPath).isEmpty());
        const QString onService =
            backend.withData([](standin::FamilyData &d) { return d.families[u"fam-demo"_qs].inheritanceKey; });
        QCOMPARE(store().currentFamily().inheritanceKey, onService);
        // True when the family should hold keys in the end. New keys held: false != true, so keys.
        // Removal not held: true != false, so keys. The other two rows have equal flags and end
        // without keys.
        const bool keys = removal != done;
        QCOMPARE(onService.isEmpty(), !keys);
        if (done) {
            // An empty notice is the expected result here: the change did happen, so the member
            // has nothing to be told.
            QCOMPARE(notice(), QString());
        } else {
            QCOMPARE(notice(), removal ? u"The removal of the inheritance keys: not done."_qs
                                       : u"The new inheritance keys: not done."_qs);
        }
        if (keys) {
            QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
            QCOMPARE(text(u"generatedByText"_qs), u"Generated by: Ana Martin"_qs);
        } else {
            verifyNoKeysView();
        }
        // Keys the service took can be printed; none are left otherwise.
        QCOMPARE(p->hasKeysInMemory(), !removal && done);
        QCOMPARE(bool(shown(u"print1"_qs)), !removal && done);
    }

    // Each certificate is a new file in Downloads, opened, holding its key
    // (text and QR code) and its number in the session's language.
    void printsBothCertificates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << u"en"_qs << u"Key 1 of 2"_qs << u"Key 2 of 2"_qs
                            << u"Your PDF certificate is in your Downloads folder."_qs;
        QTest::newRow("fr") << u"fr"_qs << u"Clé 1 sur 2"_qs << u"Clé 2 sur 2"_qs
                            << u"Votre certificat PDF est dans votre dossier Téléchargements."_qs;
        QTest::newRow("es") << u"es"_qs << u"Clave 1 de 2"_qs << u"Clave 2 de 2"_qs
                            << u"Tu certificado PDF está en tu carpeta Descargas."_qs;
    }
    void printsBothCertificates()
    {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        // Set after the sign-in and before the page is built, so that the page, its notices and
        // the certificates all use this language.
        store().setLanguage(language);
        AdminInheritacePage *p = open();
        const QStringList keys = generatePair();
        // The number in the name has four digits and no leading zero, 1000 to 9999, so the second
        // certificate normally does not take the first one's name.
        const QRegularExpression name(
            QRegularExpression::anchoredPattern(u"inheritance-key-certificate[1-9][0-9]{3}\\.pdf"_qs));
        for (int i = 0; i < 2; ++i) {
            click(i == 0 ? u"print1"_qs : u"print2"_qs);
            settleAction(p);
            QCOMPARE(notice(), message);
            const QStringList files = desk.certificates(*desk.downloads);
            // One file after the first print and two after the second: the second certificate must
            // not replace the first.
            QCOMPARE(files.size(), i + 1);
            QCOMPARE(desk.launcher->launched.size(), i + 1);
            // Both sides of the folder comparison are made absolute through QFileInfo, so a
            // difference in how the path is written does not fail it.
            const QString path = QFileInfo(desk.launcher->launched.last().toLocalFile()).absoluteFilePath();
            QVERIFY(desk.launcher->launched.last().isLocalFile());
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(desk.downloads->path()).absoluteFilePath());
            QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
            // Runs of spaces and line breaks become single spaces, so the layout of the page
            // cannot split a text that is searched for.
            const QString content = hbtest::pdfText(path).simplified();
            QVERIFY2(content.contains(keys[i]), qPrintable(content));
            // The other key of the pair: index 1 while i is 0, and index 0 while i is 1. A
            // certificate holding both keys would defeat splitting them between two papers.
            QVERIFY(!content.contains(keys[1 - i]));
            QVERIFY2(content.contains(i == 0 ? first : second), qPrintable(content));
            QVERIFY(content.contains(u"Ana Martin"_qs));
            // The QR code of the page reads back as the key's "SF1:" text.
            const QString qr =
                hbtest::pageQr(path, u"certificate_inheritance_page_%1_%2"_qs.arg(language).arg(i + 1));
            // The expected text is rebuilt from the readable key, so the printed key and the QR
            // code are shown to stand for the same bytes.
            QCOMPARE(qr, InheritanceKey::fromReadable(keys[i])->qrPayload());
        }
        // Without a Downloads folder: the documents folder, named so.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), desk.documents->path()));
        click(u"print1"_qs);
        settleAction(p);
        // The folder was empty until now, because the two earlier certificates went to Downloads.
        // One file proves that this print used the other folder.
        QCOMPARE(desk.certificates(*desk.documents).size(), 1);
        QCOMPARE(notice(), AdminInheritacePage::translate(u"pdf_in_documents"_qs));
        // A certificate that cannot be opened is reported with where it
        // was saved, and its folder opens instead.
        desk.launcher->opens = false;
        click(u"print2"_qs);
        settleAction(p);
        // The notice joins two sentences with a space, the failure to open and the place of the
        // file. They are looked up through translate() because this test runs in three languages.
        QCOMPARE(notice(), AdminInheritacePage::translate(u"pdf_not_opened"_qs) + u" "_qs
                               + AdminInheritacePage::translate(u"pdf_in_documents"_qs));
        // The last thing launched is the folder itself and not the file.
        QCOMPARE(desk.launcher->launched.last(), QUrl::fromLocalFile(desk.documents->path()));
    }

    // A narrow window: icon-only print buttons that still name the
    // certificate, a smaller header.
    void compactPrintButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The two widths sit on either side of the limit: 599 is compact and 600 is not.
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
    }
    void compactPrintButtons()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open(width);
        QCOMPARE(p->isCompact(), compact);
        generatePair();
        QWidget *print = shown(u"print1"_qs);
        // The two forms are different widget classes under one name. Exactly one of the casts must
        // succeed.
        QCOMPARE(bool(qobject_cast<GuestIconButton *>(print)), compact);
        QCOMPARE(bool(qobject_cast<GuestSecondaryButton *>(print)), !compact);
        // The compact button has no visible label, so the tooltip and the accessible name are all
        // that tell the two certificates apart.
        QCOMPARE(print->toolTip(), u"Print the first certificate"_qs);
        QCOMPARE(print->accessibleName(), u"Print the first certificate"_qs);
        QCOMPARE(shown(u"print2"_qs)->toolTip(), u"Print the second certificate"_qs);
        QCOMPARE(shown(u"keyPicture"_qs)->height(), compact ? 64 : 84);
        click(u"print1"_qs);
        settleAction(p);
        QCOMPARE(desk.certificates(*desk.downloads).size(), 1);
        snap(u"generated"_qs);
        // Widening the window gives the labels back, keys kept.
        nav->resize(compact ? 900 : 500, 1000);
        hbtest::settleReplaced();
        // The button is looked up again because its class changes with the form. The pair must
        // survive this change, since it cannot be obtained a second time.
        QCOMPARE(bool(qobject_cast<GuestIconButton *>(shown(u"print1"_qs))), !compact);
        QVERIFY(p->hasKeysInMemory());
    }

    // Leaving the page drops the keys: a later visit shows the active keys
    // without them.
    void reopenedShowsNoKey()
    {
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        open();
        const QStringList keys = generatePair();
        QVERIFY(!keys[0].isEmpty());
        // Opening again destroys the first navigator and its page. The new page can only know what
        // the service and the store hold.
        AdminInheritacePage *p = open();
        QVERIFY(!p->hasKeysInMemory());
        QVERIFY(!shown(u"keysCard"_qs));
        QVERIFY(shown(u"keysGenerated2"_qs));
        QVERIFY(shown(u"deleteCertificates"_qs));
        QVERIFY(!shown(u"print1"_qs));
        // This search also reaches hidden labels, so a key left in a widget that is merely not
        // shown would be found.
        for (QLabel *l : p->findChildren<QLabel *>())
            QVERIFY(!l->text().contains(keys[0]) && !l->text().contains(keys[1]));
    }

    // Reads that fail at opening keep what the store holds and say why.
    void failedReadsKeepTheStore_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("family") << kFamilyPath;
        QTest::newRow("members") << kUsersPath;
    }
    void failedReadsKeepTheStore()
    {
        QFETCH(QByteArray, path);
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        // Set after signIn(), so the store already holds the family and the members when the
        // page's own read fails.
        backend.server().setBehaviour(path, standin::Behaviour::answer(500, "{}"));
        open();
        QCOMPARE(notice(), kServerError);
        // Only a failed family read could make the page forget the keys and offer to generate new
        // ones. The author's name and the members are checked for both rows.
        if (path == kFamilyPath) {
            QCOMPARE(text(u"status"_qs), u"Your keys have been generated."_qs);
            QVERIFY(!shown(u"generateKeys"_qs));
            QVERIFY(!shown(u"introCards"_qs));
        }
        QCOMPARE(text(u"generatedByText"_qs), u"Generated by: Ana Martin"_qs);
        // The three demo members and the one added in initTestCase(): a failed read must not empty
        // the list.
        QCOMPARE(store().users().size(), 4);
    }

    // The page's opening read that waits (queued behind busy connections, or
    // silent on the wire) says so after WayOut::afterMs and offers Back,
    // which leaves the section as its Back does (in the administration menu,
    // or alone over another page): the read ends, nothing more goes out and
    // nobody is told.
    void aReadThatWaitsOffersBack_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("inMenu");
        QTest::addColumn<int>("width");
        QTest::newRow("queued, alone") << true << false << 900;
        QTest::newRow("on the wire, in the menu, narrow") << false << true << 560;
    }
    void aReadThatWaitsOffersBack()
    {
        QFETCH(bool, queued);
        QFETCH(bool, inMenu);
        QFETCH(int, width);
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        // Depending on the row, the optional may hold nothing, which is why each use of it below
        // is guarded.
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, kFamilyPath);
        QVERIFY(!busy || busy->ok());
        nav = std::make_unique<Navigator>();
        nav->resize(width, 1000);
        // Turns null when the page is destroyed, which is how the test sees below that Back really
        // removed it.
        QPointer<AdminInheritacePage> p;
        AdminPage *admin = nullptr;
        if (inMenu) {
            admin = new AdminPage(u"inheritance"_qs);
            nav->replaceAll(admin, Transition::none());
            nav->show();
            QTRY_VERIFY(qobject_cast<AdminInheritacePage *>(admin->sectionPage()));
            p = static_cast<AdminInheritacePage *>(admin->sectionPage());
        } else {
            nav->replaceAll(new Page(), Transition::none());
            nav->show();
            p = new AdminInheritacePage();
            nav->push(p, Transition::none());
        }
        // The page must have its read under way before the delay is measured; otherwise the note
        // could be expected too early.
        QTRY_COMPARE(hbtest::requestsUnderWay(kFamilyPath), 1);
        QVERIFY(p->isLoading());
        hbtest::expectSlowNoteAfterWayOut(p, nav.get());
        snap(inMenu ? u"slow_read_menu"_qs : u"slow_read"_qs);
        QVERIFY(hbtest::pressSlowWayOut(p));
        QTRY_VERIFY(!p);
        // The read has to end together with the page. One left running would keep a connection and
        // could report to a page that no longer exists.
        QTRY_COMPARE(hbtest::requestsUnderWay(kFamilyPath), 0);
        // In the menu, Back moves to another section and the menu itself stays. Alone, the page is
        // popped and only the plain page underneath remains.
        if (inMenu)
            QVERIFY(admin->sectionPageKey() != u"inheritance"_qs);
        else
            QCOMPARE(nav->depth(), 1);
        QVERIFY(!nav->isNoticeShown());
        if (busy)
            QVERIFY(busy->releaseThenRead());
        // Queued, the read never went out; the members were never asked for.
        QCOMPARE(backend.server().requestsTo(kFamilyPath).size(), queued ? 0 : 1);
        QCOMPARE(backend.server().requestsTo(kUsersPath).size(), 0);
        QVERIFY(!nav->isNoticeShown());
        backend.server().clearBehaviours();
    }

    // The member who generated the keys left the family: no name.
    void authorNoLongerAMember()
    {
        // An identifier that belongs to no member. It is set before signIn(), so the store and the
        // page both read it.
        backend.withData([](standin::FamilyData &d) { d.families[u"fam-demo"_qs].inheritanceKeyUser = u"usr-gone"_qs; });
        signIn(kOtherAdmin);
        open();
        // The label stays with its trailing space and nothing after it, rather than showing the
        // raw identifier.
        QCOMPARE(text(u"generatedByText"_qs), u"Generated by: "_qs);
        QVERIFY(!shown(u"deleteCertificates"_qs));
    }

    // "Need help?" opens the inheritance help on a page of its own.
    void helpLink()
    {
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        open();
        auto *link = shown<HelpLinkButton>(u"helpLink"_qs);
        QVERIFY(link);
        QCOMPARE(link->accessibleName(), u"Need help?"_qs);
        hbtest::clickCentre(link);
        QTRY_VERIFY(qobject_cast<AdminHelp *>(nav->top()));
        auto *help = qobject_cast<AdminHelp *>(nav->top());
        // The topic and the open section are both checked: the help has to open at the part about
        // inheritance, not at its start.
        QCOMPARE(help->topic(), std::optional<HelpTopic>(HelpTopic::inheritance));
        QVERIFY(help->standalone());
        QVERIFY(help->isSectionOpen(u"inh_what"_qs));
        hbtest::clickCentre(hbtest::shownChild(help, u"back"_qs, help));
        QTRY_VERIFY(qobject_cast<AdminInheritacePage *>(nav->top()));
    }

    void labelTables()
    {
        // A label added to or removed from the page changes this number. The comparisons below
        // then require the same codes in French and Spanish.
        QCOMPARE(hbtest::labelCodes(AdminInheritacePage::labelsEN()).size(), 27);
        QCOMPARE(hbtest::labelCodes(AdminInheritacePage::labelsFR()), hbtest::labelCodes(AdminInheritacePage::labelsEN()));
        QCOMPARE(hbtest::labelCodes(AdminInheritacePage::labelsES()), hbtest::labelCodes(AdminInheritacePage::labelsEN()));
        QCOMPARE(AdminInheritacePage::translate(u"key_1_of_2"_qs, u"fr"_qs), u"Clé 1 sur 2"_qs);
        // An unknown code gives "Error: " and the code instead of an empty text. The next line
        // shows that a language without a table gives the same, with no fallback to English.
        QCOMPARE(AdminInheritacePage::translate(u"missing"_qs, u"en"_qs), u"Error: missing"_qs);
        QCOMPARE(AdminInheritacePage::translate(u"title"_qs, u"pt"_qs), u"Error: title"_qs);
    }

    // Screenshots of the no-keys view in each design and language.
    void looks_data()
    {
        hbtest::screenshotColumns();
        // Each row gives width, height, design and language. Together the four rows cover the
        // designs 0 to 3, all three languages and one compact width, 480.
        QTest::newRow("dark en") << 1000 << 1000 << 0 << u"en"_qs;
        QTest::newRow("pink fr") << 900 << 1000 << 1 << u"fr"_qs;
        QTest::newRow("light es 480") << 480 << 1000 << 2 << u"es"_qs;
        QTest::newRow("mint en") << 900 << 1000 << 3 << u"en"_qs;
    }
    void looks()
    {
        removeKeysOnTheService();
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        const hbtest::ScreenshotRow row = hbtest::screenshotRow();
        open(row.width);
        QVERIFY(shown(u"generateKeys"_qs));
        // A label missing from a table would show as "Error: " followed by its code, so each label
        // is searched for that prefix.
        for (QLabel *l : page()->findChildren<QLabel *>())
            QVERIFY2(!l->text().startsWith(u"Error: "_qs), qPrintable(l->text()));
        snap(u"no_keys_look"_qs);
    }

    // The road of a new administrator: the help, the demo keys deleted, a
    // new pair generated and printed, then a sign-in with the new keys,
    // where the demo keys no longer open anything.
    void newAdministratorsRoad()
    {
        signIn(QString::fromLatin1(standin::Backend::demoAdminEmail));
        AdminInheritacePage *p = open(1280);
        hbtest::clickCentre(shown<HelpLinkButton>(u"helpLink"_qs));
        QTRY_VERIFY(qobject_cast<AdminHelp *>(nav->top()));
        nav->pop();
        QTRY_VERIFY(qobject_cast<AdminInheritacePage *>(nav->top()));
        click(u"deleteCertificates"_qs);
        answerDelete(true);
        settleAction(p);
        const QStringList keys = generatePair();
        click(u"print1"_qs);
        settleAction(p);
        click(u"print2"_qs);
        settleAction(p);
        QCOMPARE(desk.certificates(*desk.downloads).size(), 2);

        // Signed out: the sign-in screen with the keys of the certificates.
        nav.reset();
        MemoryDataProvider::resetForTests();
        // Opens a new sign-in screen on each call, chooses the inheritance tile, fills both fields
        // and submits. It does not wait for an answer; the caller does.
        const auto signInWith = [this](const QString &a, const QString &b) {
            auto *login = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 860));
            hbtest::clickCentre(hbtest::shownChild(login->viewWidget(), u"inheritanceTile"_qs, login));
            for (const auto &[field, key] : {std::pair{u"key1"_qs, a}, std::pair{u"key2"_qs, b}}) {
                auto *f = hbtest::shownChild<GuestField>(login->viewWidget(), field, login);
                QVERIFY(f);
                f->lineEdit()->clear();
                // Typed key by key in the readable form with hyphens, as someone would copy it
                // from a certificate, so the field's own handling of input is tested too.
                QTest::keyClicks(f->lineEdit(), key);
            }
            hbtest::clickCentre(hbtest::shownChild(login->viewWidget(), u"submit"_qs, login));
        };
        const QList<QByteArray> demo = standin::Backend::demoInheritanceKeys();
        // The demo keys are raw bytes and are first turned into the readable form. They are tried
        // before the new pair, since a successful sign-in would leave the screen.
        signInWith(InheritanceKey{KeyBytes(demo[0])}.readable(), InheritanceKey{KeyBytes(demo[1])}.readable());
        QTRY_COMPARE(notice(), u"No family was found for this inheritance key."_qs);
        QVERIFY(!qobject_cast<Dashboard2Page *>(nav->top()));
        signInWith(keys[0], keys[1]);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dashboard2Page *>(nav->top()), 20000);
        // The keys belong to no one by themselves. The session is that of the member whose
        // identifier was registered with them, here Ana.
        QCOMPARE(store().currentUser().keyUser, u"usr-ana"_qs);
    }
};

QTEST_MAIN(TestAdminInheritacePage)
#include "test_admin_inheritace_page.moc"
