/*
 * Reads the published version file of the web site as a guest, with the empty record as fallback.
 */
#include "services/system_service.h"

#include "services/api_calls.h"

// Records that an owner was given, because the QPointer alone reads null once the owner is
// destroyed.
SystemService::SystemService(QObject *owner) : m_owner(owner), m_owned(owner != nullptr) {}

QCoro::Task<ApiVersionModel> SystemService::getConfig() const
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app(); // nothing is translated
    ctx.testsConnectivity = true;
    ctx.owner = m_owner;
    ctx.owned = m_owned;
    api::Endpoint e = api::get(QStringLiteral("/assets/download/config_windows.json"), api::HeaderSet::Guest);
    e.site = api::Site::Web;
    co_return co_await api::record<ApiVersionModel>(ctx, std::move(e), getVersionModelEmpty());
}
