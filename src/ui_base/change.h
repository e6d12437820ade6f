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
//     change::Change change(QStringLiteral("task:") + key, change::what("task_comment", title),
//                           QPointer<QObject>(this));
//     if (!co_await change.turn())
//         co_return; // nothing went out: the change ends as not sent by itself
//     const api::Checked<TaskModel> posted = co_await change.app().postTaskChecked(copy);
//     ...store what the service accepted...
//     const change::Settled end = co_await change::settle(
//         change, change.note(posted, !posted.value.keyTask.isEmpty()), posted.message, entry, readAgain);
//     if (!self || end.told)
//         co_return;

#include "models/doc_model.h"
#include "models/family_models.h"
#include "models/label_model.h"
#include "models/pwd_model.h"
#include "models/task_models.h"
#include "services/api_calls.h"
#include "services/app_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

class AuthService;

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
Fate fateOf(api::Failure failure, bool accepted);
template <typename T>
Fate fateOf(const api::Checked<T> &result, bool accepted)
{
    if (result.sessionEnded)
        return Fate::Ended;
    if (result.dropped)
        return Fate::NotSent;
    return fateOf(result.failure, accepted);
}

// Whether the change went out to the service (its activity entry may then go).
bool wentOut(Fate fate);
// Whether it may have been done.
inline bool mayBeDone(Fate fate) { return fate == Fate::Done || fate == Fate::Partly || fate == Fate::Unknown; }

// The member's changes that have not ended, as a mail client keeps its
// outbox: each with its session, its record, its name and how far it has
// come, from the press until what became of it is known and told. A
// sign-out (and the end of the run) looks here for what it would cut short.
class Outbox : public QObject {
    Q_OBJECT
public:
    static Outbox &instance();

    struct Entry {
        quint64 id = 0;
        quint64 session = 0;
        QString record;
        QString what;
        // The activity entry of a change the service holds (it goes out
        // after the change): a sign-out waits for it, but it is not a
        // change the member made, and is never named as one cut short.
        bool activity = false;
    };
    // The changes of the session now current that have not ended, with the
    // activity entries still going out, oldest first.
    QList<Entry> pending() const;
    // The same without the activity entries: the member's own changes.
    QList<Entry> pendingChanges() const;
    // Whether a change of `record` in the session now current ended with
    // its result not known (the record could not be read again) and nothing
    // has brought the record since: the next change of it is built on the
    // record read again first. A result not known sets it; only a read of
    // the record, or an answer that brings it, clears it (a change decided
    // by its answer alone, a note or a star, knows nothing of what the
    // earlier one did); one that sent nothing leaves it.
    bool unsure(const QString &record) const;
    // For a read of a record made outside a change of it (the lists read
    // again after a change): `since()` taken before the read is sent, then
    // `known(record, since)` once it brought the record, which clears a mark
    // set before the read went out (one set while it was under way stays).
    quint64 since() const { return m_tick; }
    void known(const QString &record, quint64 since);

    // For the change piece: an entry made (its id) and gone (`unsure`:
    // whether its record is left unsure; nothing: unchanged).
    quint64 add(quint64 session, QString record, QString what, bool activity = false);
    void remove(quint64 id, std::optional<bool> unsure);

    // The changes of a session the service refused that it cut (refused,
    // not sent, only partly done), each as the member is to read it, until
    // the sign-out that follows names them (takeCut). `told`: the text says
    // itself what of the change was done (one only partly done), so it is
    // not listed among those that may not have been made.
    struct Cut {
        QStringList names; // cut short: may not have been made
        QStringList told;  // each a sentence of its own
    };
    void recordCut(quint64 session, QString text, bool told = false);
    Cut takeCut(quint64 session);

signals:
    // A change was made, moved on or ended.
    void changed();

private:
    friend class Change;
    Outbox() = default;
    // Whether no change of the record made before `id` is left.
    bool first(quint64 id) const;

    QList<Entry> m_entries;
    // A record left unsure: in which session, and when (`m_tick` then).
    struct Mark {
        quint64 session = 0;
        quint64 tick = 0;
    };
    QHash<QString, Mark> m_unsure;
    quint64 m_tick = 0;
    quint64 m_cutSession = 0;          // the session the cut changes belong to
    Cut m_cut;
    quint64 m_next = 1;
};

// One change the member made, from the press to what the member is told.
// Made at the press, it fixes the change's session: every request of it,
// its read-back, its activity entry and what is told belong to that
// session, and none of them is sent, read, logged or told once it ended.
// It waits its turn behind the earlier changes of its record (one change
// at a time per record, built on what the service holds). Its requests
// are its screen's until the first change went out, so that leaving
// before stops it with nothing sent; from then on they finish without the
// screen. It is in the outbox until it goes (its end, through `settle`).
//
// `record` names what it changes ("task:" + key, "doc:" + key,
// "member:" + key, "vault:" + key, "lists"); `what` is its name for the
// member (change::what).
class Change {
public:
    Change(QString record, QString what, QPointer<QObject> screen);
    // A change never settled (its screen stopped it before anything went
    // out) ends as not sent: told by name when its screen has gone.
    ~Change();
    Change(const Change &) = delete;
    Change &operator=(const Change &) = delete;

