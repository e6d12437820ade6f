#include "app/shell/app_sign_out.h"

#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/storage_service.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/left_change.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The names of the member's changes that have not ended, one per line.
QString pendingNames()
{
    QStringList names;
    for (const change::Outbox::Entry &e : change::Outbox::instance().pending())
        names.append(QStringLiteral("\u2022 ") + e.what);
    return names.join(QLatin1Char('\n'));
}

// While the member's changes are still being sent, the sign-out (or the
// window's close) waits for them and says which; "Sign out now" ("Close
// now") leaves at once. It closes by itself (true) once none is left.
class SignOutWait : public QWidget {
public:
    explicit SignOutWait(bool closing)
    {
        const QString prefix = closing ? QStringLiteral("close_") : QStringLiteral("wait_");
        setObjectName(QStringLiteral("signOutWait"));
        const GuestPalette palette = guestPalette();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 22, 24, 18);
        col->setSpacing(12);
        QLabel *title = guestTextLabel(shellT(prefix + QStringLiteral("title")), guestFont(19, 800), palette.text);
        title->setObjectName(QStringLiteral("signOutWaitTitle"));
        col->addWidget(title);
        const QString intro = shellT(prefix + QStringLiteral("text"));
        QLabel *text = guestTextLabel(intro, guestFont(14.5, 400), palette.textMuted);
        text->setObjectName(QStringLiteral("signOutWaitText"));
        col->addWidget(text);
        m_list = guestTextLabel(pendingNames(), guestFont(14.5, 600), palette.text);
        m_list->setObjectName(QStringLiteral("signOutWaitList"));
        m_list->setAccessibleName(intro);
        m_list->setAccessibleDescription(m_list->text());
        col->addWidget(m_list);
        auto *now = new QPushButton(shellT(prefix + QStringLiteral("now")));
        now->setObjectName(QStringLiteral("signOutNow"));
        now->setAccessibleName(now->text());
        now->setCursor(Qt::PointingHandCursor);
        now->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; "
                           "padding: 8px 16px; font-weight: 700; }")
                .arg(palette.error.name()));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(now);
        col->addLayout(row);
        QObject::connect(now, &QPushButton::clicked, this, [this] { close(false); });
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
        now->setFocus();
        setFocusProxy(now);
    }

private:
    void close(bool allEnded)
    {
        if (m_closed)
            return;
        Navigator *nav = Navigator::of(this);
        if (!nav || !nav->isOnTop(this))
            return;
        m_closed = true;
        nav->pop(allEnded);
    }

    QLabel *m_list = nullptr;
    bool m_closed = false;
};

} // namespace

QCoro::Task<bool> appWaitForChanges(bool closing, QStringList &cutShort)
{
    if (change::Outbox::instance().pending().isEmpty())
        co_return true;
    if (Navigator *nav = Navigator::current()) {
        DialogOptions options;
        options.maxWidth = 480;
        options.background = guestPalette().card;
        auto *wait = new SignOutWait(closing);
        const std::optional<bool> answer = co_await nav->showDialog<bool>(wait, options);
        if (!answer)
            co_return false;
    }
    for (const change::Outbox::Entry &e : change::Outbox::instance().pending())
        cutShort.append(e.what);
    co_return true;
}

QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText)
{
    // The member's changes still under way end first, or are named.
    QStringList cutShort;
    if (!co_await appWaitForChanges(false, cutShort))
        co_return;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString language = store.language();
    const int designIndex = store.designIndex();
    store.clearSession();
    store.setLanguage(language);
    store.setDesignIndex(designIndex);

    // Both deletions are attempted; a failed one must not keep the member on
    // a signed-in screen, but is reported, since the session would come back
    // at the next start.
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
    if (failed)
        displayErrorMessage(failureText);
    else if (!cutShort.isEmpty())
        displayErrorMessage(shellT(QStringLiteral("cut_short")) + QLatin1Char(' ') + cutShort.join(QStringLiteral("; ")));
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
    [](QString text) -> QCoro::Task<void> {
        try {
            // A stored token that could not be deleted is refused again at
            // the next start, which then shows the guest screen: nothing more
            // to tell than the refusal.
            co_await appSignOutToLogin(600, QString());
        } catch (const std::exception &e) {
            qWarning("Sign-out failed: %s", e.what());
        }
        displayErrorMessage(text);
    }(std::move(text));
}
