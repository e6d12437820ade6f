#include "app/twofactor/otp_code2_page.h"

#include "app/admin/admin_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/shell/app_shell.h"
#include "app/shell/app_sign_out.h"
#include "app/twofactor/twofactor_labels.h"
#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/clipboard.h"
#include "services/storage_service.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int kViewFadeMs = 340;
constexpr qreal kViewRise = 0.035;
constexpr int kLeaveFadeMs = 1000;
constexpr int kCodeLength = 6;
constexpr int kRecoveryLength = 9;
const QString kOriginLogin = QStringLiteral("login");

int animationMs(int ms)
{
    return Motion::reducedMotion() ? 0 : Motion::duration(ms);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// ---- construction and frame --------------------------------------------------------------

OtpCode2Page::OtpCode2Page(const QString &origin, QWidget *parent) : Page(parent), m_origin(origin)
{
    setObjectName(QStringLiteral("OtpCode2Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ambient = new GuestAmbientAnimation(GuestAmbientAnimation::guestCycleMs, this);
    m_ambient->start();
    rebuild();
    init();
}

OtpCode2Page::~OtpCode2Page() = default;

GuestShell *OtpCode2Page::shell() const
{
    return m_shell;
}

GuestOtpInput *OtpCode2Page::otpInput() const
{
    return m_otpInput;
}

GuestField *OtpCode2Page::recoveryField() const
{
    return m_recoveryField;
}

QString OtpCode2Page::t(const QString &key)
{
    return otpT(key);
}

QString OtpCode2Page::otpauthUri() const
{
    return twofactor::otpauthUri(MemoryDataProvider::instance().currentUser().email, m_otp.totpSecret);
}

void OtpCode2Page::rebuild()
{
    QPointer<GuestShell> old = m_shell;
    m_compactLarge = width() >= 380;
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("otpForm"));
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    m_formLayout = formLayout;

    GuestShellOptions options;
    options.heroBuilder = [this](const QSize &size) { return buildHero(size); };
    options.compactHero = buildCompactHero();
    options.onChanged = [this] {
        // From a control inside the frame that is about to be replaced.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    };
    if (m_origin != kOriginLogin)
        options.onBack = [this] { leave(); };
    options.showContact = true;
    options.showFooter = false;
    options.compactHeroHeight = 200;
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
    m_viewWidget = nullptr;
    buildView(false);
    update();
}

QWidget *OtpCode2Page::buildHero(const QSize &size)
{
    const GuestPalette pal = guestPalette();
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("otpHero"));
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    if (size.height() > 700) {
        auto *emblem = new HeroEmblem(twofactor::icon(QStringLiteral("verified")), 64);
        auto *halo = new GuestHalo(m_ambient, pal.accent, 168, emblem);
        halo->setObjectName(QStringLiteral("heroEmblem"));
        col->addWidget(halo, 0, Qt::AlignLeft);
        col->addSpacing(22);
    }
    const qreal titleSize = std::clamp(size.width() * 0.075, 28.0, 40.0);
    auto *title = new GuestHeroTitle(t(QStringLiteral("hero_title")), titleSize);
    title->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(title);
    if (size.height() > 330) {
        col->addSpacing(16);
        auto *subtitle = new GuestHeroSubtitle(t(QStringLiteral("hero_subtitle")));
        subtitle->setObjectName(QStringLiteral("heroSubtitle"));
        col->addWidget(subtitle);
    }
    if (size.height() > 500) {
        col->addSpacing(26);
        const std::pair<const char *, const char *> points[] = {
            {"phone", "point_app"}, {"timer", "point_30s"}, {"key", "point_backup"}};
        for (const auto &[icon, key] : points) {
            auto *point = new GuestHeroPoint(twofactor::icon(QString::fromLatin1(icon)), t(QString::fromLatin1(key)));
            point->setObjectName(QStringLiteral("heroPoint"));
            col->addWidget(point);
            col->addSpacing(12);
        }
    }
    col->addStretch(1);
    return hero;
}

QWidget *OtpCode2Page::buildCompactHero()
{
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("otpCompactHero"));
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(8);
    col->addStretch(1);
    auto *title = new GuestHeroTitle(t(QStringLiteral("hero_title")), m_compactLarge ? 27 : 23, 2);
    title->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(title);
    auto *point = new GuestHeroSubtitle(t(QStringLiteral("point_30s")), 15);
    point->setObjectName(QStringLiteral("heroPoint30s"));
    col->addWidget(point);
    col->addStretch(1);
    return hero;
}

void OtpCode2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    if ((width() >= 380) != m_compactLarge)
        QTimer::singleShot(0, this, [this] {
            if ((width() >= 380) != m_compactLarge)
                rebuild();
        });
}

void OtpCode2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

// ---- the step machine --------------------------------------------------------------------------

void OtpCode2Page::go(Step step)
{
    m_step = step;
    m_busy = false;
    buildView(true);
}