    const QString &record() const { return m_record; }
    const QString &what() const { return m_what; }
    // Its name over the record as the screen opened it, when `what` names it
    // by what the member typed since (a new title, a new type): a record the
    // service no longer holds is named as the member knew it.
    void setHeldName(QString what) { m_heldWhat = std::move(what); }
    // The service no longer holds its record (the read a whole-record save is
    // built on found it gone): the record leaves the session store at once,
    // whatever its kind (home no longer lists it), and the change takes its
    // name as held.
    void recordGone();
    api::SessionMark session() const { return m_session; }
    bool current() const { return m_session.current(); }
    QPointer<QObject> screen() const { return m_screen; }
    // Whether a screen made it (else it is told wherever the member is).
    bool owned() const { return m_owned; }

    // Waits until every earlier change of its record has ended, saying so
    // when it has to (`say`, by default the notice of the window showing).
    // False when its session ended meanwhile, or its screen went while it
    // waited (nothing of it was sent).
    QCoro::Task<bool> turn(std::function<void(const QString &)> say = {});
    // Whether the change before it on the record ended with its result not
    // known: a change that sends only a part of the record (a document's
    // star, a list entry) is then built on the record read again. A save that sends the
    // whole record is always built on it (`heldRecord` below).
    bool readFirst() const;
    // The change read its record as the service holds it (or an answer of
    // the service brought it): ended with its result known, it clears the
    // record's mark. Without it, an end leaves the mark as it was.
    void known() { m_known = true; }
    // Whether it is waiting for an earlier change of its record (the screen
    // says so).
    bool waiting() const;

    // The service for the change's next request: the screen's until a
    // change went out, then nobody's; in the change's session.
    AppService app() const;
    // The same for the calls of the member's account (the second factor).
    AuthService auth() const;
    bool wentOut() const { return m_wentOut; }
    // Whether it stops here: its screen has gone before any change went out.
    bool stopped() const { return !m_wentOut && !m_screen; }
    // Takes note of a request's end; its fate.
    template <typename T>
    Fate note(const api::Checked<T> &reply, bool accepted)
    {
        const Fate fate = fateOf(reply, accepted);
        m_wentOut = m_wentOut || change::wentOut(fate);
        return fate;
    }
    template <typename T>
    Fate note(const api::Checked<T> &reply)
    {
        return note(reply, !reply.value.error);
    }

    // Its end (settle calls it): it leaves the outbox; a result still not
    // known leaves its record unsure for the next change of it, and one
    // known clears that mark only when the change read the record (known()).
    void end(Fate fate);

private:
    QString m_record;
    QString m_what;
    QString m_heldWhat;
    QPointer<QObject> m_screen;
    bool m_owned = false;
    api::SessionMark m_session;
    quint64 m_id = 0;
    bool m_wentOut = false;
    bool m_ended = false;
    bool m_readFirst = false;
    bool m_known = false;
};

// The service for a read of what a change left (the read that decides a
// result not known, the lists read after a change): nobody's, as it
// outlives the screen that asked, and in the change's `session`, so that
// it reads and writes nothing once that session has ended.
AppService readBack(const api::SessionMark &session);
// The same for the member's account (the second factor).
AuthService readBackAuth(const api::SessionMark &session);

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
    bool readBack = false; // decided by the record read again
};

// The rule: the entry logged once the change went out, the record read
// again when the result is not known, and, when the change's screen has
// gone by the end, the member told on the window now showing. `reason` is
// the failure's text (the service's refusal, an outage). A change whose
// session has ended settles as Fate::Ended: nothing of it is logged, read
// or told. The change then leaves the outbox. Never fails.
QCoro::Task<Settled> settle(Change &change, Fate fate, QString reason, std::optional<LogEntry> log,
                            ReadAgain readAgain = {});
// The member told what became of the change named `what`, on the window now
// showing (a success notice when done, else an error notice); `detail` is
// added (the reason of a failure, what part was done).
void tell(Fate fate, const QString &what, const QString &detail = {});
// The text of it.
QString toldText(Fate fate, const QString &what, const QString &detail = {});
// What the screen that made a change, still showing, says of its end when
// nothing was told by name: `notKnown` (the lost reply's text) when its
// result stays unknown, `notDone` when the service did not do it or never
// got it, nothing when it was done, not sent or its session ended (a read
// that decided a lost reply leaves nothing to add).
QString endText(Fate fate, const QString &notKnown, const QString &notDone);

