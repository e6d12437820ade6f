// The vault entry editor against the stand-in with the demo family signed
// in: the key checks and their cards (the road through the key set-up, an
// unreadable key, a key that cannot read the entry), the type picker, the
// form of every type, validation, encryption on save and the request body,
// the service's refusals, loading an entry, an edit saved onto the entry as
// the service holds it, delete, the discard question, the save shortcut, the
// generator, and the editor's own clipboard clearing.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/key_setup2_page.h"
#include "app/login/login2_page.h"
#include "app/pwd/pwd_edit2_labels.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/pwd/pwd_view2_page.h"
#include "app/pwd/pwd_widgets.h"
#include "app/shell/app_sign_out.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/secret_clipboard.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "support/text_acts.h"
#include "support/unknown_change_replies.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "ui_base/pwd_copy.h"

using hbtest::awaitTask;

namespace {

MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// 44 Base64 characters with one "=" stand for 32 bytes, the length the editor accepts. The rows of
// unreadableKeyShowsWrongKeyCard() are built by departing from this form.
const QString kDataKey = QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
// The word "hunter2" sealed under kDataKey. As a fixed string it shows whether a save left a value
// alone: sealing again uses a fresh nonce and would give another text.
const QString kHunter2 = QStringLiteral("enc1:AAECAwQFBgcICQoLeIFPpCYfAO6/vFVlIBy9Y1BfJ3lhbE0=");
const QByteArray kPost = "/api/app/postPwd/";

KeyBytes dataKeyBytes() { return KeyBytes(QByteArray::fromBase64(kDataKey.toLatin1())); }

QString sealedText(const QString &plain)
{
    // encryptText() gives only the sealed part, so the marker is put in front here and taken off
    // again by decrypt() below.
    return QStringLiteral("enc1:") + secretcrypto::encryptText(dataKeyBytes(), plain);
}

// Opens a stored value for comparison with the text expected. A value stored in clear gives a
// marker text instead, so a test expecting a sealed secret fails on it rather than passing by
// chance.
QString decrypt(const QString &stored)
{
    if (!stored.startsWith(QLatin1String("enc1:")))
        return QStringLiteral("<not encrypted>");
    // Five is the length of "enc1:"; what follows it is what encryptText() returned.
    return secretcrypto::decryptText(dataKeyBytes(), stored.mid(5));
}

// Gives an empty text for null, numbers and other kinds that are not strings, so a comparison with
// QString() also holds for them.
QString str(const Json &j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// The values of a request body by code.
QMap<QString, QString> valuesOf(const Json &body)
{
    QMap<QString, QString> out;
    // A code that occurs twice keeps only its last value here, and the map sorts by code. Tests
    // that care about duplicates or places look into body["lstValues"] itself.
    for (const Json &v : body["lstValues"])
        out.insert(str(v["code"]), str(v["value"]));
    return out;
}

// Where a request body differs from the one expected: the first key missing,
// added, of another value or out of its place, with both values; empty when
// they are the same, keys' order included.
QString bodyDifference(const Json &sent, const Json &expected)
{
    // This comparison covers the order of keys as well, which is why two bodies with the same keys
    // and values can still get past it, down to the last return.
    if (sent == expected)
        return QString();
    const auto text = [](const Json &j) { return QString::fromStdString(j.dump()); };
    if (!sent.is_object() || !expected.is_object())
        return QStringLiteral("sent %1, expected %2").arg(text(sent), text(expected));
    // Missing and changed keys are looked for first, added ones after, so a renamed key is
    // reported by the name that was expected.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!sent.contains(it.key()))
            return QStringLiteral("\"%1\" not sent").arg(key);
        if (sent.at(it.key()) != it.value())
            return QStringLiteral("\"%1\": sent %2, expected %3").arg(key, text(sent.at(it.key())), text(it.value()));
    }
    for (auto it = sent.begin(); it != sent.end(); ++it)
        if (!expected.contains(it.key()))
            return QStringLiteral("\"%1\" sent, not expected").arg(QString::fromStdString(it.key()));
    // Reached only when both hold the same keys with equal values, so their order is the one
    // difference left.
    return QStringLiteral("the keys' order: sent %1, expected %2").arg(text(sent), text(expected));
}

} // namespace

// Fixture shared by all tests. The backend and the secure store live as long as the class; the
// timers, the clipboard and the navigator are replaced as tests run, so a pointer into them is
// good for the current test only.
class TestPwdEdit : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // The same object is handed to SecureStore::setShared(), so a change of its entries or its
    // failing flag is what the editor meets at its next read.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Stand still until a test calls advance() with milliseconds; the 30 seconds before the
    // clipboard is cleared pass without waiting.
    std::shared_ptr<ManualOneShotTimers> timers;
    // Points into the clipboard that Clipboard::setInstance() took over in init(), so it must not
    // be deleted here and is stale once another instance is set.
    MemoryClipboard *board = nullptr;
    // Null until showNavigator() runs and again after cleanup(); isOpen() allows for that,
    // notice() and the other helpers do not.
    std::unique_ptr<Navigator> nav;
    // Result of the page pushed last. Each push replaces it, so closed() and closedWith() speak of
    // the newest page, not of one opened before it.
    std::optional<RouteResult<bool>> result;

    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        AppService app;
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setCurrentUser(awaitTask(app.getUser()));
        // storeKey() builds its entry names from this user key, so an empty one would put the keys
        // under names that belong to nobody.
        QVERIFY(!store().currentUser().keyUser.isEmpty());
        // The two reads above are set-up and must not be counted by a test.
        backend.server().clearRequests();
    }

    // Puts a complete personal key on the device for the signed-in user. Only the data key can be
    // varied; a test that skips this call gets the editor's "no key" state. It has to run after
    // signIn().
    void storeKey(const QString &dataKey = kDataKey)
    {
        const QString user = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + user, QStringLiteral("c2VjdXJpdHk="));
        secure->entries.insert(StorageService::phrasePrefix + user, QStringLiteral("phrase"));
        secure->entries.insert(StorageService::dataKeyPrefix + user, dataKey);
    }

    // Builds a new navigator with an empty page at the bottom, so that a pushed editor has a
    // screen to return to when it closes. The old navigator is destroyed by the assignment,
    // together with the pages in it.
    void showNavigator(QSize size = QSize(1000, 800))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        nav->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(nav.get())); }();
    }
    // Opens an editor on a new navigator; without an entry it is for a new one. Page pointers from
    // an earlier open() are dangling afterwards. Use push() to keep the screens already there.
    PwdEdit2Page *open(std::optional<PwdModel> entry = std::nullopt, QSize size = QSize(1000, 800))
    {
        showNavigator(size);
        return push(std::move(entry));
    }
    // The entry's own page (its star).
    PwdView2Page *openView(const PwdModel &entry)
    {
        showNavigator();
        auto *page = new PwdView2Page(entry);
        result.emplace(nav->push<bool>(page, Transition::none()));
        // QTRY_VERIFY leaves its function with a plain return on failure, which a function
        // returning a pointer cannot compile. The lambda gives it a void function to leave, so
        // after a failure the page is still returned.
        [&] { QTRY_VERIFY(page->lock() != PwdView2Page::Lock::checking); }();
        QCoreApplication::processEvents();
        return page;
    }
    // An editor over the screen showing (its result replaces the last one's).
    PwdEdit2Page *push(std::optional<PwdModel> entry)
    {
        auto *page = new PwdEdit2Page(std::move(entry));
        result.emplace(nav->push<bool>(page, Transition::none()));
        // The key check runs asynchronously, hence the wait. isOpen() comes first because an
        // editor can close itself while loading, as with an unknown type; lock() must not be
        // called on a page that is gone.
        [&] { QTRY_VERIFY(!isOpen(page) || page->lock() != PwdEdit2Page::Lock::checking); }();
        QCoreApplication::processEvents();
        return page;
    }

    // Compares the pointer with the open routes and never follows it, so it may be asked about a
    // page already deleted.
    bool isOpen(QWidget *page) const { return nav && nav->routes().contains(page); }
    // False also when nothing was pushed yet.
    bool closed() const { return result && result->isFinished(); }
    // Takes the value without waiting, so closed() must be true first. A null optional means the
    // page was left with nothing done, true that it saved or deleted. Tests write !closedWith(),
    // which asks whether a value is there, not whether it is false.
    std::optional<bool> closedWith() const { return result->await_resume(); }
    // Reads the text given to screen readers, and gives an empty one when no notice widget exists.
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

    // Clicks the middle of the widget and lets the queued events run, so that a form rebuilt by
    // the click is in place on return. For a null widget the check fails and only click() is left;
    // the calling test goes on.
    void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QCoreApplication::processEvents();
    }
    // Picks a type on the picker by its code through the object name, such as "type_wifi", and
    // checks that the form now shows that type.
    void choose(PwdEdit2Page *page, const QString &type)
    {
        click(page->findChild<QWidget *>(QStringLiteral("type_") + type));
        QVERIFY(page->type());
        QCOMPARE(page->type()->code, type);
    }
    // Types at the caret and leaves the text already there, so replacing a value needs clear()
    // first.
    void type(PwdEdit2Page *page, const QString &key, const QString &text)
    {
        GuestField *f = page->fieldWidget(key);
        QVERIFY2(f, qPrintable(key));
        f->editor()->setFocus();
        QTest::keyClicks(f->editor(), text);
    }
    // Empties a field with the keyboard, as a member would, so that the edit counts as typed. A
    // field has either a line editor or a text area, and the one it lacks is null.
    void clear(PwdEdit2Page *page, const QString &key)
    {
        GuestField *f = page->fieldWidget(key);
        QVERIFY(f);
        f->editor()->setFocus();
        if (f->lineEdit())
            f->lineEdit()->selectAll();
        else
            f->textEdit()->selectAll();
        QTest::keyClick(f->editor(), Qt::Key_Delete);
    }
    // Waits for the question to come up before pressing one of its two buttons; it is a page of
    // the navigator, recognised by its object name.
    void answer(bool yes)
    {
        QTRY_VERIFY(nav->top() && nav->top()->objectName() == QLatin1String("pwdQuestion"));
        click(nav->top()->findChild<QWidget *>(yes ? "questionConfirm" : "questionCancel"));
    }
    // Empty while another page is on top, so tests can poll it until the question appears.
    QString questionTitle()
    {
        QWidget *top = nav->top();
        return top && top->objectName() == QLatin1String("pwdQuestion") ? top->accessibleName() : QString();
    }
    // Null Json when no save was sent since the log was last cleared. Look into it only after a
    // save is known to have arrived.
    Json lastPost()
    {
        const auto sent = backend.server().requestsTo(kPost);
        return sent.isEmpty() ? Json() : sent.last().json();
    }
    // The language only labels the picture; the test itself must have switched the store to it.
    void shoot(const QString &screen, const QString &language = QStringLiteral("en"))
    {
        QCoreApplication::processEvents();
        QVERIFY(nav->grab().save(hbtest::screenshotPath(screen, QStringLiteral("default"), language, nav->width())));
    }
    // The entry `keyPwd` as the service holds it.
    std::optional<PwdModel> heldEntry(const QString &keyPwd)
    {
        // Reads the whole vault through the service, so it adds a getPwds request to the log and
        // meets any scripted failure on that route. Clear the behaviours before calling it.
        for (const PwdModel &p : awaitTask(AppService().getPwds()))
            if (p.keyPwd == keyPwd)
                return p;
        return std::nullopt;
    }
    // An entry stored in the stand-in for the signed-in member.
    PwdModel storedEntry(const QString &type, const QList<std::pair<QString, QString>> &values)
    {
        // The values are posted just as given, past the editor's checks. That allows what the form
        // would refuse or alter, such as an overlong name, a code held twice or an unknown type;
        // secrets must come in already sealed.
        PwdModel e = newPwdModel();
        e.keyUser = store().currentUser().keyUser;
        e.keyFamily = store().currentFamily().keyFamily;
        e.keyPwdType = type;
        for (const auto &[k, v] : values)
            e.lstValues.append(LabelModel{k, v});
        const ApiKeyMessageModel reply = awaitTask(AppService().postPwd(e));
        // The service chooses the key, and the editor takes an entry with a key for an existing
        // one.
        e.keyPwd = reply.key;
        // Keeps this set-up save out of the counts, so a test can expect exactly one request for
        // one press of the button.
        backend.server().clearRequests();
        return e;
    }