void OtpCode2Page::setBusy(bool busy)
{
    m_busy = busy;
    if (m_primary)
        m_primary->setBusy(busy);
}

void OtpCode2Page::setCodeError(bool error)
{
    m_codeError = error;
    if (m_otpInput)
        m_otpInput->setHasError(error);
}

void OtpCode2Page::buildView(bool animate)
{
    if (!m_formLayout)
        return;
    if (m_viewWidget) {
        m_viewWidget->hide();
        m_formLayout->removeWidget(m_viewWidget);
        m_viewWidget->deleteLater();
    }
    m_otpInput = nullptr;
    m_recoveryField = nullptr;
    m_primary = nullptr;
    m_checkHolder = nullptr;

    QWidget *view = nullptr;
    switch (m_step) {
    case Step::loading:
        view = buildLoadingView();
        break;
    case Step::ask:
        view = buildAskView();
        break;
    case Step::install:
        view = buildInstallView();
        break;
    case Step::connect:
        view = buildConnectView(false);
        break;
    case Step::backup:
        view = buildBackupView(false);
        break;
    case Step::check:
    case Step::recoveryCheck:
        view = buildCodeView();
        break;
    case Step::recovery:
        view = buildRecoveryView();
        break;
    case Step::recoverySetup:
        view = buildConnectView(true);
        break;
    case Step::recoveryBackup:
        view = buildBackupView(true);
        break;
    }
    view->setObjectName(QStringLiteral("view_") + QString::fromLatin1(QMetaEnum::fromType<Step>().valueToKey(int(m_step))));
    m_shownStep = m_step;
    m_viewWidget = view;
    m_formLayout->addWidget(view);
    view->show();
    // Each step is read from its top.
    if (m_shell && m_shell->scrollArea())
        m_shell->scrollArea()->verticalScrollBar()->setValue(0);
    if (m_otpInput && view->isVisible())
        m_otpInput->input()->setFocus(Qt::OtherFocusReason);

    const int ms = animate ? animationMs(kViewFadeMs) : 0;
    if (ms <= 0)
        return;
    // The new view fades in and rises from 3.5 % of its height.
    auto *fade = new QGraphicsOpacityEffect(view);
    fade->setOpacity(0);
    view->setGraphicsEffect(fade);
    auto *anim = new QVariantAnimation(view);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> target(view);
    QPointer<QVBoxLayout> lay(m_formLayout);
    connect(anim, &QVariantAnimation::valueChanged, view, [target, lay, fade](const QVariant &v) {
        const qreal t = v.toReal();
        if (!target || !lay)
            return;
        fade->setOpacity(t);
        lay->setContentsMargins(0, qRound((1 - t) * kViewRise * target->height()), 0, 0);
    });
    connect(anim, &QVariantAnimation::finished, view, [target, lay] {
        if (lay)
            lay->setContentsMargins(0, 0, 0, 0);
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<void> OtpCode2Page::init()
{
    QPointer<OtpCode2Page> self(this);
    Step next = Step::check;
    try {
        // A check that failed leads to the code check, never to the offer
        // (and its "Skip for now").
        const OtpFactorStatus status = co_await AuthService().checkCodeOTPGoogle();
        if (!self)
            co_return;
        next = status == OtpFactorStatus::NotSetUp ? Step::ask : Step::check;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        next = Step::check;
    }
    go(next);
}

// ---- back ------------------------------------------------------------------------------------

void OtpCode2Page::backRefused()
{
    if (m_busy || m_leaving)
        return;
    switch (m_step) {
    case Step::install:
        go(Step::ask);
        break;
    case Step::connect:
        go(Step::install);
        break;
    case Step::backup:
        go(Step::connect);
        break;
    case Step::recovery:
        m_recoveryError.reset();
        go(Step::check);
        break;
    default:
        break;
    }
}

void OtpCode2Page::keyPressEvent(QKeyEvent *e)
{
    // The screen is the only route: the navigator's back keys come here
    // (a showing notice still closes first).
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

// ---- leaving -------------------------------------------------------------------------------------

void OtpCode2Page::leave()
{
    runLeave();
}

QCoro::Task<void> OtpCode2Page::runLeave()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<OtpCode2Page> self(this);
    if (m_origin != kOriginLogin) {
        if (Navigator *nav = Navigator::of(this))
            nav->replaceAll(new AdminPage(), Transition::fade(kLeaveFadeMs));
        co_return;
    }
    // Only now is the session kept on this machine.
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString token = store.token();
    const QString sessionSecret = store.sessionSecret();
    try {
        StorageService storage;
        co_await storage.postAppToken(token);
        co_await storage.postAppSessionSecret(sessionSecret);
    } catch (const std::exception &e) {
        // Home opens all the same; the next start asks to sign in again.
        qWarning("OtpCode2Page: the session could not be kept: %s", e.what());
    }
    AppService::logActivity(QStringLiteral("[LOGIN_MSG06]"), QStringLiteral("[LOGIN]"));
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Dashboard2Page({}), Transition::fade(kLeaveFadeMs));
}

void OtpCode2Page::logout()
{
    if (m_leaving)
        return;
    m_leaving = true;
    []() -> QCoro::Task<void> {
        try {
            co_await appSignOutToLogin(kLeaveFadeMs, shellT(QStringLiteral("logout_incomplete")));
        } catch (const std::exception &e) {
            qWarning("OtpCode2Page: log-out failed: %s", e.what());
        }
    }();
}

void OtpCode2Page::dontAskAgain()
{
    runDontAskAgain();
}

QCoro::Task<void> OtpCode2Page::runDontAskAgain()
{
    if (m_busy || m_leaving)
        co_return;
    QPointer<OtpCode2Page> self(this);
    setBusy(true);
    try {
        co_await StorageService().postNeedTwoAuth(MemoryDataProvider::instance().currentUser().keyUser,
                                                  QStringLiteral("YES"));
    } catch (const std::exception &e) {
        qWarning("OtpCode2Page: the device flag could not be written: %s", e.what());
        if (!self)
            co_return;
        setBusy(false);
        displayErrorMessage(errorText(e));
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    leave();
}

// ---- the code and recovery checks ----------------------------------------------------------------

void OtpCode2Page::verifyCode()
{
    runVerifyCode();
}

QCoro::Task<void> OtpCode2Page::runVerifyCode()
{
    if (m_busy || m_leaving)
        co_return;
    if (m_code.size() != kCodeLength) {
        displayErrorMessage(t(QStringLiteral("need_6_digits")));
        co_return;
    }
    QPointer<OtpCode2Page> self(this);
    const Step remembered = m_step;
    const QString code = m_code;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    setBusy(true);
    try {
        const ApiMessageModel reply = co_await AuthService().chekCodeOTPGoogle(code);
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
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        go(remembered);
        co_return;
    }
    leave();
}

void OtpCode2Page::verifyRecovery()
{
    runVerifyRecovery();
}

QCoro::Task<void> OtpCode2Page::runVerifyRecovery()
{
    if (m_busy || m_leaving)
        co_return;
    const QString code = m_recovery.trimmed();
    if (code.size() != kRecoveryLength) {
        m_recoveryError = t(QStringLiteral("recovery_invalid"));
        if (m_recoveryField)
            m_recoveryField->setErrorText(m_recoveryError);
        co_return;
    }
    QPointer<OtpCode2Page> self(this);
    setBusy(true);
    m_recoveryError.reset();
    if (m_recoveryField)
        m_recoveryField->setErrorText(std::nullopt);
    try {
        const OTPGoogleModel reply = co_await AuthService().chekRecoveryCodeOTP(code);
        if (!self)
            co_return;
        m_otp = reply;
        if (reply.error) {
            displayErrorMessage(reply.message);
            go(Step::recovery);
            co_return;
        }
        if (reply.totpSecret.isEmpty()) {
            displayErrorMessage(t(QStringLiteral("otp_create_error")));
            go(Step::recovery);
            co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        go(Step::recovery);
        co_return;
    }
    m_backupSaved = false;
    m_recovery.clear();
    go(Step::recoverySetup);
}

void OtpCode2Page::pasteRecovery()
{
    const QString clip = Clipboard::instance().text();
    if (clip.isEmpty())
        return;
    m_recovery = twofactor::formatRecoveryCode(QString(), clip);
    if (m_recoveryField) {
        m_recoveryField->setText(m_recovery);
        m_recoveryField->lineEdit()->setCursorPosition(int(m_recovery.size()));
    }
    if (m_recoveryError) {
        m_recoveryError.reset();
        if (m_recoveryField)
            m_recoveryField->setErrorText(std::nullopt);
    }
}

// ---- the set-up ---------------------------------------------------------------------------------------

void OtpCode2Page::createSecret()
{
    runCreateSecret();
}

QCoro::Task<void> OtpCode2Page::runCreateSecret()
{
    if (m_busy || m_leaving)
        co_return;
    QPointer<OtpCode2Page> self(this);
    setBusy(true);
    try {
        const OTPGoogleModel reply = co_await AuthService().getCodeOTPGoogle();
        if (!self)
            co_return;
        m_otp = reply;
        if (reply.totpSecret.isEmpty()) {
            displayErrorMessage(t(QStringLiteral("otp_create_error")));
            go(Step::install);
            co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        go(Step::install);
        co_return;
    }
    m_backupSaved = false;
    go(Step::connect);
}

void OtpCode2Page::setBackupSaved(bool saved)
{
    if (m_backupSaved == saved)
        return;
    m_backupSaved = saved;
    updateCheckButton(true);
}

void OtpCode2Page::copy(const QString &text)
{
    Clipboard::instance().setText(text);
    displaySuccessMessage(t(QStringLiteral("copied")));
}