// ---- a save that sends a whole record ----
//
// The service takes such a save as the whole record: anything the client
// sends that is older than what the service holds writes over a change the
// service kept (another member's, or one of the member's own that the
// client has not read back). So the record is read as the service holds it
// when the save is sent, and only what the member set is applied onto it,
// by the one function the editor hands the piece:
//
//     const change::Edits edits = m_edits; // the member's acts until the press
//     const Json edited = m_task.toJson();  // the form's values, written
//     const change::Built<TaskModel> built = co_await change::buildBody(
//         change, change::taskReader(key), [edits, edited](RecordBody &body, const TaskModel &) {
//             edits.take(body, edited, "title");
//         });
//     if (!self)
//         co_return;
//     if (!built.record) { ...nothing was sent: show built.message (may be
//                          empty), keep the form... }
//     ...send built.body, settle...

// The record read as the service holds it. `read` false: it could not be
// read (`message` says why). No record: the service no longer holds it.
template <typename T>
struct Held {
    bool read = false;
    QString message;
    std::optional<T> record;
    // Set by heldRecord when nothing is sent: the member was told of the
    // change by name (the record gone, or its screen gone), so the screen
    // says nothing more.
    bool told = false;
};

// Reads a record as the service holds it through a change's service (the
// screen's until the change went out, in the change's session), and puts
// what it read into the session store while that session lasts.
template <typename T>
using Reader = std::function<QCoro::Task<Held<T>>(AppService)>;

// A document: the update stamp of the documents first; while it is the one
// of the documents this piece last read in the session, the document as
// read then; else the documents read again (else the archive).
Reader<DocModel> docReader(QString keyDoc);
// A task, from the tasks read again.
Reader<TaskModel> taskReader(QString keyTask);
// A vault entry, from the vault read again (the store keeps no vault).
Reader<PwdModel> pwdReader(QString keyPwd);
// A member as the service holds it: the record and its flags.
struct HeldMember {
    UserModel user;
    // The administrator and active flags (none when the family does not
    // list the member).
    std::optional<FamilyMemberModel> flags;
};
// A member, from the family and the members read again.
Reader<HeldMember> memberReader(QString keyUser);

// The record a whole-record save is built on: read by `read` once the
// change's turn has come. When it cannot be read, nothing more is sent and
// the change ends here: not sent, or, when the save already did a part of
// its work (files stored), only partly done with `partlyDone` saying what;
// told by name when its screen has gone, named on the sign-in when the read
// met the service's refusal of the session. When the service no longer
// holds the record (deleted meanwhile), the save would make it again:
// nothing is sent, the record leaves the store (Change::recordGone), and the
// change ends here as not done, told by the record's name as held.
template <typename T>
QCoro::Task<Held<T>> heldRecord(Change &change, Reader<T> read, QString partlyDone = {});

// The record a whole-record save sends, or why nothing is sent.
template <typename T>
struct Built {
    // The record as the service holds it with the member's fields applied;
    // none: nothing is to be sent, and the change has ended (or ends with
    // its screen, gone meanwhile, as not sent).
    std::optional<T> record;
    // What the save sends (buildBody): the record as the service sent it with
    // only the member's acts and the values set at the send written over it.
    // `record` is read from it.
    Json body;
    // What the screen shows when nothing is sent: why the record could not
    // be read. Empty when the member was told by name (no longer held) or
    // the screen went.
    QString message;
};

// What follows the read, in one place: the record read by `read` once the
// change's turn has come (heldRecord: not read, no longer held, read); when
// it was read and the change's screen is still there, `apply` writes the
// member's acts (and the values the save sets at the send) onto the body,
// which starts as the held record's `wire` (`void(RecordBody &, const T &held)`,
// or a `QCoro::Task<void>` of the same). Nothing else of the record is
// written from a model or a screen: every key the member did not act on goes
// back as the service holds it, in its own spelling, unknown keys too.
template <typename T, typename Apply>
QCoro::Task<Built<T>> buildBody(Change &change, Reader<T> read, Apply apply, QString partlyDone = {});

// The typed record a body stands for: the record whose `wire` a save's body
// starts from, and the held record with its body read back.
template <typename T>
const auto &bodyRecord(const T &held)
{
    if constexpr (std::is_same_v<T, HeldMember>)
        return held.user;
    else
        return held;
}
template <typename T>
T withBody(T held, const Json &body)
{
    try {
        if constexpr (std::is_same_v<T, HeldMember>)
            held.user = UserModel::fromJson(body);
        else
            held = T::fromJson(body);
    } catch (const ReadError &) {
        // A value the service holds that the client cannot read stays out of
        // the typed copy; the body is what goes.
    }
    return held;
}

