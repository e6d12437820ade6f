#include "services/api_calls.h"

#include "services/internet_service.h"

namespace api {

QCoro::Task<Outcome> call(ServiceContext ctx, Endpoint endpoint)
{
    if (ctx.testsConnectivity && !co_await InternetService().checkUserConnection()) {
        Outcome offline;
        offline.failure = Failure::NoInternet;
        co_return offline;
    }
    // The token of this moment: a call made just after sign-in carries the
    // new one.
    const QString token = ctx.session.token ? ctx.session.token() : QString();
    co_return co_await send(std::move(endpoint), token);
}

QCoro::Task<QString> text(ServiceContext ctx, Endpoint endpoint)
{
    const Outcome o = co_await call(ctx, std::move(endpoint));
    if (o.ok() && o.json.is_string())
        co_return jsonToQString(o.json.get_ref<const std::string &>());
    co_return QString();
}

QCoro::Task<bool> truth(ServiceContext ctx, Endpoint endpoint)
{
    const Outcome o = co_await call(ctx, std::move(endpoint));
    co_return o.ok() && o.json.is_boolean() && o.json.get<bool>();
}

} // namespace api
