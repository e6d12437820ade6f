#include "app/shell/app_sign_out.h"

#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/api_request.h"
#include "services/image_cache.h"
#include "services/secret_clipboard.h"
#include "services/signal_wait.h"
#include "services/storage_service.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// How long the sign-out after a refusal waits at most for the changes of
// the refused session to end. None of their requests goes out any more, so
// they end at once; the bound only keeps a change that waits for something
// else (this machine's secure store) from holding the sign-in.
constexpr int kRefusedDrainMs = 3000;

// How many changes, in words: over the lock the session's end tells its
// changes so, and never names them (whoever is at the locked computer may
// not be the member, who can check them once signed in again).
QString changesCounted(qsizetype count)
{
    return shellT(count == 1 ? QStringLiteral("changes_one") : QStringLiteral("changes_many")).arg(count);
}

// The names of the member's changes that have not ended, one per line (an
// activity entry still going out is no change of the member's); over the
// lock (`counted`), only how many there are.
QString pendingNames(bool counted)
{
    if (counted)
        return QStringLiteral("\u2022 ") + changesCounted(change::Outbox::instance().pendingChanges().size());
    QStringList names;
    for (const change::Outbox::Entry &e : change::Outbox::instance().pendingChanges())
        names.append(QStringLiteral("\u2022 ") + e.what);
    names.removeDuplicates();
    return names.join(QLatin1Char('\n'));
}

// While the member's changes are still being sent, the sign-out (or the
// window's close) waits for them and says which (over the lock, how many);
// "Sign out now" ("Close now") goes at once. It closes by itself once none
// is left. What the member chose is kept in `go` (nothing: the wait was
// dismissed).
class SignOutWait : public QWidget {
public:
    SignOutWait(bool closing, bool counted, std::shared_ptr<std::optional<bool>> go, std::function<void()> wake)
        : m_go(std::move(go)), m_wake(std::move(wake)), m_counted(counted)
    {
        setObjectName(QStringLiteral("signOutWait"));
        const GuestPalette palette = guestPalette();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 22, 24, 18);
        col->setSpacing(12);
        m_title = guestTextLabel(QString(), guestFont(19, 800), palette.text);
        m_title->setObjectName(QStringLiteral("signOutWaitTitle"));
        col->addWidget(m_title);
        m_text = guestTextLabel(QString(), guestFont(14.5, 400), palette.textMuted);
        m_text->setObjectName(QStringLiteral("signOutWaitText"));
        col->addWidget(m_text);
        m_list = guestTextLabel(pendingNames(m_counted), guestFont(14.5, 600), palette.text);
        m_list->setObjectName(QStringLiteral("signOutWaitList"));
        m_list->setAccessibleDescription(m_list->text());
        col->addWidget(m_list);
        m_now = new QPushButton;
        m_now->setObjectName(QStringLiteral("signOutNow"));
        m_now->setCursor(Qt::PointingHandCursor);
        m_now->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; "
                           "padding: 8px 16px; font-weight: 700; }")
                .arg(palette.error.name()));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_now);
        col->addLayout(row);
        setClosing(closing);
        QObject::connect(m_now, &QPushButton::clicked, this, [this] { close(true); });
        QObject::connect(&change::Outbox::instance(), &change::Outbox::changed, this, [this] {
            if (change::Outbox::instance().pendingChanges().isEmpty()) {
                // From the event loop: the change that ended is still
                // telling its end.
                QMetaObject::invokeMethod(this, [this] { close(true); }, Qt::QueuedConnection);
                return;
            }
            m_list->setText(pendingNames(m_counted));
            m_list->setAccessibleDescription(m_list->text());
        });
        m_now->setFocus();
        setFocusProxy(m_now);
    }

    // The window's close joins the sign-out's wait: the same wait, then the
    // sign-out, then the close.
    void setClosing(bool closing)
    {
        const QString prefix = closing ? QStringLiteral("close_") : QStringLiteral("wait_");
        m_title->setText(shellT(prefix + QStringLiteral("title")));
        const QString intro = shellT(prefix + QStringLiteral("text"));
        m_text->setText(intro);
        m_list->setAccessibleName(intro);
        m_now->setText(shellT(prefix + QStringLiteral("now")));
        m_now->setAccessibleName(m_now->text());
    }

private:
    // The member's choice (or the last change ended): the round goes on,
    // and closes the wait itself, wherever it lies (another screen, the
    // lock screen, may cover it). False: the member dismissed the wait.
    void close(bool go)
    {
        if (m_closed)
            return;
        m_closed = true;
        *m_go = go;
        m_wake();
    }

