/*
 * Builds the account requests (sign-in, registration, one-time codes, token renewal) and passes
 * them to the shared api helpers together with the service's context. Calls made before sign-in
 * put the client access code in a JSON body and use GuestHeaders; those made with a token use
 * OriginHeaders. Replies meant to open a session go through openSessionChecked(), which turns a
 * missing token into a failure. Several calls exist in two forms for the same endpoint: the plain
 * one gives only the model, the Checked one also the kind of failure and its message.
 */
#include "services/auth_service.h"

#include "services/app_settings.h"
#include "services/session_access.h"

using api::HeaderSet;
using api::JsonHeaders;
using api::OriginHeaders;
using api::GuestHeaders;

namespace {


// Read from the settings for each request, so a later setAppSettings() is respected. As
// appSettings() belongs to the UI thread, so do the calls that build a body with this.
Json accessCode()
{
    return jw::text(appSettings().accessCode);
}

// Maps a reply of true to SetUp and false to NotSetUp; anything else, such as a text or null,
// becomes Failed with ServerError. The failure is set before failureMessage() is asked, so the
// message fits it, and get<bool>() is reached only with a boolean.
QCoro::Task<api::Checked<OtpFactorStatus>> factorStatus(api::ServiceContext ctx, api::Endpoint endpoint)
{
    api::Outcome o = co_await api::call(ctx, std::move(endpoint));
    // A reply that is not a truth value says nothing either.
    if (o.ok() && !o.json.is_boolean())
        o.failure = api::Failure::ServerError;
    if (!o.ok())
        co_return api::Checked<OtpFactorStatus>{OtpFactorStatus::Failed, o.failure, ctx.failureMessage(o)};
    co_return api::Checked<OtpFactorStatus>{o.json.get<bool>() ? OtpFactorStatus::SetUp : OtpFactorStatus::NotSetUp,
                                            api::Failure::None, {}};
}

} // namespace

api::ServiceContext AuthService::context()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::auth();
    ctx.session = storeSession();
    // Off for the whole service; checkCodeOTPGoogleChecked() switches it on in a copy of its own.
    ctx.testsConnectivity = false;
    return ctx;
}

AuthService::AuthService() : m_ctx(context()) {}

AuthService::AuthService(QObject *owner) : m_ctx(context())
{
    m_ctx.owner = owner;
    // Kept apart from the pointer, so a service built for an owner differs from an ownerless one
    // even if the pointer given is null.
    m_ctx.owned = true;
}

AuthService AuthService::unattended()
{
    // Starts from the constructor without an owner, so the result never has one.
    AuthService service;
    service.m_ctx.unattended = true;
    return service;
}

AuthService AuthService::inSession(api::SessionMark session) const
{
    // Works on a copy: the original keeps its own session choice, while the owner and the
    // unattended flag carry over. unattended().inSession(s) therefore has both properties.
    AuthService service = *this;
    service.m_ctx.fixedSession = session;
    return service;
}

QString AuthService::translate(const QString &text) const
{
    return m_ctx.translate(text);
}

// ---------------------------------------------------------------------------
// Before sign-in

namespace {
// A call that opens a session: a reply without error must carry a token,
// or there is no session to open and it is a server failure.
QCoro::Task<api::Checked<ApiAuthModel>> openSessionChecked(api::ServiceContext ctx, api::Endpoint endpoint)
{
    api::Checked<ApiAuthModel> reply =
        co_await api::checkedAction<ApiAuthModel>(ctx, std::move(endpoint), newApiAuthModel());
    // Catches only a reply that claims success without a token. One that the service refused, with
    // error already set, passes through with its own message.
    if (reply.ok() && !reply.value.error && reply.value.token.isEmpty()) {
        // Starts again from a fresh model so that no other field of the unusable reply survives.
        // The error and message are then written into the model as well as the wrapper, because
        // openSession() hands on the model alone.
        reply.value = newApiAuthModel();
        reply.value.error = true;
        reply.failure = api::Failure::ServerError;
        reply.message = reply.value.message = ctx.translate(QStringLiteral("[SERVER_ERROR]"));
    }
    co_return reply;
}

// Drops the failure kind; its callers can tell a failure only by the error and message inside the
// model.
QCoro::Task<ApiAuthModel> openSession(api::ServiceContext ctx, api::Endpoint endpoint)
{
    api::Checked<ApiAuthModel> reply = co_await openSessionChecked(std::move(ctx), std::move(endpoint));
    co_return std::move(reply.value);
}
} // namespace

