/*
 * Checks the small guest controls (buttons, wrapping text, notice and divider) as free-standing
 * widgets, with no page or navigator around them. The cases share one palette, which also supplies
 * the colours they compare against. Looks are verified through fonts, size hints and
 * heightForWidth(), or by reading pixels from a grabbed picture, and taps through simulated mouse
 * events on shown widgets. The divider case changes the language in the shared data provider and
 * resets the provider when it is done.
 */
#include <QTest>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "providers/memory_data_provider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/motion.h"

class TestGuestControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Motion::setInstantForTests(true); }
    void linkButtonLook_data();
    void linkButtonLook();
    void linkButtonWithoutIconHasNoGap();
    void tapsCallTheirActionOnce();
    void secondaryLabelWraps();
    void textHeightFollowsItsChanges();
    void noticeWrapsWithIconOnFirstLine();
    void dividerWord_data();
    void dividerWord();

private:
    // Taken from a fixed design, not from the one set in the provider, so a reset or a language
    // change leaves the expected colours alone.
    GuestPalette pal = GuestPalette::of(designs()[3]);
};

// The two flags act independently: small changes the text and icon sizes, muted changes the weight
// and colour. The last row proves that they combine.
void TestGuestControls::linkButtonLook_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("px");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<double>("iconPx");
    QTest::newRow("plain") << false << false << 14.5 << 600 << false << 17.0;
    QTest::newRow("small") << true << false << 13.0 << 600 << false << 15.0;
    QTest::newRow("muted") << false << true << 14.5 << 500 << true << 17.0;
    QTest::newRow("small muted") << true << true << 13.0 << 500 << true << 15.0;
}

void TestGuestControls::linkButtonLook()
{
    QFETCH(bool, small);
    QFETCH(bool, muted);
    QFETCH(double, px);
    QFETCH(int, weight);
    QFETCH(bool, soft);
    QFETCH(double, iconPx);
    GuestLinkButton b(pal, "Copy", [] {}, guestIcon("paste"), small, muted);
    // Converts points to pixels at 96 dots per inch: 10.875 pt x 96 / 72 = 14.5 px.
    QCOMPARE(b.labelFont().pointSizeF() * 96 / 72, px);
    QCOMPARE(int(b.labelFont().weight()), weight);
    QCOMPARE(b.contentColor(), soft ? pal.textSoft : pal.link);
    QCOMPARE(b.iconSize(), iconPx);
}

void TestGuestControls::linkButtonWithoutIconHasNoGap()
{
    GuestLinkButton plain(pal, "Refresh", [] {});
    GuestLinkButton withIcon(pal, "Refresh", [] {}, guestIcon("arrow_forward"));
    const qreal text = QFontMetricsF(plain.labelFont()).horizontalAdvance("Refresh");
    // A label 50.3 wide gives 62.3, rounded up to 63. With the icon, 17 for its width and 6 for
    // the gap are added before rounding: 85.3 becomes 86. Without an icon neither may be counted.
    QCOMPARE(plain.sizeHint().width(), qCeil(text + 12));
    QCOMPARE(withIcon.sizeHint().width(), qCeil(text + 12 + 17 + 6));
}

// All five controls share one counter, so each check compares with the count taken just before
// that control's own click.
void TestGuestControls::tapsCallTheirActionOnce()
{
    int calls = 0;
    auto count = [&calls] { ++calls; };
    GuestSecondaryButton secondary(pal, guestIcon("mail"), "Send an invitation", count);
    GuestLinkButton link(pal, "Edit", count);
    GuestChipButton chip(pal, guestIcon("paste"), "Paste code", count);
    GuestIconSquareButton square(pal, guestIcon("arrow_back"), count, "Back");
    GuestActionTile tile(pal, guestIcon("key"), "Sign in with inheritance keys", count);
    QCOMPARE(square.toolTip(), QStringLiteral("Back"));
    QCOMPARE(square.size(), QSize(54, 54));
    const QList<QAbstractButton *> all{&secondary, &link, &chip, &square, &tile};
    for (QAbstractButton *b : all) {
        // The controls have no parent and no layout, so each is sized by hand and shown as its own
        // window before it gets mouse events.
        b->resize(b->sizeHint());
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        const int before = calls;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QCOMPARE(calls, before + 1);
        // A press that leaves the control before release does nothing.
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        // The release lands 20 pixels beyond the bottom right corner, in the button's own
        // coordinates.
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 20, b->height() + 20));
        QCOMPARE(calls, before + 1);
        b->hide();
    }
}

void TestGuestControls::secondaryLabelWraps()
{
    GuestSecondaryButton shortOne(pal, guestIcon("timer"), "Pick a date", [] {});
    QCOMPARE(shortOne.heightForWidth(400), 52);
    GuestSecondaryButton longOne(
        pal, guestIcon("timer"), "Pick another date for this task and tell every member who follows it", [] {});
    QVERIFY(longOne.heightForWidth(400) > 52);
    // Halving the width must add lines, which shows that the height is worked out for the width
    // asked and is not just a second fixed value.
    QVERIFY(longOne.heightForWidth(200) > longOne.heightForWidth(400));
}

