// The introduction slides: the buttons, keys, swipes and progress segments
// that move between them, Skip, the two ways to the sign-in screen, the
// accessible names of the segments, a language change, the label tables and
// screenshots of the three slides.
#include <QGraphicsOpacityEffect>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "support/guest_screen_driving.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

// Drives one Onboarding2Page at a time with QTest key, mouse and swipe input, then checks the
// slide index, the texts on view and the page the navigator has on top. Each test calls open(),
// which puts a new page alone into nav, and reaches its widgets by object name through child().
// Slides are indexed 0 to 2 in the code while the counter and the segment names count from 1, so
// index 1 reads "02  /  03". The language lives in a shared store, which init() resets; cleanup()
// drops the navigator before that next reset.
class TestOnboardingPage : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;

    Onboarding2Page *open(QSize size = QSize(1280, 820))
    {
        return hbtest::openAlone(nav, new Onboarding2Page, size, true);
    }
    // Looks only at widgets that are shown: a hidden one gives null, which firstSlide relies on
    // for backHolder. A test that needs a hidden widget has to use findChild on the page instead.
    template <typename T = QWidget>
    static T *child(Onboarding2Page *page, const QString &name)
    {
        return hbtest::shownChild<T>(page->body(), name, page);
    }
    static void click(QWidget *w) { hbtest::clickCentre(w); }
    // The sign-in screen on top, and its first view.
    std::optional<bool> signInShown()
    {
        auto *login = qobject_cast<Login2Page *>(nav->top());
        // Empty while any other page is on top, so callers first wait for has_value() and read the
        // value afterwards. A value of false means the sign-in screen opened on a view other than
        // signIn.
        if (!login)
            return std::nullopt;
        return login->view() == Login2Page::View::signIn;
    }
    // Looks the title up at each call, so it can be polled across a slide or language change. The
    // title must be on show, because the result is used without a null check.
    static QString slideTitle(Onboarding2Page *page)
    {
        return child<GuestText>(page, QStringLiteral("slideTitle"))->text();
    }

