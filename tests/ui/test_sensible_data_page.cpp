// The sensitive-data screen: the lock decision for every state (a table),
// the encryption card's texts and controls, encryption at save with the
// personal key (Base64 of nonce, ciphertext and tag; a fresh nonce every
// time), turning encryption off, a key that vanishes before the save, the
// road to the personal-key set-up, leaving with changes, the compact layout
// and the label tables.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/admin/key_setup2_page.h"
#include "app/doc/doc_editor_kit.h"
#include "app/doc/sensible_data2_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "helpers/secret_key.h"
#include "services/clipboard.h"
#include "support/doc_editor_fixture.h"

using namespace editorfixture;
using Lock = SensibleData2Page::Lock;

// Lets the enum be a column of the lockStates table and be read back with QFETCH.
Q_DECLARE_METATYPE(SensibleData2Page::Lock)

namespace {
// Two different 32-byte keys: text sealed with one cannot be opened with the other, which is how
// the wrong-key row is made.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kOtherKey = QByteArray(32, '\x5a');

// Takes the key directly and does not look at the stored one, so a test can prepare encrypted text
// while the signed-in user has no key. Two calls with the same input give different results, so
// tests compare the opened text.
QString sealed(const QByteArray &key, const QString &text)
{
    return secretcrypto::encryptText(KeyBytes(key), text);
}

QString opened(const QByteArray &key, const QString &text)
{
    return secretcrypto::decryptText(KeyBytes(key), text);
}

// A label that is not shown reads as an empty string, so a missing one fails the comparison with
// its expected text instead of crashing the test.
QString labelText(QWidget *root, const QString &name)
{
    auto *l = shown<QLabel>(root, name);
    return l ? l->text() : QString();
}
} // namespace

// A case usually stores a key if it needs one, builds a DocModel with document(), shows it with
// open(), acts on the page and then reads two results: `saved`, what the page handed to its save
// callback, and `outcome`, how its route ended.
class TestSensibleDataPage : public QObject {
    Q_OBJECT

    Env env;
    // Replaced by each open(). Use the page pointer that the latest open() returned, not one from
    // before it.
    std::unique_ptr<Navigator> nav;
    // `done` turns true when the route ends. `value` then holds the plain text after a save and
    // nothing after leaving without one.
    Outcome<QString> outcome;
    QList<DocModel> saved;
    // Not owned: the Clipboard class holds the object from initTestCase() until cleanupTestCase()
    // takes it away.
    MemoryClipboard *clipboard = nullptr;

    // An empty `keyDoc` stands for a new document. `own` decides whether the signed-in user is the
    // author, so this must be called after the sign-in. The summary is a marker that shows whether
    // a save carries the other fields through untouched.
    DocModel document(const QString &keyDoc, bool own, bool encrypted, const QString &description)
    {
        DocModel d = newDocModel();
        d.keyDoc = keyDoc;
        d.keyAuthor = own ? store().currentUser().keyUser : QStringLiteral("another-member");
        d.isDescriptionEncrypted = encrypted;
        d.description = description;
        d.grokSummary = QStringLiteral("kept as it is");
        return d;
    }

    SensibleData2Page *open(const DocModel &doc, int width = 1000)
    {
        // The previous window goes first and the results are cleared after it, so nothing it
        // reports while closing can be taken for a result of the new page.
        nav = makeNavigator(width);
        outcome = {};
        saved.clear();
        auto *page = new SensibleData2Page(doc, [this](const DocModel &d) { saved << d; });
        awaitRoute(nav->push<QString>(page, Transition::none()), &outcome);
        // On failure the macro executes a bare `return`, which a function returning a pointer
        // cannot contain, hence the lambda. After a timeout the failure is recorded, but open()
        // still carries on and returns the page.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000); }();
        settle();
        return page;
    }

    // Null when the switch is not shown; several checks rely on that to test its absence.
    QAbstractButton *encryptionSwitch(SensibleData2Page *page)
    {
        return shown<QAbstractButton>(page, QStringLiteral("encryptionSwitch"));
    }

