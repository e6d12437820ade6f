#include "services/auth_service.h"

#include "services/session_access.h"

using api::HeaderSet;

namespace {
constexpr HeaderSet OriginHeaders = HeaderSet::JsonWithOrigin;
} // namespace

api::ServiceContext AuthService::context()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::auth();
    ctx.session = storeSession();
    ctx.testsConnectivity = false;
    return ctx;
}

api::ServiceContext AuthService::contextTestingConnectivity()
{
    api::ServiceContext ctx = context();
    ctx.testsConnectivity = true;
    return ctx;
}

AuthService::AuthService() : m_ctx(context()) {}

QString AuthService::translate(const QString &text) const
{
    return m_ctx.translate(text);
}

QCoro::Task<QString> AuthService::refreshToken() const
{
    return api::text(m_ctx, api::get(QStringLiteral("/api/auth/refreshToken/"), OriginHeaders));
}
