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
#include "ui_base/ui_helpers.h"
#include "widgets/slow_read_note.h"

#include <QApplication>
#include <QMetaEnum>

namespace {
constexpr int kOtpLeaveFadeMs = 1000;
constexpr int kRecoveryLength = 9;
const QString kOriginLogin = QStringLiteral("login");

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// ---- construction and frame --------------------------------------------------------------

OtpCode2Page::OtpCode2Page(const QString &origin, QWidget *parent)
    : CodeCheckPage(QStringLiteral("OtpCode2Page"), QStringLiteral("otpForm"), parent), m_origin(origin)
{
    rebuild();
    init();
}

OtpCode2Page::~OtpCode2Page() = default;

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

void OtpCode2Page::shellOptions(GuestShellOptions &options)
{
    if (m_origin != kOriginLogin)
        options.onBack = [this] { leave(); };
    options.showFooter = false;
    options.compactHeroHeight = 200;
}

QWidget *OtpCode2Page::buildHero(const QSize &size)
{
    return heroColumn(size, {.objectName = QStringLiteral("otpHero"),
                             .emblem = [] { return new HeroEmblem(twofactor::icon(QStringLiteral("verified")), 64); },
                             .title = t(QStringLiteral("hero_title")),
                             .titleSize = {0.075, 28, 40},
                             .subtitle = t(QStringLiteral("hero_subtitle")),
                             .points = {{twofactor::icon(QStringLiteral("phone")), t(QStringLiteral("point_app"))},
                                        {twofactor::icon(QStringLiteral("timer")), t(QStringLiteral("point_30s"))},
                                        {twofactor::icon(QStringLiteral("key")), t(QStringLiteral("point_backup"))}}});
}

QWidget *OtpCode2Page::buildCompactHero()
{
    return compactHero(QStringLiteral("otpCompactHero"), t(QStringLiteral("hero_title")), 2, t(QStringLiteral("point_30s")),
                       QStringLiteral("heroPoint30s"));
}

// ---- the step machine --------------------------------------------------------------------------

void OtpCode2Page::go(Step step)
{
    m_step = step;
    m_keyAsked = false;
    setBusy(false);
    showView(true);
}

QWidget *OtpCode2Page::buildView()
{
    m_code.dropInput();
    m_recoveryField = nullptr;
    m_checkButton = nullptr;
    m_checkHolder = nullptr;
    m_keyNext = nullptr;
    m_keyWait = nullptr;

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
    return view;
}

void OtpCode2Page::viewShown()
{
    // Each step is read from its top, the code typed at once.
    if (m_code.input() && viewWidget()->isVisible())
        m_code.input()->input()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> OtpCode2Page::init()
{
    // Given up ("Try again") or with the page gone, the check ends without
    // a word: the one made in its place decides the step.
    auto *owner = new QObject(this);
    m_initRead = owner;
    QPointer<QObject> read(owner);
    Step next = Step::check;
    try {
        // A check that failed leads to the code check, never to the offer
        // (and its "Skip for now"), and says why it could not be made.
        const api::Checked<OtpFactorStatus> status = co_await AuthService(owner).checkCodeOTPGoogleChecked();
        if (!read)
            co_return;
        next = status.value == OtpFactorStatus::NotSetUp ? Step::ask : Step::check;
        if (!status.ok())
            displayErrorMessage(status.message);
    } catch (const std::exception &e) {
        if (!read)
            co_return;
        displayErrorMessage(errorText(e));
        next = Step::check;
    }
    delete owner;
    go(next);
}

void OtpCode2Page::checkAfresh()
{
    if (m_step != Step::loading)
        return;
    delete m_initRead.data();
    init();
}

// ---- back ------------------------------------------------------------------------------------

void OtpCode2Page::backRefused()
{
    switch (m_step) {
    case Step::install:
        stepBack(Step::ask);
        break;
    case Step::connect:
        stepBack(Step::install);
        break;
    case Step::backup:
        stepBack(Step::connect);
        break;
    case Step::recovery:
        if (isBusy() || m_leaving)
            return;
        m_recoveryError.reset();
        go(Step::check);
        break;
    default:
        break;
    }
}

void OtpCode2Page::stepBack(Step previous)
{
    if (m_leaving)
        return;
    // The new key asked for never holds the member: Back leaves as the top
    // bar's does, and the request ends without the screen (one still queued
    // is not sent; change::settle tells its end where the member is then).
    if (m_keyAsked) {
        leave();
        return;
    }
    if (!isBusy())
        go(previous);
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
            nav->replaceAll(new AdminPage(), Transition::fade(kOtpLeaveFadeMs));
        co_return;
    }
    // Only now is the session kept on this machine.
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString token = store.token();
    const QString sessionSecret = store.sessionSecret();
    std::optional<QString> notKept;
    try {
        StorageService storage;
        co_await storage.postAppToken(token);
        co_await storage.postAppSessionSecret(sessionSecret);
    } catch (const std::exception &e) {
        // Home opens all the same, and the member learns that the next start
        // asks to sign in again.
        qWarning("OtpCode2Page: the session could not be kept: %s", e.what());
        notKept = t(QStringLiteral("session_not_kept"));
    }
    AppService::logActivity(QStringLiteral("[LOGIN_MSG06]"), QStringLiteral("[LOGIN]"));
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Dashboard2Page({}), Transition::fade(kOtpLeaveFadeMs));
    // What the sign-in could not read is told as on the road home without a
    // code.
    if (notKept)
        displayErrorMessage(*notKept);
    else
        displayErrorMessage(store.loadFailure());
}

