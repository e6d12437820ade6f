#include "app/twofactor/disable_otp2_page.h"

#include "app/admin/admin_page.h"
#include "app/twofactor/twofactor_labels.h"
#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/auth_service.h"
#include "services/storage_service.h"
#include "ui_base/ui_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kLeaveFadeMs = 1000;
constexpr int kCodeLength = 6;
} // namespace

DisableOTP2Page::DisableOTP2Page(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("DisableOTP2Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ambient = new GuestAmbientAnimation(GuestAmbientAnimation::guestCycleMs, this);
    m_ambient->start();
    rebuild();
}

DisableOTP2Page::~DisableOTP2Page() = default;

GuestShell *DisableOTP2Page::shell() const
{
    return m_shell;
}

GuestOtpInput *DisableOTP2Page::otpInput() const
{
    return m_otpInput;
}

QString DisableOTP2Page::t(const QString &key)
{
    return disableOtpT(key);
}

void DisableOTP2Page::rebuild()
{
    QPointer<GuestShell> old = m_shell;
    m_compactLarge = width() >= 380;
    QWidget *form = buildForm();
    GuestShellOptions options;
    options.heroBuilder = [this](const QSize &size) { return buildHero(size); };
    options.compactHero = buildCompactHero();
    options.onChanged = [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); };
    options.onBack = [this] { cancel(); };
    options.showContact = true;
    options.showFooter = false;
    options.compactHeroHeight = 180;
    auto *shell = new GuestShell(guestPalette(), m_ambient, form, options, this);
    m_shell = shell;
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    layout()->addWidget(shell);
    shell->setGeometry(rect());
    if (isVisible())
        shell->show();
    update();
}

QWidget *DisableOTP2Page::buildHero(const QSize &size)
{
    const GuestPalette pal = guestPalette();
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("disableHero"));
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    if (size.height() > 600) {
        auto *emblem = new HeroEmblem(twofactor::icon(QStringLiteral("shield_alert")), 64);
        auto *halo = new GuestHalo(m_ambient, pal.accent, 168, emblem);
        halo->setObjectName(QStringLiteral("heroEmblem"));
        col->addWidget(halo, 0, Qt::AlignLeft);
        col->addSpacing(22);
    }
    auto *title = new GuestHeroTitle(t(QStringLiteral("disable_title")), std::clamp(size.width() * 0.07, 28.0, 38.0));
    title->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(title);
    col->addSpacing(16);
    auto *subtitle = new GuestHeroSubtitle(t(QStringLiteral("only_if_sure")));
    subtitle->setObjectName(QStringLiteral("heroSubtitle"));
    col->addWidget(subtitle);
    col->addStretch(1);
    return hero;
}

QWidget *DisableOTP2Page::buildCompactHero()
{
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("disableCompactHero"));
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(4, 0, 4, 0);
    col->addStretch(1);
    auto *title = new GuestHeroTitle(t(QStringLiteral("disable_title")), m_compactLarge ? 27 : 23, 2);
    title->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(title);
    col->addStretch(1);
    return hero;
}

