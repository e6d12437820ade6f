// The design kit's text, password and code fields, driven as a member would.
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "services/clipboard.h"
#include "support/test_paths.h"
#include "support/text_acts.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {
const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString digitChars = QStringLiteral("0123456789");
const QString symbols = QStringLiteral("!@#$%^&*()-_+=[]{};:<>?");

bool holdsAny(const QString &text, const QString &alphabet)
{
    for (QChar c : text)
        if (alphabet.contains(c))
            return true;
    return false;
}

// A page of the design's background holding one control, shown in a window.
struct Host {
    explicit Host(QWidget *control, int width = 420)
    {
        nav.resize(width, 600);
        auto *page = new Page;
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, GuestPalette::of(designs()[0]).background);
        page->setPalette(pal);
        auto *col = new QVBoxLayout(page);
        col->setContentsMargins(20, 20, 20, 20);
        col->addWidget(control);
        col->addStretch();
        nav.replaceAll(page, Transition::none());
        nav.show();
        nav.activateWindow();
    }
    Navigator nav;
};
} // namespace

class TestGuestFields : public QObject
{
    Q_OBJECT

    MemoryClipboard *clipboard = nullptr;
    GuestPalette pal;

private slots:
    void initTestCase()
    {
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        pal = GuestPalette::of(designs()[0]);
    }
    void init()
    {
        auto own = std::make_unique<MemoryClipboard>();
        clipboard = own.get();
        Clipboard::setInstance(std::move(own));
        MemoryDataProvider::resetForTests();
    }
    void cleanup() { Clipboard::setInstance(nullptr); }

    void rating_data();
    void rating();
    void generatedPasswords();
    void generatorInTheField();
    void scoreWithoutStrength();
    void copy();
    void meterClamps();
    void errorStateAndMessageLine();
    void messageLineAnimates();
    void focusRing();
    void caretBlinksOnlyWhileShown_data();
    void caretBlinksOnlyWhileShown();
    void multiLineAndInputBehaviour();
    void aTextCutToTheLimitIsTheMembersEdit_data();
    void aTextCutToTheLimitIsTheMembersEdit();
    void codeBoxSizes();
    void pastingACode();
    void typingAndActiveBox();
    void completionOncePerMoveToSix();
};

void TestGuestFields::rating_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("score");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("three lower") << "abc" << 0;
    QTest::newRow("eight lower") << "abcdefgh" << 1;
    QTest::newRow("eight upper") << "ABCDEFGH" << 2;
    QTest::newRow("eight digits") << "12345678" << 2;
    QTest::newRow("upper and digit") << "Abcdefg1" << 3;
    QTest::newRow("and a symbol") << "Abcdefg1!" << 4;
    QTest::newRow("twelve, all four") << "Abcdefghij1!" << 5;
    QTest::newRow("hyphen is no symbol") << "Abcdefghij1-" << 3;
    QTest::newRow("no upper") << "abcdefghij1!" << 3;
    QTest::newRow("short but varied") << "Ab1!" << 3;
    QTest::newRow("blank counts as symbol") << "abc def" << 1;
    QTest::newRow("accented letter counts as symbol") << QString::fromUtf8("Abcdefghij1é") << 5;
    QTest::newRow("only the not-symbols") << "Ab1_&.-Ab1_&" << 3;
}

void TestGuestFields::rating()
{
    QFETCH(QString, text);
    QFETCH(int, score);
    QCOMPARE(guestRatePassword(text), score);
}

void TestGuestFields::generatedPasswords()
{
    const QString all = lower + upper + digitChars + symbols;
    QSet<QChar> seen;
    QSet<QString> distinct;
    for (int run = 0; run < 2000; ++run) {
        const QString pw = guestGeneratePassword();
        QCOMPARE(pw.size(), 12);
        QVERIFY2(holdsAny(pw, lower) && holdsAny(pw, upper) && holdsAny(pw, digitChars) && holdsAny(pw, symbols),
                 "a class is missing");
        for (QChar c : pw) {
            QVERIFY(all.contains(c));
            seen.insert(c);
        }
        // It rates 5, except when its only symbols are "&", "-" and "_".
        const bool strongSymbol = holdsAny(pw, QStringLiteral("!@#$%^*()+=[]{};:<>?"));
        QCOMPARE(guestRatePassword(pw), strongSymbol ? 5 : 3);
        distinct.insert(pw);
    }
    // Every character of the 85 comes up, and passwords do not repeat.
    QCOMPARE(seen.size(), 85);
    QCOMPARE(distinct.size(), 2000);
}

