#include "app/lock/lock_page.h"

#include "app/shell/app_sign_out.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "widgets/app_assets.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
constexpr int kSignOutFadeMs = 1000;

// A disc tinted with the accent colour, holding an icon.
class RoundBadge : public QWidget {
public:
    RoundBadge(const GuestPalette &palette, const QIcon &icon, int size, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_icon(icon), m_size(size)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, m_size, m_size);
        g.setColorAt(0, withOpacity(m_palette.accent, 0.22));
        g.setColorAt(1, withOpacity(m_palette.button, 0.22));
        p.setPen(QPen(withOpacity(m_palette.accent, 0.35), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(0.5, 0.5, m_size - 1, m_size - 1));
        const qreal icon = m_size * 0.46;
        guestDrawIcon(p, m_icon, QPointF((m_size - icon) / 2, (m_size - icon) / 2), icon, m_palette.accent);
    }

private:
    GuestPalette m_palette;
    QIcon m_icon;
    int m_size;
};

// A column of at most `maxWidth`, centred in its parent. It takes that
// width whenever the window has it (no horizontal alignment, which would
// shrink it to its size hint and wrap the title in a wide window).
QWidget *centredColumn(QWidget *parent, int maxWidth, QVBoxLayout **column)
{
    auto *outer = new QVBoxLayout(parent);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *box = new QWidget;
    box->setMaximumWidth(maxWidth);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    // Centred across too: the column takes its whole share up to its
    // maximum, the two stretches what is left on either side.
    auto *across = new QHBoxLayout;
    across->addStretch(1);
    across->addWidget(box, 1000);
    across->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(across);
    outer->addStretch(1);
    *column = col;
    return box;
}

// The content of the offer dialog.
class OfferContent : public GuestCard {
public:
    OfferContent() : GuestCard(guestPalette(), 20)
    {
        setObjectName(QStringLiteral("appLockOffer"));
        const GuestPalette pal = guestPalette();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 20);
        col->setSpacing(14);
        auto *head = new QHBoxLayout;
        head->setSpacing(14);
        head->addWidget(new RoundBadge(pal, appIcon(QStringLiteral("fingerprint")), 48));
        head->addWidget(guestTextLabel(lockT(QStringLiteral("lock_offer_title")), guestFont(20, 800), pal.text,
                                  Qt::AlignLeft | Qt::AlignVCenter),
                        1);
        col->addLayout(head);
        col->addWidget(guestTextLabel(lockT(QStringLiteral("lock_offer_message")), guestFont(14.5, 400), pal.textMuted,
                                 Qt::AlignLeft));
        auto *enable = new GuestPrimaryButton(pal, lockT(QStringLiteral("enable")), [this] { answer(AppLockOfferChoice::enable); });
        enable->setObjectName(QStringLiteral("enable"));
        enable->setButtonIcon(appIcon(QStringLiteral("lock")));
        col->addSpacing(4);
        col->addWidget(enable);
        auto *row = new QHBoxLayout;
        auto *later = new GuestLinkButton(pal, lockT(QStringLiteral("not_now")), [this] { answer(AppLockOfferChoice::later); },
                                          {}, true, false);
        later->setObjectName(QStringLiteral("not_now"));
        auto *never = new GuestLinkButton(pal, lockT(QStringLiteral("never_ask")), [this] { answer(AppLockOfferChoice::never); },
                                          {}, true, true);
        never->setObjectName(QStringLiteral("never_ask"));
        row->addWidget(later);
        row->addStretch(1);
        row->addWidget(never);
        col->addLayout(row);
    }

private:
    void answer(AppLockOfferChoice choice)
    {
        if (Navigator *nav = Navigator::of(this); nav && nav->isOnTop(this))
            nav->pop(int(choice));
    }
};
} // namespace

