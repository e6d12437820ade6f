#pragma once

// The kinds of result of a backend call, built on api::send: connectivity
// first (when the service asks for it), then the request with the token of
// the moment, then the reply read as a list, a record, an action, an upload,
// a text or a truth value. Every kind returns its failure value instead of
// failing; an action's message is then the translated "[NO_INTERNET]" or
// "[SERVER_ERROR]".
//
// An endpoint of AppService or AuthService is one line over these:
//
//     return api::action<ApiMessageModel>(m_ctx, api::get("/api/app/deleteDoc/", Origin, {keyDoc}));
//
// Each helper takes the context and the endpoint by value, so the call does
// not depend on the service object that started it.

#include "services/api_request.h"
#include "services/message_catalogue.h"

#include <QList>

#include <exception>
#include <functional>
#include <optional>

namespace api {

// How a call reads the session: the bearer token when it builds its headers
// and the UI language when it translates.
struct Session {
    QString (*token)() = nullptr;
    QString (*language)() = nullptr;
};

// The session of the moment a piece of work starts: code that keeps what a
// call brought (the session store) keeps it only while that session lasts,
// so that nothing of a member who signed out reaches the next one.
class SessionMark {
public:
    SessionMark() : m_epoch(sessionEpoch()) {}
    bool current() const { return m_epoch == sessionEpoch(); }
    quint64 epoch() const { return m_epoch; }

private:
    quint64 m_epoch;
};

struct ServiceContext {
    const MessageCatalogue *catalogue = nullptr;
    Session session;
    bool testsConnectivity = true;
    // The screen that waits for the call, if one was named: when it goes,
    // a read is dropped, and a change too unless it has gone out, in which
    // case its reply is awaited no longer than the silence time-out
    // (api::send); nothing is sent once it has gone.
    QPointer<QObject> owner;
    bool owned = false;
    bool ownerGone() const { return owned && !owner; }
    // The call is one of a read repeated on a timer (Endpoint::shortLived).
    bool repeated = false;
    // Nobody waits for the call (the activity log's entry): it ends within
    // the silence time-out, however its reply comes (Endpoint::shortLived).
    bool unattended = false;
    // The session the call belongs to, when it was fixed before the call
    // (a change's, at the member's press): a call made once that session
    // has ended is not sent (Outcome::sessionEnded). Empty: the session of
    // the moment of the call.
    std::optional<SessionMark> fixedSession;
    // A reply of a signed-in request that says the session is not known
    // ends the session (setSessionRefusedHandler). False where the caller
    // itself decides what such a reply means (the start's reads of the
    // family and the member, which check the stored session).
    bool endsRefusedSession = true;