QWidget *DisableOTP2Page::buildForm()
{
    const GuestPalette pal = guestPalette();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("disableForm"));
    m_form = form;
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new GuestIconBadge(pal, twofactor::icon(QStringLiteral("shield_alert"))), 0, Qt::AlignLeft);
    col->addSpacing(18);
    col->addWidget(new GuestHeading(pal, t(QStringLiteral("disabling_title"))));
    col->addSpacing(18);
    auto *warning = new WarningBox(pal, guestIcon(QStringLiteral("warning")), t(QStringLiteral("warning")),
                                   t(QStringLiteral("disable_text")) + QLatin1Char('\n') + t(QStringLiteral("only_if_sure")));
    warning->setObjectName(QStringLiteral("warningBox"));
    col->addWidget(warning);
    col->addSpacing(18);
    auto *confirm = new GuestText(t(QStringLiteral("confirm_disable")), guestFont(15, 400), pal.textMuted, 1.5);
    confirm->setObjectName(QStringLiteral("confirmText"));
    col->addWidget(confirm);
    col->addSpacing(18);
    // Completing the six digits starts nothing: only the button removes.
    auto *otp = new GuestOtpInput(pal);
    otp->setObjectName(QStringLiteral("otp"));
    otp->setText(m_code);
    otp->setHasError(m_codeError);
    connect(otp->input(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_code = text;
        if (m_codeError)
            setCodeError(false);
    });
    m_otpInput = otp;
    col->addWidget(otp);
    col->addSpacing(16);
    auto *timer = new twofactor::TotpTimer(pal, [](int n) {
        return t(QStringLiteral("new_code_in")).replace(QStringLiteral("{n}"), QString::number(n));
    });
    timer->setObjectName(QStringLiteral("countdown"));
    col->addWidget(timer, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *disableButton = new GuestPrimaryButton(pal, t(QStringLiteral("disable_button")), [this] { disable(); });
    disableButton->setObjectName(QStringLiteral("disable"));
    disableButton->setButtonIcon(twofactor::icon(QStringLiteral("lock_open")));
    disableButton->setColor(pal.error);
    disableButton->setTextColor(QColor(Qt::white));
    disableButton->setBusy(m_busy);
    m_primary = disableButton;
    col->addWidget(disableButton);
    col->addSpacing(12);
    auto *cancelButton = new GuestSecondaryButton(pal, twofactor::icon(QStringLiteral("close")), t(QStringLiteral("cancel")),
                                                  [this] { cancel(); });
    cancelButton->setObjectName(QStringLiteral("cancel"));
    col->addWidget(cancelButton);
    return form;
}

void DisableOTP2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    if ((width() >= 380) != m_compactLarge)
        QTimer::singleShot(0, this, [this] {
            if ((width() >= 380) != m_compactLarge)
                rebuild();
        });
}

void DisableOTP2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

void DisableOTP2Page::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool backKey = ((e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) && mods == Qt::NoModifier)
        || (e->key() == Qt::Key_Left && mods == Qt::AltModifier);
    Navigator *nav = Navigator::of(this);
    if (backKey && nav && nav->isOnTop(this) && !nav->isNoticeShown()) {
        backRefused();
        e->accept();
        return;
    }
    Page::keyPressEvent(e);
}

void DisableOTP2Page::backRefused()
{
    if (!m_busy)
        cancel();
}

void DisableOTP2Page::setBusy(bool busy)
{
    m_busy = busy;
    if (m_primary)
        m_primary->setBusy(busy);
}

void DisableOTP2Page::setCodeError(bool error)
{
    m_codeError = error;
    if (m_otpInput)
        m_otpInput->setHasError(error);
}

void DisableOTP2Page::cancel()
{
    if (m_leaving)
        return;
    m_leaving = true;
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new AdminPage(), Transition::fade(kLeaveFadeMs));
}

void DisableOTP2Page::disable()
{
    runDisable();
}

QCoro::Task<void> DisableOTP2Page::runDisable()
{
    if (m_busy || m_leaving)
        co_return;
    if (m_code.size() != kCodeLength) {
        displayErrorMessage(t(QStringLiteral("need_6_digits")));
        co_return;
    }
    QPointer<DisableOTP2Page> self(this);
    const QString code = m_code;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    setBusy(true);
    try {
        const ApiMessageModel reply = co_await AuthService().deleteCodeOTPGoogle(code);
        if (!self)
            co_return;
        if (reply.error) {
            displayErrorMessage(reply.message);
            m_code.clear();
            if (m_otpInput)
                m_otpInput->clear();
            setBusy(false);
            setCodeError(true);
            if (m_otpInput)
                m_otpInput->input()->setFocus(Qt::OtherFocusReason);
            co_return;
        }
        // The next sign-in on this machine offers the set-up again.
        co_await StorageService().postNeedTwoAuth(MemoryDataProvider::instance().currentUser().keyUser, QString());
        if (!self)
            co_return;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(QString::fromUtf8(e.what()));
        setBusy(false);
        co_return;
    }
    setBusy(false);
    cancel();
}
