// The registration and forgotten-password views of the sign-in screen, and
// the clearing of this machine's settings.
#include "app/login/login2_page.h"

#include "app/login/login2_parts.h"
#include "app/login/signin_assets.h"
#include "app/onboarding/onboarding2_page.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_form_page.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"
#include "services/auth_service.h"
#include "services/image_cache.h"
#include "services/share_service.h"
#include "services/storage_service.h"
#include "ui_base/ui_helpers.h"

#include <QVBoxLayout>

namespace {
constexpr int kIntroFadeMs = 1000;

// Login2Page::t() is static, so loginSubViewHead(), a free function, can look up its label through
// here as well. The key is read as Latin-1, which plain ASCII keys fit.
QString registerT(const char *key)
{
    return Login2Page::t(QString::fromLatin1(key));
}
} // namespace

std::optional<QString> Login2Page::passwordError(const QString &text)
{
    // Emptiness is tested first, so an empty field is called required and not invalid. The text is
    // judged as typed: unlike the e-mail addresses, a password is not trimmed, since a space may
    // belong to it.
    if (text.isEmpty())
        return t(QStringLiteral("error_field_required"));
    if (!isValidPassword(text))
        return t(QStringLiteral("error_password_invalid"));
    return std::nullopt;
}

// ---- views -------------------------------------------------------------------------

QVBoxLayout *loginSubViewHead(QWidget *view, const GuestPalette &palette, const QIcon &badge, const QString &title,
                              const QString &subtitle, std::function<void()> back)
{
    QVBoxLayout *col = guestFormColumn(view);
    // The link keeps `back` and runs it later, so whatever the function captures must live as long
    // as the view. buildForgotView() captures the page.
    guestFormBackLink(col, palette, registerT("button_sign_in_nav"), std::move(back));
    guestFormHead(col, palette, badge, title, subtitle);
    return col;
}