    QString translate(const QString &text) const { return catalogue->translate(text, session.language()); }
    // The one text of each way a call fails, for every screen: "[NO_INTERNET]"
    // when nothing reached the service (the connectivity check failed, or a
    // socket or client error), "[RESULT_UNKNOWN]" when a change went out and
    // its reply was lost or unreadable, "[SERVER_ERROR]" for any other failure.
    QString failureText(Failure failure) const
    {
        return translate(failure == Failure::NoInternet ? QStringLiteral("[NO_INTERNET]")
                             : failure == Failure::Unknown ? QStringLiteral("[RESULT_UNKNOWN]")
                                                           : QStringLiteral("[SERVER_ERROR]"));
    }
    // The translated text of the failure's key; a change answered 200 whose
    // body could not be read is told so ("[RESULT_UNREADABLE]"), not as a
    // lost connection.
    QString failureMessage(const Outcome &o) const
    {
        // A reply of a session that has ended tells nothing: whoever ended
        // it has moved on (an empty text shows no notice).
        if (o.sessionEnded)
            return QString();
        // A change dropped unsent with its screen reached nothing, whatever
        // the connection.
        if (o.dropped)
            return translate(QStringLiteral("[NOT_SENT]"));
        // An answer cut short after its headers was lost, not unreadable.
        if (o.failure == Failure::Unknown && o.status == 200 && o.whole)
            return translate(QStringLiteral("[RESULT_UNREADABLE]"));
        return failureText(o.failure);
    }
};

enum class Translate { Yes, No };

// What the application does when the service says that the session of a
// signed-in request is not known: it is given the service's words for it,
// translated ("[MSG013]"). Such a reply is a refusal of the session, not of
// the request: the request carried the token (a guest request never does)
// and was answered HTTP 401, or 200 with an error reply whose message holds
// "[MSG013]". While a handler is set, the call ends as one whose session
// ended (Outcome::sessionEnded: nothing of it is told or kept) and the
// handler runs from the event loop, once per session however many requests
// are refused; with none set, the reply is read as any other.
using SessionRefusedHandler = std::function<void(const QString &text)>;
void setSessionRefusedHandler(SessionRefusedHandler handler);

// Steps 1 to 5: connectivity (when the context asks for it), the token,
// the request and the reply; `read` makes what the call returns of the JSON
// (api::send). A request that changes something and is answered 200 with a
// body that cannot be read (or that `read` refuses) ends as Failure::Unknown,
// not as a server error: the change was probably made.
QCoro::Task<Outcome> call(ServiceContext ctx, Endpoint endpoint, ReplyReader read = {});

namespace detail {
// Reads the elements of a JSON array into `out`, in order, and gives the
// number of elements that could not be read; stops at the first of them when
// `stopAtFirst`. An element that is not an object is unreadable without
// going through its reader (a record reads only an object): a hostile list
// of a million numbers costs no exception each. Each element is dropped
// once read, so the records take the memory that the tree gives back.
template <typename T>
qsizetype readElements(Json &array, QList<T> &out, bool stopAtFirst)
{
    qsizetype unreadable = 0;
    for (Json &element : array) {
        bool read = false;
        if (element.is_object()) {
            try {
                out.append(T::fromJson(element));
                read = true;
            } catch (const std::exception &) {
            }
        }
        element = nullptr;
        if (read)
            continue;
        ++unreadable;
        if (stopAtFirst)
            break;
    }
    return unreadable;
}
} // namespace detail

// A JSON array of records: the records read before the first element that
// fails its reader (all of them on success; none when the call failed).
template <typename T>
QCoro::Task<QList<T>> list(ServiceContext ctx, Endpoint endpoint)
{
    QList<T> out;
    const Outcome o = co_await call(ctx, std::move(endpoint), [&out](Outcome &reply) {
        if (reply.json.is_array())
            detail::readElements(reply.json, out, true);
    });
    if (o.sessionEnded)
        out.clear(); // read just before the session ended: nothing of it is kept
    co_return out;
}

// A list that tells a failure from an empty list: `ok` only when the reply
// was a JSON array and every element was read, or, where unreadable elements
// are to be skipped, when at least one element was read or there was none;
// otherwise `message` is the translated "[NO_INTERNET]" or "[SERVER_ERROR]"
// and `items` the records read before the failure. Callers that refresh what
// is shown keep it when `ok` is false.
enum class Unreadable { Fails, Skipped };

template <typename T>
struct ListResult {
    QList<T> items;
    bool ok = false;
    QString message;
};

template <typename T>
QCoro::Task<ListResult<T>> checkedList(ServiceContext ctx, Endpoint endpoint, Unreadable unreadable = Unreadable::Fails)
{
    ListResult<T> out;
    const Outcome o = co_await call(ctx, std::move(endpoint), [&out, unreadable](Outcome &reply) {
        if (!reply.json.is_array()) {
            reply.failure = Failure::ServerError;
            return;
        }
        const qsizetype failed = detail::readElements(reply.json, out.items, unreadable == Unreadable::Fails);
        // A list of which no element reads is not an empty list.
        if (failed > 0 && (unreadable == Unreadable::Fails || out.items.isEmpty()))
            reply.failure = Failure::ServerError;
    });
    out.ok = o.ok();
    if (!out.ok)
        out.message = ctx.failureMessage(o);
    if (o.sessionEnded)
        out.items.clear();
    co_return out;
}

// A JSON array of records, each read on its own: an element that fails its
// reader is left out and the others are kept (none when the call failed).
template <typename T>
QCoro::Task<QList<T>> readableList(ServiceContext ctx, Endpoint endpoint)
{
    QList<T> out;
    const Outcome o = co_await call(ctx, std::move(endpoint), [&out](Outcome &reply) {
        if (reply.json.is_array())
            detail::readElements(reply.json, out, false);
    });
    if (o.sessionEnded)
        out.clear(); // read just before the session ended: nothing of it is kept
    co_return out;
}

namespace detail {
// Reads one record of the reply into `value`; a read error is a server error.
template <typename T>
ReplyReader recordReader(std::optional<T> &value)
{
    return [&value](Outcome &o) {
        try {
            value = T::fromJson(o.json);
        } catch (const std::exception &) {
            o.failure = Failure::ServerError;
        }
    };
}
} // namespace detail

// One record, or `emptyForm` on any failure.
template <typename T>
QCoro::Task<T> record(ServiceContext ctx, Endpoint endpoint, T emptyForm, Translate translate = Translate::No)
{
    std::optional<T> value;
    const Outcome o = co_await call(ctx, std::move(endpoint), detail::recordReader(value));
    if (!o.ok() || !value)
        co_return emptyForm;
    if constexpr (requires { value->message; }) {
        if (translate == Translate::Yes)
            value->message = ctx.translate(value->message);
    }
    co_return std::move(*value);
}

// A record or reply that also says how the call ended, so that a screen can
// tell a refusal of the service (a reply that says so) from a call that
// failed (`failure` other than None: nothing reached the service, or no
// readable reply), whose `message` is then the translated "[NO_INTERNET]" or
// "[SERVER_ERROR]".
template <typename T>
struct Checked {
    T value;
    Failure failure = Failure::None;
    QString message;
    // A change dropped unsent because its screen went (Outcome::dropped).
    bool dropped = false;
    // The session that made it has ended: nothing of it is kept or told
    // (Outcome::sessionEnded).
    bool sessionEnded = false;