    // Only for saves that should succeed, since it waits for the route to end. If that wait fails,
    // only this helper returns, so callers check the size of `saved` before they read from it.
    void save(SensibleData2Page *page)
    {
        QTest::mouseClick(shown(page, QStringLiteral("done")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        auto clip = std::make_unique<MemoryClipboard>();
        // The plain pointer is taken before the move, because `clip` is empty afterwards. Tests
        // use it to set what the clipboard contains.
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
    }
    // Runs before each row. Rows without a personal key depend on this sign-in not keeping the key
    // that an earlier row stored.
    void init() { QVERIFY(env.signIn()); }
    void cleanup() { nav.reset(); }
    void cleanupTestCase()
    {
        // From here on `clipboard` must not be used.
        Clipboard::setInstance(nullptr);
        env.stop();
    }

    // ---- the lock decision and the card ----

    void lockStates_data()
    {
        // The first five columns describe the situation, the other seven what the page must show
        // for it.
        QTest::addColumn<QString>("keyDoc");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("description"); // "plain", "sealed", "sealed-other", "garbage", "empty"
        QTest::addColumn<bool>("keyStored");
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<bool>("createKeysShown");
        QTest::addColumn<QString>("lockedButton");
        QTest::addColumn<bool>("safeNotice");

        // The heading follows the document's flag, not the lock: a text that cannot be opened
        // still reads as encrypted. The explanation under it also depends on the key and the
        // author when the flag is off.
        const QString on = "Encrypted with your personal key";
        const QString off = "Not encrypted";
        const QString onText = "Encrypted on this device before it is sent. Only someone with your personal key can read it.";
        const QString offText = "Stored like the rest of the document. Turn on encryption to protect it with your personal key.";
        const QString needKeys = "To encrypt your personal sensitive data, you must first create your personal key. "
                                 "Encryption is only possible on a new document or on a document you created.";
        const QString authorOnly = "Only the author of this document can encrypt this data.";

        // `own` is false here and the switch still appears: with an empty document key, the author
        // is not considered.
        QTest::newRow("new, plain, key") << "" << false << false << "plain" << true << Lock::None << off << offText
                                          << true << false << "" << false;
        QTest::newRow("new, no key") << "" << false << false << "plain" << false << Lock::None << off << needKeys
                                     << false << true << "" << false;
        QTest::newRow("own, sealed, key") << "d1" << true << true << "sealed" << true << Lock::None << on << onText
                                          << true << false << "" << false;
        // The stored key would open this text, yet the page stays locked, so authorship is decided
        // ahead of the key. No key button is offered either, as no key of the reader's would
        // change the result.
        QTest::newRow("another member's sealed text") << "d1" << false << true << "sealed" << true << Lock::OtherUser << on
                                                      << onText << false << false << "" << false;
        // The missing key and the wrong key below are separate locks with different button texts,
        // though both show the same notice.
        QTest::newRow("own, sealed, no key") << "d1" << true << true << "sealed" << false << Lock::NoKey << on << onText
                                             << false << false << "Set up my personal key" << true;
        QTest::newRow("own, another key") << "d1" << true << true << "sealed-other" << true << Lock::WrongKey << on
                                          << onText << false << false << "Check my personal key" << true;
        // Text that is not even valid Base64 ends in the same lock as a key that does not match;
        // the page does not tell the two apart.
        QTest::newRow("own, damaged text") << "d1" << true << true << "garbage" << true << Lock::WrongKey << on << onText
                                           << false << false << "Check my personal key" << true;
        // With no text there is nothing to decrypt, so even a missing key does not lock the page.
        // The switch is still hidden, because turning it needs a key.
        QTest::newRow("flag on, empty text") << "d1" << true << true << "empty" << false << Lock::None << on << onText
                                             << false << false << "" << false;
        // No lock does not mean that encryption is on offer: this text can be edited, but only its
        // author gets the switch.
        QTest::newRow("another member's plain text") << "d1" << false << false << "plain" << true << Lock::None << off
                                                     << authorOnly << false << false << "" << false;
    }
    void lockStates()
    {
        QFETCH(QString, keyDoc);
        QFETCH(bool, own);
        QFETCH(bool, flag);
        QFETCH(QString, description);
        QFETCH(bool, keyStored);
        QFETCH(Lock, lock);
        QFETCH(QString, heading);
        QFETCH(QString, explanation);
        QFETCH(bool, switchShown);
        QFETCH(bool, createKeysShown);
        QFETCH(QString, lockedButton);
        QFETCH(bool, safeNotice);
        // The key has to be in place before open(), because the page decides its lock while
        // loading.
        if (keyStored)
            env.storePersonalKey(kKey);
        // The word "empty" matches no branch and leaves this string empty. In "not*base64" the
        // asterisk is outside the Base64 alphabet, so decoding already fails before any key is
        // tried.
        QString text;
        if (description == QLatin1String("plain"))
            text = QStringLiteral("IBAN FR76 3000");
        else if (description == QLatin1String("sealed"))
            text = sealed(kKey, QStringLiteral("PIN 1234"));
        else if (description == QLatin1String("sealed-other"))
            text = sealed(kOtherKey, QStringLiteral("PIN 1234"));
        else if (description == QLatin1String("garbage"))
            text = QStringLiteral("not*base64");
        SensibleData2Page *page = open(document(keyDoc, own, flag, text));

        QCOMPARE(page->lock(), lock);
        QCOMPARE(labelText(page, QStringLiteral("encHeading")), heading);
        QCOMPARE(labelText(page, QStringLiteral("encText")), explanation);
        QCOMPARE(bool(encryptionSwitch(page)), switchShown);
        QCOMPARE(bool(shown(page, QStringLiteral("createKeys"))), createKeysShown);
        // A missing button becomes an empty string, which equals the empty `lockedButton` of the
        // rows that expect none.
        QWidget *button = shown(page, QStringLiteral("lockedKeyButton"));
        QCOMPARE(button ? button->accessibleName() : QString(), lockedButton);
        QCOMPARE(bool(shown(page, QStringLiteral("lockedSafe"))), safeNotice);
        // Any lock swaps the editor for the locked card and removes the paste button. The done
        // button stays in view but is disabled and faded.
        const bool editable = lock == Lock::None;
        QCOMPARE(bool(shown(page, QStringLiteral("editor"))), editable);
        QCOMPARE(bool(shown(page, QStringLiteral("lockedCard"))), !editable);
        QCOMPARE(bool(shown(page, QStringLiteral("paste"))), editable);
        QCOMPARE(shown(page, QStringLiteral("done"))->isEnabled(), editable);
        QCOMPARE(shown<EditorDoneButton>(page, QStringLiteral("done"))->isFaded(), !editable);
        // Holds for the author's own row only; the other member's row is sealed too but locked.
        if (description == QLatin1String("sealed") && editable)
            QCOMPARE(page->editor()->toPlainText(), QStringLiteral("PIN 1234"));
        // Decrypting the text while loading must not count as an edit, otherwise leaving an
        // untouched page would ask about changes.
        QCOMPARE(page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->text(), QStringLiteral("No changes"));
        // Turns the row name into a file name: "another member's sealed text" becomes
        // "another-members-sealed-text", and "new, plain, key" becomes "new-plain-key".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','))
                                .remove(QLatin1Char('\''));
        screenshot(nav.get(), QStringLiteral("SensibleData2Page-") + tag);
    }

    void lockedScreenIsInert()
    {
        // The stored key matches the text, so authorship alone causes the lock.
        env.storePersonalKey(kKey);
        const DocModel doc = document(QStringLiteral("d1"), false, true, sealed(kKey, QStringLiteral("secret")));
        SensibleData2Page *page = open(doc);
        QCOMPARE(page->lock(), Lock::OtherUser);
        QVERIFY(!shown(page, QStringLiteral("undo")));
        QVERIFY(!shown(page, QStringLiteral("clear")));
        // There is no editor to receive the shortcut, so the page itself takes the focus. Both the
        // Control and the Meta form of the save shortcut must do nothing here.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_S, Qt::MetaModifier);
        settle();
        QVERIFY(!outcome.done);
        QVERIFY(saved.isEmpty());
        // Nothing changed, so Esc leaves at once.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
    }

    // ---- saving ----

    void encryptsAtSaveWithAFreshNonce()
    {
        env.storePersonalKey(kKey);
        QStringList stored;
        // Both rounds use the same key and text, so only the nonce can make the two stored strings
        // differ.
        for (int round = 0; round < 2; ++round) {
            SensibleData2Page *page = open(document(QString(), true, false, QString()));
            // Typing before the editor has the focus could lose characters, so this waits for it.
            QTRY_VERIFY(page->editor()->hasFocus());
            QTest::keyClicks(page->editor(), QStringLiteral("1234"));
            QTest::mouseClick(encryptionSwitch(page), Qt::LeftButton);
            // The flag changes as soon as the switch is clicked, whereas the text is encrypted
            // only when saving.
            QVERIFY(page->currentDoc().isDescriptionEncrypted);
            QCOMPARE(labelText(page, QStringLiteral("encHeading")), QStringLiteral("Encrypted with your personal key"));
            if (round == 0)
                screenshot(nav.get(), QStringLiteral("SensibleData2Page-encrypt-on"));
            save(page);
            QCOMPARE(saved.size(), 1);
            // A reference into `saved`, which the next round's open() clears; that is why the
            // description is copied into `stored` at the end of the round.
            const DocModel &doc = saved.first();
            QVERIFY(doc.isDescriptionEncrypted);
            // The strict option rejects foreign characters, which the default decoding would
            // silently skip.
            const auto bytes = QByteArray::fromBase64Encoding(doc.description.toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
            QVERIFY(bytes);
            // 12 bytes of nonce, 4 of ciphertext for the four characters "1234", and 16 of tag: 32
            // in all. The ciphertext is as long as the text.
            QCOMPARE(bytes.decoded.size(), 12 + 4 + 16);
            QCOMPARE(opened(kKey, doc.description), QStringLiteral("1234"));
            QCOMPARE(doc.grokSummary, QStringLiteral("kept as it is"));
            // The caller of the route gets the readable text, while the document handed to the
            // callback carries the encrypted one.
            QCOMPARE(outcome.value.value_or(QString()), QStringLiteral("1234"));
            stored << doc.description;
        }
        QVERIFY(stored[0] != stored[1]);
    }

    void unchangedEncryptedTextIsSealedAgain()
    {
        env.storePersonalKey(kKey);
        const QString before = sealed(kKey, QStringLiteral("PIN 1234"));
        SensibleData2Page *page = open(document(QStringLiteral("d1"), true, true, before));
        // Saves without an edit. The page must still deliver a document, encrypted anew rather
        // than with the old string passed through.
        QTest::keyClick(page->editor(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved[0].description != before);
        QCOMPARE(opened(kKey, saved[0].description), QStringLiteral("PIN 1234"));
    }

    void turningEncryptionOffWarns()
    {
        env.storePersonalKey(kKey);
        SensibleData2Page *page = open(document(QStringLiteral("d1"), true, true, sealed(kKey, QStringLiteral("PIN 1234"))));
        QVERIFY(!shown(page, QStringLiteral("encTurnedOff")));
        QTest::mouseClick(encryptionSwitch(page), Qt::LeftButton);
        QVERIFY(shown(page, QStringLiteral("encTurnedOff")));
        QCOMPARE(labelText(page, QStringLiteral("encTurnedOffText")),
                 QStringLiteral("This data was encrypted. If you validate, it will be saved without end-to-end encryption."));
        // The switch alone counts as a change, although the text is the same as before.
        QVERIFY(page->hasChanges());
        QCOMPARE(page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->text(), QStringLiteral("Unsaved changes"));
        screenshot(nav.get(), QStringLiteral("SensibleData2Page-turned-off"));
        save(page);
        QCOMPARE(saved.size(), 1);
        QVERIFY(!saved[0].isDescriptionEncrypted);
        // With the flag off the description is stored as typed, so flag and content must always
        // change together.
        QCOMPARE(saved[0].description, QStringLiteral("PIN 1234"));
    }

    void emptyTextWithTheFlagOn()
    {
        env.storePersonalKey(kKey);
        SensibleData2Page *page = open(document(QStringLiteral("d1"), true, true, sealed(kKey, QStringLiteral("x"))));
        QTest::mouseClick(shown(page, QStringLiteral("clear")), Qt::LeftButton);
        save(page);
        QCOMPARE(saved.size(), 1);
        // Empty text is stored as an empty string, not encrypted: sealing it would give 28 bytes,
        // 12 of nonce and 16 of tag. The flag stays on, so text added later is encrypted again.
        QCOMPARE(saved[0].description, QString());
        QVERIFY(saved[0].isDescriptionEncrypted);

        // A copy is needed: open() takes its document by reference and clears `saved` before the
        // page is built, so passing saved[0] directly would leave that reference dangling.
        const DocModel again = saved[0];
        page = open(again);
        QCOMPARE(page->lock(), Lock::None);
        QCOMPARE(page->editor()->toPlainText(), QString());
        QVERIFY(encryptionSwitch(page)->isChecked());
    }

    void keyGoneBeforeTheSave()
    {
        env.storePersonalKey(kKey);
        SensibleData2Page *page = open(document(QString(), true, true, QString()));
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keyClicks(page->editor(), QStringLiteral("code 99"));
        // The key disappears after the page has loaded with it, so the save has to look it up
        // again and cannot rely on what it found earlier.
        env.secure->entries.clear();
        // save() is not used here, because it waits for the route to end and this route must stay
        // open.
        QTest::mouseClick(shown(page, QStringLiteral("done")), Qt::LeftButton);
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(!outcome.done);
        QVERIFY(saved.isEmpty());
        QVERIFY(page->snack()->isError());
        QCOMPARE(page->snack()->message(),
                 QStringLiteral("Unable to encrypt: either there is no key, or your keys are incorrect. Nothing was saved."));
        // Text and flag both survive the failed save, so the user can restore the key and try
        // again without retyping.
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("code 99"));
        QVERIFY(page->currentDoc().isDescriptionEncrypted);
        screenshot(nav.get(), QStringLiteral("SensibleData2Page-unable-encrypt"));
        // Moves the delay clock forward by hand, so the message runs out without a real
        // four-second wait.
        Delay::advanceForTests(4000);
        QVERIFY(!page->snack()->isShowing());
    }

    void plainSaveOfAnotherMembersText()
    {
        // No key is stored: a plain text needs none, whoever wrote it.
        SensibleData2Page *page = open(document(QStringLiteral("d1"), false, false, QStringLiteral("old")));
        QTRY_VERIFY(page->editor()->hasFocus());
        // The result "old new" also shows that the caret starts at the end of the existing text.
        QTest::keyClicks(page->editor(), QStringLiteral(" new"));
        save(page);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].description, QStringLiteral("old new"));
        QVERIFY(!saved[0].isDescriptionEncrypted);
    }

    // ---- the personal-key road ----

    void keyCreatedMeanwhileShowsTheSwitch()
    {
        SensibleData2Page *page = open(document(QString(), true, false, QString()));
        QTest::mouseClick(shown(page, QStringLiteral("createKeys")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        // Stands in for finishing the set-up screen. The page below has to notice the key once
        // that screen is popped, without being opened again.
        env.storePersonalKey(kKey);
        nav->pop();
        QTRY_VERIFY(encryptionSwitch(page));
        QVERIFY(page->hasKey());
        QVERIFY(!shown(page, QStringLiteral("createKeys")));
        QCOMPARE(labelText(page, QStringLiteral("encText")),
                 QStringLiteral("Stored like the rest of the document. Turn on encryption to protect it with your personal key."));
    }

    void keyRestoredMeanwhileUnlocks()
    {
        SensibleData2Page *page = open(document(QStringLiteral("d1"), true, true, sealed(kKey, QStringLiteral("PIN 1234"))));
        QCOMPARE(page->lock(), Lock::NoKey);
        QTest::mouseClick(shown(page, QStringLiteral("lockedKeyButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        env.storePersonalKey(kKey);
        nav->pop();
        // The lock is lifted first and the decrypted text may follow, so the test waits for the
        // lock and then for loading to end before it reads the editor.
        QTRY_COMPARE(page->lock(), Lock::None);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("PIN 1234"));
        QVERIFY(shown(page, QStringLiteral("editor")));
        QVERIFY(!shown(page, QStringLiteral("lockedCard")));
    }

    // ---- editing and leaving ----

    void pasteAndLeaveWithChanges()
    {
        clipboard->value = QStringLiteral("4242");
        // The trailing space shows that the paste goes in at the end, next to the existing text:
        // "card " and "4242" give "card 4242".
        SensibleData2Page *page = open(document(QString(), true, false, QStringLiteral("card ")));
        QTest::mouseClick(shown(page, QStringLiteral("paste")), Qt::LeftButton);
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("card 4242"));
        QCOMPARE(page->snack()->message(), QStringLiteral("Text pasted"));
        // With unsaved text Esc asks first, unlike on the locked screen, where it leaves at once.
        QTest::keyClick(page->editor(), Qt::Key_Escape);
        settle();
        QWidget *dialog = nav->findChild<QWidget *>(QStringLiteral("discardDialog"));
        QVERIFY(dialog);
        // Dismissing the dialog keeps the screen.
        QTest::keyClick(dialog, Qt::Key_Escape);
        settle();
        QVERIFY(!nav->findChild<QWidget *>(QStringLiteral("discardDialog")));
        QVERIFY(!outcome.done);
        // The second way out must lead to the same question. The dialog is looked up again below,
        // because the pointer from the first one is no longer valid.
        page->cancel();
        settle();
        dialog = nav->findChild<QWidget *>(QStringLiteral("discardDialog"));
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
        QVERIFY(saved.isEmpty());
    }

    void compactLayout()
    {
        env.storePersonalKey(kKey);
        // Flag on with empty text gives an unlocked page, so the missing undo and redo buttons
        // come from the 460-pixel width and not from a lock.
        SensibleData2Page *page = open(document(QString(), true, true, QStringLiteral("")), 460);
        QVERIFY(page->isCompact());
        QVERIFY(!shown(page, QStringLiteral("undo")));
        QVERIFY(!shown(page, QStringLiteral("redo")));
        QVERIFY(shown(page, QStringLiteral("paste")));
        QVERIFY(shown<EditorDoneButton>(page, QStringLiteral("done"))->isCompact());
        screenshot(nav.get(), QStringLiteral("SensibleData2Page-compact"));
    }

    void labelTables()
    {
        const auto &en = SensibleData2Page::labelsEN();
        QCOMPARE(en.size(), 40);
        // The three tables must list the same codes in the same order, so a label added to one has
        // to be added to the others at the same place. Sizes are compared first, so at(i) stays in
        // range.
        for (const auto *table : {&SensibleData2Page::labelsFR(), &SensibleData2Page::labelsES()}) {
            QCOMPARE(table->size(), en.size());
            for (qsizetype i = 0; i < en.size(); ++i)
                QCOMPARE(table->at(i).code, en.at(i).code);
        }
        store().setLanguage(QStringLiteral("es"));
        QCOMPARE(SensibleData2Page::t(QStringLiteral("enc_off")), QStringLiteral("Sin cifrar"));
        // For a language without a table, t() returns an error text that names the code rather
        // than falling back to English.
        store().setLanguage(QStringLiteral("pt"));
        QCOMPARE(SensibleData2Page::t(QStringLiteral("need_keys")), QStringLiteral("Error: need_keys"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::newRow("light fr") << 2 << "fr";
        QTest::newRow("mint es") << 3 << "es";
    }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        // Design and language are set before open(), so the page is built with them.
        store().setDesignIndex(design);
        store().setLanguage(language);
        env.storePersonalKey(kKey);
        SensibleData2Page *page = open(document(QStringLiteral("d1"), true, true, sealed(kKey, QStringLiteral("PIN 1234"))));
        // Each visible button needs a name for screen readers; a failure reports the object name
        // of the button that lacks one.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(page))
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        screenshot(nav.get(), QStringLiteral("SensibleData2Page"));
    }
};

QTEST_MAIN(TestSensibleDataPage)
#include "test_sensible_data_page.moc"