// The view is filled from the m_reg members and its handlers write each change back to them. The
// submit reads those members and never the widgets, and a view built again shows the same texts
// and errors.
QWidget *Login2Page::buildRegisterView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_register"));
    QVBoxLayout *col = guestFormColumn(view);
    QWidget *sw = segmentSwitch(false);
    view->setProperty("segment", 1);
    col->addWidget(sw);
    col->addSpacing(26);
    col->addWidget(new GuestHeading(pal, registerT("title_register_user_page")));
    col->addSpacing(24);

    GuestFieldOptions nameOptions;
    nameOptions.icon = signinIcon(QStringLiteral("person"));
    nameOptions.errorText = m_regName.error;
    nameOptions.textCapitalization = GuestCapitalization::words;
    nameOptions.textInputAction = GuestInputAction::next;
    nameOptions.autofillHints = {QStringLiteral("name")};
    nameOptions.onChanged = [this](const QString &text) {
        // The name is the one field here that reports an error before any submit. A too-long error
        // goes with the next change that leaves some text, even if the name is still too long; the
        // length is only measured again at the submit.
        m_regName.text = text;
        // Emptying the name shows the error at once.
        if (m_regName.error || text.isEmpty()) {
            m_regName.error = text.isEmpty() ? std::optional<QString>(t(QStringLiteral("error_field_required")))
                                             : std::nullopt;
            if (m_regNameField)
                m_regNameField->setErrorText(m_regName.error);
        }
    };
    // The e-mail field is created further down, so at this point the member does not yet point to
    // the new one.
    nameOptions.onSubmitted = guestFocusOnSubmit(m_regEmailField);
    auto *name = new GuestField(pal, registerT("label_your_name"), nameOptions);
    name->setObjectName(QStringLiteral("regName"));
    name->setText(m_regName.text);
    m_regNameField = name;
    col->addWidget(name);
    col->addSpacing(16);

    GuestFieldOptions emailOptions;
    emailOptions.icon = guestIcon(QStringLiteral("mail"));
    emailOptions.errorText = m_regEmail.error;
    emailOptions.keyboardType = GuestKeyboard::emailAddress;
    emailOptions.textInputAction = GuestInputAction::next;
    emailOptions.autofillHints = {QStringLiteral("email")};
    emailOptions.onChanged = [this](const QString &text) {
        // Two copies are kept: the trimmed one is checked and sent, the typed one refills the
        // field. With a space typed in front of an address, the check passes and a rebuilt field
        // still shows the space.
        m_regEmailTyped = text;
        m_regEmail.text = text.trimmed();
        // An error already shown is judged again at each change and goes as soon as the address is
        // valid. Without one nothing is checked, so a half-typed address is not marked before the
        // first submit.
        if (m_regEmail.error) {
            m_regEmail.error = emailError(m_regEmail.text);
            // A QPointer turns null when its widget is destroyed, so a field that is gone is
            // skipped while the state above is still updated.
            if (m_regEmailField)
                m_regEmailField->setErrorText(m_regEmail.error);
        }
    };
    emailOptions.onSubmitted = guestFocusOnSubmit(m_regPasswordField);
    auto *email = new GuestField(pal, registerT("label_your_email"), emailOptions);
    email->setObjectName(QStringLiteral("regEmail"));
    email->setText(m_regEmailTyped);
    m_regEmailField = email;
    col->addWidget(email);
    col->addSpacing(16);

    GuestPasswordFieldOptions pwdOptions;
    pwdOptions.errorText = m_regPassword.error;
    pwdOptions.showStrength = true;
    pwdOptions.showCopy = true;
    pwdOptions.autofillHints = {QStringLiteral("newPassword")};
    pwdOptions.textInputAction = GuestInputAction::done;
    pwdOptions.onSubmitted = [this](const QString &) { submitRegister(); };
    auto *password = new GuestPasswordField(
        pal, registerT("your_password"),
        [this](const QString &text) {
            m_regPassword.text = text;
            // Same rule as for the address: only an error already shown is judged again while
            // typing.
            if (m_regPassword.error) {
                m_regPassword.error = passwordError(text);
                if (m_regPasswordField)
                    m_regPasswordField->setErrorText(m_regPassword.error);
            }
        },
        pwdOptions);
    password->setObjectName(QStringLiteral("regPassword"));
    password->setText(m_regPassword.text);
    m_regPasswordField = password;
    col->addWidget(password);
    col->addSpacing(22);

    auto *signUp = new GuestPrimaryButton(pal, registerT("button_sign_up_free"), [this] { submitRegister(); });
    signUp->setObjectName(QStringLiteral("signUp"));
    signUp->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    col->addWidget(signUp);
    col->addSpacing(18);
    auto *clear = new GuestLinkButton(pal, registerT("button_clear_all_data"), [this] { clearAllSettings(); }, {}, true,
                                      true);
    clear->setObjectName(QStringLiteral("clearAllSettings"));
    col->addWidget(clear, 0, Qt::AlignHCenter);
    return view;
}

// Going back to the sign-in view leaves the m_forgotEmail members alone, so the address is there
// again on the next visit. Only a successful submit empties them.
QWidget *Login2Page::buildForgotView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_forgot"));
    QVBoxLayout *col = loginSubViewHead(view, pal, signinIcon(QStringLiteral("lock_reset")),
                                        registerT("title_forgot_password_page"), registerT("info_forgot_password_instruction_1"),
                                        [this] { show(View::signIn); });
    col->addSpacing(24);

    GuestFieldOptions emailOptions;
    emailOptions.icon = guestIcon(QStringLiteral("mail"));
    emailOptions.errorText = m_forgotEmail.error;
    emailOptions.keyboardType = GuestKeyboard::emailAddress;
    emailOptions.textInputAction = GuestInputAction::done;
    emailOptions.autofillHints = {QStringLiteral("email")};
    emailOptions.onChanged = [this](const QString &text) {
        m_forgotEmailTyped = text;
        m_forgotEmail.text = text.trimmed();
        if (m_forgotEmail.error) {
            m_forgotEmail.error = emailError(m_forgotEmail.text);
            if (m_forgotField)
                m_forgotField->setErrorText(m_forgotEmail.error);
        }
    };
    emailOptions.onSubmitted = [this](const QString &) { submitForgot(); };
    auto *email = new GuestField(pal, registerT("label_your_email"), emailOptions);
    email->setObjectName(QStringLiteral("forgotEmail"));
    email->setText(m_forgotEmailTyped);
    m_forgotField = email;
    col->addWidget(email);
    col->addSpacing(16);
    auto *notice = new GuestNotice(pal, guestIcon(QStringLiteral("timer")), registerT("info_forgot_password_instruction_2"));
    notice->setObjectName(QStringLiteral("forgotNotice"));
    col->addWidget(notice);
    col->addSpacing(22);
    auto *submit = new GuestPrimaryButton(pal, registerT("button_submit"), [this] { submitForgot(); });
    submit->setObjectName(QStringLiteral("submit"));
    submit->setButtonIcon(signinIcon(QStringLiteral("send")));
    col->addWidget(submit);
    return view;
}