void OtpCode2Page::logout()
{
    if (m_leaving)
        return;
    m_leaving = true;
    [](QPointer<OtpCode2Page> self) -> QCoro::Task<void> {
        bool signedOut = false;
        try {
            signedOut = co_await appSignOut(kOtpLeaveFadeMs, shellT(QStringLiteral("logout_incomplete")));
        } catch (const std::exception &e) {
            qWarning("OtpCode2Page: log-out failed: %s", e.what());
        }
        // The log-out taken back (its wait dismissed): the page stays as it
        // was, its buttons working.
        if (!signedOut && self)
            self->m_leaving = false;
    }(QPointer<OtpCode2Page>(this));
}

void OtpCode2Page::dontAskAgain()
{
    runDontAskAgain();
}

QCoro::Task<void> OtpCode2Page::runDontAskAgain()
{
    if (isBusy() || m_leaving)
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
    QPointer<OtpCode2Page> self(this);
    const Step remembered = m_step;
    const QString lengthNotice = t(QStringLiteral("need_6_digits"));
    const AuthService auth(this);
    const CodeSender check = [auth](QString code) { return auth.chekCodeOTPGoogleChecked(code); };
    LostAnswer lost;
    if (m_step == Step::check && m_settingUp) {
        // The code turns the factor on: its status tells whether it did.
        lost.readHeld = [auth] { return twofactor::factorIs(auth, OtpFactorStatus::SetUp); };
    } else {
        // A code of a factor already on (or of one set up again after a
        // recovery code) leaves nothing to read: the app's next code is
        // taken either way.
        lost.nextStep = t(QStringLiteral("lost_next_code"));
    }
    bool taken = false;
    try {
        taken = co_await checkCode(lengthNotice, check, std::move(lost));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        go(remembered);
        co_return;
    }
    if (taken)
        leave();
}

void OtpCode2Page::verifyRecovery()
{
    runVerifyRecovery();
}

QCoro::Task<void> OtpCode2Page::runVerifyRecovery()
{
    if (isBusy() || m_leaving)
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
        const api::Checked<OTPGoogleModel> checked = co_await AuthService(this).chekRecoveryCodeOTPChecked(code);
        if (!self)
            co_return;
        const OTPGoogleModel &reply = checked.value;
        m_otp = reply;
        if (checked.failure == api::Failure::Unknown) {
            // The code may have been spent, and nothing tells: another one.
            m_recovery.clear();
            displayErrorMessage(t(QStringLiteral("lost_next_recovery")));
            go(Step::recovery);
            co_return;
        }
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
    if (isBusy() || m_leaving)
        co_return;
    QPointer<OtpCode2Page> self(this);
    setBusy(true);
    m_keyAsked = true;
    followKeyWait();
    try {
        // A new secret is a change of the member's own record, in the session
        // of the press, after any earlier change of it has ended; the
        // screen's until it went out. Nothing reads a secret back: a lost
        // answer stays not known.
        change::Change change(QStringLiteral("member:") + MemoryDataProvider::instance().currentUser().keyUser,
                              change::t(QStringLiteral("otp_secret")), QPointer<QObject>(this));
        if (!co_await change.turn()) {
            if (self && !m_leaving)
                go(Step::install);
            co_return;
        }
        const api::Checked<OTPGoogleModel> reply = co_await change.auth().getCodeOTPGoogleChecked();
        const change::Fate fate = change.note(reply, !reply.value.error && !reply.value.totpSecret.isEmpty());
        const change::Settled end = co_await change::settle(change, fate, reply.message, std::nullopt);
        // Left meanwhile (Back while it waited): no step shows any more.
        if (!self || end.told || m_leaving)
            co_return;
        m_otp = reply.value;
        if (end.fate != change::Fate::Done) {
            displayErrorMessage(t(QStringLiteral("otp_create_error")));
            go(Step::install);
            co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        displayErrorMessage(errorText(e));
        if (!m_leaving)
            go(Step::install);
        co_return;
    }
    m_backupSaved = false;
    m_settingUp = true;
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
