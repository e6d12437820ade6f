/*
 * Drives a real, visible Navigator window through pushes, pops, dialogs and bottom sheets, and
 * checks the stack, visibility, focus and geometry after each step. Every test starts from one
 * root page with animations instant and delays manual; tests about fades switch animations back on
 * themselves. Results travel from pop() through a RouteResult into a small coroutine that fills a
 * local record, and this happens from the event loop, so tests wait for the record instead of
 * reading it straight after the pop. Pages and bodies are handed to the navigator, which deletes
 * them when their route ends.
 */
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {

// A page with a text field, filled so that it hides what lies beneath.
class TestPage : public Page {
public:
    explicit TestPage(const QString &name, QWidget *parent = nullptr) : Page(parent)
    {
        setObjectName(name);
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(name));
        field = new QLineEdit;
        layout->addWidget(field);
        layout->addStretch();
    }

    // This gates back() and the back keys only. A direct pop() goes through even while it returns
    // false, as fullScreenDialogPageCoversAnOpenSheet relies on.
    bool canPop() const override { return allowPop; }
    void backRefused() override { ++refusals; }

    QLineEdit *field;
    bool allowPop = true;
    int refusals = 0;
};

// A dialog body with two fields and an OK button that closes it with a text.
class DialogBody : public QWidget {
public:
    DialogBody()
    {
        setMinimumWidth(300);
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit;
        second = new QLineEdit;
        ok = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        // The navigator is looked up at click time, because the body has no parent when it is
        // built. The text goes out as a QString, so the dialog must be awaited as a QString to
        // receive it.
        QObject::connect(ok, &QPushButton::clicked, this, [this] { Navigator::of(this)->pop(first->text()); });
    }
    QLineEdit *first;
    QLineEdit *second;
    QPushButton *ok;
};

// Two fields are needed to tell three states apart: still waiting (done is false), closed without
// a result (done is true, value empty) and closed with one.
template <typename R>
struct Outcome {
    bool done = false;
    std::optional<R> value;
};

// The callers drop the returned task, and the coroutine still writes through out when the route
// closes. The record must therefore outlive the wait. The value is stored before done is set, so a
// test that sees done can read the value.
template <typename R>
QCoro::Task<> awaitRoute(RouteResult<R> route, Outcome<R> *out)
{
    out->value = co_await route;
    out->done = true;
}

QCoro::Task<> awaitClose(RouteResult<void> route, bool *done)
{
    co_await route;
    *done = true;
}