void TestGuestFields::generatorInTheField()
{
    QStringList changes;
    GuestPasswordFieldOptions options;
    options.showStrength = true;
    options.showCopy = true;
    auto *field = new GuestPasswordField(pal, "New password", [&](const QString &t) { changes << t; }, options);
    Host host(field);
    QVERIFY(field->isObscured());
    QCOMPARE(field->field()->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(field->meter()->score(), 0);
    QCOMPARE(field->field()->messageLine()->shownText(), guestT("8_characters_minimum"));

    // The member types: every edit is rated and reported.
    field->field()->lineEdit()->setFocus();
    QTest::keyClicks(field->field()->lineEdit(), "Abcdefg1");
    QCOMPARE(changes.last(), QStringLiteral("Abcdefg1"));
    QCOMPARE(field->score(), 3);
    QCOMPARE(field->meter()->word(), QStringLiteral("Good"));

    QTest::mouseClick(field->generatorButton(), Qt::LeftButton);
    const QString pw = field->text();
    QCOMPARE(pw.size(), 12);
    QCOMPARE(changes.last(), pw);
    QVERIFY(!field->isObscured());
    QCOMPARE(field->field()->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(field->score(), guestRatePassword(pw));
    QCOMPARE(field->visibilityButton()->toolTip(), QStringLiteral("Hide password"));

    QTest::mouseClick(field->visibilityButton(), Qt::LeftButton);
    QVERIFY(field->isObscured());
    QCOMPARE(field->visibilityButton()->toolTip(), QStringLiteral("Show password"));
}

void TestGuestFields::scoreWithoutStrength()
{
    int changes = 0;
    auto *field = new GuestPasswordField(pal, "Password", [&](const QString &) { ++changes; });
    Host host(field);
    QVERIFY(!field->meter());
    QVERIFY(!field->generatorButton());
    QVERIFY(!field->copyButton());
    QVERIFY(field->field()->messageLine()->shownText().isEmpty());
    field->field()->lineEdit()->setFocus();
    QTest::keyClicks(field->field()->lineEdit(), "Abcdefghij1!");
    QCOMPARE(changes, 12);
    QCOMPARE(field->score(), 0);
}

void TestGuestFields::copy()
{
    GuestPasswordFieldOptions options;
    options.showCopy = true;
    auto *field = new GuestPasswordField(pal, "Password", [](const QString &) {}, options);
    Host host(field);
    // Empty: nothing is written and nothing is shown.
    QTest::mouseClick(field->copyButton(), Qt::LeftButton);
    QCOMPARE(clipboard->writes, 0);
    QVERIFY(!host.nav.noticeWidget());

    MemoryDataProvider::instance().setLanguage("fr");
    field->setText("s3cret!Pass");
    QTest::mouseClick(field->copyButton(), Qt::LeftButton);
    QCOMPARE(clipboard->value, QStringLiteral("s3cret!Pass"));
    QVERIFY(host.nav.noticeWidget());
    QCOMPARE(host.nav.noticeWidget()->accessibleDescription(), QStringLiteral("Copié dans le presse-papiers"));
}

void TestGuestFields::meterClamps()
{
    GuestStrengthMeter meter(pal, 7);
    QCOMPARE(meter.score(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(meter.barColor(i), QColor::fromRgba(0xFF12A594));
    QCOMPARE(meter.word(), QStringLiteral("Very strong"));
    meter.setScore(-1);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(meter.barColor(i), pal.line);
    QVERIFY(meter.word().isEmpty());
    meter.setScore(2);
    QCOMPARE(meter.barColor(1), QColor::fromRgba(0xFFF76B15));
    QCOMPARE(meter.barColor(2), pal.line);
}

void TestGuestFields::errorStateAndMessageLine()
{
    GuestFieldOptions options;
    options.icon = guestIcon("mail");
    options.supportText = QStringLiteral("We never share it.");
    auto *field = new GuestField(pal, "E-mail", options);
    Host host(field);
    GuestMessageLine *line = field->messageLine();
    QVERIFY(!field->inErrorState());
    QCOMPARE(field->borderColor(), pal.line);
    QCOMPARE(field->borderWidth(), 1.0);
    QCOMPARE(field->iconColor(), pal.textSoft);
    QCOMPARE(line->shownText(), QStringLiteral("We never share it."));
    QCOMPARE(line->textColor(), pal.textSoft);
    QTRY_VERIFY(line->height() > 6);

    // An empty error text is an error: error border and icon, and a message
    // line holding only the error icon.
    field->setErrorText(QString());
    QVERIFY(field->inErrorState());
    QCOMPARE(field->borderColor(), pal.error);
    QCOMPARE(field->borderWidth(), 1.5);
    QCOMPARE(field->iconColor(), pal.error);
    QVERIFY(line->showsError());
    QVERIFY(line->shownText().isEmpty());
    QCOMPARE(line->targetHeight(), 6 + 16);

    field->setErrorText(QStringLiteral("This address is not valid, check it and try again."));
    QTRY_COMPARE(line->height(), line->targetHeight());
    QCOMPARE(line->textColor(), pal.error);
    QVERIFY(line->height() > 22);

    // No error and no supporting text: the line takes no room.
    field->setErrorText(std::nullopt);
    field->setSupportText(std::nullopt);
    QTRY_COMPARE(line->height(), 0);
}

void TestGuestFields::messageLineAnimates()
{
    Motion::setInstantForTests(false);
    auto *field = new GuestField(pal, "Name");
    Host host(field);
    field->setErrorText(QStringLiteral("Required"));
    GuestMessageLine *line = field->messageLine();
    // It grows from nothing to its height over 180 ms.
    QVERIFY(line->isAnimating());
    QVERIFY(line->height() < line->targetHeight());
    QTRY_VERIFY(!line->isAnimating());
    QTRY_COMPARE(line->height(), line->targetHeight());
    Motion::setInstantForTests(true);
}

void TestGuestFields::focusRing()
{
    auto *field = new GuestField(pal, "Name");
    auto *other = new QLineEdit;
    auto *both = new QWidget;
    auto *col = new QVBoxLayout(both);
    col->addWidget(field);
    col->addWidget(other);
    Host host(both);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    QCOMPARE(field->ringColor().alpha(), 0);
    field->editor()->setFocus();
    QTRY_VERIFY(field->isFocused());
    QCOMPARE(field->borderColor(), pal.focus);
    QCOMPARE(field->borderWidth(), 1.5);
    QCOMPARE(field->ringColor(), guestcolor::withOpacity(pal.focus, 0.18));
    // A focused field in the error state has an error-coloured ring.
    field->setErrorText(QStringLiteral("Required"));
    QCOMPARE(field->ringColor(), guestcolor::withOpacity(pal.error, 0.18));
    other->setFocus();
    QTRY_VERIFY(!field->isFocused());
    QCOMPARE(field->ringColor().alpha(), 0);
    QCOMPARE(field->borderColor(), pal.error);
}

void TestGuestFields::caretBlinksOnlyWhileShown_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::newRow("line") << false;
    QTest::newRow("several lines") << true;
}

// The caret's blink is a timer: it runs while the focused input is on
// screen, pauses (the focus kept) while the window is minimised and blinks
// again when the window comes back.
void TestGuestFields::caretBlinksOnlyWhileShown()
{
    QFETCH(bool, multiLine);
    Motion::setInstantForTests(false);
    const auto instantAgain = qScopeGuard([] { Motion::setInstantForTests(true); });
    GuestFieldOptions options;
    options.maxLines = multiLine ? 3 : 1;
    auto *field = new GuestField(pal, "Name", options);
    Host host(field);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    field->editor()->setFocus();
    QTRY_VERIFY(field->isFocused());
    const auto blinking = [field] {
        const auto timers = field->editor()->findChildren<QTimer *>();
        return std::any_of(timers.cbegin(), timers.cend(), [](const QTimer *t) { return t->isActive(); });
    };
    QVERIFY(blinking());
    host.nav.showMinimized();
    QTRY_VERIFY(!blinking());
    QTest::qWait(QApplication::cursorFlashTime());
    QVERIFY(!blinking());
    host.nav.showNormal();
    QTRY_VERIFY(blinking());
}

void TestGuestFields::multiLineAndInputBehaviour()
{
    GuestFieldOptions notes;
    notes.icon = guestIcon("info");
    notes.maxLines = 10;
    notes.minLines = 5;
    auto *field = new GuestField(pal, "Notes", notes);
    Host host(field);
    QVERIFY(field->isMultiLine());
    QVERIFY(field->textEdit());
    QCOMPARE(field->minimumLines(), 5);
    QCOMPARE(field->inputAction(), GuestInputAction::newline);
    QCOMPARE(field->iconRect().top(), 16.0);
    const int fiveLines = field->box()->height();
    QVERIFY(fiveLines > 5 * QFontMetrics(field->editor()->font()).lineSpacing());
    // It grows with its text up to ten lines.
    field->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    QTRY_VERIFY(field->box()->height() > fiveLines);

    GuestFieldOptions hidden = notes;
    hidden.obscure = true;
    GuestField secret(pal, "Secret", hidden);
    QVERIFY(!secret.isMultiLine());
    QVERIFY(secret.lineEdit());

    GuestFieldOptions email;
    email.keyboardType = GuestKeyboard::emailAddress;
    GuestField mail(pal, "E-mail", email);
    QVERIFY(!mail.autocorrect());
    QVERIFY(mail.suggestions());
    GuestFieldOptions sensitive;
    sensitive.sensitive = true;
    GuestField key(pal, "Key", sensitive);
    QVERIFY(!key.autocorrect() && !key.suggestions());
    QCOMPARE(key.keyboardKind(), GuestKeyboard::visiblePassword);
    GuestFieldOptions mono;
    mono.monospace = true;
    GuestField code(pal, "Code", mono);
    QVERIFY(!code.autocorrect() && !code.suggestions());

    // Filters run on every edit, and the action key submits.
    QStringList submitted;
    GuestFieldOptions pin;
    pin.inputFormatters = {guestDigitsOnly(), guestLengthLimit(4)};
    pin.onSubmitted = [&](const QString &t) { submitted << t; };
    auto *pinField = new GuestField(pal, "PIN", pin);
    Host pinHost(pinField);
    pinField->lineEdit()->setFocus();
    QTest::keyClicks(pinField->lineEdit(), "1a2-3 45");
    QCOMPARE(pinField->text(), QStringLiteral("1234"));
    QTest::keyClick(pinField->lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("1234")});
}

// A text that the field's length limit cuts, whatever the member's act
// that brought it, is the member's edit as the field shows it: onChanged
// hears the cut text, once, and never a longer one; an undo after it is
// heard as well. A character of two UTF-16 units at the limit is kept
// whole or not at all. The screen's own setText, over the limit too, is no
// edit.
void TestGuestFields::aTextCutToTheLimitIsTheMembersEdit_data()
{
    using hbtest::TextAct;
    QTest::addColumn<bool>("multi");
    QTest::addColumn<TextAct>("act");
    QTest::addColumn<QString>("brought");
    QTest::addColumn<QString>("shown");
    // The field holds "ab" and keeps at most 10.
    const QString longer = QStringLiteral("0123456789XY");
    for (const bool multi : {true, false}) {
        const char *kind = multi ? "several lines" : "one line";
        for (const TextAct act : hbtest::allTextActs())
            QTest::addRow("%s, %s", kind, hbtest::textActName(act))
                << multi << act << longer
                << (hbtest::replacesAll(act) ? longer.left(10) : QStringLiteral("ab") + longer.left(8));
        QTest::addRow("%s, Ctrl+V, a pair of surrogates at the limit", kind)
            << multi << TextAct::pasteKey << QStringLiteral("1234567\U0001F600") << QStringLiteral("ab1234567");
    }
}

void TestGuestFields::aTextCutToTheLimitIsTheMembersEdit()
{
    QFETCH(bool, multi);
    QFETCH(hbtest::TextAct, act);
    QFETCH(QString, brought);
    QFETCH(QString, shown);
    QStringList heard;
    GuestFieldOptions options;
    options.maxLines = multi ? 4 : 1;
    options.inputFormatters = {guestLengthLimit(10)};
    options.onChanged = [&](const QString &text) { heard << text; };
    auto *field = new GuestField(pal, "Notes", options);
    Host host(field);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    QCOMPARE(field->isMultiLine(), multi);
    field->setText(QStringLiteral("ab"));
    QVERIFY(heard.isEmpty());

    hbtest::caretToEnd(field->editor());
    QVERIFY(hbtest::bringText(field->editor(), act, brought));
    QCOMPARE(field->text(), shown);
    QVERIFY2(!heard.isEmpty(), "the cut text was not heard");
    QCOMPARE(heard.last(), shown);
    QCOMPARE(heard.count(shown), 1);
    for (const QString &text : std::as_const(heard))
        QVERIFY2(text.size() <= 10, qPrintable(text));

    // Undone: what the field then shows is heard. In a box of several
    // lines one undo takes back the act with its cut (a screen reader's
    // replacement removes, then inserts; a set value leaves no undo).
    QTest::keyClick(field->editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(heard.last(), field->text());
    if (multi && act != hbtest::TextAct::readerSetsValue)
        QCOMPARE(field->text(), act == hbtest::TextAct::readerReplacesAll ? QString() : QStringLiteral("ab"));

    // The screen's own text, over the limit too: no edit.
    const qsizetype before = heard.size();
    field->setText(QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(heard.size(), before);
}

void TestGuestFields::codeBoxSizes()
{
    const QSizeF wide = GuestOtpInput::boxSizeFor(400);
    QCOMPARE(wide.width(), 56.0);
    QVERIFY(qAbs(wide.height() - 66.08) < 0.005);
    const QSizeF narrow = GuestOtpInput::boxSizeFor(300);
    QVERIFY(qAbs(narrow.width() - 41.67) < 0.005);
    QVERIFY(qAbs(narrow.height() - 49.17) < 0.005);

    auto *otp = new GuestOtpInput(pal);
    Host host(otp, 340); // 300 for the code row inside the page's margins
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    QTRY_VERIFY(otp->isFocused()); // it takes the focus when first shown
    QVERIFY(qAbs(otp->boxSize().width() - 41.67) < 0.005);
    QVERIFY(otp->caret());
    QVERIFY(qAbs(otp->caret()->caretHeight() - 20.65) < 0.01);
    QCOMPARE(otp->activeBox(), 0);
}

void TestGuestFields::pastingACode()
{
    QStringList reported;
    auto *otp = new GuestOtpInput(pal, [&](const QString &code) { reported << code; });
    Host host(otp);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));

    // No digits: nothing changes.
    clipboard->value = QStringLiteral("no digits here");
    QTest::mouseClick(otp->pasteChip(), Qt::LeftButton);
    QCOMPARE(otp->text(), QString());

    clipboard->value = QStringLiteral("12-34 56-78");
    QTest::mouseClick(otp->pasteChip(), Qt::LeftButton);
    QCOMPARE(otp->text(), QStringLiteral("123456"));
    // Reported after the frame that shows the sixth digit, not at once.
    QVERIFY(reported.isEmpty());
    QTRY_COMPARE(reported, QStringList{QStringLiteral("123456")});
    QVERIFY(otp->isFocused());
    QCOMPARE(otp->activeBox(), 5);

    // Six new digits over a full code replace it without a new report.
    clipboard->value = QStringLiteral("654321");
    QTest::mouseClick(otp->pasteChip(), Qt::LeftButton);
    QCOMPARE(otp->text(), QStringLiteral("654321"));
    QTest::qWait(20);
    QCOMPARE(reported.size(), 1);
}

void TestGuestFields::typingAndActiveBox()
{
    auto *otp = new GuestOtpInput(pal);
    auto *other = new QLineEdit;
    auto *both = new QWidget;
    auto *col = new QVBoxLayout(both);
    col->addWidget(otp);
    col->addWidget(other);
    Host host(both);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    QTRY_VERIFY(otp->isFocused());
    QCOMPARE(otp->boxBorderColor(0), pal.focus);
    QCOMPARE(otp->boxBorderWidth(0), 2.0);
    QCOMPARE(otp->boxRingColor(0), guestcolor::withOpacity(pal.focus, 0.2));

    QTest::keyClicks(otp->input(), "12ab34");
    QCOMPARE(otp->text(), QStringLiteral("1234"));
    QCOMPARE(otp->activeBox(), 4);
    QVERIFY(otp->caret());
    QCOMPARE(otp->boxBorderColor(1), guestcolor::withOpacity(pal.text, 0.3));
    QCOMPARE(otp->boxBorderColor(5), pal.line);

    // A seventh digit is refused; the last box stays active.
    QTest::keyClicks(otp->input(), "567");
    QCOMPARE(otp->text(), QStringLiteral("123456"));
    QCOMPARE(otp->activeBox(), 5);
    QVERIFY(!otp->caret()); // the active box is full: no caret

    // Without the focus no box is active and no caret blinks.
    otp->clear();
    QVERIFY(otp->caret());
    other->setFocus();
    QTRY_COMPARE(otp->activeBox(), -1);
    QVERIFY(!otp->caret());
    QCOMPARE(otp->boxBorderColor(0), pal.line);

    // A tap on the row (a gap included) gives the focus back.
    QWidget *row = otp->input()->parentWidget();
    const QPoint inGap(int(otp->boxRect(0).right() + 5), int(otp->boxRect(0).center().y()));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->mapFrom(otp, inGap));
    QTRY_VERIFY(otp->isFocused());

    otp->setHasError(true);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(otp->boxBorderColor(i), pal.error);
        QCOMPARE(otp->boxBorderWidth(i), 2.0);
    }
    QCOMPARE(otp->boxRingColor(0), guestcolor::withOpacity(pal.error, 0.2));
}

