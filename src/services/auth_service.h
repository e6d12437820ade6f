#pragma once

// The calls under "/api/auth/": sign-in by password or by an e-mailed code,
// the e-mail check, registration, the password-reset request, sign-in with
// inheritance keys, the renewal of the bearer token and the authenticator
// second factor. Unlike AppService, they do not test connectivity first
// (their callers do where they need to), except checkCodeOTPGoogle; messages
// are translated with the AuthService catalogue.

#include "models/api_models.h"
#include "models/otp_model.h"
#include "services/api_calls.h"

#include <QCoroTask>

// Whether the signed-in member has an authenticator second factor. A check
// that failed (no connection, a status other than 200, a reply that is not a
// JSON boolean) says nothing: it is never taken for NotSetUp. The sign-in
// takes it as SetUp, so that a member with an authenticator never gets past
// the second factor because this one call failed; the family page shows the
// state as unknown.
enum class OtpFactorStatus { SetUp, NotSetUp, Failed };

class AuthService {
public:
    AuthService();
    // Calls that `owner` (a screen) waits for, as AppService(owner).
    explicit AuthService(QObject *owner);
    // Calls that nobody waits for (the token renewal at start-up), as
    // AppService::unattended(): each ends within the silence time-out.
    static AuthService unattended();
    // The same calls, bound to `session` (a change's, fixed at the press):
    // none is sent once that session has ended.
    AuthService inSession(api::SessionMark session) const;

    // The keys of `text` replaced by their AuthService texts in the UI
    // language of the session store.
    QString translate(const QString &text) const;

    // ---- before sign-in: guest headers, the client access code in the body ----

    // The calls that open a session give, on any failure, the empty reply
    // with error true and the translated "[NO_INTERNET]" or
    // "[SERVER_ERROR]": never an error-free reply without a token.
    QCoro::Task<ApiAuthModel> signInEmailPwd(const QString &email, const QString &pwd) const;
    // error false when an account exists for the address. Sends "email"
    // before "accessCode".
    QCoro::Task<ApiMessageModel> checkemail(const QString &email) const;
    // Creates the account with its family (starting in `defaultLanguage`) and
    // signs it in. The endpoint is "register", a keyword of the language.
    QCoro::Task<ApiAuthModel> registerAccount(const QString &defaultLanguage, const QString &email,
                                              const QString &name, const QString &pwd) const;
    // The same, and how the call ended (a lost reply: the account may have
    // been created).
    QCoro::Task<api::Checked<ApiAuthModel>> registerAccountChecked(const QString &defaultLanguage, const QString &email,
                                                                   const QString &name, const QString &pwd) const;
    // The service e-mails a sign-in code; `key` is the challenge that
    // signInOTPCode sends back.
    QCoro::Task<ApiKeyMessageModel> sendOTPCode(const QString &email) const;
    // The same, and how the call ended (a lost reply: the code may have been
    // sent).
    QCoro::Task<api::Checked<ApiKeyMessageModel>> sendOTPCodeChecked(const QString &email) const;
    QCoro::Task<ApiAuthModel> signInOTPCode(const QString &challengeKey, const QString &code) const;
    // The same, telling how the call ended: a lost reply is a result not
    // known (the code may have been spent).
    QCoro::Task<api::Checked<ApiAuthModel>> signInOTPCodeChecked(const QString &challengeKey, const QString &code) const;
    // The service starts a password reset for that address.
    QCoro::Task<ApiMessageModel> forgotEmailPassword(const QString &email) const;
    // The same, and how the call ended (a lost reply: the e-mail may have
    // been sent).
    QCoro::Task<api::Checked<ApiMessageModel>> forgotEmailPasswordChecked(const QString &email) const;
    // The two combined hashes of the heir's keys, in both orders.
    QCoro::Task<ApiAuthModel> checkInheritanceKey(const QString &inheritanceKey1, const QString &inheritanceKey2) const;

    // ---- with the bearer token ----

    // A new bearer token for the current session. Stores nothing. Tells
    // the service's refusal (a 200 answer that is no text: value nullopt)
    // from a renewal that could not be made (no connection, a time-out, a
    // server error, an unreadable reply).
    QCoro::Task<api::Checked<std::optional<QString>>> refreshTokenChecked() const;
    // A new authenticator secret and its recovery codes; on failure the
    // empty record with error true and the translated failure text.
    QCoro::Task<OTPGoogleModel> getCodeOTPGoogle() const;
    // The same, and how the call ended (a lost reply: a new secret may have
    // been made).
    QCoro::Task<api::Checked<OTPGoogleModel>> getCodeOTPGoogleChecked() const;
    // error false when the six-digit code is valid.
    QCoro::Task<ApiMessageModel> chekCodeOTPGoogle(const QString &code) const;
    // The same, telling a refused code from a failed call.
    QCoro::Task<api::Checked<ApiMessageModel>> chekCodeOTPGoogleChecked(const QString &code) const;
    // After a valid recovery code: a new secret and new recovery codes. On
    // failure as getCodeOTPGoogle.
    QCoro::Task<OTPGoogleModel> chekRecoveryCodeOTP(const QString &code) const;
    // The same, telling a refused code from a failed call (a lost reply: the
    // code may have been spent).
    QCoro::Task<api::Checked<OTPGoogleModel>> chekRecoveryCodeOTPChecked(const QString &code) const;
    // Removes the second factor when the code is valid.
    QCoro::Task<ApiMessageModel> deleteCodeOTPGoogle(const QString &code) const;
    // The same, telling a refused code from a failed call.
    QCoro::Task<api::Checked<ApiMessageModel>> deleteCodeOTPGoogleChecked(const QString &code) const;
    // Tests connectivity first.
    QCoro::Task<OtpFactorStatus> checkCodeOTPGoogle() const;
    // The same, with the reason of a failed check: the translated
    // "[NO_INTERNET]" or "[SERVER_ERROR]" (value Failed).
    QCoro::Task<api::Checked<OtpFactorStatus>> checkCodeOTPGoogleChecked() const;

    // How the calls of this service read the session and translate (no
    // connectivity test).
    static api::ServiceContext context();

private:
    api::ServiceContext m_ctx;
};