// ---- actions -----------------------------------------------------------------------

void Login2Page::submitRegister()
{
    // A QCoro task starts at once and goes on when the returned task is dropped, so this returns
    // at the first real wait. Nobody receives the result: the coroutine has to report its own
    // errors and watch whether the page still exists.
    runSubmitRegister();
}

void Login2Page::goForgot()
{
    // A valid sign-in address is offered, never over an address typed here.
    if (m_forgotEmail.text.isEmpty() && isValidEmail(m_signInEmail.text)) {
        // Both copies are set before the view is shown: the submit reads the first,
        // buildForgotView() fills the field from the second. The test above uses the trimmed copy,
        // so a field holding only spaces counts as empty and is filled.
        m_forgotEmail.text = m_signInEmail.text;
        m_forgotEmailTyped = m_signInEmail.text;
    }
    // buildForgotView() is what sets m_forgotField, so the focus can only be given after this.
    show(View::forgot);
    // The view is its one field: the member types at once.
    if (m_forgotField)
        m_forgotField->setFocus(Qt::OtherFocusReason);
}

void Login2Page::submitForgot()
{
    runSubmitForgot();
}

void Login2Page::clearAllSettings()
{
    runClearAllSettings();
}

// Checks the fields, then the connection, then whether the address is taken, and only then
// registers and opens the session. Each wait can outlive the page or the attempt, so both are
// tested again before any member is touched.
QCoro::Task<void> Login2Page::runSubmitRegister()
{
    // Two flags cover the whole run: m_checking during the connection check, when no loading is
    // shown yet, and the busy flag from loading() on. Without both, a second press could send a
    // second registration.
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    // All three fields are judged before returning, so one submit shows every error together.
    // Assigning each result also removes the error of an earlier submit.
    m_regName.error = std::nullopt;
    if (m_regName.text.isEmpty())
        m_regName.error = t(QStringLiteral("error_field_required"));
    else if (isNameTooLong(m_regName.text))
        m_regName.error = t(QStringLiteral("error_name_too_long")).replace(QStringLiteral("{max}"), QString::number(kMaxNameLength));
    m_regEmail.error = emailError(m_regEmail.text);
    m_regPassword.error = passwordError(m_regPassword.text);
    if (m_regNameField)
        m_regNameField->setErrorText(m_regName.error);
    if (m_regEmailField)
        m_regEmailField->setErrorText(m_regEmail.error);
    if (m_regPasswordField)
        m_regPasswordField->setErrorText(m_regPassword.error);
    if (m_regName.error || m_regEmail.error || m_regPassword.error)
        co_return;

    // The wait comes first and `self` is tested after it, because the page may be destroyed in
    // between. From there on `this` may only be used while `self` is set.
    if (!co_await connected() || !self)
        co_return;
    // Local copies, so both requests and the welcome text use the same values whatever happens to
    // the members during the waits.
    const QString name = m_regName.text;
    const QString email = m_regEmail.text;
    const QString password = m_regPassword.text;
    // Has to come before m_attempt is read, since each loading starts a new attempt.
    loading(t(QStringLiteral("loading_msg1")));
    // Left by the loading's way back: nothing more is done or told.
    const QPointer<QObject> attempt = m_attempt;
    try {
        // The attempt owns the requests. If `attempt` is null while `self` is not, the way back
        // was taken and another view is already showing, so nothing may be shown over it.
        const AuthService auth(attempt);
        const ApiMessageModel account = co_await auth.checkemail(email);
        if (!self || !attempt)
            co_return;
        // The sense is reversed here: a reply without an error means the address already has an
        // account, and one with an error lets the registration go on.
        if (!account.error) {
            show(View::registration);
            displayErrorMessage(t(QStringLiteral("error_account_exists_for_email_prefix")) + email);
            co_return;
        }
        // Set before the wait, because the way back can be taken during it. The address check
        // above runs without this notice, as no registration has been sent by then.
        m_attemptMayBeDone = QStringLiteral("left_account_may_exist");
        const api::Checked<ApiAuthModel> made = co_await auth.registerAccountChecked(
            t(QStringLiteral("language_code_english_default")), email, name, password);
        // Left by its way back: told then, if it had gone out.
        if (!self || !attempt)
            co_return;
        // `made` lives in the coroutine's frame, so this reference stays valid across the wait
        // below. openSession() takes its strings by value.
        const ApiAuthModel &reply = made.value;
        if (reply.error) {
            show(View::registration);
            displayErrorMessage(reply.message);
            co_return;
        }
        // The account exists from here on, whatever becomes of the session.
        m_attemptChangeDone = true;
        // If the family's data cannot be loaded, the registration view returns although the
        // account exists. The welcome is shown only on the way home and only without a load
        // failure; the second-factor screen opens without it.
        co_await openSession(View::registration, QStringLiteral("[LOGIN_MSG02]"), reply.sessionSecret, reply.token,
                             true, t(QStringLiteral("message_welcome_user_prefix")) + name);
    } catch (const std::exception &e) {
        // Errors thrown inside openSession() arrive here too, since it is awaited. After the way
        // back even an error stays untold.
        if (!self || !attempt)
            co_return;
        show(View::registration);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}

// Follows the same steps as runSubmitRegister(), with one field and a single request.
QCoro::Task<void> Login2Page::runSubmitForgot()
{
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    m_forgotEmail.error = emailError(m_forgotEmail.text);
    if (m_forgotField)
        m_forgotField->setErrorText(m_forgotEmail.error);
    if (m_forgotEmail.error)
        co_return;
    if (!co_await connected() || !self)
        co_return;
    const QString email = m_forgotEmail.text;
    loading(std::nullopt);
    const QPointer<QObject> attempt = m_attempt;
    try {
        m_attemptMayBeDone = QStringLiteral("left_reset_may_be_sent");
        // The temporary AuthService lives until the end of the full expression, so it lasts
        // through the wait.
        const api::Checked<ApiMessageModel> asked = co_await AuthService(attempt).forgotEmailPasswordChecked(email);
        // Left by its way back: told then, if it had gone out.
        if (!self || !attempt)
            co_return;
        const ApiMessageModel &reply = asked.value;
        if (reply.error) {
            show(View::forgot);
            displayErrorMessage(reply.message);
            co_return;
        }
        // Both copies are emptied before the view is shown, so it comes back blank, and goForgot()
        // may offer the sign-in address again. After a failure they are kept for another try.
        m_forgotEmail.text.clear();
        m_forgotEmailTyped.clear();
        show(View::forgot);
        displaySuccessMessage(t(QStringLiteral("success_password_reset_email_sent")));
    } catch (const std::exception &e) {
        if (!self || !attempt)
            co_return;
        show(View::forgot);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}

// Memory is cleared first, without waiting, then the stored values one by one, and the page is
// touched last.
QCoro::Task<void> Login2Page::runClearAllSettings()
{
    QPointer<Login2Page> self(this);
    // Back to English and the first design, no session, no picture kept.
    MemoryDataProvider::instance().clearSession();
    ImageCache::instance().clear();
    // Every deletion is attempted; a failure is said instead of the success,
    // since what failed to go would come back at the next start.
    std::optional<QString> failure;
    StorageService storage;
    // Each deletion has its own try block, so an error in one does not skip the next.
    try {
        co_await storage.delAppToken();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    try {
        co_await storage.delAppSessionSecret();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    try {
        co_await ShareService().delCurrentSetting();
    } catch (const std::exception &e) {
        // The last failure wins: if the token and the display settings both fail, only the text
        // about the settings is shown.
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qWarning("Login2Page: clearing the settings failed in part");
    // The page is first looked at here. The deletions above use none of its members, so they run
    // to the end even when it was closed meanwhile.
    if (!self)
        co_return;
    // The screen stays visible during the one-second fade, so it is drawn again with the cleared
    // settings before the message and the change of page.
    rebuild();
    if (failure)
        displayErrorMessage(*failure);
    else
        displaySuccessMessage(t(QStringLiteral("message_all_settings_deleted")));
    // The introduction starts after a partial failure too; only the message differs. Without a
    // navigator the page simply stays.
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Onboarding2Page, Transition::fade(kIntroFadeMs));
}
