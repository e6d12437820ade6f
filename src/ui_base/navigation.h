#pragma once

// Page navigation inside a window.
//
// A Navigator is the content of one window: it shows a stack of routes, each
// covering the whole window. A route is a page (an opaque widget), a modal
// dialog or a modal bottom sheet (both drawn over the route beneath, behind a
// dimmed barrier). The transient notice floats above all of them.
//
//     auto *nav = Navigator::of(this);
//     nav->push(new DetailPage(doc), Transition::fade(300));
//     nav->replaceAll(new HomePage, Transition::fade(250));
//
// A route can be awaited from a coroutine; it gives the value it was popped
// with, or nothing when it closed otherwise (back, a tap outside, the stack
// replaced):
//
//     QPointer<ListPage> self(this);
//     auto *const edit = new EditPage(item);
//     std::optional<bool> saved = co_await nav->push<bool>(edit);
//     if (!self) co_return;               // the page went away meanwhile
//     if (saved.value_or(false)) reload();
//
//     // inside EditPage, when saved:
//     Navigator::of(this)->pop(true);
//
// Build the page (and whatever its constructor takes) in a statement of its
// own before the co_await: GCC 12 can destroy the temporaries of a co_await
// expression twice, which corrupts the heap.
//
// The back action (Escape, Alt+Left, the Back key, or back()) first closes a
// showing notice; otherwise it closes the top route when that route allows it
// (see Page::canPop). Full-screen dialog pages are pushed like any page: they
// cover the whole window, open dialogs and sheets included, until they are
// popped.
//
// The lock screen is no cover: lock() puts its page over every route at
// once, with no fade from a picture of what showed, and takes the routes
// beneath it out of the window before anything is painted again. They are
// held, as they were, in a window that is never shown: out of the window's
// accessibility tree and out of reach of every accessibility client (see
// setAccessibleAway; what a late reply builds and puts beneath meanwhile
// too, and while locked clients hear of nothing outside the lock's window,
// see setAccessibleEventsOnlyFrom), of keys, clicks and painting; the
// other windows of the application (a file dialog, a popup, a tool tip)
// close, and one that would open meanwhile closes at once. What runs beneath meanwhile (a reply
// that ends a save) acts on the routes beneath: a push, dialog or sheet goes
// beneath the lock, pop() closes the top route beneath it, replaceAll()
// replaces the routes beneath it, and notices wait until the lock ends.
// Only unlock(), or a replaceAll() that ends the lock (the session's end),
// takes the lock page away; back(), pop() and closeRoute() never do. Above
// the lock go only dialogs shown with DialogOptions::overLock (the session's
// end's wait).
//
// Transitions are fades of the given length over what was shown before; they
// finish at once while animations are instant (tests) or the platform asks to
// disable animations. A first screen is shown in place (Transition::none()).

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>

class Navigator;

// A page of the stack. Widgets that are not Pages can be pushed too; a Page
// adds a say over the back action.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    // Whether the back action may close this page now. Code that pops the
    // page itself is not asked.
    virtual bool canPop() const { return true; }
    // Called instead of closing the page when a back action was refused, for
    // instance to ask whether unsaved changes should be discarded.
    virtual void backRefused() {}

    // The navigator that shows this page (or the current one).
    Navigator *navigator() const;
};

// How a page comes in or goes out: a fade of `ms` milliseconds (300 unless
// given), or none. A page leaves the way it came.
struct Transition {
    int ms = 300;

    static constexpr Transition none() { return Transition{0}; }
    static constexpr Transition fade(int ms) { return Transition{ms}; }
};

struct DialogOptions {
    // The dialog is at most this wide, and at least 280 px when the window allows.
    int maxWidth = 560;
    // A click on the barrier outside the dialog closes it without a result.
    bool dismissible = true;
    // The dialog's card; an invalid colour leaves the background to the content.
    QColor background = QColor();
    int radius = 16;
    // Shown over the lock screen while it shows (the session's end's own
    // wait); any other dialog opened while locked goes beneath the lock.
    bool overLock = false;
};