public:
    // Taken out by the round itself, to show again on top: no choice.
    void retire() { m_closed = true; }
    // Watches `nav` for the wait taken out of it without a choice (Escape,
    // a click outside): the member dismissed it. A wait that goes with its
    // window makes no choice.
    void watch(Navigator *nav)
    {
        QObject::connect(nav, &Navigator::routesChanged, this, [this, nav = QPointer<Navigator>(nav)] {
            if (nav && !nav->routes().contains(this))
                close(false);
        });
    }

    std::shared_ptr<std::optional<bool>> m_go;
    std::function<void()> m_wake;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_list = nullptr;
    QPushButton *m_now = nullptr;
    bool m_closed = false;
    bool m_counted = false; // shown over the lock: the changes counted, not named
};

// One round of the session's end: it starts with the first ask (Log out,
// the service's refusal, the window's close) and takes in those that come
// while it runs, so that each is done once, in one order: the wait for the
// changes under way, the sign-out, the close. It lives while it runs; what
// it was asked is its own, and goes with it. Once its wait is dismissed it
// has decided, and takes in nothing more: an ask made while it puts the
// stored session back is a round of its own, which begins when this one
// has ended.
class Round : public QObject {
public:
    Round() : QObject(QCoreApplication::instance()) {}

    bool signOut = false;           // a sign-out was asked for
    bool close = false;             // the window's close was asked for
    std::optional<QString> refusal; // the service refused the session: its words
    bool dismissed = false;         // the wait was dismissed: the round has decided
    QPointer<Round> previous;       // the dismissed round this one follows, while it ends
    QPointer<Round> next;           // the round asked once this one was dismissed
    int transitionMs = 600;
    QString failureText;
    // Whether the sign-out was done (shared with those who joined the round).
    std::shared_ptr<bool> signedOut = std::make_shared<bool>(false);
    bool resurface = false;         // the wait is to show again on top (asked again while covered)
    QPointer<QObject> waker;        // deleted to wake the round from its wait
    QPointer<SignOutWait> sheet;    // the wait showing

    // The stored session, forgotten at the sign-out's confirm: what was
    // there, to put back when the member takes the sign-out back.
    bool forgotten = false;
    QPointer<QObject> forgetting; // exists while the deletion runs
    bool forgetFailed = false;
    bool storedRead = false; // what was stored is known (read, or handed over)
    std::optional<QString> storedToken;
    std::optional<QString> storedSecret;

    // A round asked once this one was dismissed wants the stored session
    // gone: putting it back stops at its next step.
    bool superseded() const { return next && (next->signOut || next->refusal); }

    // At its end, what was stored goes to the round that follows: that is
    // what it puts back should it be dismissed too, whatever of it this one
    // had put back when it stopped.
    void handOver()
    {
        if (!next || !storedRead || next->storedRead)
            return;
        next->storedToken = storedToken;
        next->storedSecret = storedSecret;
        next->storedRead = true;
    }

    // Ends the wait the round is in (the sheet stays until the round
    // closes it).
    void wake()
    {
        if (QObject *w = waker.data())
            w->deleteLater();
    }
};

// The window whose close is watched, and whether it is closing for good.
struct WindowWatch {
    QPointer<QWidget> window;
    bool closing = false;
};
WindowWatch &windowWatch()
{
    static WindowWatch watch;
    return watch;
}

QPointer<Round> &currentRound()
{
    static QPointer<Round> round;
    return round;
}

// Waits, without a word and at most `ms`, until what the outbox holds of the
// session now current, as `left` reads it, is gone.
QCoro::Task<void> drained(bool (*left)(), int ms)
{
    change::Outbox &outbox = change::Outbox::instance();
    if (!left())
        co_return;
    QPointer<QObject> waker = new QObject(QCoreApplication::instance());
    QTimer::singleShot(ms, waker, [waker] { waker->deleteLater(); });
    QObject::connect(&outbox, &change::Outbox::changed, waker, [waker, left] {
        if (!left())
            waker->deleteLater();
    });
    co_await nextEmission(waker.data(), &QObject::destroyed);
}

bool anyPending()
{
    return !change::Outbox::instance().pending().isEmpty();
}

bool changesPending()
{
    return !change::Outbox::instance().pendingChanges().isEmpty();
}

// Only activity entries are left (the member's changes have ended).
bool onlyEntriesPending()
{
    return anyPending() && !changesPending();
}

