#pragma once

// Waiting in a coroutine for the next emission of a signal:
//
//     co_await nextEmission(cache, &ImageCache::settled);
//
// The connection is made when the wait is made (before the first co_await),
// so an emission between the two is not missed. The waiter resumes once,
// from the event loop, with the signal's arguments: a bool (emitted or not)
// for a signal without arguments, an optional value for one, an optional
// tuple for several. It resumes with nothing when the sender is destroyed
// first.
//
// Why not QCoro's qCoro(sender, &signal): it posts one resumption for each
// emission, each holding a pointer into the waiting frame, and Qt delivers a
// posted call even once its connection is gone. A sender that emits twice
// before the first resumption is delivered (two picture loads that end in
// one pass of the event loop) has the second one resume a frame that has
// ended by then. Here the connection is single-shot, so a later emission
// finds no connection, and what is posted holds only shared state, never a
// pointer into a frame: a late delivery does nothing.
//
// The sender must live on the waiter's thread.

#include <QCoroTask>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace signal_wait_detail {

template <typename... Args>
struct State {
    std::optional<std::tuple<std::decay_t<Args>...>> value;
    std::coroutine_handle<> waiter;
    QMetaObject::Connection emitted;
    QMetaObject::Connection destroyed;
    bool arrived = false; // emitted, or the sender is gone
    bool resumed = false;

    void arrive()
    {
        if (arrived)
            return;
        arrived = true;
        QObject::disconnect(emitted);
        QObject::disconnect(destroyed);
        if (waiter && !resumed) {
            resumed = true;
            std::exchange(waiter, {}).resume();
        }
    }
};

} // namespace signal_wait_detail

template <typename Sender, typename... Args>
class SignalWait {
    using State = signal_wait_detail::State<Args...>;

public:
    SignalWait(Sender *sender, void (Sender::*signal)(Args...)) : m_state(std::make_shared<State>())
    {
        if (!sender) {
            m_state->arrived = true;
            return;
        }
        Q_ASSERT(sender->thread() == QThread::currentThread());
        const std::shared_ptr<State> state = m_state;
        state->emitted = QObject::connect(
            sender, signal, sender,
            [state](const std::decay_t<Args> &...args) {
                if (state->arrived)
                    return;
                state->value.emplace(args...);
                state->arrive();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        // A sender destroyed first drops the posted emission with it: the
        // waiter resumes with nothing, from the event loop (never from inside
        // the sender's destructor).
        state->destroyed = QObject::connect(sender, &QObject::destroyed, sender, [state] {
            QTimer::singleShot(0, [state] { state->arrive(); });
        });
    }
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    ~SignalWait()
    {
        // A wait dropped without being awaited leaves nothing behind.
        if (m_state && !m_state->waiter) {
            QObject::disconnect(m_state->emitted);
            QObject::disconnect(m_state->destroyed);
        }
    }

    bool await_ready() const noexcept { return m_state->arrived; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    auto await_resume()
    {
        if constexpr (sizeof...(Args) == 0)
            return m_state->value.has_value();
        else if constexpr (sizeof...(Args) == 1) {
            using Value = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            std::optional<Value> one;
            if (m_state->value)
                one.emplace(std::get<0>(std::move(*m_state->value)));
            return one;
        } else
            return std::move(m_state->value);
    }

private:
    std::shared_ptr<State> m_state;
};

// The next emission of `signal` by `sender`; see above.
template <typename Object, typename Sender, typename... Args>
    requires std::is_base_of_v<Sender, Object>
SignalWait<Sender, Args...> nextEmission(Object *sender, void (Sender::*signal)(Args...))
{
    return SignalWait<Sender, Args...>(sender, signal);
}