void TestGuestControls::textHeightFollowsItsChanges()
{
    // Heights are kept by width: asked for many widths in turn, and again
    // after each change, a text gives what a new one of the same text gives.
    const QString longText = "Encrypted sensitive data, only you hold the key to every document you keep here";
    // Builds a new text for each question, so its answer cannot come from a height kept earlier.
    const auto fresh = [&](const QString &text, const QFont &font, int maxLines, qreal maxWidth, int width) {
        GuestText t(text, font, Qt::white, 1.4);
        t.setMaxLines(maxLines);
        t.setMaxTextWidth(maxWidth);
        return t.heightForWidth(width);
    };
    GuestText text("Short", guestFont(15, 400), Qt::white, 1.4);
    // 640, 100 and 420 come up twice, so both newly computed and repeated answers are compared.
    const QList<int> widths{640, 100, 420, 233, 312, 529, 200, 285, 420, 100, 640};
    // The arguments must describe the state `text` is in at that moment; they configure only the
    // new text it is compared with.
    const auto sameAsFresh = [&](const QString &t, const QFont &font, int maxLines, qreal maxWidth) {
        for (int w : widths)
            if (text.heightForWidth(w) != fresh(t, font, maxLines, maxWidth, w))
                return false;
        return true;
    };
    // Neither limit has been set on `text` yet, so this also shows that 0 for both equals the
    // untouched state.
    QVERIFY(sameAsFresh("Short", guestFont(15, 400), 0, 0));
    const int oneLine = text.heightForWidth(200);
    text.setText(longText);
    QVERIFY(text.heightForWidth(200) > oneLine);
    QVERIFY(sameAsFresh(longText, guestFont(15, 400), 0, 0));
    // Each setter is followed at once by a full comparison, so a height left over from before the
    // change would show up as a mismatch.
    text.setTextFont(guestFont(22, 700));
    QVERIFY(sameAsFresh(longText, guestFont(22, 700), 0, 0));
    text.setMaxLines(2);
    QVERIFY(sameAsFresh(longText, guestFont(22, 700), 2, 0));
    text.setMaxTextWidth(150);
    QVERIFY(sameAsFresh(longText, guestFont(22, 700), 2, 150));
    // With the text width capped at 150, a wider control wraps its text at the same places.
    QCOMPARE(text.heightForWidth(640), text.heightForWidth(150));
}

void TestGuestControls::noticeWrapsWithIconOnFirstLine()
{
    const QString text = "The code was sent to your e-mail address. It stays valid for ten minutes; ask for a new "
                         "one if it does not arrive.";
    GuestNotice notice(pal, guestIcon("info"), text);
    QCOMPARE(notice.text(), text);
    const int wide = notice.heightForWidth(900), narrow = notice.heightForWidth(260);
    QVERIFY(narrow > wide);
    notice.resize(260, narrow);
    const QImage img = notice.grab().toImage();
    // The icon is drawn in the accent colour, level with the first line only.
    int lowest = -1;
    // Only columns 10 to 35 are searched, and a tolerance under 10 per channel lets slightly
    // blended pixels count. Rows run downwards, so the last hit is the lowest one.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 10; x < 36; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - pal.accent.red()) < 10 && qAbs(c.green() - pal.accent.green()) < 10 &&
                qAbs(c.blue() - pal.accent.blue()) < 10)
                lowest = y;
        }
    // Still -1 if no accent pixel was found, which fails here instead of passing the upper limit
    // below.
    QVERIFY(lowest > 0);
    // The limit works out at 34.9, so row 34 is accepted and row 35 is not.
    QVERIFY2(lowest < 14 + 13.5 * 1.4 + 2, qPrintable(QString::number(lowest)));
}

void TestGuestControls::dividerWord_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("word");
    QTest::newRow("en") << "en" << "OR";
    QTest::newRow("fr") << "fr" << "OU";
    QTest::newRow("es") << "es" << "O";
}

void TestGuestControls::dividerWord()
{
    QFETCH(QString, language);
    QFETCH(QString, word);
    // Set before the divider is built, so that it finds the row's language from the start.
    MemoryDataProvider::instance().setLanguage(language);
    GuestOrDivider divider(pal);
    QCOMPARE(divider.word(), word);
    divider.resize(300, divider.sizeHint().height());
    // Two rules of equal length in the line colour, the word between them.
    const QImage img = divider.grab().toImage();
    const int y = divider.height() / 2;
    // In a picture 300 wide, columns 5 and 294 are equally far from their edges.
    QCOMPARE(img.pixel(5, y), img.pixel(294, y));
    // Three rows higher the colour must differ; without this, a blank picture would satisfy the
    // comparison above.
    QVERIFY(img.pixel(5, y) != img.pixel(5, y - 3));
    // Keeps the row's language from reaching whatever runs next.
    MemoryDataProvider::resetForTests();
}

QTEST_MAIN(TestGuestControls)
#include "test_guest_controls.moc"
