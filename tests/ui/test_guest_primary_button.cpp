#include <QSignalSpy>
#include <QTest>

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"

namespace {
// Pixels of `c` (exactly) inside `area` of `img`.
int countColour(const QImage &img, const QRect &area, const QColor &c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)).rgb() == c.rgb())
                ++n;
    return n;
}

void hover(QWidget *w, bool enter)
{
    const QPointF inside(w->width() / 2.0, w->height() / 2.0);
    QHoverEvent e(enter ? QEvent::HoverEnter : QEvent::HoverLeave, enter ? inside : QPointF(-1, -1),
                  QPointF(-1, -1), enter ? QPointF(-1, -1) : inside);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

class TestGuestPrimaryButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Motion::setInstantForTests(true); }
    void pressCallsActionOnce();
    void busyShowsSpinnerAndIgnoresPresses();
    void withoutActionLooksTheSame();
    void pressShrinksAndHoverDeepens();
    void colourOverrides();
    void longLabelKeepsIcon();

private:
    GuestPalette pal = GuestPalette::of(designs()[2]);
};

void TestGuestPrimaryButton::pressCallsActionOnce()
{
    int calls = 0;
    GuestPrimaryButton b(pal, "Sign in", [&calls] { ++calls; });
    b.resize(320, 54);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QCOMPARE(b.height(), 54);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(160, 27));
    QCOMPARE(calls, 1);
    b.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&b, Qt::Key_Return);
    QTest::keyClick(&b, Qt::Key_Space);
    QCOMPARE(calls, 3);
    // An action that throws does not take the application down.
    b.setOnPressed([] { throw std::runtime_error("boom"); });
    QTest::ignoreMessage(QtWarningMsg, "guest kit: an action failed: boom");
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(160, 27));
}

void TestGuestPrimaryButton::busyShowsSpinnerAndIgnoresPresses()
{
    int calls = 0;
    GuestPrimaryButton b(pal, "Send", [&calls] { ++calls; });
    b.resize(320, 54);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QVERIFY(!b.spinnerRunning());
    b.setBusy(true);
    QVERIFY(b.spinnerRunning());

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(160, 27));
    b.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&b, Qt::Key_Return);
    QTest::keyClick(&b, Qt::Key_Space);
    QCOMPARE(calls, 0);
    QCOMPARE(b.drawnScale(), 1.0); // no press animation either

    // The spinner, in the text colour, sits in the middle 22 x 22 and the
    // label is gone.
    const QImage img = b.grab().toImage();
    const QColor t = b.contentColor();
    QCOMPARE(t, pal.onButton);
    const QRect middle(160 - 12, 27 - 12, 24, 24);
    QVERIFY(countColour(img, middle, t) > 5);
    QCOMPARE(countColour(img, img.rect(), t), countColour(img, middle, t));
    img.save(hbtest::screenshotPath("kit_primary_busy", "light", "en", 320));

    b.setBusy(false);
    QVERIFY(!b.spinnerRunning());
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(160, 27));
    QCOMPARE(calls, 1);
}

void TestGuestPrimaryButton::withoutActionLooksTheSame()
{
    GuestPrimaryButton with(pal, "Continue", [] {});
    GuestPrimaryButton without(pal, "Continue", nullptr);
    for (auto *b : {&with, &without})
        b->resize(300, 54);
    QCOMPARE(without.grab().toImage(), with.grab().toImage());
    // Presses do nothing and do not shrink it.
    without.show();
    QVERIFY(QTest::qWaitForWindowExposed(&without));
    QSignalSpy clicked(&without, &QAbstractButton::clicked);
    QTest::mousePress(&without, Qt::LeftButton, {}, QPoint(150, 27));
    QCOMPARE(without.drawnScale(), 1.0);
    QTest::mouseRelease(&without, Qt::LeftButton, {}, QPoint(150, 27));
    QCOMPARE(clicked.count(), 0);
}

void TestGuestPrimaryButton::pressShrinksAndHoverDeepens()
{
    GuestPrimaryButton b(pal, "Continue", [] {});
    b.setButtonIcon(guestIcon("arrow_forward"));
    b.resize(300, 54);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    hover(&b, false); // wherever the pointer happens to be
    QCOMPARE(b.hoverProgress(), 0.0);
    const QImage rest = b.grab().toImage();

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(150, 27));
    QCOMPARE(b.drawnScale(), 0.985);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(150, 27));
    QCOMPARE(b.drawnScale(), 1.0);

    hover(&b, true);
    QVERIFY(b.isHovered());
    QCOMPARE(b.hoverProgress(), 1.0);
    const QImage hovered = b.grab().toImage();
    QVERIFY(hovered != rest); // the icon slid to the right
    hover(&b, false);
    QCOMPARE(b.hoverProgress(), 0.0);

    // A busy button keeps its look: hovering does not dim or change it.
    b.setBusy(true);
    QCOMPARE(b.fillColor(), pal.button);
}

void TestGuestPrimaryButton::colourOverrides()
{
    GuestPrimaryButton b(pal, "Delete member", [] {});
    QCOMPARE(b.fillColor(), pal.button);
    QCOMPARE(b.contentColor(), pal.onButton);
    b.setColor(pal.error);
    b.setTextColor(QColor(Qt::white));
    QCOMPARE(b.fillColor(), pal.error);
    b.resize(300, 54);
    const QImage img = b.grab().toImage();
    // The fill runs from the colour lightened by a tenth at the top to the
    // colour itself at the bottom.
    const QColor bottom = img.pixelColor(150, 52);
    QVERIFY(qAbs(bottom.red() - pal.error.red()) <= 6 && qAbs(bottom.green() - pal.error.green()) <= 6);
    const QColor top = img.pixelColor(150, 1);
    QVERIFY(top.green() > bottom.green());
    b.setColor(std::nullopt);
    QCOMPARE(b.fillColor(), pal.button);
}

void TestGuestPrimaryButton::longLabelKeepsIcon()
{
    GuestPrimaryButton b(pal, "Remove the second factor from this account and every device that holds it", [] {});
    b.setButtonIcon(guestIcon("arrow_forward"));
    b.resize(240, 54);
    const QImage img = b.grab().toImage();
    img.save(hbtest::screenshotPath("kit_primary_long", "light", "en", 240));
    // The icon keeps its place at the right end of the row, inside the padding.
    const QRect iconArea(240 - 20 - 20 - 2, 17, 24, 20);
    QVERIFY(countColour(img, iconArea, pal.onButton) > 3);
    // The label is one line: nothing of it below or above the middle band.
    QCOMPARE(countColour(img, QRect(0, 0, 240, 12), pal.onButton), 0);
    QCOMPARE(countColour(img, QRect(0, 42, 240, 12), pal.onButton), 0);
}

QTEST_MAIN(TestGuestPrimaryButton)
#include "test_guest_primary_button.moc"