private slots:
    void initTestCase()
    {
        // Moves the standard locations to Qt's test folders, so that a run does not touch the
        // user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
    }
    // The store is a singleton: without this reset, a language chosen in one test would carry over
    // into the next.
    void init() { MemoryDataProvider::resetForTests(); }
    void cleanup() { nav.reset(); }

    void firstSlide()
    {
        Onboarding2Page *page = open();
        QCOMPARE(page->current(), 0);
        QCOMPARE(slideTitle(page), QStringLiteral("Secure What Matters Most"));
        QCOMPARE(child(page, QStringLiteral("counter"))->accessibleName(), QStringLiteral("01  /  03"));
        QCOMPARE(child<GuestPrimaryButton>(page, QStringLiteral("next"))->text(), QStringLiteral("Next"));
        // No back button on the first slide, not even for the keyboard.
        QVERIFY(!child(page, QStringLiteral("backHolder")));
        // findChild also sees hidden widgets, so this proves the holder exists but takes no room;
        // on the second slide it grows to 66.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("backHolder"))->maximumWidth(), 0);
        QVERIFY(page->hasFocus());
        // Accessible names of the segments, and which are filled.
        for (int i = 0; i < 3; ++i) {
            QWidget *segment = child(page, QStringLiteral("segment%1").arg(i));
            QCOMPARE(segment->accessibleName(), QStringLiteral("%1 / 3").arg(i + 1));
        }
        // Left arrow and a right swipe on the first slide do nothing.
        QTest::keyClick(page, Qt::Key_Left);
        // A positive velocity is a swipe to the right, towards the previous slide. 900 is far
        // above the 250 limit, so only the lack of a previous slide can stop it.
        page->horizontalDragEnded(900);
        QCOMPARE(page->current(), 0);
        QCOMPARE(nav->top(), page);
    }

    // The index goes 0, 1, 2, 1, stays at 1 with Ctrl held, then 2 by the repeated key, 1 by the
    // arrow on the back button and 0 by its click.
    void keysMoveThroughTheSlides()
    {
        Onboarding2Page *page = open();
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(page->current(), 1);
        QCOMPARE(slideTitle(page), QStringLiteral("Your Personal Private AI"));
        QCOMPARE(child(page, QStringLiteral("counter"))->accessibleName(), QStringLiteral("02  /  03"));
        QTRY_COMPARE(child(page, QStringLiteral("backHolder"))->maximumWidth(), 66);
        QTest::keyClick(page, Qt::Key_Return);
        QCOMPARE(page->current(), 2);
        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(page->current(), 1);
        // With a modifier held, the keys do nothing.
        QTest::keyClick(page, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(page->current(), 1);
        // A held key repeats.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        // keyClick cannot mark a press as auto-repeated, so the event is built by hand with its
        // last argument true. sendEvent delivers it before returning, hence the plain compare.
        QCoreApplication::sendEvent(page, &repeat);
        QCOMPARE(page->current(), 2);
        // The focused back button passes the arrows on as well.
        QWidget *back = child(page, QStringLiteral("back"));
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Left);
        QCOMPARE(page->current(), 1);
        click(back);
        QCOMPARE(page->current(), 0);
    }

    void lastSlideLeadsToRegistration_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("right arrow") << "right";
        QTest::newRow("enter") << "enter";
        QTest::newRow("keypad enter") << "keypad";
        QTest::newRow("primary button") << "button";
        QTest::newRow("left swipe") << "swipe";
    }
    void lastSlideLeadsToRegistration()
    {
        QFETCH(QString, how);
        Onboarding2Page *page = open();
        // A tap on the third segment jumps there, filling all three.
        click(child(page, QStringLiteral("segment2")));
        QCOMPARE(page->current(), 2);
        QCOMPARE(child<GuestPrimaryButton>(page, QStringLiteral("next"))->text(), QStringLiteral("Get started"));
        // Turns null once the page is deleted. After the step below, the raw page pointer must not
        // be used again.
        QPointer<Onboarding2Page> alive(page);
        if (how == "right")
            QTest::keyClick(page, Qt::Key_Right);
        else if (how == "enter")
            QTest::keyClick(page, Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == "keypad")
            QTest::keyClick(page, Qt::Key_Enter);
        else if (how == "button")
            click(child(page, QStringLiteral("next")));
        else
            page->horizontalDragEnded(-251);
        QTRY_VERIFY(signInShown().has_value());
        QCOMPARE(*signInShown(), false);
        // The slides have to be destroyed, not just covered by the sign-in screen.
        QTRY_VERIFY(!alive);
    }

    // The limit is strict: 250 in either direction stays on the slide, -251 goes forward and 600
    // goes back. A negative velocity is a swipe to the left.
    void swipeSpeeds_data()
    {
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<int>("expected");
        QTest::newRow("left, fast") << qreal(-251) << 2;
        QTest::newRow("left, exactly 250") << qreal(-250) << 1;
        QTest::newRow("right, exactly 250") << qreal(250) << 1;
        QTest::newRow("right, fast") << qreal(600) << 0;
        QTest::newRow("no speed") << qreal(0) << 1;
    }
    void swipeSpeeds()
    {
        QFETCH(qreal, velocity);
        QFETCH(int, expected);
        Onboarding2Page *page = open();
        // Starting in the middle leaves a slide on both sides, so an unchanged index can only come
        // from the speed.
        page->goTo(1);
        page->horizontalDragEnded(velocity);
        QCOMPARE(page->current(), expected);
    }

    void aMouseDragSwipes()
    {
        Onboarding2Page *page = open();
        // Dragged over the description towards the left, quickly.
        QWidget *target = child(page, QStringLiteral("slideDescription"));
        // Starts 120 pixels right of the centre and moves left in five steps of 30. With 10 ms
        // before each step and before the release, that is 150 pixels in about 60 ms, or some 2500
        // pixels a second, well over the limit of 250.
        const QPoint start = target->rect().center() + QPoint(120, 0);
        QTest::mousePress(target, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(target, start - QPoint(i * 30, 0), 10);
        QTest::mouseRelease(target, Qt::LeftButton, {}, start - QPoint(150, 0), 10);
        QTRY_COMPARE(page->current(), 1);
        // A click is no swipe.
        target = child(page, QStringLiteral("slideDescription"));
        QTest::mouseClick(target, Qt::LeftButton, {}, start);
        // Lets queued events run before checking that nothing moved.
        QCoreApplication::processEvents();
        QCOMPARE(page->current(), 1);
    }

    void segmentsAndSkip()
    {
        Onboarding2Page *page = open();
        // A tap on the current slide's segment does nothing.
        click(child(page, QStringLiteral("segment0")));
        QCOMPARE(page->current(), 0);
        click(child(page, QStringLiteral("segment2")));
        QCOMPARE(page->current(), 2);
        // On the last slide Skip is invisible (gone for the keyboard and
        // screen readers too) and ignores taps.
        auto *skip = page->findChild<QWidget *>(QStringLiteral("skip"));
        // Skip is hidden here, so child() would give null and findChild is needed.
        QTRY_VERIFY(!skip->isVisibleTo(page));
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(skip->graphicsEffect());
        QVERIFY(fade);
        QTRY_COMPARE(fade->opacity(), 0.0);
        click(skip);
        QCoreApplication::processEvents();
        QCOMPARE(nav->top(), page);
        click(child(page, QStringLiteral("segment1")));
        // Skip must be fully back before the click that is expected to work.
        QTRY_COMPARE(fade->opacity(), 1.0);
        click(skip);
        QTRY_VERIFY(signInShown().has_value());
        QCOMPARE(*signInShown(), false);
    }

    void haveAccountOpensSignIn()
    {
        Onboarding2Page *page = open();
        page->goTo(1);
        click(child(page, QStringLiteral("haveAccount")));
        QTRY_VERIFY(signInShown().has_value());
        QCOMPARE(*signInShown(), true);
    }

    void languageChangeKeepsTheSlide()
    {
        Onboarding2Page *page = open();
        // Starts on the second slide, so that a rebuild falling back to the first one would show.
        page->goTo(1);
        page->shell()->topControls()->chooseLanguage(QStringLiteral("fr"));
        QTRY_COMPARE(slideTitle(page), QStringLiteral("Votre IA personnelle et privée"));
        QCOMPARE(page->current(), 1);
        QCOMPARE(child<GuestPrimaryButton>(page, QStringLiteral("next"))->text(), QStringLiteral("Suivant"));
        page->shell()->topControls()->chooseLanguage(QStringLiteral("es"));
        QTRY_COMPARE(slideTitle(page), QStringLiteral("Tu IA personal y privada"));
        QCOMPARE(page->current(), 1);
    }

    void labelTablesMatch()
    {
        const QStringList en = hbtest::labelCodes(onboardingLabelsEN());
        QCOMPARE(en.size(), 10);
        QCOMPARE(hbtest::labelCodes(onboardingLabelsFR()), en);
        QCOMPARE(hbtest::labelCodes(onboardingLabelsES()), en);
        // There is no table for this language: a code then reads "Error: " and its name, while
        // "back" still gives the English word.
        store().setLanguage(QStringLiteral("it"));
        QCOMPARE(Onboarding2Page::t(QStringLiteral("next")), QStringLiteral("Error: next"));
        QCOMPARE(Onboarding2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("wide") << 1280 << 820 << 0 << "en";
        QTest::newRow("compact") << 420 << 900 << 0 << "en";
        QTest::newRow("wide green es") << 1280 << 820 << 3 << "es";
        QTest::newRow("compact light fr") << 420 << 900 << 2 << "fr";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        Onboarding2Page *page = open(QSize(width, height));
        QCOMPARE(page->shell()->isWide(), width >= GuestShell::wideFrom);
        for (int i = 0; i < 3; ++i) {
            page->goTo(i);
            QCoreApplication::processEvents();
            // processEvents does not deliver deferred deletions when no event loop runs, so they
            // are sent by hand; otherwise widgets of the previous slide could still be in the
            // picture.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            nav->grab().save(hbtest::screenshotPath(QStringLiteral("onboarding_slide%1").arg(i + 1), designName,
                                                    language, width));
        }
    }

private:
    static MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
};

QTEST_MAIN(TestOnboardingPage)
#include "test_onboarding_page.moc"