// A sign-out asked for holds from the confirm: the stored token and session
// secret are deleted at once (each attempted), so that a start after the
// process ended, however it ended, opens signed out; the wait's requests
// use the session held in memory. What was stored is kept in memory, to be
// put back if the member takes the sign-out back.
QCoro::Task<void> forgetStoredSession(QPointer<Round> round)
{
    if (!round)
        co_return;
    if (round->forgotten) {
        // Under way for another ask of the round: its end is awaited.
        if (QObject *running = round->forgetting.data())
            co_await nextEmission(running, &QObject::destroyed);
        co_return;
    }
    round->forgotten = true;
    QObject *running = new QObject(round);
    round->forgetting = running;
    const auto done = qScopeGuard([running = QPointer<QObject>(running)] { delete running.data(); });
    api::setSignOutAsked(api::sessionEpoch(), true);
    // A dismissed round before this one may still be putting the stored
    // session back: it stops at its next step, and its end hands over what
    // was stored; the deletions come after its last write.
    if (Round *previous = round->previous.data())
        co_await nextEmission(previous, &QObject::destroyed);
    if (!round)
        co_return;
    StorageService storage;
    std::optional<QString> token = round->storedToken;
    std::optional<QString> secret = round->storedSecret;
    bool failed = false;
    // What was stored, only to be put back: one that cannot be read is not.
    if (!round->storedRead) {
        try {
            token = co_await storage.getAppToken();
            secret = co_await storage.getAppSessionSecret();
        } catch (const std::exception &) {
        }
    }
    try {
        co_await storage.delAppToken();
    } catch (const std::exception &e) {
        failed = true;
        qWarning("Sign-out: the stored token could not be deleted: %s", e.what());
    }
    try {
        co_await storage.delAppSessionSecret();
    } catch (const std::exception &e) {
        failed = true;
        qWarning("Sign-out: the stored session secret could not be deleted: %s", e.what());
    }
    if (!round)
        co_return;
    round->storedToken = std::move(token);
    round->storedSecret = std::move(secret);
    round->storedRead = true;
    round->forgetFailed = failed;
}

// The member took the sign-out back (the wait dismissed): the stored
// session is put back as it was, while the session is still the one it was,
// and unless a sign-out or a refusal asked meanwhile (a round of its own)
// wants it gone again: then it stops at its next step.
QCoro::Task<void> keepStoredSession(QPointer<Round> round, quint64 session)
{
    if (!round || !round->forgotten)
        co_return;
    // A deletion still running ends first.
    co_await forgetStoredSession(round);
    if (!round || round->superseded())
        co_return;
    const std::optional<QString> token = round->storedToken;
    const std::optional<QString> secret = round->storedSecret;
    round->forgotten = false;
    api::setSignOutAsked(session, false);
    if (api::sessionEpoch() != session)
        co_return;
    StorageService storage;
    try {
        if (token)
            co_await storage.postAppToken(*token);
        if (!round || round->superseded())
            co_return;
        if (secret)
            co_await storage.postAppSessionSecret(*secret);
    } catch (const std::exception &e) {
        qWarning("Sign-out taken back: the stored session could not be kept: %s", e.what());
    }
}