    bool ok() const { return failure == Failure::None; }
};

// One record as `record` reads it, and how the call ended.
template <typename T>
QCoro::Task<Checked<T>> checkedRecord(ServiceContext ctx, Endpoint endpoint, T emptyForm)
{
    std::optional<T> value;
    Outcome o = co_await call(ctx, std::move(endpoint), detail::recordReader(value));
    if (o.ok() && !value)
        o.failure = Failure::ServerError;
    Checked<T> out{value ? std::move(*value) : std::move(emptyForm), o.failure, {}, o.dropped, o.sessionEnded};
    if (!out.ok())
        out.message = ctx.failureMessage(o);
    co_return out;
}

// A reply record with `error` and `message`, and how the call ended. On
// failure: `failureForm` with error true and the translated "[NO_INTERNET]"
// or "[SERVER_ERROR]".
template <typename T>
QCoro::Task<Checked<T>> checkedAction(ServiceContext ctx, Endpoint endpoint, T failureForm = T{},
                                      Translate translate = Translate::Yes)
{
    std::optional<T> value;
    Outcome o = co_await call(ctx, std::move(endpoint), detail::recordReader(value));
    if (o.ok() && value) {
        if (translate == Translate::Yes)
            value->message = ctx.translate(value->message);
        co_return Checked<T>{std::move(*value), Failure::None, {}};
    }
    if (o.ok())
        o.failure = Failure::ServerError;
    failureForm.error = true;
    failureForm.message = ctx.failureMessage(o);
    QString message = failureForm.message;
    co_return Checked<T>{std::move(failureForm), o.failure, std::move(message), o.dropped, o.sessionEnded};
}

// A reply record with `error` and `message`. On failure: `failureForm` with
// error true and the translated "[NO_INTERNET]" or "[SERVER_ERROR]".
template <typename T>
QCoro::Task<T> action(ServiceContext ctx, Endpoint endpoint, T failureForm = T{}, Translate translate = Translate::Yes)
{
    Checked<T> result = co_await checkedAction<T>(ctx, std::move(endpoint), std::move(failureForm), translate);
    co_return std::move(result.value);
}

// An upload reply. On failure: `failureForm` with error true and, as for an
// action, the translated "[NO_INTERNET]" or "[SERVER_ERROR]", so that the
// member reads why a file was not sent.
template <typename T>
QCoro::Task<T> uploadReply(ServiceContext ctx, Endpoint endpoint, T failureForm)
{
    std::optional<T> value;
    const Outcome o = co_await call(ctx, std::move(endpoint), detail::recordReader(value));
    if (o.ok() && value) {
        value->message = ctx.translate(value->message);
        co_return std::move(*value);
    }
    failureForm.error = true;
    failureForm.message = ctx.failureMessage(o);
    co_return failureForm;
}

// A JSON string, or "" on any failure or any other JSON value.
QCoro::Task<QString> text(ServiceContext ctx, Endpoint endpoint);

// A JSON string, and how the call ended: nullopt when the service answered
// with any other JSON value (its refusal), `failure` other than None when no
// readable answer came.
QCoro::Task<Checked<std::optional<QString>>> checkedText(ServiceContext ctx, Endpoint endpoint);

// A JSON boolean, or false on any failure or any other JSON value.
QCoro::Task<bool> truth(ServiceContext ctx, Endpoint endpoint);

// A JSON boolean; nullopt on any failure or any other JSON value, so that a
// check that could not be made is not taken for "no".
QCoro::Task<std::optional<bool>> checkedTruth(ServiceContext ctx, Endpoint endpoint);

} // namespace api