// Not a coroutine itself: the body is complete before the task of openSession() starts, so email
// and pwd need not outlive the call.
QCoro::Task<ApiAuthModel> AuthService::signInEmailPwd(const QString &email, const QString &pwd) const
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["email"] = jw::text(email);
    body["pwd"] = jw::text(pwd);
    // The service counts wrong passwords: sent once.
    return openSession(m_ctx, api::postCounted(QStringLiteral("/api/auth/signInEmailPwd/"), GuestHeaders, std::move(body)));
}

QCoro::Task<ApiMessageModel> AuthService::checkemail(const QString &email) const
{
    // The one call that puts the e-mail first. A lookup that changes and
    // counts nothing: the HTTP client may send it again.
    Json body = Json::object();
    body["email"] = jw::text(email);
    body["accessCode"] = accessCode();
    return api::action<ApiMessageModel>(m_ctx, api::postCheck(QStringLiteral("/api/auth/checkemail/"), GuestHeaders, std::move(body)));
}

namespace {
// Shared by both forms of registration, so their bodies cannot drift apart. The four arguments
// have the same type and a different order from the body, so a swapped pair would still compile.
api::Endpoint registration(const QString &defaultLanguage, const QString &email, const QString &name, const QString &pwd)
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["name"] = jw::text(name);
    body["email"] = jw::text(email);
    body["defaultLanguage"] = jw::text(defaultLanguage);
    body["pwd"] = jw::text(pwd);
    return api::post(QStringLiteral("/api/auth/register/"), GuestHeaders, std::move(body));
}

// Uses post rather than postCheck, which is kept for lookups that may be sent again.
api::Endpoint codeSending(const QString &email)
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["email"] = jw::text(email);
    return api::post(QStringLiteral("/api/auth/sendOTPCode/"), GuestHeaders, std::move(body));
}
} // namespace

QCoro::Task<ApiAuthModel> AuthService::registerAccount(const QString &defaultLanguage, const QString &email,
                                                       const QString &name, const QString &pwd) const
{
    return openSession(m_ctx, registration(defaultLanguage, email, name, pwd));
}

QCoro::Task<api::Checked<ApiAuthModel>> AuthService::registerAccountChecked(const QString &defaultLanguage,
                                                                            const QString &email, const QString &name,
                                                                            const QString &pwd) const
{
    return openSessionChecked(m_ctx, registration(defaultLanguage, email, name, pwd));
}

QCoro::Task<ApiKeyMessageModel> AuthService::sendOTPCode(const QString &email) const
{
    // Goes through api::action and not openSession(): this reply opens no session, so no token is
    // demanded of it.
    return api::action<ApiKeyMessageModel>(m_ctx, codeSending(email), newKeyMessageModel());
}

QCoro::Task<api::Checked<ApiKeyMessageModel>> AuthService::sendOTPCodeChecked(const QString &email) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, codeSending(email), newKeyMessageModel());
}

namespace {
// The challenge key travels under a body key that does not share its name. Both arguments are
// strings, so the compiler does not notice a swap.
api::Endpoint otpSignIn(const QString &challengeKey, const QString &code)
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["otpcode"] = jw::text(code);
    body["appwriteToken"] = jw::text(challengeKey);
    // The e-mailed code is spent by the check that takes it: sent once.
    return api::post(QStringLiteral("/api/auth/signInOTPCode/"), GuestHeaders, std::move(body));
}
} // namespace

QCoro::Task<ApiAuthModel> AuthService::signInOTPCode(const QString &challengeKey, const QString &code) const
{
    return openSession(m_ctx, otpSignIn(challengeKey, code));
}

QCoro::Task<api::Checked<ApiAuthModel>> AuthService::signInOTPCodeChecked(const QString &challengeKey,
                                                                          const QString &code) const
{
    return openSessionChecked(m_ctx, otpSignIn(challengeKey, code));
}

namespace {
// Serves both forms below; the reply is only a message, so it gets no token check either.
api::Endpoint resetRequest(const QString &email)
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["email"] = jw::text(email);
    return api::post(QStringLiteral("/api/auth/forgotEmailPassword/"), GuestHeaders, std::move(body));
}
} // namespace

QCoro::Task<ApiMessageModel> AuthService::forgotEmailPassword(const QString &email) const
{
    return api::action<ApiMessageModel>(m_ctx, resetRequest(email));
}