struct SheetOptions {
    int maxWidth = 640;
    // A fixed height as a fraction of the window's height; 0 sizes the sheet
    // to its content, up to maxHeightFraction of the window.
    double heightFraction = 0;
    double maxHeightFraction = 9.0 / 16.0;
    // A grip at the top of the sheet (the sheet can be dragged down from
    // anywhere that is not a control).
    bool dragHandle = false;
    // The sheet's surface, with rounded top corners; an invalid colour
    // leaves the background to the content.
    QColor background = QColor();
    QColor handleColor = QColor(0x80, 0x80, 0x80);
};

// A transient notice: a floating bar at the top of the window that goes by itself.
// Screen readers meet it as an alert (title as name, message as
// description), announced when it is presented.
struct Notice {
    QString title;
    QString message;
    QColor background = QColor();
    bool alertIcon = false;
    int durationMs = 5000;
};

namespace nav_detail {
struct RouteState {
    bool done = false;
    std::optional<QVariant> result;
    std::coroutine_handle<> waiter;

    // Records the outcome; the waiting coroutine resumes from the event loop.
    void complete(std::optional<QVariant> value);
};

void warnResultType(const QVariant &value, const char *expected);

template <typename R>
std::optional<R> resultAs(const std::optional<QVariant> &value)
{
    if (!value || !value->isValid())
        return std::nullopt;
    if constexpr (std::is_same_v<R, QVariant>) {
        return *value;
    } else {
        if (value->metaType() == QMetaType::fromType<R>())
            return value->value<R>();
        warnResultType(*value, QMetaType::fromType<R>().name());
        return std::nullopt;
    }
}
} // namespace nav_detail

// The outcome of a route. co_await it: with R = void it waits until the route
// closes; otherwise it gives std::optional<R>, empty when the route closed
// without a value of that type. It may be dropped without waiting.
template <typename R = void>
class RouteResult {
public:
    explicit RouteResult(std::shared_ptr<nav_detail::RouteState> state) : m_state(std::move(state)) {}

    bool isFinished() const { return m_state->done; }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    auto await_resume() const
    {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return nav_detail::resultAs<R>(m_state->result);
    }

private:
    std::shared_ptr<nav_detail::RouteState> m_state;
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that shows `widget` (found through its parents), else current().
    static Navigator *of(const QWidget *widget);
    // The navigator of the active window, else the last one created that is still alive.
    static Navigator *current();

    // Pushes `page` on top; the navigator takes it over.
    template <typename R = void>
    RouteResult<R> push(QWidget *page, Transition transition = {})
    {
        return RouteResult<R>(addRoute(page, Kind::Page, transition, nullptr));
    }
    // What replaceAll() does with the lock screen.
    enum class Lock {
        keep, // the routes beneath it are replaced; it stays on top
        end,  // it goes with the rest (the session's end)
    };
    // Removes every route and shows `page` alone (while locked, see Lock).
    void replaceAll(QWidget *page, Transition transition = {}, Lock lock = Lock::keep);

    // Shows `page` (the lock screen) over every route, which leave the
    // window until the lock ends; the navigator takes the page over. The
    // lock is whole at once: no fade, and a fade running ends. A lock
    // already showing stays, and `page` is deleted.
    void lock(QWidget *page);
    // Ends the lock: its page goes, the routes beneath come back as they
    // were, the focus where it was, and the notices that waited show.
    void unlock();
    bool isLocked() const { return lockIndex() >= 0; }
    QWidget *lockPage() const;

    // Closes the top route (page, dialog or sheet), giving `result` to whoever awaits it.
    void pop() { popWith(std::nullopt); }
    template <typename T>
    void pop(T &&result)
    {
        if constexpr (std::is_same_v<std::decay_t<T>, QVariant>)
            popWith(std::forward<T>(result));
        else
            popWith(QVariant::fromValue(std::forward<T>(result)));
    }
    // The back action; true when it closed something.
    bool back();
    // Closes the route that shows `widget` wherever it lies in the stack,
    // without a result; false when no route shows it (or it is the lock's).
    bool closeRoute(const QWidget *widget);