LockPage::LockPage(std::function<void()> onUnlocked, QWidget *parent) : Page(parent), m_onUnlocked(std::move(onUnlocked))
{
    setObjectName(QStringLiteral("LockPage"));
    AppLockService::instance().setLockVisible(true);
    const GuestPalette pal = guestPalette();
    QVBoxLayout *col = nullptr;
    centredColumn(this, 380, &col);
    col->setSpacing(0);
    col->addWidget(new AppAssetImage(QStringLiteral("assets/images/logo.png"), 84), 0, Qt::AlignHCenter);
    col->addSpacing(28);
    col->addWidget(new RoundBadge(pal, appIcon(QStringLiteral("lock")), 72), 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *title = guestTextLabel(lockT(QStringLiteral("locked_title")), guestFont(24, 800), pal.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    col->addSpacing(28);
    m_button = new GuestPrimaryButton(pal, lockT(QStringLiteral("unlock")), [this] { unlock(); });
    m_button->setObjectName(QStringLiteral("unlock"));
    m_button->setButtonIcon(appIcon(QStringLiteral("fingerprint")));
    m_button->setMinimumWidth(300);
    col->addWidget(m_button);
    col->addSpacing(14);
    auto *out = new GuestLinkButton(pal, lockT(QStringLiteral("sign_out")), [this] { signOut(); },
                                    appIcon(QStringLiteral("logout")), true, true);
    out->setObjectName(QStringLiteral("sign_out"));
    col->addWidget(out, 0, Qt::AlignHCenter);
}

LockPage::~LockPage()
{
    // However the page goes (unlocked, the session's end, its window's
    // end), the lock service knows it no longer shows, so the next absence
    // locks again.
    if (AppLockService::instance().isLockVisible())
        AppLockService::instance().setLockVisible(false);
}

void LockPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    startPrompt();
}

bool LockPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        startPrompt();
    return Page::eventFilter(watched, event);
}

void LockPage::startPrompt()
{
    if (m_started || !isVisible())
        return;
    // Shown while the window is away (the lock came at its delay): the
    // prompt waits for the window's return.
    if (window()->isMinimized()) {
        if (!m_watchingWindow) {
            m_watchingWindow = true;
            window()->installEventFilter(this);
        }
        return;
    }
    m_started = true;
    if (m_watchingWindow)
        window()->removeEventFilter(this);
    // After the first frame: the prompt opens over a painted lock screen.
    QTimer::singleShot(0, this, [this] { unlock(); });
}

void LockPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

void LockPage::unlock()
{
    runUnlock();
}

void LockPage::signOut()
{
    runSignOut();
}

QCoro::Task<void> LockPage::runUnlock()
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_button->setBusy(true);
    QPointer<LockPage> self(this);
    bool passed = false;
    try {
        passed = co_await AppLockService::instance().authenticate(appLockReason());
    } catch (...) {
        passed = false;
    }
    if (!self)
        co_return;
    m_busy = false;
    m_button->setBusy(false);
    if (!passed)
        co_return;
    AppLockService::instance().setLockVisible(false);
    if (m_onUnlocked) {
        try {
            m_onUnlocked();
        } catch (const std::exception &e) {
            qWarning("LockPage: unlock handler failed: %s", e.what());
        }
    }
}

QCoro::Task<void> LockPage::runSignOut()
{
    QPointer<LockPage> self(this);
    AppLockService::instance().setLockVisible(false);
    bool signedOut = false;
    try {
        signedOut = co_await appSignOut(kSignOutFadeMs, lockT(QStringLiteral("sign_out_incomplete")));
    } catch (const std::exception &e) {
        qWarning("LockPage: sign-out failed: %s", e.what());
    }
    // The sign-out taken back (its wait dismissed): the lock screen stays,
    // and the lock with it.
    if (!signedOut && self)
        AppLockService::instance().setLockVisible(true);
}

QCoro::Task<std::optional<AppLockOfferChoice>> showAppLockOffer()
{
    Navigator *nav = Navigator::current();
    if (!nav)
        co_return std::nullopt;
    DialogOptions options;
    options.maxWidth = 440;
    options.dismissible = false;
    const std::optional<int> choice = co_await nav->showDialog<int>(new OfferContent, options);
    if (!choice || *choice < int(AppLockOfferChoice::enable) || *choice > int(AppLockOfferChoice::never))
        co_return std::nullopt;
    co_return AppLockOfferChoice(*choice);
}

void installAppLockScreens()
{
    AppLockService &lock = AppLockService::instance();
    lock.presentLock = [] {
        Navigator *nav = Navigator::current();
        if (!nav) {
            AppLockService::instance().setLockVisible(false);
            return;
        }
        QPointer<Navigator> navigator(nav);
        auto *page = new LockPage(nullptr);
        QPointer<LockPage> lockPage(page);
        // Whole at once (no fade over a picture of the page), the screens
        // beneath out of the window until the unlock, which brings them
        // back as they were.
        nav->lock(page);
        page->setOnUnlocked([navigator, lockPage] {
            if (navigator && lockPage && navigator->lockPage() == lockPage)
                navigator->unlock();
        });
    };
    lock.presentOffer = [] { return showAppLockOffer(); };
}