// The session ends: the changes cut short are named, the session goes from
// the store and the secure store, and the sign-in shows.
QCoro::Task<void> signOutNow(QPointer<Round> round)
{
    const std::optional<QString> refusal = round->refusal;
    const QString failureText = round->failureText;
    const int transitionMs = round->transitionMs;
    change::Outbox &outbox = change::Outbox::instance();
    const quint64 session = api::sessionEpoch();
    // The changes of a refused session end at once (none of their requests
    // goes out any more): their ends are awaited, within a bound, so that
    // the sign-in names each with what of it was done.
    if (refusal)
        co_await drained(&anyPending, kRefusedDrainMs);
    if (!round)
        co_return;
    // What was cut: by a refusal, what it ended (with what of each was
    // done) and what has not ended yet; by "Sign out now", what has not
    // ended. An activity entry still going out is no change of the member's.
    // A change only partly done says itself what of it was done: it is told
    // in a sentence of its own, not among those that may not have been made.
    change::Outbox::Cut taken = outbox.takeCut(session);
    QStringList cut = taken.names;
    for (const change::Outbox::Entry &e : outbox.pendingChanges())
        cut.append(e.what);
    cut.removeDuplicates();
    taken.told.removeDuplicates();
    for (const QString &told : std::as_const(taken.told))
        cut.removeAll(told);
    const QString toldApart = taken.told.join(QLatin1Char(' '));
    // The session ends from the lock (its Sign out, a refusal or the
    // window's close while it shows): the sign-in, which whoever is at the
    // computer reads, tells how many changes were cut, never which.
    Navigator *ending = Navigator::current();
    const bool counted = ending && ending->isLocked();
    const qsizetype cutCount = taken.names.size() + taken.told.size() + outbox.pendingChanges().size();

    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString language = store.language();
    const int designIndex = store.designIndex();
    store.clearSession();
    store.setLanguage(language);
    store.setDesignIndex(designIndex);
    *round->signedOut = true;
    // Nothing of the session stays on this machine: the pictures kept of
    // its documents go, and so does a secret it put in the clipboard.
    ImageCache::instance().clear();
    SecretClipboardSlot::clearShared();

    // Both deletions were attempted at the confirm (a refusal's are made
    // now); a failed one must not keep the member on a signed-in screen, but
    // is reported, since the session could come back at the next start (a
    // refused token is refused again there, which then shows the guest
    // screen).
    co_await forgetStoredSession(round);
    const bool failed = !round || round->forgetFailed;
    api::setSignOutAsked(session, false);

    if (Navigator *nav = Navigator::current())
        nav->replaceAll(new Login2Page(true), Transition::fade(transitionMs), Navigator::Lock::end);
    const QString names = counted ? changesCounted(cutCount) : cut.join(QStringLiteral("; "));
    const bool anyCut = counted ? cutCount > 0 : !cut.isEmpty();
    QString told;
    if (refusal) {
        told = *refusal;
        if (anyCut)
            told += QLatin1Char(' ') + shellT(QStringLiteral("refused_cut")) + QLatin1Char(' ') + names
                  + QLatin1Char('.');
        // Counted, the changes only partly done are among the count.
        if (!counted && !toldApart.isEmpty())
            told += QLatin1Char(' ') + toldApart;
    } else if (failed) {
        told = failureText;
    } else if (anyCut) {
        told = shellT(QStringLiteral("cut_short")) + QLatin1Char(' ') + names;
    }
    displayErrorMessage(told, readingSeconds(told));
}

// Shows the wait on top of the window (a new sheet in place of one that
// another screen covered) and waits until it goes: a choice made, the last
// change ended, dismissed, or the service refused the session meanwhile.
// Whether to go on (nothing: dismissed).
QCoro::Task<bool> waitForChanges(QPointer<Round> round)
{
    for (;;) {
        Navigator *nav = Navigator::current();
        if (!round || !nav)
            co_return true;
        auto answer = std::make_shared<std::optional<bool>>();
        QObject *waker = new QObject(round);
        round->waker = waker;
        round->resurface = false;
        // Over the lock (its Sign out, the window's close while locked) the
        // wait names no change.
        auto *wait = new SignOutWait(round->close, nav->isLocked(), answer, [round, answer] {
            if (!round)
                return;
            // Dismissed: the round has decided from this press on (a
            // refusal taken in before it goes on all the same).
            if (*answer == false && !round->refusal)
                round->dismissed = true;
            round->wake();
        });
        round->sheet = wait;
        QObject::connect(wait, &QObject::destroyed, waker, [waker] { waker->deleteLater(); });
        DialogOptions options;
        options.maxWidth = 480;
        options.background = guestPalette().card;
        // The session's end's own wait: over the lock screen too (its Sign
        // out, the window's close).
        options.overLock = true;
        nav->showDialog<bool>(wait, options);
        wait->watch(nav);
        co_await nextEmission(waker, &QObject::destroyed);
        if (!round)
            co_return false;
        if (round->refusal)
            co_return true;
        if (round->resurface && !answer->has_value() && changesPending()) {
            // Asked again while another screen covered the wait: the same
            // wait shows again, on top.
            if (SignOutWait *old = round->sheet.data()) {
                old->retire();
                if (Navigator *n = Navigator::of(old))
                    n->closeRoute(old);
            }
            continue;
        }
        if (SignOutWait *shown = round->sheet.data()) {
            shown->retire();
            if (Navigator *n = Navigator::of(shown))
                n->closeRoute(shown);
        }
        // No choice made: the wait went with its window, and what was asked
        // goes on.
        co_return answer->value_or(true);
    }
}