void TestGuestFields::completionOncePerMoveToSix()
{
    QStringList reported;
    auto *otp = new GuestOtpInput(pal, [&](const QString &code) { reported << code; });
    Host host(otp);
    QVERIFY(QTest::qWaitForWindowActive(&host.nav));
    QTRY_VERIFY(otp->isFocused());
    QTest::keyClicks(otp->input(), "123456");
    QTRY_COMPARE(reported.size(), 1);

    // Deleting one digit and typing it again reports again.
    QTest::keyClick(otp->input(), Qt::Key_Backspace);
    QCOMPARE(otp->text(), QStringLiteral("12345"));
    QTest::keyClicks(otp->input(), "6");
    QTRY_COMPARE(reported.size(), 2);

    // The caller clears it after a failed check: empty boxes, the first
    // active, and a new report for six new digits.
    otp->clear();
    QCOMPARE(otp->activeBox(), 0);
    QVERIFY(otp->caret());
    otp->setText("987654");
    QTRY_COMPARE(reported.size(), 3);
    QCOMPARE(reported.last(), QStringLiteral("987654"));

    // The callback of the moment is called: one set after the sixth digit
    // but before the report gets it.
    otp->clear();
    QStringList other;
    QTest::keyClicks(otp->input(), "111111");
    otp->setOnCompleted([&](const QString &code) { other << code; });
    QTRY_COMPARE(other.size(), 1);
    QCOMPARE(reported.size(), 3);

    // Screenshot of the code input in its error state.
    otp->setHasError(true);
    QVERIFY(host.nav.grab().save(hbtest::screenshotPath("guest_otp_input", "dark", "en", 420)));
}

QTEST_MAIN(TestGuestFields)
#include "test_guest_fields.moc"