    // A modal dialog centred over the window.
    template <typename R = void>
    RouteResult<R> showDialog(QWidget *content, const DialogOptions &options = {})
    {
        return RouteResult<R>(addRoute(content, Kind::Dialog, {}, &options));
    }
    // A modal bottom sheet, centred at the bottom of the window. A click
    // outside it or a drag down closes it without a result.
    template <typename R = void>
    RouteResult<R> showBottomSheet(QWidget *content, const SheetOptions &options = {})
    {
        return RouteResult<R>(addRoute(content, Kind::Sheet, {}, &options));
    }

    // The routes' widgets (pages, or the content of dialogs and sheets), bottom first.
    QList<QWidget *> routes() const;
    int depth() const { return int(m_routes.size()); }
    QWidget *top() const;
    // Whether `widget` is in the top route: no page, dialog or sheet lies above it.
    bool isOnTop(const QWidget *widget) const;

    // Shows a notice in place of the one showing. While locked it waits
    // until the lock ends, and the notices that waited then show one after
    // another, each for its time; a lock ended by the session's end drops
    // them (they belong to the session that ended).
    void showNotice(const Notice &notice);
    void hideNotice();
    bool isNoticeShown() const;
    // Notices that wait for the lock's end, or for their turn after it.
    int waitingNotices() const { return int(m_waitingNotices.size()); }
    // The message of the notice showing (empty when none shows).
    QString noticeMessage() const;
    // The notice bar while a notice shows (for screenshots and tests).
    QWidget *noticeWidget() const;

    // Whether a transition is running, and the length of the last one started.
    bool isAnimating() const;
    int lastTransitionMs() const { return m_lastTransitionMs; }
    // Ends every running transition at once.
    void finishAnimations();

signals:
    // The stack changed (after a push, pop or replace).
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum class Kind { Page, Dialog, Sheet };
    struct Route;
    class Overlay;
    class Cover;
    class NoticeBar;

    std::shared_ptr<nav_detail::RouteState> addRoute(QWidget *widget, Kind kind, Transition transition,
                                                     const void *options, bool lock = false);
    void popWith(std::optional<QVariant> result);
    int lockIndex() const;
    // Moves a route beneath the lock out of the window, or back into it.
    void holdAway(QWidget *frame);
    void bringBack(QWidget *frame);
    void closeOtherWindows();
    void hideAway(QWidget *window);
    void endLockGuards();
    void showNextWaitingNotice();
    void removeRoute(int index, std::optional<QVariant> result);
    bool closeOverlay(QWidget *overlay);
    void retire(Route &route, bool slide);
    void dropLeaving();
    // A route's frame (`frameGoing`) or the widget in it was destroyed.
    void routeDestroyed(QWidget *frame, bool frameGoing);
    QPixmap snapshot() const;
    void beginFade(int ms);
    void arrange();
    void rememberFocus();
    void restoreFocus();
    void watchWindow();
    int indexOf(const QWidget *widget) const;
    bool isBackKey(const QEvent *event) const;

    std::vector<std::unique_ptr<Route>> m_routes;
    QList<QPointer<QWidget>> m_leaving; // sheets sliding out
    QPointer<QWidget> m_watchedWindow;
    Cover *m_cover = nullptr;
    NoticeBar *m_notice = nullptr;
    // The window that holds the routes beneath the lock (never shown).
    QWidget *m_held = nullptr;
    class LockGuard;
    LockGuard *m_lockGuard = nullptr;
    QList<QPointer<QWidget>> m_awayWindows; // closed for the lock
    QList<Notice> m_waitingNotices;
    bool m_showingWaited = false;
    int m_lastTransitionMs = 0;
};