// One round: the stored session forgotten at a sign-out's confirm, the wait
// for the changes under way (unless the service refused the session), then
// what was asked.
QCoro::Task<void> runRound(QPointer<Round> round)
{
    const auto done = qScopeGuard([round] {
        if (Round *r = round.data()) {
            r->handOver();
            delete r;
        }
    });
    const quint64 session = api::sessionEpoch();
    try {
        if (round->signOut || round->refusal)
            co_await forgetStoredSession(round);
        // Following a dismissed round: it ends first (its stored session
        // put back, or as much as a sign-out asked meanwhile let it).
        if (round)
            if (Round *previous = round->previous.data())
                co_await nextEmission(previous, &QObject::destroyed);
        if (!round)
            co_return;
        bool go = true;
        if (!round->refusal && changesPending() && Navigator::current())
            go = co_await waitForChanges(round);
        if (!round)
            co_return;
        // The activity entries of changes the service holds still go out:
        // waited for without a word, briefly (they are no change of the
        // member's).
        if (go && !round->refusal)
            co_await drained(&onlyEntriesPending, kRefusedDrainMs);
        if (!round)
            co_return;
        if (!go) {
            // Dismissed: the member stays, signed in, the window open, and
            // the stored session is put back. What is asked from now on is
            // a round of its own (`askRound`).
            round->dismissed = true;
            co_await keepStoredSession(round, session);
            co_return;
        }
        if (round->signOut || round->refusal)
            co_await signOutNow(round);
        if (round && round->close && windowWatch().window) {
            windowWatch().closing = true;
            windowWatch().window->close();
        }
    } catch (const std::exception &e) {
        qWarning("The end of the session failed: %s", e.what());
    }
}

// Starts a round unless one runs that has not decided (which then takes in
// what was just asked), and waits for its end. Whether the session was
// signed out. An ask made once the running round was dismissed is a round
// of its own, which follows it: nothing asked is dropped.
QCoro::Task<bool> askRound(std::function<void(Round &)> ask)
{
    QPointer<Round> round = currentRound();
    const bool joined = round && !round->dismissed;
    if (!joined) {
        auto *fresh = new Round;
        if (round) {
            fresh->previous = round;
            round->next = fresh;
        }
        round = fresh;
        currentRound() = round;
    }
    ask(*round);
    const std::shared_ptr<bool> signedOut = round->signedOut;
    if (!joined) {
        co_await runRound(round);
        co_return *signedOut;
    }
    // A sign-out asked while a round runs (the window's close first) holds
    // from now on too.
    if (round->signOut || round->refusal)
        co_await forgetStoredSession(round);
    if (!round)
        co_return *signedOut;
    if (round->sheet) {
        round->sheet->setClosing(round->close);
        // Asked again while another screen covers the wait (the lock
        // screen's Sign out): the wait shows again, on top, at once.
        if (Navigator *nav = Navigator::of(round->sheet.data()); nav && !nav->isOnTop(round->sheet)) {
            round->resurface = true;
            round->wake();
        }
    }
    co_await nextEmission(round.data(), &QObject::destroyed);
    co_return *signedOut;
}

// Asks the session's end without waiting for it.
void askDetached(std::function<void(Round &)> ask, const char *what)
{
    [](std::function<void(Round &)> ask, const char *what) -> QCoro::Task<void> {
        try {
            co_await askRound(std::move(ask));
        } catch (const std::exception &e) {
            qWarning("%s failed: %s", what, e.what());
        }
    }(std::move(ask), what);
}

// The window's close goes through the session's end: it waits for the
// changes under way (or lets the member close at once, the wait naming
// what will not end), and a sign-out asked for is done before it closes.
class CloseAfterChanges : public QObject {
public:
    explicit CloseAfterChanges(QWidget *window) : QObject(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        WindowWatch &w = windowWatch();
        if (watched != w.window || event->type() != QEvent::Close)
            return false;
        if (w.closing)
            return false;
        if (!currentRound() && !anyPending())
            return false;
        event->ignore();
        askDetached([](Round &r) { r.close = true; }, "Closing: the end of the session");
        return true;
    }
};

} // namespace

QCoro::Task<bool> appSignOut(int transitionMs, QString failureText)
{
    co_return co_await askRound([transitionMs, failureText = std::move(failureText)](Round &r) {
        r.signOut = true;
        r.transitionMs = transitionMs;
        r.failureText = failureText;
    });
}

QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText)
{
    co_await appSignOut(transitionMs, std::move(failureText));
}

void appConfirmSignOut()
{
    askDetached(
        [](Round &r) {
            r.signOut = true;
            r.transitionMs = 600;
            r.failureText = shellT(QStringLiteral("logout_incomplete"));
        },
        "Sign-out");
}

void appSessionRefused(QString text)
{
    if (Round *round = currentRound().data(); round && round->refusal)
        return;
    askDetached(
        [text = std::move(text)](Round &r) {
            r.refusal = text;
            r.transitionMs = 600;
            // A wait showing ends now: a refused session cannot be kept.
            r.wake();
        },
        "Sign-out");
}

void appWatchWindowClose(QWidget *window)
{
    windowWatch().window = window;
    windowWatch().closing = false;
    window->installEventFilter(new CloseAfterChanges(window));
}
