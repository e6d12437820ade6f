#include "app/shell/app_sign_out.h"

#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/api_request.h"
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

// The names of the member's changes that have not ended, one per line.
QString pendingNames()
{
    QStringList names;
    for (const change::Outbox::Entry &e : change::Outbox::instance().pending())
        names.append(QStringLiteral("\u2022 ") + e.what);
    names.removeDuplicates();
    return names.join(QLatin1Char('\n'));
}

// While the member's changes are still being sent, the sign-out (or the
// window's close) waits for them and says which; "Sign out now" ("Close
// now") goes at once. It closes by itself once none is left. What the
// member chose is kept in `go` (nothing: the wait was dismissed).
class SignOutWait : public QWidget {
public:
    SignOutWait(bool closing, std::shared_ptr<std::optional<bool>> go, std::function<void()> wake)
        : m_go(std::move(go)), m_wake(std::move(wake))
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
        m_list = guestTextLabel(pendingNames(), guestFont(14.5, 600), palette.text);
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
            if (change::Outbox::instance().pending().isEmpty()) {
                // From the event loop: the change that ended is still
                // telling its end.
                QMetaObject::invokeMethod(this, [this] { close(true); }, Qt::QueuedConnection);
                return;
            }
            m_list->setText(pendingNames());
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
    void close(bool go)
    {
        if (m_closed)
            return;
        Navigator *nav = Navigator::of(this);
        if (!nav)
            return;
        if (!nav->isOnTop(this)) {
            // Under another screen (the lock screen): the last change ended
            // all the same, and what was asked goes on; the sign-out that
            // follows replaces the screens, and a close ends the window.
            if (go) {
                m_closed = true;
                *m_go = go;
                m_wake();
            }
            return;
        }
        m_closed = true;
        *m_go = go;
        nav->pop(go);
    }

    std::shared_ptr<std::optional<bool>> m_go;
    std::function<void()> m_wake;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_list = nullptr;
    QPushButton *m_now = nullptr;
    bool m_closed = false;
};

// What was asked of the session's end while one round of it runs: a round
// starts with the first ask (Log out, the service's refusal, the window's
// close) and takes in those that come while it runs, so that each is done
// once, in one order: the wait for the changes under way, the sign-out, the
// close.
struct EndState {
    QPointer<QObject> round;        // exists while a round runs; deleted at its end
    QPointer<QObject> waker;        // deleted to wake the round from its wait
    QPointer<SignOutWait> sheet;    // the wait showing
    QPointer<QWidget> window;       // the window whose close is watched
    bool signOut = false;           // a sign-out was asked for
    bool close = false;             // the window's close was asked for
    bool closing = false;           // the window is closing for good
    std::optional<QString> refusal; // the service refused the session: its words
    int transitionMs = 600;
    QString failureText;
};

EndState &endState()
{
    static EndState state;
    return state;
}

// Waits until the round under way (if any) has ended.
QCoro::Task<void> roundEnded()
{
    EndState &s = endState();
    if (QObject *round = s.round.data())
        co_await nextEmission(round, &QObject::destroyed);
}

// The changes of a refused session end at once (none of their requests goes
// out any more): their ends are awaited, within a bound, so that the
// sign-in names each with what of it was done.
QCoro::Task<void> refusedChangesEnded()
{
    change::Outbox &outbox = change::Outbox::instance();
    if (outbox.pending().isEmpty())
        co_return;
    QPointer<QObject> waker = new QObject(QCoreApplication::instance());
    QTimer::singleShot(kRefusedDrainMs, waker, [waker] { waker->deleteLater(); });
    QObject::connect(&outbox, &change::Outbox::changed, waker, [waker, &outbox] {
        if (outbox.pending().isEmpty())
            waker->deleteLater();
    });
    co_await nextEmission(waker.data(), &QObject::destroyed);
}

