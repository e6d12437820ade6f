#include "services/api_calls.h"

#include "services/internet_service.h"

namespace api {

QCoro::Task<Outcome> call(ServiceContext ctx, Endpoint endpoint, ReplyReader read)
{
    const SessionMark session = ctx.fixedSession.value_or(SessionMark());
    if (ctx.testsConnectivity && !co_await InternetService().checkUserConnection()) {
        Outcome offline;
        offline.failure = Failure::NoInternet;
        offline.sessionEnded = !session.current();
        co_return offline;
    }
    if (!session.current()) {
        // Ended while the connection was checked: nothing is sent.
        Outcome ended;
        ended.failure = Failure::NoInternet;
        ended.sessionEnded = true;
        co_return ended;
    }
    // The token of this moment: a call made just after sign-in carries the
    // new one.
    const QString token = ctx.session.token ? ctx.session.token() : QString();
    if (ctx.ownerGone()) {
        Outcome gone;
        gone.failure = Failure::NoInternet;
        gone.dropped = endpoint.sentOnce();
        co_return gone;
    }
    const bool changes = endpoint.changes;
    if ((ctx.repeated && !changes) || ctx.unattended)
        endpoint.shortLived = true;
    endpoint.unattended = ctx.unattended;
    Outcome out = co_await send(std::move(endpoint), token, std::move(read), ctx.owner);
    // A change that the service answered with 200 was most likely made, even
    // when its body cannot be read (values of the wrong type, bytes after the
    // JSON, a body too large): telling it as a server error would invite a
    // retry that makes it twice.
    if (changes && out.failure == Failure::ServerError && out.status == 200)
        out.failure = Failure::Unknown;
    if (!session.current() && !out.sessionEnded) {
        // The session ended while the reply was being read: nothing of it is
        // told.
        out.failure = Failure::NoInternet;
        out.sessionEnded = true;
        out.json = Json();
    }
    co_return out;
}

QCoro::Task<QString> text(ServiceContext ctx, Endpoint endpoint)
{
    QString value;
    co_await call(ctx, std::move(endpoint), [&value](Outcome &o) {
        if (o.json.is_string())
            value = jsonToQString(o.json.get_ref<const std::string &>());
    });
    co_return value;
}

QCoro::Task<bool> truth(ServiceContext ctx, Endpoint endpoint)
{
    bool value = false;
    co_await call(ctx, std::move(endpoint), [&value](Outcome &o) { value = o.json.is_boolean() && o.json.get<bool>(); });
    co_return value;
}

QCoro::Task<std::optional<bool>> checkedTruth(ServiceContext ctx, Endpoint endpoint)
{
    std::optional<bool> value;
    const Outcome o = co_await call(ctx, std::move(endpoint), [&value](Outcome &reply) {
        if (reply.json.is_boolean())
            value = reply.json.get<bool>();
    });
    if (!o.ok())
        value.reset();
    co_return value;
}

} // namespace api