// Lets deferred deletions and queued resumptions run.
void settle()
{
    // Plain processEvents() does not deliver deferred deletions, so they are sent by hand. The
    // second pass catches objects whose deletion was requested while the events in between were
    // running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private:
    // A test may reset this early; the reset in cleanup() then does nothing.
    std::unique_ptr<Navigator> nav;
    // The navigator owns the root page and deletes it when the stack is replaced, so a guarded
    // pointer is needed to see that it has gone.
    QPointer<TestPage> root;

    // The navigator takes over the new page, so the returned pointer is good only while its route
    // is open. Tests that look at it after a pop keep it in a QPointer.
    TestPage *push(const QString &name, Transition t = Transition::none())
    {
        auto *page = new TestPage(name);
        nav->push(page, t);
        return page;
    }

private slots:
    void init()
    {
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        nav = std::make_unique<Navigator>();
        nav->resize(900, 700);
        root = new TestPage(QStringLiteral("root"));
        nav->replaceAll(root, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        nav->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks and Navigator::current() depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        settle();
        // Tests may have switched animations on or installed their own preference. Both are
        // process-wide and would otherwise leak into the next test.
        Motion::setInstantForTests(true);
        Motion::setPreference(nullptr);
    }

    void firstScreenIsShownInPlace()
    {
        // Animations are on here, so the missing animation comes from the way the first page is
        // placed and not from instant mode.
        Motion::setInstantForTests(false);
        Navigator other;
        other.resize(400, 300);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.replaceAll(new TestPage(QStringLiteral("start")), Transition::none());
        QVERIFY(!other.isAnimating());
        QCOMPARE(other.depth(), 1);
        QVERIFY(other.top()->isVisible());
    }

    void pushShowsThePageAndHidesTheOneBeneath()
    {
        // The spy starts after init() has placed the root page, so the single signal it counts
        // belongs to the push.
        QSignalSpy changed(nav.get(), &Navigator::routesChanged);
        TestPage *second = push(QStringLiteral("second"));
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->top(), second);
        QCOMPARE(second->parentWidget(), nav.get());
        QCOMPARE(second->geometry(), nav->rect());
        QVERIFY(second->isVisible());
        QVERIFY(!root->isVisible());
        QVERIFY(nav->isOnTop(second->field));
        QVERIFY(!nav->isOnTop(root));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Navigator::of(second->field), nav.get());
        QCOMPARE(second->navigator(), nav.get());
    }

    void popDeletesThePageAndGivesFocusBack()
    {
        root->field->setFocus();
        QCOMPARE(QApplication::focusWidget(), root->field);
        // The page is guarded because it is gone after settle(), when a plain pointer would
        // dangle.
        QPointer<TestPage> second = push(QStringLiteral("second"));
        second->field->setFocus();
        nav->pop();
        settle();
        QVERIFY(!second);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(root->isVisible());
        QCOMPARE(QApplication::focusWidget(), root->field);
    }

    void theFirstPageCannotBePopped()
    {
        // The warning has to be announced before the call that prints it, and the test fails if it
        // never comes. back() on the same stack answers false to say that it had nowhere to go.
        QTest::ignoreMessage(QtWarningMsg, "Navigator: the first page cannot be popped");
        nav->pop();
        QVERIFY(!nav->back());
        QCOMPARE(nav->depth(), 1);
        QVERIFY(root->isVisible());
    }

    // The replace column selects replaceAll() or push(). Only the push row leaves a page beneath,
    // so only that row can go on to check the length of the pop.
    void transitions_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("replace");
        QTest::newRow("destinations 250") << 250 << true;
        QTest::newRow("settings 500") << 500 << true;
        QTest::newRow("sign-out 600") << 600 << true;
        QTest::newRow("update 1000") << 1000 << true;
        QTest::newRow("fade-in push 300") << 300 << false;
    }
    // With animations on, a change fades over its length and takes clicks
    // meant for the new page until it ends; popping fades as long as the push.
    void transitions()
    {
        QFETCH(int, ms);
        QFETCH(bool, replace);
        Motion::setInstantForTests(false);
        auto *page = new TestPage(QStringLiteral("next"));
        if (replace)
            nav->replaceAll(page, Transition::fade(ms));
        else
            nav->push(page, Transition::fade(ms));
        QCOMPARE(nav->lastTransitionMs(), ms);
        QVERIFY(nav->isAnimating());
        // The point lies 5 pixels inside the text field, in the navigator's coordinates. During
        // the fade childAt() must find something other than the field there, and the same lookup
        // must find the field once the fade has ended.
        QWidget *hit = nav->childAt(page->field->mapTo(nav.get(), QPoint(5, 5)));
        QVERIFY(hit != page->field);
        nav->finishAnimations();
        QVERIFY(!nav->isAnimating());
        QCOMPARE(nav->childAt(page->field->mapTo(nav.get(), QPoint(5, 5))), page->field);
        QCOMPARE(nav->depth(), replace ? 1 : 2);
        if (!replace) {
            nav->pop();
            QCOMPARE(nav->lastTransitionMs(), ms);
            QVERIFY(nav->isAnimating());
            nav->finishAnimations();
        }
    }

    void aShortFadeEndsByItself()
    {
        Motion::setInstantForTests(false);
        push(QStringLiteral("next"), Transition::fade(40));
        QVERIFY(nav->isAnimating());
        // The fade runs in real time here. The wait is far longer than its 40 ms so that a slow
        // machine does not fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(!nav->isAnimating(), 2000);
    }

    void noFadeWhenInstantOrAnimationsAreDisabled()
    {
        // Instant for tests.
        push(QStringLiteral("a"), Transition::fade(600));
        // The length reported is the one asked for, 600, even though nothing was animated. It must
        // not be read as a sign that a fade took place.
        QCOMPARE(nav->lastTransitionMs(), 600);
        QVERIFY(!nav->isAnimating());
        // The platform asks to disable animations.
        Motion::setInstantForTests(false);
        // Reduced motion leaves Motion::duration() unchanged, so the navigator has to respect it
        // separately from the zero durations of instant mode.
        Motion::setPreference(std::make_unique<FixedMotionPreference>(true));
        push(QStringLiteral("b"), Transition::fade(600));
        QVERIFY(!nav->isAnimating());
        nav->pop();
        QVERIFY(!nav->isAnimating());
    }

    void refusedPop()
    {
        TestPage *guarded = push(QStringLiteral("guarded"));
        guarded->allowPop = false;
        // back() answers true although the page stays: the request was dealt with by the page's
        // refusal. False is kept for a stack with nothing to go back to.
        QVERIFY(nav->back());
        QCOMPARE(guarded->refusals, 1);
        QCOMPARE(nav->top(), guarded);
        // The key is sent to the text field and not to the navigator, so this also covers its way
        // up from a focused child.
        QTest::keyClick(guarded->field, Qt::Key_Escape);
        QCOMPARE(guarded->refusals, 2);
        QCOMPARE(nav->depth(), 2);
        // The page itself may still leave (after asking, for instance).
        guarded->allowPop = true;
        nav->pop();
        QCOMPARE(nav->top(), root.data());
    }

    // Keys and modifiers travel as plain ints in the table and are cast back where the key is
    // sent.
    void backKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Back") << int(Qt::Key_Back) << int(Qt::NoModifier);
    }
    void backKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestPage *second = push(QStringLiteral("second"));
        second->field->setFocus();
        QTest::keyClick(second->field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(nav->top(), root.data());
    }

    void plainLeftArrowIsNotBack()
    {
        TestPage *second = push(QStringLiteral("second"));
        // setText() leaves the cursor at the end, so the arrow has a character to step over and is
        // a real editing key here. Only together with Alt does it mean back.
        second->field->setText(QStringLiteral("abc"));
        second->field->setFocus();
        QTest::keyClick(second->field, Qt::Key_Left);
        QCOMPARE(nav->top(), second);
    }

    void replaceTheWholeStack()
    {
        Outcome<bool> below;
        bool dialogClosed = false;
        QPointer<TestPage> a = push(QStringLiteral("a"));
        awaitRoute(nav->push<bool>(new TestPage(QStringLiteral("b"))), &below);
        QPointer<QWidget> body = new DialogBody;
        awaitClose(nav->showDialog(body), &dialogClosed);
        // The stack is now root, a, b and the dialog. Replacing it must close all four and end
        // both waits, not just the topmost one.
        QCOMPARE(nav->depth(), 4);

        auto *home = new TestPage(QStringLiteral("home"));
        nav->replaceAll(home, Transition::fade(250));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->routes(), QList<QWidget *>{home});
        QVERIFY(home->isVisible());
        // Deleting the old widgets and resuming the two coroutines both need the event loop, so
        // the pointers and records are checked only after this.
        settle();
        QVERIFY(!a && !root && !body);
        QVERIFY(below.done);
        // A route closed by a replacement ends its wait with no value, just as leaving with back
        // does.
        QVERIFY(!below.value);
        QVERIFY(dialogClosed);
        // Back leads nowhere.
        QVERIFY(!nav->back());
    }

    void awaitThePushedPagesResult()
    {
        Outcome<bool> saved;
        TestPage *editor = new TestPage(QStringLiteral("editor"));
        awaitRoute(nav->push<bool>(editor), &saved);
        QVERIFY(!saved.done);
        nav->pop(true);
        // Code that follows a pop() therefore runs before the code awaiting the result. Here the
        // record is still untouched although the page has been popped.
        QVERIFY(!saved.done); // resumed from the event loop
        QTRY_VERIFY(saved.done);
        QCOMPARE(saved.value, std::optional<bool>(true));

        Outcome<bool> leftWithBack;
        awaitRoute(nav->push<bool>(new TestPage(QStringLiteral("again"))), &leftWithBack);
        QVERIFY(nav->back());
        QTRY_VERIFY(leftWithBack.done);
        QVERIFY(!leftWithBack.value);

        bool closed = false;
        awaitClose(nav->push(new TestPage(QStringLiteral("plain"))), &closed);
        // A route awaited without a type only reports that it has closed, so the 42 reaches nobody
        // and the wait still ends.
        nav->pop(42);
        QTRY_VERIFY(closed);
    }

    void aResultOfAnotherTypeGivesNothing()
    {
        Outcome<bool> out;
        awaitRoute(nav->push<bool>(new TestPage(QStringLiteral("x"))), &out);
        // The mismatch is found when the route closes: the QString is not converted to a bool, a
        // warning names both types, and the waiter resumes with an empty value instead of hanging.
        QTest::ignoreMessage(QtWarningMsg, "Navigator: a route closed with a QString where a bool was awaited");
        nav->pop(QStringLiteral("yes"));
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
    }

    // A page or a sheet's content deleted by someone else: its route
    // closes, and nothing of it is hidden while it is in its destructor
    // (hiding would tell a screen reader of a widget whose accessible
    // interface is already dropped, and make another that is never dropped).
    void aRouteDeletedFromOutsideLeavesTheStack_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("page") << false;
        QTest::newRow("sheet's content") << true;
    }
    void aRouteDeletedFromOutsideLeavesTheStack()
    {
        QFETCH(bool, sheet);
        Outcome<int> out;
        // The cast gives both branches a common type, since QLabel and TestPage pointers do not
        // convert to each other.
        QWidget *doomed = sheet ? static_cast<QWidget *>(new QLabel(QStringLiteral("doomed")))
                                : new TestPage(QStringLiteral("doomed"));
        // Connected before the navigator's own connection: heard first.
        bool going = false;
        connect(doomed, &QObject::destroyed, this, [&going] { going = true; });
        class HiddenWhileGoing : public QObject {
        public:
            HiddenWhileGoing(const QWidget *w, const bool *going) : m_w(w), m_going(going) {}
            int count = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Only addresses are compared and the watched widget is never dereferenced, which
                // matters because it may be half destroyed by now. Hide events from before its
                // destruction do not count.
                if (*m_going && event->type() == QEvent::Hide && watched == m_w)
                    ++count;
                return false;
            }

        private:
            const QWidget *m_w;
            const bool *m_going;
        } hidden(doomed, &going);
        // A filter on the application sees the events of all widgets in this thread. It is removed
        // right after the delete, before the local object goes out of scope.
        qApp->installEventFilter(&hidden);
        if (sheet)
            awaitRoute(nav->showBottomSheet<int>(doomed), &out);
        else
            awaitRoute(nav->push<int>(doomed), &out);
        // A widget that was never shown would have nothing to hide, and the count of zero below
        // would prove nothing.
        QVERIFY(doomed->isVisible());
        delete doomed;
        qApp->removeEventFilter(&hidden);
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
        QCOMPARE(hidden.count, 0);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(root->isVisible());
        QTRY_COMPARE(nav->top(), root.data());
    }

    void destroyingTheNavigatorEndsTheWaits()
    {
        Outcome<int> out;
        awaitRoute(nav->push<int>(new TestPage(QStringLiteral("p"))), &out);
        // The waiter must be resumed with no value even though the object that held its route is
        // gone. Otherwise the coroutine would stay suspended for good.
        nav.reset();
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
    }

    void dialogGivesItsResult()
    {
        Outcome<QString> out;
        auto *body = new DialogBody;
        awaitRoute(nav->showDialog<QString>(body, {.maxWidth = 440}), &out);
        QCOMPARE(nav->top(), body);
        // Drawn over the page, which stays visible beneath.
        QVERIFY(root->isVisible());
        QVERIFY(body->isVisible());
        // The body sits inside a card, and the card is what gets centred. Its rectangle is mapped
        // to the navigator's coordinates before the comparison, and the vertical check allows one
        // pixel for rounding.
        const QRect card(body->parentWidget()->mapTo(nav.get(), QPoint()), body->parentWidget()->size());
        QCOMPARE(card.center().x(), nav->rect().center().x());
        QVERIFY(qAbs(card.center().y() - nav->rect().center().y()) <= 1);
        QVERIFY(!nav->isOnTop(root->field));

        body->first->setText(QStringLiteral("picked"));
        QTest::mouseClick(body->ok, Qt::LeftButton);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.value, std::optional<QString>(QStringLiteral("picked")));
        QCOMPARE(nav->depth(), 1);
    }

    // The hint is held between 280 and the 440 passed as maxWidth, and the window may narrow it
    // further. A hint of 200 grows to 280, 400 is kept, and 800 is cut to 440. In a window 400
    // wide the same 800 ends at 320, which is 80 less than the window.
    void dialogWidthFollowsItsContentWithinLimits_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("narrow content") << 200 << 900 << 280;
        QTest::newRow("content width") << 400 << 900 << 400;
        QTest::newRow("at most the limit") << 800 << 900 << 440;
        QTest::newRow("narrow window") << 800 << 400 << 320;
    }
    void dialogWidthFollowsItsContentWithinLimits()
    {
        QFETCH(int, hint);
        QFETCH(int, windowWidth);
        QFETCH(int, expected);
        struct Body : QWidget {
            int w = 0;
            QSize sizeHint() const override { return {w, 120}; }
        };
        auto *body = new Body;
        body->w = hint;
        nav->resize(windowWidth, 700);
        nav->showDialog(body, {.maxWidth = 440, .background = Qt::white});
        QCOMPARE(body->width(), expected);
        QCOMPARE(body->height(), 120);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("navigation_dialog"), QStringLiteral("any"),
                                                        QStringLiteral("en"), nav->width())));
    }

    void dialogKeepsTabWithin()
    {
        root->field->setFocus();
        auto *body = new DialogBody;
        nav->showDialog(body);
        body->first->setFocus();
        QTest::keyClick(body->first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), body->second);
        QTest::keyClick(body->second, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), body->ok);
        // Tab on the last control wraps round to the first, and Shift+Tab on the first wraps back
        // to the last. Focus thus never reaches the root page's field while the dialog is open.
        QTest::keyClick(body->ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), body->first);
        QTest::keyClick(body->first, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), body->ok);
        nav->pop();
        QCOMPARE(QApplication::focusWidget(), root->field);
    }

    void dialogOutsideClick_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }
    // A click outside closes only a dismissible dialog; Escape closes both.
    void dialogOutsideClick()
    {
        QFETCH(bool, dismissible);
        Outcome<QString> out;
        auto *body = new DialogBody;
        awaitRoute(nav->showDialog<QString>(body, {.dismissible = dismissible}), &out);
        // The body's parent is the card and the card's parent is the overlay filling the window.
        // The point (10, 10) lies on the overlay, well outside the centred card.
        QWidget *overlay = body->parentWidget()->parentWidget();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(nav->depth(), dismissible ? 1 : 2);
        // In the dismissible case the click has already closed the dialog, so the body may be used
        // only in this branch.
        if (!dismissible) {
            QVERIFY(root->isVisible());
            QTest::keyClick(body->first, Qt::Key_Escape);
            QCOMPARE(nav->depth(), 1);
        }
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
    }

    void sheetClosedByATapOutsideGivesNoResult()
    {
        Motion::setInstantForTests(false);
        Outcome<int> out;
        auto *content = new QLabel(QStringLiteral("conversations"));
        awaitRoute(nav->showBottomSheet<int>(content, {.maxWidth = 560, .heightFraction = 0.82, .dragHandle = true, .background = QColor(0x37, 0x37, 0x38)}),
                   &out);
        QCOMPARE(nav->lastTransitionMs(), 250);
        // The card reaches its final place only at the end of the slide, so its geometry is
        // measured after this.
        nav->finishAnimations();
        QWidget *card = content->parentWidget();
        QWidget *overlay = card->parentWidget();
        QCOMPARE(card->width(), 560);
        // The height is a share of the 700 pixel window: 700 * 0.82 = 574. The content starts 28
        // pixels down, and that strip is part of the 574.
        QCOMPARE(card->height(), qRound(700 * 0.82));
        QCOMPARE(card->geometry().bottom(), nav->rect().bottom());
        QCOMPARE(card->geometry().center().x(), nav->rect().center().x());
        // The grip sits above the content.
        QCOMPARE(content->geometry().top(), 28);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("navigation_sheet"), QStringLiteral("any"),
                                                        QStringLiteral("en"), nav->width())));

        // The card's top edge is at 700 - 574 = 126, so a click at y = 40 falls on the overlay
        // above it.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(450, 40));
        // The route leaves the stack at once, while the card is still sliding out over 200 ms.
        // Depth alone does not tell whether the sheet has gone from the screen.
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->lastTransitionMs(), 200);
        QVERIFY(nav->isAnimating()); // sliding out
        nav->finishAnimations();
        settle();
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
        QVERIFY(root->isVisible());
    }

    void sheetSizesToItsContentUpToItsLimit()
    {
        auto *small = new QWidget;
        small->setFixedHeight(120);
        nav->showBottomSheet(small, {.maxWidth = 620, .maxHeightFraction = 0.8, .dragHandle = true});
        // The 120 pixel content plus the 28 pixel grip strip gives 148, well below the limit of
        // 700 * 0.8 = 560.
        QCOMPARE(small->parentWidget()->height(), 120 + 28);
        QCOMPARE(small->parentWidget()->width(), 620);
        nav->pop();

        struct Tall : QWidget {
            QSize sizeHint() const override { return {300, 2000}; }
        };
        auto *big = new Tall;
        nav->showBottomSheet(big, {.maxWidth = 680});
        // With no height limit passed, a sheet stops at 9/16 of the window: 700 * 9 / 16 = 393.75,
        // rounded to 394, although the content asks for 2000.
        QCOMPARE(big->parentWidget()->height(), qRound(700 * 9.0 / 16.0));
        // A narrow window gives the sheet its whole width.
        nav->resize(500, 700);
        QCOMPARE(big->parentWidget()->width(), 500);
    }

    void sheetClosedByADragDown()
    {
        Outcome<int> out;
        auto *content = new QLabel(QStringLiteral("filters"));
        // A known height fixes the closing distance: 300 plus the 28 pixel grip makes a card of
        // 328, so half of it is 164.
        content->setFixedHeight(300);
        awaitRoute(nav->showBottomSheet<int>(content, {.dragHandle = true}), &out);
        QWidget *card = content->parentWidget();
        const int top = card->y();

        // A short drag springs back.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 10));
        // From y = 10 to y = 60 is a drag of 50, less than 164, and the card follows it exactly.
        // Positions are relative to the card, which has moved by the time of the release, so the
        // release lies 50 pixels lower in the window than this move did.
        QTest::mouseMove(card, QPoint(card->width() / 2, 60), 200);
        QCOMPARE(card->y(), top + 50);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 60), 200);
        QCOMPARE(card->y(), top);
        QCOMPARE(nav->depth(), 2);

        // Past half its height, it closes.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 10));
        // This drag covers 220 - 10 = 210 pixels, more than 164, so letting go closes the sheet
        // and its waiter gets no value.
        QTest::mouseMove(card, QPoint(card->width() / 2, 220), 200);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 220), 200);
        QCOMPARE(nav->depth(), 1);
        QTRY_VERIFY(out.done);
        QVERIFY(!out.value);
    }

    void sheetGivesTheChosenValue()
    {
        Outcome<QString> out;
        auto *choice = new QPushButton(QStringLiteral("New document"));
        // The button is itself the sheet's content, so it can find its navigator through its own
        // parents once it is shown. It is also the context object, so the connection ends with it.
        QObject::connect(choice, &QPushButton::clicked, choice,
                         [choice] { Navigator::of(choice)->pop(QStringLiteral("doc")); });
        awaitRoute(nav->showBottomSheet<QString>(choice), &out);
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.value, std::optional<QString>(QStringLiteral("doc")));
    }

    void fullScreenDialogPageCoversAnOpenSheet()
    {
        auto *sheet = new QLabel(QStringLiteral("account"));
        nav->showBottomSheet(sheet);
        auto *lock = new TestPage(QStringLiteral("lock"));
        lock->allowPop = false;
        nav->push(lock, Transition::fade(300));
        // A full page hides everything under it, whereas a sheet leaves the page beneath visible.
        // That is why both the sheet and the root must come back when the lock page is popped.
        QVERIFY(!sheet->isVisible());
        QVERIFY(!root->isVisible());
        QVERIFY(nav->back()); // refused
        QCOMPARE(nav->top(), lock);
        nav->pop(); // unlocked
        QVERIFY(sheet->isVisible());
        QVERIFY(root->isVisible());
        QCOMPARE(nav->top(), sheet);
    }

    void currentIsTheActiveWindowsNavigator()
    {
        QCOMPARE(Navigator::current(), nav.get());
        QWidget stray;
        // A widget outside any navigator falls back to the one in the active window, so the lookup
        // works for parentless widgets too.
        QCOMPARE(Navigator::of(&stray), nav.get());
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