// The session ends: the changes cut short are named, the session goes from
// the store and the secure store, and the sign-in shows.
QCoro::Task<void> signOutNow()
{
    EndState &s = endState();
    const std::optional<QString> refusal = s.refusal;
    const QString failureText = s.failureText;
    const int transitionMs = s.transitionMs;
    change::Outbox &outbox = change::Outbox::instance();
    const quint64 session = api::sessionEpoch();
    if (refusal)
        co_await refusedChangesEnded();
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
    const QString toldApart = taken.told.join(QLatin1Char(' '));

    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString language = store.language();
    const int designIndex = store.designIndex();
    store.clearSession();
    store.setLanguage(language);
    store.setDesignIndex(designIndex);

    // Both deletions are attempted; a failed one must not keep the member on
    // a signed-in screen, but is reported, since the session would come back
    // at the next start (a refused token is refused again there, which then
    // shows the guest screen).
    bool failed = false;
    StorageService storage;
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

    if (Navigator *nav = Navigator::current())
        nav->replaceAll(new Login2Page(true), Transition::fade(transitionMs));
    const QString names = cut.join(QStringLiteral("; "));
    QString told;
    if (refusal) {
        told = *refusal;
        if (!cut.isEmpty())
            told += QLatin1Char(' ') + shellT(QStringLiteral("refused_cut")) + QLatin1Char(' ') + names
                  + QLatin1Char('.');
        if (!toldApart.isEmpty())
            told += QLatin1Char(' ') + toldApart;
    }
    else if (failed)
        told = failureText;
    else if (!cut.isEmpty())
        told = shellT(QStringLiteral("cut_short")) + QLatin1Char(' ') + names;
    displayErrorMessage(told, readingSeconds(told));
}

// One round: waits for the changes under way (unless the service refused
// the session), then does what was asked.
QCoro::Task<void> runRound()
{
    EndState &s = endState();
    QObject *round = new QObject(QCoreApplication::instance());
    s.round = round;
    const auto ended = qScopeGuard([round] { delete round; });
    try {
        bool go = true;
        Navigator *nav = Navigator::current();
        if (!s.refusal && !change::Outbox::instance().pending().isEmpty() && nav) {
            auto answer = std::make_shared<std::optional<bool>>();
            DialogOptions options;
            options.maxWidth = 480;
            options.background = guestPalette().card;
            QObject *waker = new QObject(round);
            s.waker = waker;
            auto *wait = new SignOutWait(s.close && !s.signOut, answer, [waker = QPointer<QObject>(waker)] {
                if (waker)
                    waker->deleteLater();
            });
            s.sheet = wait;
            QObject::connect(wait, &QObject::destroyed, waker, [waker] { waker->deleteLater(); });
            nav->showDialog<bool>(wait, options);
            // Woken when the wait goes (a choice made, all ended, dismissed)
            // or when the service refuses the session meanwhile.
            co_await nextEmission(waker, &QObject::destroyed);
            go = s.refusal || answer->value_or(false);
        }
        if (!go) {
            // Dismissed: the member stays, signed in, the window open.
            s.signOut = false;
            s.close = false;
            co_return;
        }
        if (s.signOut || s.refusal)
            co_await signOutNow();
        s.signOut = false;
        s.refusal.reset();
        if (s.close && s.window) {
            s.closing = true;
            s.window->close();
        }
        s.close = false;
    } catch (const std::exception &e) {
        qWarning("The end of the session failed: %s", e.what());
        s.signOut = false;
        s.refusal.reset();
        s.close = false;
    }
}

// Starts a round unless one runs (which then takes in what was just asked).
QCoro::Task<void> askRound()
{
    EndState &s = endState();
    if (s.round) {
        if (s.sheet)
            s.sheet->setClosing(s.close);
        co_await roundEnded();
        co_return;
    }
    co_await runRound();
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
        if (watched != endState().window || event->type() != QEvent::Close)
            return false;
        EndState &s = endState();
        if (s.closing)
            return false;
        if (!s.round && change::Outbox::instance().pending().isEmpty())
            return false;
        event->ignore();
        s.close = true;
        []() -> QCoro::Task<void> {
            try {
                co_await askRound();
            } catch (const std::exception &e) {
                qWarning("Closing: the end of the session failed: %s", e.what());
            }
        }();
        return true;
    }
};

} // namespace

QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText)
{
    EndState &s = endState();
    s.signOut = true;
    s.transitionMs = transitionMs;
    s.failureText = std::move(failureText);
    co_await askRound();
}

void appConfirmSignOut()
{
    []() -> QCoro::Task<void> {
        try {
            co_await appSignOutToLogin(600, shellT(QStringLiteral("logout_incomplete")));
        } catch (const std::exception &e) {
            qWarning("Sign-out failed: %s", e.what());
        }
    }();
}

void appSessionRefused(QString text)
{
    EndState &s = endState();
    if (s.refusal)
        return;
    s.refusal = std::move(text);
    s.transitionMs = 600;
    // A wait showing ends now: a refused session cannot be kept.
    if (QObject *waker = s.waker.data())
        waker->deleteLater();
    [] () -> QCoro::Task<void> {
        try {
            co_await askRound();
        } catch (const std::exception &e) {
            qWarning("Sign-out failed: %s", e.what());
        }
    }();
}

void appWatchWindowClose(QWidget *window)
{
    endState().window = window;
    endState().closing = false;
    window->installEventFilter(new CloseAfterChanges(window));
}