// What the member has set in an editor since it opened: a field belongs to
// the edit from the member's own act on it (typing, picking, switching, a
// file added), which the editor marks (`set`) from the signals that only
// the member's acts emit, never from comparing the widget's value with the
// opened one: a widget or a normaliser may have rewritten a value the
// member never touched (a CR LF line break, a no-break space, a letter's
// case, a trailing space). A field marked stays part of every later save,
// whatever its value: one set back after a save whose result stayed unknown
// is still sent, and one never touched goes back exactly as the service
// holds it.
class Edits {
public:
    // Marks a field the member set.
    void set(const char *name) { m_set.insert(name); }
    // Whether the field `name` is part of the edit.
    bool has(const char *name) const { return m_set.count(name) > 0; }
    // Copies `member` of `edited` onto `held` when it is part of the edit.
    template <typename R, typename V>
    void take(R &held, const R &edited, V R::*member, const char *name) const
    {
        if (has(name))
            held.*member = edited.*member;
    }
    bool any() const { return !m_set.empty(); }

    // Copies the member's field `name` of the edited record (`edited`: its
    // typed writing, `toJson()`) onto the body when it is part of the edit.
    void take(RecordBody &body, const Json &edited, const char *name) const
    {
        if (has(name) && edited.contains(name))
            body.set(name, edited.at(name));
    }

    // A list the member picks in (people, categories, places): `item`
    // chosen or left out by the member's own act. A pick undone by the
    // next is no pick.
    void pick(const char *name, const QString &item, bool chosen);
    // The member's picks in a picker that opened on `before` and closed on
    // `after`: what was added and what was removed.
    void picked(const char *name, const QStringList &before, const QStringList &after);
    // What the member added to / removed from the list `name` since the
    // editor opened.
    QStringList added(const char *name) const;
    QStringList removed(const char *name) const;
    bool picks(const char *name) const { return !added(name).isEmpty() || !removed(name).isEmpty(); }
    // The member's additions and removals applied to the list as held.
    void takePicks(RecordBody &body, const char *name) const
    {
        if (picks(name))
            body.pick(name, added(name), removed(name));
    }

private:
    std::set<std::string> m_set;
    std::map<std::string, std::pair<QStringList, QStringList>> m_picks; // added, removed
};

// The name of a change of this kind ("task_comment", "task_save",
// "task_new", "member_save", "ask_question", "doc_new", "doc_save", "doc_order") over `name` (a task's title, a
// member's name, a question), cut when long.
QString what(const char *kind, const QString &name);
// The same for a change whose names a screen keeps: `pattern` with "{name}"
// replaced by `name`, cut when long.
QString named(QString pattern, const QString &name);

// The label tables (the same keys in the same order) and the lookup: the
// table of the session's language, else the English one.
template <typename T>
QCoro::Task<Held<T>> heldRecord(Change &change, Reader<T> read, QString partlyDone)
{
    Held<T> held = co_await read(change.app());
    if (held.read)
        change.known();
    if (!held.read) {
        // Nothing of the save itself went out: the change ends as not sent
        // or only partly done (a refusal met by the read names it on the
        // sign-in).
        Settled end;
        if (partlyDone.isEmpty())
            end = co_await settle(change, Fate::Unknown, {}, std::nullopt);
        else
            end = co_await settle(change, Fate::Partly, partlyDone, std::nullopt);
        held.told = end.told;
    } else if (!held.record) {
        change.recordGone();
        const QString what = change.what();
        const Settled end = co_await settle(change, Fate::Refused, {}, std::nullopt);
        if (!end.told && end.fate == Fate::Refused)
            tell(Fate::Refused, what);
        held.told = true;
    }
    co_return held;
}

template <typename T, typename Apply>
QCoro::Task<Built<T>> buildBody(Change &change, Reader<T> read, Apply apply, QString partlyDone)
{
    Held<T> held = co_await heldRecord(change, std::move(read), std::move(partlyDone));
    Built<T> built;
    if (!held.read) {
        built.message = std::move(held.message);
        co_return built;
    }
    // No longer held (told by name), or the screen went during the read:
    // nothing is sent (a change never settled ends as not sent with it).
    if (!held.record || (change.owned() && change.stopped()))
        co_return built;
    const T record = std::move(*held.record);
    RecordBody body = RecordBody::of(bodyRecord(record));
    if constexpr (std::is_void_v<std::invoke_result_t<Apply &, RecordBody &, const T &>>)
        apply(body, record);
    else
        co_await apply(body, record);
    built.body = body.json();
    built.record = withBody(record, built.body);
    co_return built;
}

const QList<LabelModel> &labelsEN();
const QList<LabelModel> &labelsFR();
const QList<LabelModel> &labelsES();
QString t(const QString &key);

} // namespace change