private slots:
    void initTestCase()
    {
        // Moves the standard paths to test locations, away from the files of the user running the
        // tests.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        // Reports the device as online throughout, so the outcome depends on the scripted replies
        // and not on the machine's network.
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }
    // Runs before each test and each data row. signIn() comes last: it writes into the store reset
    // above and needs the replies of earlier rows to be gone.
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        secure->failing = false;
        // A held or failing route left by a test that broke off halfway would otherwise catch this
        // sign-in.
        backend.server().clearBehaviours();
        Delay::setManualForTests(true);
        timers = std::make_shared<ManualOneShotTimers>();
        SecretClipboardSlot::setSharedTimers(timers);
        auto clipboard = std::make_unique<MemoryClipboard>();
        // The raw pointer is taken before the move, as the unique_ptr is empty after it.
        board = clipboard.get();
        Clipboard::setInstance(std::move(clipboard));
        signIn();
    }
    void cleanup()
    {
        // The route's result goes before the navigator, so it does not outlive the page it belongs
        // to.
        result.reset();
        nav.reset();
    }
    void cleanupTestCase()
    {
        // The shared places are emptied while this object still exists, so nothing static is left
        // using its timers, clipboard or store.
        SecretClipboardSlot::setSharedTimers(nullptr);
        Clipboard::setInstance(nullptr);
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // ---- labels and icons ----

    void labelTablesMatch()
    {
        const QList<LabelModel> &en = pwdEditLabelsEN();
        const QList<LabelModel> &fr = pwdEditLabelsFR();
        const QList<LabelModel> &es = pwdEditLabelsES();
        // The sizes are compared first because the loop reads all three tables by the same index.
        QCOMPARE(fr.size(), en.size());
        QCOMPARE(es.size(), en.size());
        for (int i = 0; i < en.size(); ++i) {
            // Codes must agree row by row, so a label added to one language needs its row at the
            // same place in the other two.
            QCOMPARE(fr[i].code, en[i].code);
            QCOMPARE(es[i].code, en[i].code);
        }
        store().setLanguage(QStringLiteral("es"));
        // The number is put into the label's placeholder: 32 gives "Máximo 32 caracteres".
        QCOMPARE(pwdEditT(QStringLiteral("err_max"), 32), QStringLiteral("Máximo 32 caracteres"));
        store().setLanguage(QStringLiteral("de"));
        // A language without a table does not fall back to English; the code itself comes back
        // behind "Error: ".
        QCOMPARE(pwdEditT(QStringLiteral("title_new")), QStringLiteral("Error: title_new"));
    }

    void everyTypeIconExists()
    {
        for (const PwdType &t : pwdTypes()) {
            // The icon's name goes into the failure message, which tells which row of the type
            // table is wrong.
            QVERIFY2(!pwdIcon(t.icon).isNull(), qPrintable(t.icon));
            for (const PwdField &f : t.fields)
                QVERIFY2(!pwdIcon(f.icon).isNull(), qPrintable(f.icon));
        }
    }

    // ---- the key ----

    void noKeyRoadThroughKeySetup()
    {
        // No storeKey() before it, so the secure store has nothing for this user.
        PwdEdit2Page *page = open();
        QCOMPARE(page->lock(), PwdEdit2Page::Lock::noKey);
        QWidget *card = page->findChild<QWidget *>("noKeyCard");
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->accessibleName(), QStringLiteral("Personal key required"));
        shoot(QStringLiteral("pwd_edit_nokey"));
        // Nothing to save, nothing to leave unsaved.
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        // There is no form behind the card, so the shortcut must find nothing to save.
        QVERIFY(!page->isSaving());
        click(page->findChild<QWidget *>("setupKey"));
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        // The navigator records 300 ms for this transition even though motion is set to instant
        // for the tests.
        QCOMPARE(nav->lastTransitionMs(), 300);
        // The key appears while the set-up page is on top, as if it had been made there. Popping
        // that page must make the editor check again by itself and go on to the type picker.
        storeKey();
        nav->pop();
        QTRY_COMPARE(page->lock(), PwdEdit2Page::Lock::none);
        QVERIFY(page->findChild<QWidget *>("typePicker"));
        QVERIFY(backend.server().requestsTo(kPost).isEmpty());
    }

    void unreadableKeyShowsWrongKeyCard_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("secure store fails") << 0;
        QTest::newRow("not strict Base64") << 1;
        QTest::newRow("16 bytes") << 2;
    }
    void unreadableKeyShowsWrongKeyCard()
    {
        QFETCH(int, how);
        if (how == 0) {
            storeKey();
            // The entries are in place and only reading them fails, so this must not be shown as
            // "no key".
            secure->failing = true;
        } else if (how == 1) {
            // The usual key without its closing "=", 43 characters instead of 44. A lenient
            // decoder would still get 32 bytes from it; the editor must refuse it.
            storeKey(QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU"));
        } else {
            // Well-formed Base64, but 16 bytes where 32 are needed, so only the check of the
            // length can catch it.
            storeKey(QString::fromLatin1(QByteArray(16, 'k').toBase64()));
        }
        PwdEdit2Page *page = open();
        QCOMPARE(page->lock(), PwdEdit2Page::Lock::wrongKey);
        QVERIFY(page->findChild<QWidget *>("wrongKeyCard"));
        // The notice names the key on the device. An entry sealed with another key gets its own
        // wording, checked in the next test.
        QCOMPARE(notice(), QStringLiteral("The personal key on this device can't be read."));
        QVERIFY(isOpen(page));
    }

    void entryOfAnotherKeyShowsWrongKeyCard()
    {
        // A readable key of the right length, so the key itself passes. Only opening the entry's
        // password, sealed under kDataKey, shows that it is the wrong one.
        storeKey(QString::fromLatin1(QByteArray(32, 'x').toBase64()));
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}, {"PASSWORD", kHunter2}});
        PwdEdit2Page *page = open(e);
        QCOMPARE(page->lock(), PwdEdit2Page::Lock::wrongKey);
        QCOMPARE(page->findChild<QWidget *>("wrongKeyCard")->accessibleName(),
                 QStringLiteral("This password can't be read on this device"));
        // An entry that cannot be read here offers no deletion either.
        QVERIFY(!page->findChild<QWidget *>("delete"));
        shoot(QStringLiteral("pwd_edit_wrongkey"));
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(closed());
        // Escape leaves with no result, which the caller can tell from a save.
        QVERIFY(!closedWith());
    }

    void unknownTypeCloses()
    {
        storeKey();
        PwdModel e = storedEntry(QStringLiteral("bogus"), {{"X", "y"}});
        // The editor closes itself while push() waits, so the pointer returned is of no use and is
        // dropped.
        open(e);
        QTRY_VERIFY(closed());
        QVERIFY(!closedWith());
        // The notice belongs to the navigator and is still readable after the page has closed.
        QCOMPARE(notice(), QStringLiteral("Unknown password type: bogus"));
    }

    // ---- a new entry ----

    void newEntryIsEncryptedAndSent()
    {
        storeKey();
        PwdEdit2Page *page = open();
        QCOMPARE(page->lock(), PwdEdit2Page::Lock::none);
        QVERIFY(!page->type());
        shoot(QStringLiteral("pwd_edit_picker"));
        choose(page, QStringLiteral("website"));
        // The spaces around the address are there for the trimming checked in the request below.
        type(page, QStringLiteral("URL"), QStringLiteral("  example.com  "));
        type(page, QStringLiteral("PASSWORD"), QStringLiteral("hunter2"));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        QCOMPARE(notice(), QStringLiteral("Password saved"));

        const Json body = lastPost();
        QStringList keys;
        // Collected in the order of the body, so the comparison below also fixes the order of the
        // keys, not only their presence.
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"keyPwd", "keyFamily", "keyUser", "keyPwdType", "lstValues", "sharedKeyUsers",
                                    "neverShare", "isFavorite", "createdAt", "updatedAt"}));
        // An empty key asks the service for a new entry; the service answers with the key it
        // chose.
        QCOMPARE(str(body["keyPwd"]), QString());
        QCOMPARE(str(body["keyUser"]), store().currentUser().keyUser);
        QCOMPARE(str(body["keyFamily"]), store().currentFamily().keyFamily);
        QCOMPARE(str(body["keyPwdType"]), QStringLiteral("website"));
        for (const char *date : {"createdAt", "updatedAt"})
            QVERIFY2(str(body[date]).endsWith(u'Z'), qPrintable(str(body[date])));
        const QMap<QString, QString> values = valuesOf(body);
        // Fields left blank are not sent at all. The map sorts its keys, so PASSWORD before URL
        // says nothing about the order in the body.
        QCOMPARE(values.keys(), QStringList({"PASSWORD", "URL"}));
        QCOMPARE(values["URL"], QStringLiteral("example.com")); // trimmed, in clear
        const QString sealed = values["PASSWORD"];
        // 47 characters and one "=" make 48, which is 35 bytes: the 7 of "hunter2" and 28 added by
        // the sealing. Another length would mean that something else was sealed or that the format
        // has changed.
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern("enc1:[A-Za-z0-9+/]{47}=")).match(sealed).hasMatch());
        QCOMPARE(decrypt(sealed), QStringLiteral("hunter2"));
        // The order of the stored values is the form's.
        QCOMPARE(str(body["lstValues"][0]["code"]), QStringLiteral("URL"));

        // A second save of the same text seals it under a fresh nonce.
        page = open();
        choose(page, QStringLiteral("website"));
        type(page, QStringLiteral("PASSWORD"), QStringLiteral("hunter2"));
        // The key goes to the focused input, so this also shows that the input does not swallow
        // the save shortcut.
        QTest::keyClick(page->fieldWidget("PASSWORD")->editor(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(closed());
        const QString second = valuesOf(lastPost())["PASSWORD"];
        QCOMPARE(decrypt(second), QStringLiteral("hunter2"));
        // Equal texts must not give equal stored values, or anyone seeing the vault could tell
        // which entries share a password.
        QVERIFY(second != sealed);
    }

    void emptyKeyMarksPickedEntryAsNew()
    {
        storeKey();
        // Only the empty entry key counts: the editor opens the type picker in spite of the type
        // given, and the save below carries the signed-in user, not "someone-else".
        PwdModel given = newPwdModel();
        given.keyUser = QStringLiteral("someone-else");
        given.keyPwdType = QStringLiteral("wifi");
        PwdEdit2Page *page = open(given);
        QVERIFY(!page->isEdit());
        QVERIFY(page->findChild<QWidget *>("typePicker"));
        choose(page, QStringLiteral("secure_note"));
        type(page, QStringLiteral("TITLE"), QStringLiteral("Will"));
        type(page, QStringLiteral("CONTENT"), QStringLiteral("In the drawer"));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        const Json body = lastPost();
        QCOMPARE(str(body["keyUser"]), store().currentUser().keyUser);
        QCOMPARE(decrypt(valuesOf(body)["TITLE"]), QStringLiteral("Will"));
    }

    void refusedSaveStays_data()
    {
        // A save counts as made only when the reply has no error and a key. The first row lacks
        // the key, the third has one but also the error; the service's own message is shown when
        // it is not empty.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no error, empty key") << QByteArray(R"({"key":"","error":false,"message":""})")
                                             << "Unable to save. Check your connection and try again.";
        QTest::newRow("error with a message") << QByteArray(R"({"key":"","error":true,"message":"Not yours"})")
                                              << "Not yours";
        QTest::newRow("error without a message") << QByteArray(R"({"key":"k","error":true,"message":""})")
                                                 << "Unable to save. Check your connection and try again.";
    }
    void refusedSaveStays()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        storeKey();
        backend.server().setBehaviour(kPost, standin::Behaviour::answer(200, reply));
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("SSID"), QStringLiteral("Home"));
        click(page->saveButton());
        // The request is awaited before the end of the saving state, since isSaving() could also
        // be false because the save had not begun.
        QTRY_COMPARE(backend.server().requestsTo(kPost).size(), 1);
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(notice(), shown);
        QVERIFY(!closed());
        // A refusal must cost the member nothing: the text stays, and the form still counts as
        // unsaved, so leaving it asks first.
        QCOMPARE(page->fieldText(QStringLiteral("SSID")), QStringLiteral("Home"));
        QVERIFY(page->isDirty());
    }

    // A new entry whose reply is lost or unreadable may have been made: the
    // vault is read again; a second press, once the vault could be read,
    // changes the entry found instead of making another one.
    void unknownSaveMakesOneEntry_data()
    {
        hbtest::addUnknownChangeRows(R"({"key":7,"error":"no"})", R"({"key":"k","error":false,"message":""})",
                                     "found at once", "vault unread");
    }
    void unknownSaveMakesOneEntry()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QString, told);
        storeKey();
        static int row = 0;
        const QString ssid = QStringLiteral("Cabin %1").arg(++row);
        const auto entriesNamed = [&] {
            int n = 0;
            for (const PwdModel &p : awaitTask(AppService().getPwds()))
                for (const LabelModel &v : p.lstValues)
                    n += v.code == QLatin1String("SSID") && v.value == ssid;
            // Counts matching values over the whole vault, so an entry made twice gives 2.
            return n;
        };
        backend.server().setBehaviour(kPost, reply);
        // With the vault unreadable as well, the editor cannot find out whether its entry was
        // made.
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getPwds/", standin::Behaviour::answer(500, "{}"));
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("SSID"), ssid);
        click(page->saveButton());
        // Either end is accepted here; which of the two it must be depends on the row and is
        // checked next.
        QTRY_VERIFY(closed() || !page->isSaving());
        if (!rereadFails) {
            QVERIFY(closed());
            QCOMPARE(closedWith(), std::optional<bool>(true));
            QCOMPARE(notice(), QStringLiteral("Password saved"));
        } else {
            QVERIFY(!closed());
            QCOMPARE(notice(), told);
            QCOMPARE(page->fieldText(QStringLiteral("SSID")), ssid);
            // Pressed again while the vault cannot be read: nothing is sent.
            click(page->saveButton());
            QTRY_VERIFY(!page->isSaving());
            QVERIFY(!closed());
            // Still the one request of the first press. Sending again without knowing whether the
            // entry exists could make a second one.
            QCOMPARE(backend.server().requestsTo(kPost).size(), 1);
            // Once it can, the entry made is the one saved.
            backend.server().clearBehaviours();
            click(page->saveButton());
            QTRY_VERIFY(closed());
            QCOMPARE(closedWith(), std::optional<bool>(true));
            // A key in the body means that the entry found in the vault is changed, not that a new
            // one is made.
            QCOMPARE(str(lastPost()["keyPwd"]).isEmpty(), false);
        }
        // The count reads the vault, so the scripted replies must be gone first.
        backend.server().clearBehaviours();
        QCOMPARE(entriesNamed(), 1);
    }

    void busyWhileSaving()
    {
        storeKey();
        backend.server().setBehaviour(kPost, standin::Behaviour::holdRoute());
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("SSID"), QStringLiteral("Home"));
        click(page->saveButton());
        QTRY_VERIFY(backend.server().requestsTo(kPost).size() == 1);
        QVERIFY(page->isSaving());
        QVERIFY(page->saveButton()->isBusy());
        // Changing the type would drop the form whose save is under way.
        QVERIFY(!page->findChild<QWidget *>("changeType")->isEnabled());
        // Neither the shortcut nor the button sends it again.
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        click(page->saveButton());
        // Gives a wrongly repeated request time to arrive; without the pause the count could be
        // read too early and pass.
        QTest::qWait(50);
        QCOMPARE(backend.server().requestsTo(kPost).size(), 1);
        shoot(QStringLiteral("pwd_edit_saving"));
        backend.server().release(kPost);
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
    }

    // A save or deletion of an editor left while it waits ends with the
    // editor: one still queued behind six busy connections is never sent,
    // and one that went out and trickles ends within the silence time-out
    // and frees its connection, so that the next read is answered.
    void leftEditorsChangeEndsWithIt_data()
    {
        // Two by two: a save or a deletion, each either still in the queue or already with the
        // service when the editor is left.
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<bool>("wentOut");
        QTest::newRow("save queued") << false << false;
        QTest::newRow("save went out") << false << true;
        QTest::newRow("deletion queued") << true << false;
        QTest::newRow("deletion went out") << true << true;
    }
    void leftEditorsChangeEndsWithIt()
    {
        QFETCH(bool, deletion);
        QFETCH(bool, wentOut);
        storeKey();
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}});
        const QByteArray route = deletion ? "/api/app/deletePwd/" + e.keyPwd.toLatin1() : kPost;
        // Counted before the change. The scripted reply takes the place of the service's own
        // handling, so the vault must have the same size at the end.
        const qsizetype stored = awaitTask(AppService().getPwdsChecked()).items.size();
        std::optional<hbtest::SilenceTimeout> quick;
        // Set only for the rows whose request goes out, where the end by time-out is what is
        // tested; in the others it would have no request to end.
        if (wentOut) {
            quick.emplace(1);
            backend.server().setBehaviour(route, hbtest::tricklingReply());
        }
        // A QPointer turns null when the editor is deleted, which is how the test sees that it is
        // gone.
        QPointer<PwdEdit2Page> page = open(deletion ? std::optional<PwdModel>(e) : std::nullopt);
        // All connections to the host are taken for the queued rows. For the others one is left
        // free, so that the change itself can go out on it.
        hbtest::BusyConnections busy(backend, hbtest::BusyConnections::perHost - (wentOut ? 1 : 0));
        QVERIFY(busy.ok());
        if (deletion) {
            click(page->findChild<QWidget *>("delete"));
            answer(true);
            QTRY_VERIFY(page->isDeleting());
        } else {
            choose(page, QStringLiteral("wifi"));
            type(page, QStringLiteral("SSID"), QStringLiteral("Office"));
            click(page->saveButton());
            QTRY_VERIFY(page->isSaving());
        }
        // The wait has a purpose on both sides: the request must have arrived before the editor is
        // left, or it must have had 200 ms in which to slip out wrongly.
        if (wentOut)
            QTRY_COMPARE(backend.server().requestsTo(route).size(), 1);
        else
            QTest::qWait(200);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        if (wentOut) {
            // The usual time-out again: the next read waits in the queue meanwhile.
            quick.reset();
            QCoro::Task<api::ListResult<PwdModel>> next = AppService().getPwdsChecked();
            // The read can start only when the trickling request has ended and given up its
            // connection, as the others are still busy. The 15 seconds leave room for that.
            QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), 15000);
            const api::ListResult<PwdModel> entries = QCoro::waitFor(std::move(next));
            QVERIFY(entries.ok);
            QCOMPARE(entries.items.size(), stored);
        } else {
            // With the connections free, a request still in the queue would go out now; the quiet
            // time lets it show before the count is taken.
            busy.release();
            backend.server().waitUntilQuiet(500);
        }
        QCOMPARE(backend.server().requestsTo(route).size(), wentOut ? 1 : 0);
        // The result may stay unfinished or end without a value, but an editor left this way must
        // not report a success.
        QVERIFY(!closed() || closedWith() != std::optional<bool>(true));
        busy.release();
        backend.server().clearBehaviours();
    }

    // A save or deletion of an editor left while its reply is awaited ends
    // on the service; the member is told its end by name on the screen
    // showing then (a lost reply decided by the vault read again). Left by
    // its Back or Escape, nothing asks first: nothing typed is lost. Signed
    // out meanwhile (at once, through the wait's "Sign out now"), nothing
    // of it is told on the sign-in screen. A second editor opened at once on
    // the entry as the first had it (its notes not read yet) saves another
    // field in turn: the service ends holding both, or, the entry deleted
    // meanwhile, the member is told by name that the second was not made.
    void leftEditorsChangeIsToldByName_data()
    {
        // The columns are combined only where the outcome differs. "lost" drops the reply after
        // the service took the change; "second" opens another editor on the same entry while the
        // first change is pending.
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<int>("leave"); // 0: another screen replaces it, 1: its Back, 2: Escape
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("told");
        // The member is told by the name as changed: a new entry called "Office" is named so,
        // though no such entry was there when the editor opened.
        const QString saved = QStringLiteral("The password \u201COffice\u201D: done.");
        const QString deleted = QStringLiteral("The deletion of the password \u201CHome\u201D: done.");
        const QString edited = QStringLiteral("The password \u201CHome\u201D: done.");
        const QString notMade = QStringLiteral("The password \u201CHome\u201D: not done.");
        QTest::newRow("save answered after") << false << false << false << 0 << false << saved;
        QTest::newRow("save's reply lost, found in the vault") << false << true << false << 0 << false << saved;
        QTest::newRow("deletion answered after") << true << false << false << 0 << false << deleted;
        QTest::newRow("deletion's reply lost, gone from the vault") << true << true << false << 0 << false << deleted;
        QTest::newRow("save, signed out before its reply") << false << false << true << 0 << false << QString();
        QTest::newRow("save answered after, left by its Back") << false << false << false << 1 << false << saved;
        QTest::newRow("save answered after, left by Escape") << false << false << false << 2 << false << saved;
        QTest::newRow("edit's reply lost, found in the vault, a second editor in turn")
            << false << true << false << 0 << true << edited;
        // Two ends are told in one notice, one per line: the deletion was made, and the second
        // editor's save, finding no entry, was not.
        QTest::newRow("deletion answered after, a second editor in turn")
            << true << false << false << 0 << true << deleted + QLatin1Char('\n') + notMade;
    }
    void leftEditorsChangeIsToldByName()
    {
        QFETCH(bool, deletion);
        QFETCH(bool, lost);
        QFETCH(bool, signOut);
        QFETCH(int, leave);
        QFETCH(bool, second);
        QFETCH(QString, told);
        storeKey();
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}});
        const QByteArray route = deletion ? "/api/app/deletePwd/" + e.keyPwd.toLatin1() : kPost;
        auto &server = backend.server();
        // Both hold the request after it has arrived. At release the first closes the connection
        // without a reply, so that the change is made but the client cannot know it.
        server.setBehaviour(route, lost ? standin::Behaviour::holdRouteThenClose() : standin::Behaviour::holdRoute());
        // A deletion needs an entry, and so does the row with two editors on the same one; the
        // other rows make a new entry.
        QPointer<PwdEdit2Page> page = open(deletion || second ? std::optional<PwdModel>(e) : std::nullopt);
        if (deletion) {
            click(page->findChild<QWidget *>("delete"));
            answer(true);
        } else if (second) {
            type(page, QStringLiteral("NOTES"), QStringLiteral("Code on the fridge"));
            click(page->saveButton());
        } else {
            choose(page, QStringLiteral("wifi"));
            type(page, QStringLiteral("SSID"), QStringLiteral("Office"));
            click(page->saveButton());
        }
        // The editor may be left only once the request is with the service. One still in the queue
        // would end with the editor, as leftEditorsChangeEndsWithIt() shows.
        QTRY_COMPARE(server.requestsTo(route).size(), 1);
        std::optional<QCoro::Task<void>> out;
        QString shownAtSignIn;
        if (signOut) {
            out.emplace(appSignOutToLogin(0, QString()));
            // Signing out waits for the change under way and says so; "signOutNow" cuts that wait
            // short.
            QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
            auto *now = nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"));
            QVERIFY(now);
            now->click();
            QTRY_VERIFY(out->isReady());
            QVERIFY(qobject_cast<Login2Page *>(nav->top()));
            // A notice of the sign-out itself may be showing. It is remembered so that the checks
            // below object only to something new.
            shownAtSignIn = nav->noticeMessage();
        } else if (leave == 1) {
            click(page->findChild<QWidget *>("back"));
        } else if (leave == 2) {
            // The navigator's own way back, which Escape takes.
            nav->back();
        } else {
            nav->replaceAll(new Page, Transition::none());
        }
        QTRY_VERIFY(!page);
        // Leaving tells nothing yet, as the outcome is still open; only the sign-out's own notice
        // may be there.
        QVERIFY(!nav->isNoticeShown() || nav->noticeMessage() == shownAtSignIn);
        QPointer<PwdEdit2Page> next;
        if (second) {
            // Its save waits for the first change's end, then is held on the
            // wire so that the first's end can be read.
            next = push(e);
            // The second editor is given the entry as first read, so the first one's notes are
            // missing from it. Sending that copy as it stands would wipe them out.
            QCOMPARE(next->fieldText(QStringLiteral("NOTES")), QString());
            type(next, QStringLiteral("LOCATION"), QStringLiteral("Attic"));
            // Set again for the second save. The first one is already held and is let go by the
            // next release.
            server.setBehaviour(kPost, standin::Behaviour::holdRoute());
            click(next->saveButton());
            // Changes of one entry take turns: this save is not sent before the first has ended,
            // and the member sees why.
            QTRY_COMPARE(notice(), change::t(QStringLiteral("waiting")));
            QVERIFY(next->isSaving());
        }
        // Exactly one request was held, which also proves that the second save has not gone out.
        QCOMPARE(server.release(route), 1);
        if (signOut) {
            // Gives a late notice, a read of the vault or a log entry time to appear before their
            // absence is checked.
            server.waitUntilQuiet(300, 3000);
            QCOMPARE(change::Outbox::instance().pending().size(), 0);
            QCoreApplication::processEvents();
            // Nothing more was told, and no change of the session was read
            // again or logged.
            const QString shown = nav->noticeMessage();
            QVERIFY2(shown.isEmpty() || shown == shownAtSignIn, qPrintable(shown));
            // The session has ended, so the outcome must not be looked up with it any more.
            QCOMPARE(server.requestsTo("/api/app/getPwds/").size(), 0);
            QCOMPARE(server.requestsTo("/api/app/postFamilyLog/").size(), 0);
            // This row returns early and has to clear its held routes itself.
            server.clearBehaviours();
            return;
        } else {
            // For a lost reply the vault has to be read again before the end is known, hence the
            // longer time allowed.
            QTRY_VERIFY_WITH_TIMEOUT(nav->isNoticeShown() && nav->noticeMessage() == told, 15000);
        }
        if (second && !deletion) {
            // The first save and the second. The second is held in its turn, so it needs a release
            // of its own.
            QTRY_COMPARE(server.requestsTo(kPost).size(), 2);
            QCOMPARE(server.release(kPost), 1);
            QTRY_VERIFY(closed());
            QCOMPARE(closedWith(), std::optional<bool>(true));
        } else if (second) {
            // Not made again: nothing was sent, and the edit stays.
            QTRY_VERIFY(!next->isSaving());
            QVERIFY(!closed());
            QCOMPARE(next->fieldText(QStringLiteral("LOCATION")), QStringLiteral("Attic"));
            QVERIFY(next->isDirty());
            // The deletion went to another route, so no save at all may be in the log.
            QCOMPARE(server.requestsTo(kPost).size(), 0);
        }
        server.clearBehaviours();
        // The service holds the change (and the second editor's).
        if (second) {
            const std::optional<PwdModel> entry = heldEntry(e.keyPwd);
            // Gone after a deletion, still there after two edits.
            QCOMPARE(entry.has_value(), !deletion);
            if (entry) {
                QMap<QString, QString> values;
                for (const LabelModel &v : entry->lstValues)
                    values.insert(v.code, v.value);
                QCOMPARE(values.value(QStringLiteral("SSID")), QStringLiteral("Home"));
                QCOMPARE(values.value(QStringLiteral("LOCATION")), QStringLiteral("Attic"));
                // Wi-Fi notes are stored sealed while the location is in clear, so only this one
                // has to be opened before comparing.
                QCOMPARE(decrypt(values.value(QStringLiteral("NOTES"))), QStringLiteral("Code on the fridge"));
            }
            return;
        }
        bool held = false;
        for (const PwdModel &p : awaitTask(AppService().getPwds())) {
            if (deletion)
                held = held || p.keyPwd == e.keyPwd;
            else
                for (const LabelModel &v : p.lstValues)
                    held = held || (v.code == QLatin1String("SSID") && v.value == QLatin1String("Office"));
        }
        // One check for both kinds: a deleted entry must not be found, a saved one must.
        QCOMPARE(held, !deletion);
    }

    // ---- validation ----

    void validation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // "" when valid
        // Three spaces trim to nothing in a text field, so it counts as empty. In the next row a
        // secret of two spaces is kept as typed and is valid.
        QTest::newRow("required of spaces") << "en" << "secure_note" << "TITLE" << "   " << "Required";
        QTest::newRow("secret of spaces kept") << "en" << "physical_code" << "CODE" << "  " << "";
        QTest::newRow("too short") << "en" << "bank_card" << "LAST4" << "12" << "At least 4 characters";
        QTest::newRow("too short, French") << "fr" << "bank_card" << "LAST4" << "12" << "Au moins 4 caractères";
        // "12ab" has the 4 characters asked for and so gets past the length to the pattern, while
        // "12" above is told about its length.
        QTest::newRow("pattern") << "en" << "bank_card" << "LAST4" << "12ab" << "Invalid format";
        // The minimum applies only to a value that is there: an empty optional number passes,
        // while "1234" in the next row is 4 of 12 characters and fails.
        QTest::newRow("optional with minimum, empty") << "en" << "bank_card" << "CARD_NUMBER" << "" << "";
        QTest::newRow("optional with minimum, short") << "es" << "bank_card" << "CARD_NUMBER" << "1234"
                                                      << "Al menos 12 caracteres";
        QTest::newRow("email") << "en" << "email" << "EMAIL" << "not-an-email" << "Invalid format";
        QTest::newRow("required in Spanish") << "es" << "secure_note" << "TITLE" << " " << "Obligatorio";
    }
    void validation()
    {
        QFETCH(QString, language);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, error);
        store().setLanguage(language);
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, type);
        // Nothing is typed for the row about an empty field, which stays as the form created it.
        if (!text.isEmpty())
            this->type(page, key, text);
        click(page->saveButton());
        // Read straight after the click: the checks run before anything is sent, so there is no
        // request to wait for. No error is turned into an empty text to match the table.
        QCOMPARE(page->fieldError(key).value_or(QString()), error);
        if (!error.isEmpty()) {
            GuestField *f = page->fieldWidget(key);
            QCOMPARE(f->errorText().value_or(QString()), error);
            // Typing clears the error.
            QTest::keyClicks(f->editor(), QStringLiteral("x"));
            // The error goes with the first key, before the value is valid again; it returns only
            // if the next save finds fault again.
            QVERIFY(!page->fieldError(key));
            QVERIFY(!page->fieldWidget(key)->errorText());
        }
        QVERIFY(!closed() || error.isEmpty());
    }

    void tooLongStoredValueInSpanish()
    {
        store().setLanguage(QStringLiteral("es"));
        storeKey();
        // 40 characters where the form allows 32. It can be stored because storedEntry() goes
        // round the form.
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", QString(40, u'n')}});
        PwdEdit2Page *page = open(e);
        // Loading must not cut the value: the member sees all 40 characters and the save refuses
        // them, instead of losing 8 of them unnoticed.
        QCOMPARE(page->fieldText(QStringLiteral("SSID")).size(), 40);
        click(page->saveButton());
        QCOMPARE(page->fieldError(QStringLiteral("SSID")), std::optional<QString>(QStringLiteral("Máximo 32 caracteres")));
        QVERIFY(backend.server().requestsTo(kPost).isEmpty());
        shoot(QStringLiteral("pwd_edit_errors"), QStringLiteral("es"));
    }

    void selects()
    {
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("device"));
        // A required select has no "None" chip; saving without a choice fails under it.
        QList<PwdChoiceChip *> chips = page->chipsOf(QStringLiteral("DEVICE_TYPE"));
        // Five choices, with "Phone" first. The optional select further down also has five chips,
        // but there the first is "None".
        QCOMPARE(chips.size(), 5);
        QCOMPARE(chips.first()->label(), QStringLiteral("Phone"));
        click(page->saveButton());
        QCOMPARE(page->fieldError(QStringLiteral("DEVICE_TYPE")), std::optional<QString>(QStringLiteral("Required")));
        QVERIFY(page->findChild<QWidget *>("error_DEVICE_TYPE"));
        // The chips are asked for again after each change instead of being kept, so the test does
        // not rely on the old widgets still being there.
        click(page->chipsOf(QStringLiteral("DEVICE_TYPE")).at(2));
        QCOMPARE(page->fieldText(QStringLiteral("DEVICE_TYPE")), QStringLiteral("Computer"));
        QVERIFY(!page->fieldError(QStringLiteral("DEVICE_TYPE")));
        // Choosing it again keeps it.
        click(page->chipsOf(QStringLiteral("DEVICE_TYPE")).at(2));
        QCOMPARE(page->fieldText(QStringLiteral("DEVICE_TYPE")), QStringLiteral("Computer"));
        QVERIFY(page->chipsOf(QStringLiteral("DEVICE_TYPE")).at(2)->isSelected());
        // An optional select starts on "None" and goes back to it.
        page->changeType();
        choose(page, QStringLiteral("wifi"));
        chips = page->chipsOf(QStringLiteral("SECURITY"));
        QCOMPARE(chips.size(), 5);
        QCOMPARE(chips.first()->label(), QStringLiteral("None"));
        // An optional select with nothing stored shows "None" as chosen, so no choice is visible
        // as such.
        QVERIFY(chips.first()->isSelected());
        click(chips.at(2));
        QCOMPARE(page->fieldText(QStringLiteral("SECURITY")), QStringLiteral("WPA2"));
        click(page->chipsOf(QStringLiteral("SECURITY")).first());
        // "None" stores an empty text, not its label.
        QCOMPARE(page->fieldText(QStringLiteral("SECURITY")), QString());
    }

    void unknownStoredOptionIsKept()
    {
        storeKey();
        // "WPA2-Enterprise" is not among the choices, as another client of the family might have
        // stored it.
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}, {"SECURITY", "WPA2-Enterprise"}});
        PwdEdit2Page *page = open(e);
        // Not even "None" may look chosen, since that would tell the member that nothing is
        // stored.
        for (PwdChoiceChip *chip : page->chipsOf(QStringLiteral("SECURITY")))
            QVERIFY2(!chip->isSelected(), qPrintable(chip->label()));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        // No chip was touched, so the value goes back as held though the form could not show it.
        QCOMPARE(valuesOf(lastPost())["SECURITY"], QStringLiteral("WPA2-Enterprise"));
    }

    void deleteSpinnerWhileDeleting()
    {
        storeKey();
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}});
        const QByteArray path = "/api/app/deletePwd/" + e.keyPwd.toLatin1();
        // The route contains the entry's key, so only the deletion of this entry is held.
        backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        PwdEdit2Page *page = open(e);
        click(page->findChild<QWidget *>("delete"));
        answer(true);
        QTRY_VERIFY(page->isDeleting());
        QTRY_VERIFY(page->findChild<QWidget *>("deleteSpinner"));
        QVERIFY(!page->saveButton()->isEnabled());
        // Saving waits for the delete to end.
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        // Checked by the shortcut as well, because it does not go through the disabled button.
        QVERIFY(!page->isSaving());
        // Released once it is held: on a loaded machine the request can
        // reach the stand-in after the spinner shows.
        QTRY_VERIFY(!backend.server().requestsTo(path).isEmpty());
        // The number of requests let go; 1 also shows that the deletion was sent only once.
        QCOMPARE(backend.server().release(path), 1);
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        QVERIFY(backend.server().requestsTo(kPost).isEmpty());
    }

    void frenchSelectsStoreEnglish()
    {
        store().setLanguage(QStringLiteral("fr"));
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("bank_account"));
        type(page, QStringLiteral("BANK"), QStringLiteral("Banque Populaire"));
        QList<PwdChoiceChip *> chips = page->chipsOf(QStringLiteral("ACCOUNT_TYPE"));
        // Index 1 is the first real choice, as "Aucun" comes before it in an optional select.
        QCOMPARE(chips.at(1)->label(), QStringLiteral("Compte courant"));
        QCOMPARE(chips.first()->label(), QStringLiteral("Aucun"));
        click(chips.at(1));
        shoot(QStringLiteral("pwd_edit_bank_account"), QStringLiteral("fr"));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        // The label is translated, the stored value is not, so members with different languages
        // read the same entry.
        QCOMPARE(valuesOf(lastPost())["ACCOUNT_TYPE"], QStringLiteral("Checking"));
    }

    // ---- an existing entry ----

    void editingLoadsAndSaves()
    {
        storeKey();
        // Six values that the form cannot hold one to one: a sealed text in a field kept in clear,
        // one code twice, and a code the form does not know.
        const PwdModel e = storedEntry(QStringLiteral("website"), {{"URL", kHunter2}, // encrypted, not by the table
                                                                   {"LOGIN", "old@example.com"},
                                                                   {"LOGIN", "ana@example.com"},
                                                                   {"PASSWORD", kHunter2},
                                                                   {"NOTES", "notes"},
                                                                   {"STRAY", "kept"}});
        PwdEdit2Page *page = open(e);
        QCOMPARE(page->lock(), PwdEdit2Page::Lock::none);
        QVERIFY(page->isEdit());
        QCOMPARE(page->type()->code, QStringLiteral("website"));
        QVERIFY(!page->findChild<QWidget *>("changeType"));
        QVERIFY(page->findChild<QWidget *>("delete"));
        // Opened because of its "enc1:" mark, although the field itself is not one that gets
        // sealed.
        QCOMPARE(page->fieldText(QStringLiteral("URL")), QStringLiteral("hunter2"));
        // Of two values under one code the form shows the last.
        QCOMPARE(page->fieldText(QStringLiteral("LOGIN")), QStringLiteral("ana@example.com"));
        QCOMPARE(page->fieldText(QStringLiteral("PASSWORD")), QStringLiteral("hunter2"));
        QVERIFY(page->fieldWidget(QStringLiteral("PASSWORD"))->isObscure());
        QVERIFY(!page->isDirty());
        shoot(QStringLiteral("pwd_edit_existing"));
        // Typed away and back again: not changed.
        type(page, QStringLiteral("LOGIN"), QStringLiteral("x"));
        QVERIFY(page->isDirty());
        QTest::keyClick(page->fieldWidget("LOGIN")->editor(), Qt::Key_Backspace);
        // Whether the form is unsaved is judged by comparing the texts with those it opened with,
        // not by whether a key was pressed.
        QVERIFY(!page->isDirty());
        // Clearing an optional field removes its value.
        clear(page, QStringLiteral("NOTES"));
        QVERIFY(page->isDirty());
        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        const Json body = lastPost();
        QCOMPARE(str(body["keyPwd"]), e.keyPwd);
        const QMap<QString, QString> values = valuesOf(body);
        // Four codes, since the map folds the two logins into one; the five values behind them are
        // counted below.
        QCOMPARE(values.keys(), QStringList({"LOGIN", "PASSWORD", "STRAY", "URL"}));
        // Untouched: as held, whatever the field's flag and code.
        QCOMPARE(values["URL"], kHunter2);
        QCOMPARE(values["PASSWORD"], kHunter2);
        QCOMPARE(values["STRAY"], QStringLiteral("kept"));
        // The login typed back is the member's: it replaces the value the
        // form showed (the last of its code); the earlier one stays.
        QCOMPARE(body["lstValues"].size(), size_t(5));
        QCOMPARE(str(body["lstValues"][1]["value"]), QStringLiteral("old@example.com"));
        QCOMPARE(str(body["lstValues"][2]["value"]), QStringLiteral("ana@example.com"));
        QCOMPARE(str(body["createdAt"]), QString::fromStdString(e.toJson()["createdAt"].get<std::string>()));
        // The editor works on a copy, so the caller's entry still has its six values even after a
        // save.
        QCOMPARE(e.lstValues.size(), 6); // the given entry is unchanged
    }

    // An edit is applied onto the entry as the service holds it, once the
    // editor's copy may be older than that: after an earlier change of the
    // entry that the save waited for, or that was under way when the editor
    // opened, or after its own save whose result stayed unknown. The field
    // changed on the service meanwhile keeps the service's value, in its
    // stored form. When the vault cannot be read at its turn nothing is sent,
    // the reason shows and the edit stays (the next save reads it again);
    // when the entry was deleted meanwhile, nothing is sent and the member is
    // told by name that the save was not made, at every press.
    void editGoesOntoTheHeldEntry_data()
    {
        // The three roads are the ways in which the editor's copy can be behind the service, and
        // in each of them the save must start from the entry held there.
        QTest::addColumn<int>("road"); // 0: waited, 1: opened while under way, 2: own save not known
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("waited for an earlier change") << 0 << false << false;
        QTest::newRow("opened while an earlier change was under way") << 1 << false << false;
        QTest::newRow("after its own save whose result stayed unknown") << 2 << false << false;
        QTest::newRow("waited, the vault unreadable at its turn") << 0 << false << true;
        QTest::newRow("waited, the entry deleted meanwhile") << 0 << true << false;
        QTest::newRow("opened while under way, the entry deleted meanwhile") << 1 << true << false;
    }
    void editGoesOntoTheHeldEntry()
    {
        QFETCH(int, road);
        QFETCH(bool, deleted);
        QFETCH(bool, readFails);
        storeKey();
        auto &server = backend.server();
        const QByteArray vault = "/api/app/getPwds/";
        const QString before = sealedText(QStringLiteral("Under the mat"));
        const PwdModel e =
            storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}, {"LOCATION", "Attic"}, {"NOTES", before}});
        // The other change to the notes, sealed once here. The same sealed text must come back in
        // the request, which shows that it was not opened and sealed again.
        const QString notes = sealedText(QStringLiteral("At the neighbour's"));
        // What the service comes to hold meanwhile.
        const auto changedOnService = [&] {
            if (deleted) {
                QVERIFY(!awaitTask(AppService().deletePwd(e.keyPwd)).error);
            } else {
                std::optional<PwdModel> now = heldEntry(e.keyPwd);
                QVERIFY(now);
                for (LabelModel &v : now->lstValues)
                    if (v.code == QLatin1String("NOTES"))
                        v.value = notes;
                QVERIFY(!awaitTask(AppService().postPwd(*now)).key.isEmpty());
            }
            server.clearRequests();
        };
        const auto edit = [&](PwdEdit2Page *page) {
            clear(page, QStringLiteral("LOCATION"));
            type(page, QStringLiteral("LOCATION"), QStringLiteral("Cellar"));
        };
        std::unique_ptr<change::Change> earlier;
        if (road != 2) {
            // Uses the editor's own name for changes of this entry, "vault:" and the key, so the
            // two take turns. Under another name the save would not wait.
            earlier = std::make_unique<change::Change>(QStringLiteral("vault:") + e.keyPwd,
                                                       QStringLiteral("The earlier change"), QPointer<QObject>());
            // Takes the turn and keeps it until settle() below. Without it the editor's save would
            // go out at once.
            QVERIFY(awaitTask(earlier->turn()));
        }
        PwdEdit2Page *page = open(e);
        edit(page);
        // Only here is the save pressed while the earlier change lasts. On road 1 the editor
        // merely opens during it and is saved afterwards.
        if (road == 0) {
            click(page->saveButton());
            QTRY_COMPARE(notice(), change::t(QStringLiteral("waiting")));
            server.waitUntilQuiet(100);
            QCOMPARE(server.requestsTo(kPost).size(), 0);
        }
        if (road == 2) {
            // The entry read, the save taken by the service and its reply
            // lost, the vault not read after it.
            server.setBehaviour(kPost, standin::Behaviour::holdRouteThenClose());
            click(page->saveButton());
            QTRY_COMPARE(server.requestsTo(kPost).size(), 1);
            // Set only once the save has arrived, so a read the editor makes before sending still
            // succeeds and only the one after the loss fails.
            server.setBehaviour(vault, standin::Behaviour::answer(500, "{}"));
            QCOMPARE(server.release(kPost), 1);
            QTRY_VERIFY(!page->isSaving());
            QVERIFY(!closed());
            server.clearBehaviours();
        }
        changedOnService();
        QString unreadable;
        if (readFails) {
            server.setBehaviour(vault, standin::Behaviour::answer(500, "{}"));
            // The text expected is taken from the same failing read made here, so the test does
            // not depend on its wording.
            unreadable = awaitTask(AppService().getPwdsChecked()).message;
            QVERIFY(!unreadable.isEmpty());
            server.clearRequests();
        }
        if (earlier) {
            // Ends the earlier change as done, which passes the turn to the waiting save. The
            // service must have been changed before this, or the save could read the old entry.
            awaitTask(change::settle(*earlier, change::Fate::Done, {}, std::nullopt));
            earlier.reset();
        }
        // On road 0 the save was pressed above and goes on by itself now that its turn has come.
        if (road != 0)
            click(page->saveButton());
        if (deleted || readFails) {
            // Nothing was sent; the reason shows and the edit stays.
            const QString shown = readFails ? unreadable : QStringLiteral("The password \u201CHome\u201D: not done.");
            // The first pass looks at the save already pressed, the second at the press made at
            // the end of the first, which must find the same reason again.
            for (int press = 0; press < 2; ++press) {
                QTRY_VERIFY(!page->isSaving());
                QTRY_COMPARE(nav->noticeMessage(), shown);
                QVERIFY(!closed());
                QCOMPARE(page->fieldText(QStringLiteral("LOCATION")), QStringLiteral("Cellar"));
                QVERIFY(page->isDirty());
                QCOMPARE(server.requestsTo(kPost).size(), 0);
                if (press == 0) {
                    // Taken away so that the second pass can only see a notice shown anew.
                    nav->hideNotice();
                    click(page->saveButton());
                }
            }
            if (deleted) {
                QVERIFY(!heldEntry(e.keyPwd));
                return;
            }
            // Once the vault can be read, the save reads it again first.
            server.clearBehaviours();
            click(page->saveButton());
        }
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        QCOMPARE(server.requestsTo(kPost).size(), 1);
        const QMap<QString, QString> sent = valuesOf(lastPost());
        QCOMPARE(sent.value(QStringLiteral("SSID")), QStringLiteral("Home"));
        QCOMPARE(sent.value(QStringLiteral("LOCATION")), QStringLiteral("Cellar"));
        // The texts are compared as stored: the same words sealed again would differ.
        QCOMPARE(sent.value(QStringLiteral("NOTES")), notes); // as held, not sealed again
        const std::optional<PwdModel> now = heldEntry(e.keyPwd);
        QVERIFY(now);
        QCOMPARE(now->lstValues.size(), 3);
    }

    // A field saved with its reply lost (the service took it) and the vault
    // not read after it, then set back to the value the editor opened with:
    // it is still the member's edit, and the next save sends it, whatever
    // the field's kind (text, a choice, a secret sealed at each save).
    void aFieldSetBackAfterALostSaveIsSent_data()
    {
        // One row for each way of comparing a field: a plain text, a choice made by chips, and a
        // secret whose stored form changes with each save.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("changed");
        QTest::newRow("text") << QStringLiteral("LOCATION") << QStringLiteral("Cellar");
        QTest::newRow("choice") << QStringLiteral("SECURITY") << QStringLiteral("WPA3");
        QTest::newRow("secret") << QStringLiteral("PASSWORD") << QStringLiteral("Changed");
    }
    void aFieldSetBackAfterALostSaveIsSent()
    {
        QFETCH(QString, key);
        QFETCH(QString, changed);
        storeKey();
        auto &server = backend.server();
        const QByteArray vault = "/api/app/getPwds/";
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"},
                                                                {"LOCATION", "Attic"},
                                                                {"SECURITY", "WPA2"},
                                                                {"PASSWORD", sealedText(QStringLiteral("Opened"))}});
        // The values as the form shows them, so the password is written in clear here.
        const QMap<QString, QString> opened{
            {"LOCATION", "Attic"}, {"SECURITY", "WPA2"}, {"PASSWORD", "Opened"}};
        // What the service holds of the field, opened when sealed.
        const auto held = [&] {
            const std::optional<PwdModel> now = heldEntry(e.keyPwd);
            QString value;
            if (now)
                for (const LabelModel &v : now->lstValues)
                    if (v.code == key)
                        value = v.value.startsWith(QLatin1String("enc1:")) ? decrypt(v.value) : v.value;
            return value;
        };
        PwdEdit2Page *page = open(e);
        // Sets the field as a member would, by its chip or its keys. The chips are found by their
        // labels, which in English are the stored values.
        const auto set = [&](const QString &value) {
            if (key == QLatin1String("SECURITY")) {
                for (PwdChoiceChip *chip : page->chipsOf(key))
                    if (chip->label() == value) {
                        click(chip);
                        // Leaves the loop at once, because the click may replace the chips it runs
                        // over.
                        break;
                    }
            } else {
                clear(page, key);
                type(page, key, value);
            }
            QCOMPARE(page->fieldText(key), value);
        };
        set(changed);
        // The service takes the save; its reply is lost, and the vault read
        // after it fails.
        server.setBehaviour(kPost, standin::Behaviour::holdRouteThenClose());
        click(page->saveButton());
        QTRY_COMPARE(server.requestsTo(kPost).size(), 1);
        // After the save has arrived, so the editor's look at the vault fails and it cannot learn
        // that the change was made.
        server.setBehaviour(vault, standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release(kPost), 1);
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(!closed());
        QVERIFY2(notice().startsWith(QStringLiteral("The connection was lost")), qPrintable(notice()));
        server.clearBehaviours();
        // The service has moved on while the editor still believes in the old value. That is what
        // makes setting the field back a real change.
        QCOMPARE(held(), changed);
        // Set back and saved: the service holds the value the editor opened with.
        set(opened.value(key));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        // The lost save and this one. Had the field been taken for unchanged, "Cellar" or its like
        // would have stayed on the service.
        QCOMPARE(server.requestsTo(kPost).size(), 2);
        // For the secret this holds after opening it; its sealed form is a new one.
        QCOMPARE(held(), opened.value(key));
    }

    // An entry whose note the service holds in a form the editor's box
    // shows rewritten (a CR LF line break, a no-break space), sealed: the
    // member changes only the location. The note is not the member's: it
    // goes back as held, not opened and sealed again, and another member's
    // note, saved while the editor was open, stays.
    void anUntouchedNoteGoesBackAsHeld_data()
    {
        // Both notes come back from the editor's box in a form other than the stored one, so
        // comparing the box with the stored text would wrongly find an edit.
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("changedMeanwhile");
        const QString crlf = QStringLiteral("Under the mat\r\nLeft side");
        const QString nbsp = QStringLiteral("Under the\u00A0mat");
        QTest::newRow("CR LF") << crlf << false;
        QTest::newRow("CR LF, another member's note meanwhile") << crlf << true;
        QTest::newRow("no-break space") << nbsp << false;
        QTest::newRow("no-break space, another member's note meanwhile") << nbsp << true;
    }
    void anUntouchedNoteGoesBackAsHeld()
    {
        QFETCH(QString, note);
        QFETCH(bool, changedMeanwhile);
        storeKey();
        auto &server = backend.server();
        const QString sealed = sealedText(note);
        const PwdModel e =
            storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}, {"LOCATION", "Attic"}, {"NOTES", sealed}});
        PwdEdit2Page *page = open(e);
        QString held = sealed;
        if (changedMeanwhile) {
            // From here on the other member's note is what the service holds and what has to be
            // sent, not the one the editor opened with.
            held = sealedText(QStringLiteral("At the neighbour's"));
            std::optional<PwdModel> now = heldEntry(e.keyPwd);
            QVERIFY(now);
            for (LabelModel &v : now->lstValues)
                if (v.code == QLatin1String("NOTES"))
                    v.value = held;
            QVERIFY(!awaitTask(AppService().postPwd(*now)).key.isEmpty());
            // The other member's save must not count as the editor's.
            server.clearRequests();
        }
        clear(page, QStringLiteral("LOCATION"));
        type(page, QStringLiteral("LOCATION"), QStringLiteral("Cellar"));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(server.requestsTo(kPost).size(), 1);
        const QMap<QString, QString> sent = valuesOf(lastPost());
        QCOMPARE(sent.value(QStringLiteral("LOCATION")), QStringLiteral("Cellar"));
        // Compared in its sealed form: a note opened and sealed again would read the same but fail
        // here.
        QCOMPARE(sent.value(QStringLiteral("NOTES")), held);
    }

    // An entry as another client of the family may hold it, with what the
    // form does not show or would show rewritten. The member changes only
    // Notes in the editor, or presses the star on the entry's page; while
    // the screen was open another member changed a value the member does not
    // touch. What is sent is the entry as the service holds it at the send
    // with only the member's act applied (and the editor's "updatedAt", set
    // at the send, in UTC): every other key and value goes back as held, in
    // its own form and place. The star's rows are those of the entry's keys
    // beside its values list, which the star leaves as held too.
    void aSaveSendsTheHeldEntryWithOnlyTheMembersAct_data()
    {
        QTest::addColumn<QString>("quirk");
        QTest::addColumn<bool>("star");
        // These four concern the list of values and are tried with the editor only. The four in
        // the next list are tried with the star too, which makes 4 + 2 x 4 = 12 rows.
        const QList<std::pair<const char *, const char *>> values{
            {"a value under a code the form does not list", "unlisted"},
            {"two values of one code", "twice"},
            {"a sealed value in a field kept in clear", "sealedInClear"},
            {"a clear value in a field kept sealed", "clearInSealed"},
        };
        const QList<std::pair<const char *, const char *>> keys{
            {"a key the client does not know", "unknownKey"},
            {"a value with a key of its own", "valueKey"},
            {"a date in its own spelling", "dateSpelling"},
            {"a list held as null", "nullList"},
        };
        for (const auto &[name, quirk] : values)
            QTest::newRow(qPrintable(QStringLiteral("%1, Notes edited").arg(QLatin1String(name))))
                << QString::fromLatin1(quirk) << false;
        for (const auto &[name, quirk] : keys) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Notes edited").arg(QLatin1String(name))))
                << QString::fromLatin1(quirk) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, the star").arg(QLatin1String(name))))
                << QString::fromLatin1(quirk) << true;
        }
    }
    void aSaveSendsTheHeldEntryWithOnlyTheMembersAct()
    {
        QFETCH(QString, quirk);
        QFETCH(bool, star);
        storeKey();
        auto &server = backend.server();
        const PwdModel stored = storedEntry(QStringLiteral("website"), {{"URL", "example.com"},
                                                                        {"LOGIN", "ana@example.com"},
                                                                        {"USERNAME", "ana"},
                                                                        {"PASSWORD", kHunter2},
                                                                        {"NOTES", "Old notes"}});
        // The entry as the stand-in holds it, changed by `change` first.
        const auto onService = [&](const std::function<void(Json &)> &change) {
            return backend.withData([&](standin::FamilyData &d) {
                for (Json &p : d.pwds)
                    if (str(p["keyPwd"]) == stored.keyPwd) {
                        change(p);
                        return p;
                    }
                return Json();
            });
        };
        // The first value of the code, by reference so that it can be changed in place. An unknown
        // code gives the first value of the list, so ask only for codes that are there.
        const auto value = [](Json &p, const char *code) -> Json & {
            for (Json &v : p["lstValues"])
                if (v["code"] == code)
                    return v;
            return p["lstValues"][0];
        };
        // Exactly one oddity is put in per row, before the entry is read, so the screen opens on
        // it.
        const Json opened = onService([&](Json &p) {
            Json &list = p["lstValues"];
            if (quirk == QLatin1String("unlisted"))
                list.push_back(Json{{"code", "SECURITY_QUESTION"}, {"value", sealedText(QStringLiteral("Rex")).toStdString()}});
            else if (quirk == QLatin1String("twice"))
                list.insert(list.begin() + 1, Json{{"code", "LOGIN"}, {"value", "old@example.com"}});
            else if (quirk == QLatin1String("sealedInClear"))
                value(p, "URL")["value"] = sealedText(QStringLiteral("example.com")).toStdString();
            else if (quirk == QLatin1String("clearInSealed"))
                list.push_back(Json{{"code", "BACKUP_CODES"}, {"value", "1111\n2222"}});
            else if (quirk == QLatin1String("unknownKey"))
                p["reminder"] = Json{{"every", "year"}, {"from", "2025-01-31"}};
            else if (quirk == QLatin1String("valueKey"))
                value(p, "LOGIN")["label"] = "Work";
            else if (quirk == QLatin1String("dateSpelling"))
                p["createdAt"] = "2024-03-01T10:00:00+01:00";
            else if (quirk == QLatin1String("nullList"))
                p["sharedKeyUsers"] = nullptr;
        });
        QVERIFY(opened.is_object());
        // Read through the client's own model, as the screens get it, so whatever the model drops
        // is already missing from the copy they are given.
        const std::optional<PwdModel> entry = heldEntry(stored.keyPwd);
        QVERIFY(entry);
        QPointer<PwdView2Page> view;
        QPointer<PwdEdit2Page> editor;
        if (star)
            view = openView(*entry);
        else
            editor = open(*entry);
        // Another member's change meanwhile.
        const Json held = onService([&](Json &p) { value(p, "USERNAME")["value"] = "ana.b"; });
        server.clearRequests();
        if (star) {
            QVERIFY(hbtest::clickButton(view->findChild<QAbstractButton *>("favorite")));
            QTRY_VERIFY(!view->isBusy());
            // The page has to show the star as well, not only send it.
            QVERIFY(view->entry().isFavorite);
        } else {
            clear(editor, QStringLiteral("NOTES"));
            type(editor, QStringLiteral("NOTES"), QStringLiteral("New notes"));
            click(editor->saveButton());
            QTRY_VERIFY(closed());
            QCOMPARE(closedWith(), std::optional<bool>(true));
        }
        QCOMPARE(server.requestsTo(kPost).size(), 1);
        const Json sent = lastPost();
        // Starts from the whole entry as held after the other member's change; only what the act
        // may alter is changed below.
        Json expected = held;
        // Both dates of an entry go in UTC: the creation time as held, the
        // same moment.
        if (quirk == QLatin1String("dateSpelling"))
            expected["createdAt"] = "2024-03-01T09:00:00.000Z";
        if (star) {
            // The star changes this one key. "updatedAt" is not replaced for it, so it must go
            // back as held.
            expected["isFavorite"] = true;
        } else {
            // The notes of a website are kept in clear, so they are compared without opening.
            value(expected, "NOTES")["value"] = "New notes";
            const QString updated = str(sent["updatedAt"]);
            QVERIFY2(updated.endsWith(u'Z') && DateTime::parse(updated), qPrintable(updated));
            // The time of the send cannot be known beforehand, so it is checked for its form above
            // and then taken over from the request.
            expected["updatedAt"] = sent["updatedAt"];
        }
        const QString difference = bodyDifference(sent, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A text that a field's length limit cuts is the member's edit as the
    // field shows it, whatever the act that brought it (a paste by the key
    // or the menu, a drop, a screen reader's insertion, replacement or set
    // value): the save sends what the field shows, sealed where the field
    // asks, never the value the editor opened with nor an empty one. For
    // the vault's Notes (4,000 characters), How to use (1,000), Backup codes
    // (2,000; one line while hidden, several once shown) and a line with a
    // limit (Location, 100).
    void aTextCutToItsLimitIsSentAsShown_data()
    {
        using hbtest::TextAct;
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<TextAct>("act");
        const struct {
            const char *type, *key;
        } fields[] = {{"wifi", "NOTES"}, {"physical_code", "INSTRUCTIONS"}};
        // The two text areas are tried with every way of bringing text in; the rows after them
        // take only some of the ways.
        for (const auto &f : fields)
            for (const TextAct act : hbtest::allTextActs())
                QTest::addRow("%s, %s", f.key, hbtest::textActName(act))
                    << QString::fromLatin1(f.type) << QString::fromLatin1(f.key) << false << act;
        for (const TextAct act : {TextAct::pasteKey, TextAct::readerReplacesAll})
            QTest::addRow("BACKUP_CODES shown, %s", hbtest::textActName(act))
                << QStringLiteral("email") << QStringLiteral("BACKUP_CODES") << true << act;
        // Lines, which Qt's own line input corrects.
        for (const TextAct act : {TextAct::pasteKey, TextAct::drop, TextAct::readerSetsValue})
            QTest::addRow("LOCATION, %s", hbtest::textActName(act))
                << QStringLiteral("wifi") << QStringLiteral("LOCATION") << false << act;
        QTest::addRow("BACKUP_CODES hidden, %s", hbtest::textActName(TextAct::pasteKey))
            << QStringLiteral("email") << QStringLiteral("BACKUP_CODES") << false << TextAct::pasteKey;
    }
    void aTextCutToItsLimitIsSentAsShown()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(bool, reveal);
        QFETCH(hbtest::TextAct, act);
        storeKey();
        const PwdField *field = nullptr;
        // The limit and the kind are taken from the type table, so the test follows when a limit
        // there is changed.
        for (const PwdType &t : pwdTypes())
            if (t.code == type)
                for (const PwdField &f : t.fields)
                    if (f.key == key)
                        field = &f;
        QVERIFY(field && field->maxLength);
        const int max = *field->maxLength;
        // A hidden text area is shown as a single line until it is revealed, so the same field can
        // be either.
        const bool multi = field->kind == pwdkind::textArea && (!field->hidden || reveal);
        const QString opened = QStringLiteral("Held before");
        // Sealed for all rows, also for LOCATION, which is kept in clear: the form opens any value
        // with the mark.
        QList<std::pair<QString, QString>> values{{key, sealedText(opened)}};
        // Fills the other fields that each type needs, so the save is not stopped by a check that
        // has nothing to do with the limit.
        if (type == QLatin1String("wifi"))
            values.append({QStringLiteral("SSID"), QStringLiteral("Home")});
        else if (type == QLatin1String("physical_code"))
            values.append({{QStringLiteral("KIND"), QStringLiteral("Safe")},
                           {QStringLiteral("CODE"), sealedText(QStringLiteral("1234"))}});
        else
            values.append({QStringLiteral("EMAIL"), QStringLiteral("ana@example.com")});
        const PwdModel e = storedEntry(type, values);
        // Longer than the limit: lines for a box of several lines, words for one.
        QString longer;
        // Goes on until the text is more than 50 characters over the limit; for a limit of 100 it
        // ends with at least 151.
        for (int i = 1; longer.size() <= max + 50; ++i)
            longer += multi ? QStringLiteral("Line %1 of the pasted text\n").arg(i)
                            : QStringLiteral("word%1 ").arg(i);

        PwdEdit2Page *page = open(e);
        if (reveal)
            click(page->findChild<QWidget *>(QStringLiteral("reveal_") + key));
        // Fetched after the reveal, which puts a text area in place of the line.
        GuestField *input = page->fieldWidget(key);
        QVERIFY(input);
        QCOMPARE(input->isMultiLine(), multi);
        QCOMPARE(input->text(), opened);
        // The acts that insert do so at the caret, and the text expected below has the pasted part
        // behind "Held before".
        hbtest::caretToEnd(input->editor());
        QVERIFY(hbtest::bringText(input->editor(), act, longer));
        const QString shown = input->text();
        // An insertion keeps the 11 characters of "Held before", so with a limit of 100 only 89 of
        // the new text fit; a replacement gets all 100.
        QCOMPARE(shown, hbtest::replacesAll(act) ? longer.left(max) : (opened + longer).left(max));

        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        // Sent as shown (a text value trimmed, as every one).
        const QString sent = valuesOf(lastPost()).value(key);
        // The cut can fall just behind a space or a line break, which the save trims away, hence
        // the trimming on the expected side.
        QCOMPARE(field->encrypted ? decrypt(sent) : sent, shown.trimmed());
        if (field->encrypted)
            QVERIFY(sent.startsWith(QLatin1String("enc1:")));
    }

    void backupCodesAreEncrypted()
    {
        storeKey();
        // The codes are stored in clear although the field is one that gets sealed, as an older or
        // other client might have left them.
        const PwdModel e = storedEntry(QStringLiteral("website"), {{"PASSWORD", kHunter2}, {"BACKUP_CODES", "1111\n2222"}});
        PwdEdit2Page *page = open(e);
        // Masked: one line; shown: a text area.
        QVERIFY(page->fieldWidget("BACKUP_CODES")->lineEdit());
        // After this the field is another widget, so it is fetched again below.
        click(page->actionButton(QStringLiteral("BACKUP_CODES"), QStringLiteral("reveal")));
        QVERIFY(page->isRevealed(QStringLiteral("BACKUP_CODES")));
        GuestField *codes = page->fieldWidget("BACKUP_CODES");
        QVERIFY(codes->textEdit());
        QCOMPARE(codes->textEdit()->toPlainText(), QStringLiteral("1111\n2222"));
        QVERIFY(codes->minimumLines() == 3 && codes->maximumLines() == 6);
        // The codes held in clear are the member's once typed in: sealed.
        codes->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(codes->textEdit(), QStringLiteral("3"));
        click(page->saveButton());
        QTRY_VERIFY(closed());
        QCOMPARE(decrypt(valuesOf(lastPost())["BACKUP_CODES"]), QStringLiteral("1111\n22223"));
    }

    void deleteAsksFirst()
    {
        storeKey();
        const PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}});
        PwdEdit2Page *page = open(e);
        click(page->findChild<QWidget *>("delete"));
        QTRY_COMPARE(questionTitle(), QStringLiteral("Delete this password?"));
        shoot(QStringLiteral("pwd_edit_delete_question"));
        answer(false);
        QTRY_COMPARE(nav->top(), page);
        // Answering no must send nothing; only the second round, answered with yes, may.
        QVERIFY(backend.server().requestsTo("/api/app/deletePwd/" + e.keyPwd.toLatin1()).isEmpty());
        click(page->findChild<QWidget *>("delete"));
        answer(true);
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
        QCOMPARE(backend.server().requestsTo("/api/app/deletePwd/" + e.keyPwd.toLatin1()).size(), 1);
        QCOMPARE(notice(), QStringLiteral("Password deleted"));
        for (const PwdModel &left : awaitTask(AppService().getPwds()))
            QVERIFY(left.keyPwd != e.keyPwd);
    }

    void refusedDeleteStays()
    {
        storeKey();
        PwdModel e = storedEntry(QStringLiteral("wifi"), {{"SSID", "Home"}});
        // Status 200 with an error inside: the reply's flag decides, not the status, and the empty
        // message is replaced by the editor's own.
        backend.server().setBehaviour("/api/app/deletePwd/" + e.keyPwd.toLatin1(),
                                      standin::Behaviour::answer(200, R"({"error":true,"message":""})"));
        PwdEdit2Page *page = open(e);
        click(page->findChild<QWidget *>("delete"));
        answer(true);
        QTRY_COMPARE(notice(), QStringLiteral("Unable to delete. Check your connection and try again."));
        QTRY_VERIFY(!page->isDeleting());
        // The button is back in place of the spinner, so the member can try again.
        QVERIFY(page->findChild<QWidget *>("delete"));
        QVERIFY(!closed());
    }

    // ---- leaving ----

    void backAsksOnlyAfterTyping()
    {
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        // Choosing a type is not an edit, so back leaves at once and asks nothing.
        QVERIFY(!page->isDirty());
        click(page->findChild<QWidget *>("back"));
        QTRY_VERIFY(closed());
        QVERIFY(!closedWith());

        page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("LOCATION"), QStringLiteral("A"));
        QVERIFY(page->isDirty());
        click(page->findChild<QWidget *>("back"));
        QTRY_COMPARE(questionTitle(), QStringLiteral("Leave without saving?"));
        shoot(QStringLiteral("pwd_edit_discard"));
        answer(false);
        // Answering no brings the same editor back to the top, not a new one.
        QTRY_COMPARE(nav->top(), page);
        // Escape asks the same.
        nav->back();
        QTRY_COMPARE(questionTitle(), QStringLiteral("Leave without saving?"));
        answer(true);
        QTRY_VERIFY(closed());
        QVERIFY(!closedWith());
        // Leaving without saving must not send anything, though the form held a text.
        QVERIFY(backend.server().requestsTo(kPost).isEmpty());
    }

    void changeTypeDropsTextsOnNextChoice()
    {
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("SSID"), QStringLiteral("Home"));
        click(page->findChild<QWidget *>("changeType"));
        QVERIFY(!page->type());
        QVERIFY(page->findChild<QWidget *>("typePicker"));
        // On the picker there is no form and so nothing to lose; leaving from here asks no
        // question.
        QVERIFY(!page->isDirty());
        choose(page, QStringLiteral("wifi"));
        // The texts do not come back even when the same type is chosen again.
        QCOMPARE(page->fieldText(QStringLiteral("SSID")), QString());
    }

    void saveShortcutIgnoredOnPicker()
    {
        storeKey();
        PwdEdit2Page *page = open();
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_S, Qt::MetaModifier);
        // A short pause in which a save started wrongly would show.
        QTest::qWait(20);
        QVERIFY(!page->isSaving());
        QVERIFY(page->findChild<QWidget *>("typePicker"));
        QVERIFY(backend.server().requestsTo(kPost).isEmpty());
        // On the form, the Meta key variant saves too.
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("SSID"), QStringLiteral("Home"));
        QTest::keyClick(page->fieldWidget("SSID")->editor(), Qt::Key_S, Qt::MetaModifier);
        QTRY_VERIFY(closed());
        QCOMPARE(backend.server().requestsTo(kPost).size(), 1);
    }

    // ---- generator and clipboard ----

    void generatorFillsTwentyShownCharacters()
    {
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        // Secrets such as the password and the router's code offer the generator; a name such as
        // SSID does not.
        QVERIFY(page->actionButton(QStringLiteral("PASSWORD"), QStringLiteral("generate")));
        QVERIFY(page->actionButton(QStringLiteral("ROUTER_ADMIN"), QStringLiteral("generate")));
        QVERIFY(!page->actionButton(QStringLiteral("SSID"), QStringLiteral("generate")));
        click(page->actionButton(QStringLiteral("PASSWORD"), QStringLiteral("generate")));
        const QString generated = page->fieldText(QStringLiteral("PASSWORD"));
        QCOMPARE(generated.size(), 20);
        // Only characters of the generator's alphabet may occur. Its size is fixed below, so a
        // change of the alphabet has to be made here as well.
        for (const QChar c : generated)
            QVERIFY(PwdEdit2Page::passwordAlphabet().contains(c));
        // A generated password is shown at once, as the member has not seen it before.
        QVERIFY(page->isRevealed(QStringLiteral("PASSWORD")));
        GuestField *field = page->fieldWidget(QStringLiteral("PASSWORD"));
        QVERIFY(!field->isObscure());
        QCOMPARE(field->lineEdit()->text(), generated);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(PwdEdit2Page::passwordAlphabet().size(), 69);
        shoot(QStringLiteral("pwd_edit_generated"));
    }

    void copyClearsAfterThirtySeconds()
    {
        storeKey();
        PwdEdit2Page *page = open();
        choose(page, QStringLiteral("wifi"));
        GuestIconButton *copy = page->actionButton(QStringLiteral("PASSWORD"), QStringLiteral("copy"));
        // With the field empty there is nothing to copy. The button wakes up with the first text
        // typed, without being rebuilt, as the same pointer is used again below.
        QVERIFY(copy && !copy->isEnabled());
        type(page, QStringLiteral("PASSWORD"), QStringLiteral("s3cret"));
        QVERIFY(copy->isEnabled());
        click(copy);
        QCOMPARE(board->value, QStringLiteral("s3cret"));
        QCOMPARE(notice(), QStringLiteral("Copied. The clipboard will be cleared in 30 seconds."));
        // Copying a secret does not reveal it.
        QVERIFY(page->fieldWidget(QStringLiteral("PASSWORD"))->isObscure());
        // One millisecond short of the 30 seconds the notice promises: the secret must still be
        // there, and it goes with the next step.
        timers->advance(29999);
        QCOMPARE(board->value, QStringLiteral("s3cret"));
        timers->advance(1);
        QCOMPARE(board->value, QString());

        // A plain copy says so and arms nothing.
        type(page, QStringLiteral("SSID"), QStringLiteral("Home"));
        click(page->actionButton(QStringLiteral("SSID"), QStringLiteral("copy")));
        QCOMPARE(board->value, QStringLiteral("Home"));
        QCOMPARE(notice(), QStringLiteral("Copied"));
        // Only secrets start the timer, so a plain copy leaves none waiting.
        QCOMPARE(timers->pending(), 0);

        // Another text copied meanwhile is kept, also after the editor closed.
        click(page->actionButton(QStringLiteral("PASSWORD"), QStringLiteral("copy")));
        // Clearing looks at the clipboard first and takes away only its own text, so what was
        // copied since survives.
        board->setText(QStringLiteral("something else"));
        page->requestBack();
        answer(true);
        QTRY_VERIFY(closed());
        timers->advance(30000);
        QCOMPARE(board->value, QStringLiteral("something else"));

        // And a secret still there after the editor closed goes.
        page = open();
        choose(page, QStringLiteral("wifi"));
        type(page, QStringLiteral("PASSWORD"), QStringLiteral("again"));
        click(page->actionButton(QStringLiteral("PASSWORD"), QStringLiteral("copy")));
        // Destroys the editor together with the navigator and asks nothing. The timer belongs to
        // the shared slot and not to the page, so it still clears the clipboard.
        nav.reset();
        timers->advance(30000);
        QCOMPARE(board->value, QString());
    }

    // The vault helpers' copy: its own slot, its caller's messages.
    void vaultCopy()
    {
        storeKey();
        // The copy shows its notice on a navigator, so a screen has to be open; the page itself is
        // not used.
        open();
        pwdCopy(QString(), QStringLiteral("hidden"), QStringLiteral("plain"), true);
        // An empty text is not written, so it cannot wipe what the member had on the clipboard.
        QCOMPARE(board->writes, 0);
        QCOMPARE(notice(), QString());
        QVERIFY(!SecretClipboardSlot::vault().isArmed());
        pwdCopy(QStringLiteral("pin"), QStringLiteral("hidden"), QStringLiteral("plain"), true);
        QCOMPARE(board->value, QStringLiteral("pin"));
        QCOMPARE(notice(), QStringLiteral("hidden"));
        QVERIFY(SecretClipboardSlot::vault().isArmed());
        // The vault and the editor each have their own slot, so arming one does not disturb the
        // clearing planned by the other.
        QVERIFY(!SecretClipboardSlot::editor().isArmed());
        pwdCopy(QStringLiteral("name"), QStringLiteral("hidden"), QStringLiteral("plain"), false);
        QCOMPARE(notice(), QStringLiteral("plain"));
        // A plain copy does not disarm the slot. When the time for "pin" is up, the clipboard
        // holds "name", which is left alone, and the slot is free again.
        QVERIFY(SecretClipboardSlot::vault().isArmed());
        timers->advance(30000);
        QCOMPARE(board->value, QStringLiteral("name"));
        QVERIFY(!SecretClipboardSlot::vault().isArmed());
    }

    // ---- screenshots ----

    void screenshots_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        const QStringList languages{"en", "fr", "es"};
        int i = 0;
        for (const PwdType &t : pwdTypes()) {
            // Languages turn every three rows and widths every two, so the first six types see
            // each pairing once: row 0 is English at 1000, row 1 French at 600, row 3 English at
            // 600.
            const QString language = languages[i % 3];
            const int width = i % 2 ? 600 : 1000;
            QTest::newRow(qPrintable(t.code)) << t.code << language << width;
            ++i;
        }
    }
    void screenshots()
    {
        QFETCH(QString, type);
        QFETCH(QString, language);
        QFETCH(int, width);
        store().setLanguage(language);
        storeKey();
        PwdEdit2Page *page = open(std::nullopt, QSize(width, 900));
        // The picker looks the same for all types, so it is taken in the one row for websites,
        // before a type is chosen.
        if (type == QLatin1String("website"))
            shoot(QStringLiteral("pwd_edit_picker_") + QString::number(width), language);
        choose(page, type);
        for (const PwdField &f : page->type()->fields) {
            // Required selects get their first choice, which is a real one as they have no "None";
            // optional ones stay as they open.
            if (f.kind == pwdkind::select && f.required)
                click(page->chipsOf(f.key).first());
            else if (f.key == QLatin1String("NOTES"))
                this->type(page, f.key, QStringLiteral("Some notes"));
        }
        shoot(QStringLiteral("pwd_edit_") + type, language);
        // Every control of the form has an accessible name.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
    }
};

QTEST_MAIN(TestPwdEdit)
#include "test_pwd_edit.moc"
