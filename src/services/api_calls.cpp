#include "services/api_calls.h"

#include "services/internet_service.h"

#include <QCoreApplication>

namespace api {

namespace {

SessionRefusedHandler &refusedHandler()
{
    static SessionRefusedHandler handler;
    return handler;
}


// An error reply saying that the session is not known.
bool saysSessionNotKnown(const Json &json)
{
    if (!json.is_object())
        return false;
    const auto error = json.find("error");
    const auto message = json.find("message");
    return error != json.end() && error->is_boolean() && error->get<bool>() && message != json.end()
        && message->is_string()
        && jsonToQString(message->get_ref<const std::string &>()).contains(QLatin1String("[MSG013]"));
}

// Hands the refusal of the session `epoch` on, from the event loop: once,
// however many of its requests are refused. From now on none of its
// requests goes out (refuseSession), so the application's sign-out that
// follows finds every change of it ended.
void tellSessionRefused(quint64 epoch, const QString &text)
{
    if (sessionRefused(epoch) || epoch != sessionEpoch())
        return;
    refuseSession(epoch);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text] {
            if (const SessionRefusedHandler &handler = refusedHandler())
                handler(text);
        },
        Qt::QueuedConnection);
}

} // namespace

void setSessionRefusedHandler(SessionRefusedHandler handler) { refusedHandler() = std::move(handler); }

QCoro::Task<Outcome> call(ServiceContext ctx, Endpoint endpoint, ReplyReader read)
{
    const SessionMark session = ctx.fixedSession.value_or(SessionMark());
    if (ctx.testsConnectivity && !co_await InternetService().checkUserConnection()) {
        Outcome offline;
        offline.failure = Failure::NoInternet;
        offline.sessionEnded = !session.current();
        co_return offline;
    }
    if (!session.current() || sessionRefused(session.epoch())) {
        // Ended while the connection was checked, or refused by the
        // service: nothing is sent.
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
    // A signed-in request whose reply may say that the session is not
    // known: such a reply is not read as an answer to the request.
    const bool watchesSession = ctx.endsRefusedSession && refusedHandler() && !token.isEmpty()
        && endpoint.headers != HeaderSet::Guest && endpoint.site == Site::Api;
    const bool readsItself = bool(read);
    const auto refused = std::make_shared<bool>(false);
    if (watchesSession && readsItself) {
        read = [inner = std::move(read), refused](Outcome &reply) {
            if (saysSessionNotKnown(reply.json))
                *refused = true;
            else
                inner(reply);
        };
    }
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
    if (watchesSession && !out.sessionEnded
        && (*refused || out.status == 401 || (!readsItself && out.ok() && saysSessionNotKnown(out.json)))) {
        // The service no longer knows the session: nothing of the reply is
        // told, and the application ends the session.
        out.failure = Failure::NoInternet;
        out.sessionEnded = true;
        out.json = Json();
        tellSessionRefused(session.epoch(), ctx.translate(QStringLiteral("[MSG013]")));
    }
    co_return out;
}

QCoro::Task<Checked<std::optional<QString>>> checkedText(ServiceContext ctx, Endpoint endpoint)
{
    std::optional<QString> value;
    const Outcome o = co_await call(ctx, std::move(endpoint), [&value](Outcome &reply) {
        if (reply.json.is_string())
            value = jsonToQString(reply.json.get_ref<const std::string &>());
    });
    Checked<std::optional<QString>> out{o.ok() ? value : std::nullopt, o.failure, {}, o.dropped, o.sessionEnded};
    if (!out.ok())
        out.message = ctx.failureMessage(o);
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
