#pragma once

// The end of a change a screen asked for, one rule for every screen, whether
// the screen is still up or has gone meanwhile:
//
// - a change still queued when its screen went is never sent (the transport
//   drops it, told "[NOT_SENT]");
// - one handed over is awaited without its screen (the transport's bound);
//   when its result is not known, the changed record is read again into the
//   session store, so that the store holds what the service holds and a
//   later save cannot write over what the service kept;
// - its activity-log entry goes out only once the change went out (after
//   the record is read again when its result was not known: none when the
//   service turns out not to hold it);
// - when its screen has gone, the member is told on the screen now showing
//   what became of it: done, not sent, not done, not known.
//
//     const api::Checked<TaskModel> posted = co_await AppService(this).postTaskChecked(copy);
//     ...store what the service accepted...
//     const change::Settled end = co_await change::settle(
//         change::fateOf(posted, !posted.value.keyTask.isEmpty()), self,
//         change::what("task_comment", title), posted.message, entry, readAgain);
//     if (!self || end.told)
//         co_return;

#include "models/label_model.h"
#include "services/api_calls.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppService;

namespace change {

// What became of a change.
enum class Fate {
    Done,      // the service holds it
    Partly,    // a change of several requests of which only a part was done
    Refused,   // it reached the service, which did not do it
    Unreached, // nothing reached the service (no connection)
    NotSent,   // dropped unsent with its screen
    Unknown,   // it went out and its result is not known
    Ended,     // its session ended meanwhile (a sign-out): nothing is logged, read or told
};

// The fate a call's result tells: `accepted` when the service's answer says
// it was done.
Fate fateOf(api::Failure failure, const QString &message, bool accepted);
template <typename T>
Fate fateOf(const api::Checked<T> &result, bool accepted)
{
    if (result.sessionEnded)
        return Fate::Ended;
    if (result.dropped)
        return Fate::NotSent;
    return fateOf(result.failure, result.message, accepted);
}

// Whether the change went out to the service (its activity entry may then go).
bool wentOut(Fate fate);
// Whether it may have been done.
inline bool mayBeDone(Fate fate) { return fate == Fate::Done || fate == Fate::Partly || fate == Fate::Unknown; }

// One change made of several requests (a member's save: the person links,
// then the record). Its requests are its screen's until the first change
// went out, so that leaving before stops it with nothing sent; from then on
// they finish without the screen.
class Unit {
public:
    explicit Unit(QPointer<QObject> screen) : m_screen(std::move(screen)) {}
    // The service for the unit's next request.
    AppService app() const;
    bool wentOut() const { return m_wentOut; }
    // Whether the unit stops here: its screen has gone before any change
    // went out.
    bool stopped() const { return !m_wentOut && !m_screen; }
    // Takes note of a request's end; its fate.
    template <typename T>
    Fate note(const api::Checked<T> &reply)
    {
        const Fate fate = fateOf(reply, !reply.value.error);
        m_wentOut = m_wentOut || change::wentOut(fate);
        return fate;
    }

private:
    QPointer<QObject> m_screen;
    bool m_wentOut = false;
};

// The activity-log entry that records the change.
struct LogEntry {
    QString action;
    QString category;
    QString keyDoc;
};

// Reads the changed record again into the session store, with no owner (it
// runs on when the screen goes): whether the service holds the change, or
// nothing when it could not be read.
using ReadAgain = std::function<QCoro::Task<std::optional<bool>>()>;

struct Settled {
    Fate fate = Fate::Unknown;
    bool told = false; // told on the screen now showing: its own screen had gone
};

// The rule: the entry logged once the change went out, the record read
// again when the result is not known, and, when `screen` has gone by the
// end, the member told on the window now showing. `reason` is the failure's
// text (the service's refusal, an outage). `since` is the session the change
// was made in (by default the one of the call): one that has ended since
// settles as Fate::Ended. Never fails.
QCoro::Task<Settled> settle(Fate fate, QPointer<QObject> screen, QString what, QString reason,
                            std::optional<LogEntry> log, ReadAgain readAgain = {}, api::SessionMark since = {});
template <typename Screen>
QCoro::Task<Settled> settle(Fate fate, const QPointer<Screen> &screen, QString what, QString reason,
                            std::optional<LogEntry> log, ReadAgain readAgain = {}, api::SessionMark since = {})
{
    return settle(fate, QPointer<QObject>(screen.data()), std::move(what), std::move(reason), std::move(log),
                  std::move(readAgain), since);
}

// The member told what became of the change named `what`, on the window now
// showing (a success notice when done, else an error notice); `detail` is
// added (the reason of a failure, what part was done).
void tell(Fate fate, const QString &what, const QString &detail = {});
// The text of it.
QString toldText(Fate fate, const QString &what, const QString &detail = {});

// The name of a change of this kind ("task_comment", "task_save",
// "task_new", "member_save", "ask_question", "doc_new", "doc_save", "doc_order") over `name` (a task's title, a
// member's name, a question), cut when long.
QString what(const char *kind, const QString &name);
// The same for a change whose names a screen keeps: `pattern` with "{name}"
// replaced by `name`, cut when long.
QString named(QString pattern, const QString &name);

// The label tables (the same keys in the same order) and the lookup: the
// table of the session's language, else the English one.
const QList<LabelModel> &labelsEN();
const QList<LabelModel> &labelsFR();
const QList<LabelModel> &labelsES();
QString t(const QString &key);

} // namespace change