QCoro::Task<api::Checked<ApiMessageModel>> AuthService::forgotEmailPasswordChecked(const QString &email) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, resetRequest(email));
}

// Treated like a sign-in: a reply without error but also without a token comes back as a server
// failure.
QCoro::Task<ApiAuthModel> AuthService::checkInheritanceKey(const QString &inheritanceKey1,
                                                           const QString &inheritanceKey2) const
{
    Json body = Json::object();
    body["accessCode"] = accessCode();
    body["inheritanceKey1"] = jw::text(inheritanceKey1);
    body["inheritanceKey2"] = jw::text(inheritanceKey2);
    body["inheritanceKeyUser"] = "";
    // The service may count keys that open nothing: sent once.
    return openSession(m_ctx,
                       api::postCounted(QStringLiteral("/api/auth/checkInheritanceKey/"), GuestHeaders, std::move(body)));
}

// ---------------------------------------------------------------------------
// With the bearer token

QCoro::Task<api::Checked<std::optional<QString>>> AuthService::refreshTokenChecked() const
{
    // A renewal hands out a new token (and may end the old one): sent once.
    return api::checkedText(m_ctx, api::getOnce(QStringLiteral("/api/auth/refreshToken/"), OriginHeaders));
}

// A GET by method, yet built with getOnce like the token renewal, so it is not sent again on its
// own. The factor calls that follow do the same, down to the deletion.
QCoro::Task<OTPGoogleModel> AuthService::getCodeOTPGoogle() const
{
    return api::action<OTPGoogleModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/getCodeOTPGoogle/"), OriginHeaders),
                                       newOTPGoogleModel());
}

// The endpoint is written out again here instead of coming from a shared builder as before
// sign-in. A change to the path or headers has to be made in both forms, here and in the pairs
// below.
QCoro::Task<api::Checked<OTPGoogleModel>> AuthService::getCodeOTPGoogleChecked() const
{
    return api::checkedAction<OTPGoogleModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/auth/getCodeOTPGoogle/"), OriginHeaders), newOTPGoogleModel());
}

// The spelling "chek" is also part of the path sent to the service, so correcting it in the string
// would address a different endpoint.
QCoro::Task<ApiMessageModel> AuthService::chekCodeOTPGoogle(const QString &code) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/chekCodeOTPGoogle/"), OriginHeaders, {code}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AuthService::chekCodeOTPGoogleChecked(const QString &code) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/chekCodeOTPGoogle/"), OriginHeaders, {code}));
}

// Answers with the full OTPGoogleModel, unlike the check of an ordinary code above, which gives
// only a message.
QCoro::Task<OTPGoogleModel> AuthService::chekRecoveryCodeOTP(const QString &code) const
{
    return api::action<OTPGoogleModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/chekRecoveryCodeOTP/"), OriginHeaders, {code}),
                                       newOTPGoogleModel());
}

QCoro::Task<api::Checked<OTPGoogleModel>> AuthService::chekRecoveryCodeOTPChecked(const QString &code) const
{
    return api::checkedAction<OTPGoogleModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/auth/chekRecoveryCodeOTP/"), OriginHeaders, {code}), newOTPGoogleModel());
}

// The code is handed over as an endpoint argument, not joined to the path here.
QCoro::Task<ApiMessageModel> AuthService::deleteCodeOTPGoogle(const QString &code) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/deleteCodeOTPGoogle/"), OriginHeaders, {code}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AuthService::deleteCodeOTPGoogleChecked(const QString &code) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/auth/deleteCodeOTPGoogle/"), OriginHeaders, {code}));
}

// Keeps only the status, so a caller that must know why it is Failed needs the Checked form. After
// the await only the local result is read, not the service object.
QCoro::Task<OtpFactorStatus> AuthService::checkCodeOTPGoogle() const
{
    const api::Checked<OtpFactorStatus> checked = co_await checkCodeOTPGoogleChecked();
    co_return checked.value;
}

// Failed means the state is unknown and must not be taken for NotSetUp, since a lost connection
// gives it too.
QCoro::Task<api::Checked<OtpFactorStatus>> AuthService::checkCodeOTPGoogleChecked() const
{
    // No trailing "/"; the one AuthService call that tests connectivity.
    api::ServiceContext ctx = m_ctx;
    // Set on the local copy, so other calls of the same service still run without the connectivity
    // test.
    ctx.testsConnectivity = true;
    return factorStatus(ctx, api::get(QStringLiteral("/api/auth/checkCodeOTPGoogle"), OriginHeaders));
}
