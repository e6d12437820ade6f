// The text editor: the word and character counts, the change line, undo and
// redo, paste and clear with its undo, validating (button and Ctrl+S),
// leaving with and without changes (Esc, the close button, the discard
// dialog), the narrow layout and the label tables.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/doc/doc_editor_kit.h"
#include "app/doc/text_editor2_page.h"
#include "services/clipboard.h"
#include "support/doc_editor_fixture.h"

using namespace editorfixture;

// Drives one editor page per test through simulated keys and clicks, then compares its text,
// labels, buttons and result with fixed values. Each test calls open(), which builds a fresh
// navigator, pushes the page on it and leaves the two records the checks read: the route's outcome
// and the list of validated texts. Qt Test runs init() and cleanup() around every data row, so no
// page outlives its row, while the environment and the in-memory clipboard last for the whole run.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestTextEditorPage : public QObject {
    Q_OBJECT

    Env env;
    std::unique_ptr<Navigator> nav;
    // Filled through a pointer handed to awaitRoute(). A cancelled page is expected to give done
    // with no value, a validated one done with the text.
    Outcome<QString> outcome;
    // One entry for each call of the page's validate callback, so comparing it with a one-item
    // list also proves that the callback ran just once.
    QStringList validated;
    // Not owned: it points into the instance handed to Clipboard::setInstance(), so it is usable
    // only while that instance stays installed.
    MemoryClipboard *clipboard = nullptr;

    // Assigning the new navigator destroys any earlier one, so a page pointer from a previous call
    // must not be used again. Both records are reset before the push, so that nothing from an
    // earlier page can satisfy a check. The default width of 1000 gives the wide layout;
    // narrowLayout() passes 480.
    TextEditor2Page *open(const QString &text, int width = 1000)
    {
        nav = makeNavigator(width);
        outcome = {};
        validated.clear();
        auto *page = new TextEditor2Page(QStringLiteral("Full text"), text, [this](const QString &v) { validated << v; });
        awaitRoute(nav->push<QString>(page, Transition::none()), &outcome);
        // Lets the pushed route finish appearing, so callers can look up widgets at once.
        settle();
        return page;
    }

    // Reads the line without checking that it was found, so the page must have a child named
    // "changeLine".
    static QString changeLine(TextEditor2Page *page)
    {
        return page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->text();
    }

    // Searches from the navigator, not from the page, and gives null when no dialog is open. The
    // tests use that null as their proof that the user was not asked.
    QWidget *dialog() const { return nav->findChild<QWidget *>(QStringLiteral("discardDialog")); }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        auto clip = std::make_unique<MemoryClipboard>();
        // The raw pointer has to be taken before the move, since clip is empty afterwards.
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
    }
    void init()
    {
        QVERIFY(env.signIn());
        // Each row starts with an empty clipboard; pasteFromAnEmptyClipboard() relies on this and
        // sets nothing itself.
        clipboard->value.clear();
    }
    void cleanup() { nav.reset(); }
    void cleanupTestCase()
    {
        // Teardown mirrors initTestCase() in reverse: the clipboard first, then the environment.
        Clipboard::setInstance(nullptr);
        env.stop();
    }

    // ---- counts ----

    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("characters");
        // Every white space character counts as a character, but a run of them separates words
        // only once: a, b and c are 3 words, and with 1 leading space, a tab, a line end and 3
        // trailing spaces they make 9 characters.
        QTest::newRow("tab, line end and a run of spaces") << " a\tb\nc   " << "3 words" << "9 characters";
        QTest::newRow("no-break space separates") << QString::fromUtf8("a\u00A0b") << "2 words" << "3 characters";
        // Characters are counted as the reader sees them, not as QString stores them: the letter
        // and its accent are two code units but count as 1. The label has no singular form, hence
        // "1 words".
        QTest::newRow("combining accent") << QString::fromUtf8("e\u0301") << "1 words" << "1 characters";
        // Three emoji held together by two zero-width joiners, which is 8 UTF-16 units in a
        // QString, must still count as 1.
        QTest::newRow("family emoji") << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467") << "1 words"
                                      << "1 characters";
        // Two regional indicators, 4 UTF-16 units, form a single flag.
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1EB\U0001F1F7") << "1 words" << "1 characters";
        QTest::newRow("white space only") << " \t\n " << "0 words" << "4 characters";
        QTest::newRow("empty") << "" << "0 words" << "0 characters";
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QFETCH(QString, characters);
        TextEditor2Page *page = open(text);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("words"))->text(), words);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("characters"))->text(), characters);
    }

    void emptyTextOpensClean()
    {
        TextEditor2Page *page = open(QString());
        QCOMPARE(page->editor()->placeholderText(), QStringLiteral("Start typing…"));
        // With nothing to clear, the button is hidden, not merely disabled.
        QVERIFY(!shown(page, QStringLiteral("clear")));
        QCOMPARE(changeLine(page), QStringLiteral("No changes"));
        // Focus arrives through the event loop, so this waits for it instead of checking once.
        QTRY_VERIFY(page->editor()->hasFocus());
        screenshot(nav.get(), QStringLiteral("TextEditor2Page-empty"));
    }

    // ---- changes and leaving ----

    void typingAndDeletingIsNoChange()
    {
        // The page is dirty when its text differs from the opening text, not when something was
        // typed: "Lease" becomes "Leased", and the backspace brings back "Lease" and with it the
        // clean state. Esc then leaves without a dialog.
        TextEditor2Page *page = open(QStringLiteral("Lease"));
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keyClicks(page->editor(), QStringLiteral("d"));
        QVERIFY(page->isDirty());
        QCOMPARE(changeLine(page), QStringLiteral("Unsaved changes"));
        QVERIFY(shown(page, QStringLiteral("undo"))->isEnabled());
        QTest::keyClick(page->editor(), Qt::Key_Backspace);
        QVERIFY(!page->isDirty());
        QCOMPARE(changeLine(page), QStringLiteral("No changes"));
        QTest::keyClick(page->editor(), Qt::Key_Escape);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
        QVERIFY(!dialog());
        QVERIFY(validated.isEmpty());
    }

    void leavingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("esc") << "esc";
        QTest::newRow("close button") << "close";
        QTest::newRow("navigator back") << "back";
    }
    void leavingWithChangesAsks()
    {
        QFETCH(QString, how);
        TextEditor2Page *page = open(QStringLiteral("Lease"));
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keyClicks(page->editor(), QStringLiteral(" renewal"));
        // Used twice, first to keep editing and then to discard, so each way out is shown to ask
        // again after a refusal.
        auto leave = [&] {
            if (how == QLatin1String("esc"))
                QTest::keyClick(page->editor(), Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                QTest::mouseClick(shown(page, QStringLiteral("close")), Qt::LeftButton);
            else
                nav->back();
            // Gives the dialog time to open before the caller looks for it.
            settle();
        };
        leave();
        QVERIFY(dialog());
        QCOMPARE(dialog()->findChild<QLabel *>(QStringLiteral("discardTitle"))->text(), QStringLiteral("Discard your changes?"));
        screenshot(nav.get(), QStringLiteral("TextEditor2Page-discard"));
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("keepEditing")), Qt::LeftButton);
        settle();
        QVERIFY(!dialog());
        QVERIFY(!outcome.done);
        // Staying must not lose the typed text. The result also shows that the caret opens at the
        // end, since " renewal" landed after "Lease".
        QCOMPARE(page->currentText(), QStringLiteral("Lease renewal"));

        // Puts the focus back in the editor after the clicks in the dialog, so the second attempt
        // starts like the first.
        page->editor()->setFocus();
        leave();
        QVERIFY(dialog());
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
        // Discarding ends the route without a value and must not reach the validate callback.
        QVERIFY(validated.isEmpty());
    }

    void validating_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<QString>("typed");
        // An empty string sends no keys, so this row shows that an untouched text can be validated
        // too.
        QTest::newRow("done, unchanged") << false << "";
        QTest::newRow("ctrl+s, changed") << true << "  ";
    }
    void validating()
    {
        QFETCH(bool, shortcut);
        QFETCH(QString, typed);
        TextEditor2Page *page = open(QStringLiteral(" Lease "));
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keyClicks(page->editor(), typed);
        if (shortcut)
            QTest::keyClick(page->editor(), Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(shown(page, QStringLiteral("done")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        // Untrimmed, changed or not.
        QCOMPARE(validated, QStringList{" Lease " + typed});
        // The text must arrive both through the callback and as the route's result. The fallback
        // "none" makes a missing value fail as a readable mismatch.
        QCOMPARE(outcome.value.value_or(QStringLiteral("none")), " Lease " + typed);
    }

    // ---- paste, clear, undo ----

    void paste_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // Positions 6 to 11 cover "world". The 6 characters of "[clip]" replace it, so the caret
        // ends at 6 + 6 = 12, just before the exclamation mark.
        QTest::newRow("over a selection") << 6 << 11 << "Hello [clip]!" << 12;
        QTest::newRow("at the caret") << 5 << 5 << "Hello[clip] world!" << 11;
        // An anchor of -1 leaves the cursor as the page set it. The text has 12 characters, so a
        // caret at the end moves to 12 + 6 = 18.
        QTest::newRow("caret at the end, as at opening") << -1 << -1 << "Hello world![clip]" << 18;
    }
    void paste()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        clipboard->value = QStringLiteral("[clip]");
        TextEditor2Page *page = open(QStringLiteral("Hello world!"));
        if (anchor >= 0) {
            QTextCursor c = page->editor()->textCursor();
            c.setPosition(anchor);
            // The first setPosition() moves both ends of the cursor; KeepAnchor moves only the
            // second end, which makes the selection. Equal positions give a plain caret.
            c.setPosition(position, QTextCursor::KeepAnchor);
            // textCursor() returns a copy, so the selection takes effect only once it is set back.
            page->editor()->setTextCursor(c);
        }
        QTest::mouseClick(shown(page, QStringLiteral("paste")), Qt::LeftButton);
        QCOMPARE(page->currentText(), expected);
        QCOMPARE(page->editor()->textCursor().position(), caret);
        QVERIFY(!page->editor()->textCursor().hasSelection());
        QVERIFY(page->snack()->isShowing());
        QCOMPARE(page->snack()->message(), QStringLiteral("Text pasted"));
        QVERIFY(!page->snack()->isError());
        // Moves the test clock on instead of waiting; a plain message must be gone after 2000 ms.
        Delay::advanceForTests(2000);
        QVERIFY(!page->snack()->isShowing());
    }

    void pasteFromAnEmptyClipboard()
    {
        TextEditor2Page *page = open(QStringLiteral("Hello"));
        QTest::mouseClick(shown(page, QStringLiteral("paste")), Qt::LeftButton);
        QCOMPARE(page->currentText(), QStringLiteral("Hello"));
        // An empty clipboard leaves the text alone and is reported as an error, unlike the message
        // after a successful paste.
        QVERIFY(page->snack()->isError());
        QCOMPARE(page->snack()->message(), QStringLiteral("Clipboard is empty"));
        screenshot(nav.get(), QStringLiteral("TextEditor2Page-clipboard-empty"));
    }

    void clearThenUndo()
    {
        TextEditor2Page *page = open(QStringLiteral("Policy 42"));
        QTextCursor c = page->editor()->textCursor();
        // Selects positions 2 to 6, "licy", so that the undo can be shown to restore the selection
        // as well as the text.
        c.setPosition(2);
        c.setPosition(6, QTextCursor::KeepAnchor);
        page->editor()->setTextCursor(c);
        QTest::mouseClick(shown(page, QStringLiteral("clear")), Qt::LeftButton);
        QCOMPARE(page->currentText(), QString());
        QVERIFY(page->isDirty());
        QVERIFY(!shown(page, QStringLiteral("clear")));
        QCOMPARE(page->snack()->message(), QStringLiteral("Text cleared"));
        screenshot(nav.get(), QStringLiteral("TextEditor2Page-cleared"));
        // A message with an action stays after its time.
        Delay::advanceForTests(10000);
        QVERIFY(page->snack()->isShowing());
        // The action must put back the text, the anchor and the caret, and close its own message.
        // As the text again equals the opening one, the page is clean.
        QTest::mouseClick(page->snack()->actionButton(), Qt::LeftButton);
        QCOMPARE(page->currentText(), QStringLiteral("Policy 42"));
        QCOMPARE(page->editor()->textCursor().anchor(), 2);
        QCOMPARE(page->editor()->textCursor().position(), 6);
        QVERIFY(!page->isDirty());
        QCOMPARE(changeLine(page), QStringLiteral("No changes"));
        QVERIFY(!page->snack()->isShowing());
    }

    void undoAndRedoFollowTheHistory()
    {
        TextEditor2Page *page = open(QStringLiteral("a"));
        QWidget *undo = shown(page, QStringLiteral("undo"));
        QWidget *redo = shown(page, QStringLiteral("redo"));
        // Loading the opening text must not count as a step, or undo could empty a page that was
        // just opened.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keyClicks(page->editor(), QStringLiteral("b"));
        QVERIFY(undo->isEnabled());
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(page->currentText(), QStringLiteral("a"));
        // Undoing back to the opening text makes the page clean, and redoing makes it dirty again:
        // the state follows the text in both directions.
        QVERIFY(!page->isDirty());
        QVERIFY(redo->isEnabled());
        QTest::mouseClick(redo, Qt::LeftButton);
        QCOMPARE(page->currentText(), QStringLiteral("ab"));
        QVERIFY(page->isDirty());
    }

    // ---- layout and labels ----

    void editorIconsResolve()
    {
        // Each name must give a drawable pixmap at 24 by 24; the name is passed as the failure
        // message to show which one is missing.
        for (const char *name : {"add", "add_circle", "arrow_back", "check", "check_circle", "clear_text", "close", "info",
                                 "key", "key_off", "lock", "lock_person", "paste", "redo", "search", "shield",
                                 "shield_check", "shield_filled", "undo", "warning"})
            QVERIFY2(!editorIcon(QString::fromLatin1(name)).pixmap(24, 24).isNull(), name);
        // An unknown name gives a null icon, which shows that the loop above can fail.
        QVERIFY(editorIcon(QStringLiteral("nothing")).isNull());
    }

    void narrowLayout()
    {
        TextEditor2Page *page = open(QStringLiteral("Narrow"), 480);
        QVERIFY(page->isNarrow());
        // The narrow page drops redo and the shortcut hint, but keeps undo, paste and clear.
        QVERIFY(!shown(page, QStringLiteral("redo")));
        QVERIFY(!shown(page, QStringLiteral("shortcuts")));
        QVERIFY(shown(page, QStringLiteral("undo")));
        QVERIFY(shown(page, QStringLiteral("paste")));
        QVERIFY(shown(page, QStringLiteral("clear")));
        QVERIFY(shown<EditorDoneButton>(page, QStringLiteral("done"))->isCompact());
        screenshot(nav.get(), QStringLiteral("TextEditor2Page-narrow"));
        // Resizes the open page instead of opening a new one, so the layout must adapt while in
        // use.
        nav->resize(900, 700);
        settle();
        QVERIFY(shown(page, QStringLiteral("redo")));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("shortcuts"))->text(), QStringLiteral("Ctrl+S to validate · Esc to cancel"));
    }

    void labelTables()
    {
        const auto &en = TextEditor2Page::labelsEN();
        QCOMPARE(en.size(), 20);
        for (const auto *table : {&TextEditor2Page::labelsFR(), &TextEditor2Page::labelsES()}) {
            // Sizes are compared first because the loop below indexes both tables up to the
            // English size. Codes must then match entry by entry, so the order counts too.
            QCOMPARE(table->size(), en.size());
            for (qsizetype i = 0; i < en.size(); ++i)
                QCOMPARE(table->at(i).code, en.at(i).code);
        }
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(TextEditor2Page::t(QStringLiteral("words")), QStringLiteral("{n} mots"));
        // No table is checked for "it"; the lookup is expected to return the code behind "Error: "
        // rather than an empty text or the English label.
        store().setLanguage(QStringLiteral("it"));
        QCOMPARE(TextEditor2Page::t(QStringLiteral("discard")), QStringLiteral("Error: discard"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark en") << 0 << "en";
        QTest::newRow("light fr") << 2 << "fr";
        QTest::newRow("pink es") << 1 << "es";
    }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        // Design and language are set before the page is built, so it is created with them.
        store().setDesignIndex(design);
        store().setLanguage(language);
        TextEditor2Page *page = open(QStringLiteral("Contract 2024-117\nSigned on 3 March by both parties."));
        QTRY_VERIFY(page->editor()->hasFocus());
        // Leaves the page with unsaved changes, so the picture shows the edited state.
        QTest::keyClicks(page->editor(), QStringLiteral(" Renewed."));
        // Every button visible on the page needs an accessible name in each of the three
        // languages; hidden ones are skipped. The object name identifies the button that fails.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(page))
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        screenshot(nav.get(), QStringLiteral("TextEditor2Page"));
    }
};

// Supplies main() with the application object that widgets need. The generated moc file is
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTextEditorPage)
#include "test_text_editor_page.moc"
