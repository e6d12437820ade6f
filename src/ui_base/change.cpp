#include "ui_base/change.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/list_lookup.h"
#include "services/pwd_vault.h"
#include "services/signal_wait.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

#include <QScopeGuard>

#include <exception>

namespace change {

Fate fateOf(api::Failure failure, bool accepted)
{
    switch (failure) {
    case api::Failure::None:
        return accepted ? Fate::Done : Fate::Refused;
    case api::Failure::Unknown:
        return Fate::Unknown;
    case api::Failure::ServerError:
        return Fate::Refused;
    case api::Failure::NoInternet:
        return Fate::Unreached;
    }
    return Fate::Unknown;
}

// ---- the outbox ----

Outbox &Outbox::instance()
{
    static Outbox *outbox = new Outbox;
    return *outbox;
}

QList<Outbox::Entry> Outbox::pending() const
{
    QList<Entry> out;
    const quint64 session = api::sessionEpoch();
    for (const Entry &e : m_entries)
        if (e.session == session)
            out.append(e);
    return out;
}

QList<Outbox::Entry> Outbox::pendingChanges() const
{
    QList<Entry> out;
    const quint64 session = api::sessionEpoch();
    for (const Entry &e : m_entries)
        if (e.session == session && !e.activity)
            out.append(e);
    return out;
}

void Outbox::recordCut(quint64 session, QString text, bool told)
{
    if (m_cutSession != session) {
        m_cutSession = session;
        m_cut = {};
    }
    (told ? m_cut.told : m_cut.names).append(std::move(text));
}

Outbox::Cut Outbox::takeCut(quint64 session)
{
    if (m_cutSession != session)
        return {};
    m_cutSession = 0;
    return std::exchange(m_cut, {});
}

bool Outbox::unsure(const QString &record) const
{
    const auto it = m_unsure.constFind(record);
    return it != m_unsure.cend() && it->session == api::sessionEpoch();
}

void Outbox::known(const QString &record, quint64 since)
{
    const auto it = m_unsure.constFind(record);
    if (it != m_unsure.cend() && it->tick <= since)
        m_unsure.erase(it);
}

quint64 Outbox::add(quint64 session, QString record, QString what, bool activity)
{
    const quint64 id = m_next++;
    m_entries.append(Entry{id, session, std::move(record), std::move(what), activity});
    emit changed();
    return id;
}

void Outbox::remove(quint64 id, std::optional<bool> unsure)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id != id)
            continue;
        const Entry gone = m_entries.takeAt(i);
        if (unsure) {
            if (*unsure)
                m_unsure.insert(gone.record, Mark{gone.session, ++m_tick});
            else
                m_unsure.remove(gone.record);
        }
        // Records left unsure by sessions that have ended mean nothing now.
        const quint64 session = api::sessionEpoch();
        for (auto it = m_unsure.begin(); it != m_unsure.end();)
            it = it->session == session ? std::next(it) : m_unsure.erase(it);
        emit changed();
        return;
    }
}

bool Outbox::first(quint64 id) const
{
    QString record;
    quint64 session = 0;
    for (const Entry &e : m_entries) {
        if (e.id == id) {
            record = e.record;
            session = e.session;
            break;
        }
    }
    for (const Entry &e : m_entries) {
        if (e.id == id)
            return true;
        if (e.record == record && e.session == session)
            return false;
    }
    return true;
}

// ---- a change ----

Change::Change(QString record, QString what, QPointer<QObject> screen)
    : m_record(std::move(record)), m_what(std::move(what)), m_screen(std::move(screen)), m_owned(!m_screen.isNull())
{
    m_id = Outbox::instance().add(m_session.epoch(), m_record, m_what);
}

Change::~Change()
{
    if (m_ended)
        return;
    // A change its screen left without settling it sent nothing (one that
    // went out is always settled): it ends here as not sent, told by name
    // where the member is when its screen has gone, cut when the service
    // refused its session, and nothing at all once its session ended.
    if (current() && !m_wentOut) {
        if (api::sessionRefused(m_session.epoch()))
            Outbox::instance().recordCut(m_session.epoch(), m_what);
        else if (m_owned && !m_screen)
            tell(Fate::NotSent, m_what);
    }
    Outbox::instance().remove(m_id, std::nullopt);
}

QCoro::Task<bool> Change::turn(std::function<void(const QString &)> say)
{
    Outbox &outbox = Outbox::instance();
    const quint64 id = m_id;
    if (!outbox.first(id)) {
        if (say)
            say(t(QStringLiteral("waiting")));
        else
            displaySuccessMessage(t(QStringLiteral("waiting")));
    }
    const QPointer<QObject> screen = m_screen;
    const bool owned = m_owned;
    // A screen that goes while its change waits ends the wait at once (from
    // the event loop), so that the change is told "not sent" where the
    // member is now, not at the next change of another.
    QMetaObject::Connection gone;
    if (owned && screen)
        gone = QObject::connect(screen, &QObject::destroyed, &outbox, [&outbox] { emit outbox.changed(); },
                                Qt::QueuedConnection);
    const auto forget = qScopeGuard([&gone] { QObject::disconnect(gone); });
    while (!outbox.first(id)) {
        co_await nextEmission(&outbox, &Outbox::changed);
        if (!m_session.current() || (owned && !screen))
            co_return false;
    }
    if (!m_session.current())
        co_return false;
    // The record's last change ended without its result known: this one is
    // built on the record read again.
    m_readFirst = outbox.unsure(m_record);
    co_return true;
}

bool Change::readFirst() const
{
    return m_readFirst;
}

bool Change::waiting() const
{
    return !Outbox::instance().first(m_id);
}

AppService Change::app() const
{
    // A change no screen made, or one that went out, is nobody's: it ends
    // within the silence time-out, whatever becomes of the screens.
    const AppService service = (m_wentOut || !m_owned) ? AppService::unattended() : AppService(m_screen.data());
    return service.inSession(m_session);
}

AuthService Change::auth() const
{
    const AuthService service = (m_wentOut || !m_owned) ? AuthService::unattended() : AuthService(m_screen.data());
    return service.inSession(m_session);
}

void Change::recordGone()
{
    if (!m_heldWhat.isEmpty())
        m_what = m_heldWhat;
    // The store is the session's: nothing of an ended one is touched.
    if (!current())
        return;
    const qsizetype colon = m_record.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QStringView kind = QStringView(m_record).left(colon);
    const QString key = m_record.mid(colon + 1);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    if (kind == u"doc") {
        store.removeDoc(key);
    } else if (kind == u"task") {
        TaskModel task;
        task.keyTask = key;
        store.removeTask(task);
    } else if (kind == u"member") {
        store.removeUser(key);
    } else if (kind == u"vault") {
        // The store keeps no vault: its lists drop the entry themselves.
        PwdVaultChanges::instance().goneFromService(key);
    }
}

AppService readBack(const api::SessionMark &session)
{
    return AppService::unattended().inSession(session);
}

AuthService readBackAuth(const api::SessionMark &session)
{
    return AuthService::unattended().inSession(session);
}

void Change::end(Fate fate)
{
    if (m_ended)
        return;
    m_ended = true;
    // One still not known makes the next change read the record first. A
    // result decided clears that only when the change read the record (or
    // its answer brought it): a note's or a star's answer says nothing of
    // what an earlier archiving did. One that ended with its session leaves
    // it as it was.
    std::optional<bool> unsure;
    if (fate == Fate::Unknown)
        unsure = true;
    else if (m_known && fate != Fate::Ended)
        unsure = false;
    Outbox::instance().remove(m_id, unsure);
}

// ---- the record a whole-record save is built on ----

namespace {
// What a list read again found.
template <typename T>
Held<T> heldOf(api::Lookup<T> lookup)
{
    return Held<T>{lookup.read, std::move(lookup.message), std::move(lookup.found)};
}

QCoro::Task<Held<DocModel>> readHeldDoc(QString keyDoc, AppService service)
{
    const api::SessionMark session;
    Held<DocModel> out;
    const auto isTheDocument = [keyDoc](const DocModel &d) { return d.keyDoc == keyDoc; };
    const QString stamp = co_await service.getLastDocUpdated();
    if (!session.current())
        co_return out;
    // The documents of the client's last read made after a stamp came back
    // (home's, a refresh, this piece's own): while the service's stamp is
    // still theirs, no document changed there since. A document they do not
    // list is not among the service's documents either: the archive tells.
    bool listed = false;
    if (const std::optional<AppService::DocsAtStamp> kept = AppService::docsAtStamp();
        !stamp.isEmpty() && kept && kept->stamp == stamp) {
        listed = true;
        for (const DocModel &d : kept->docs) {
            if (isTheDocument(d)) {
                out.read = true;
                out.record = d.deepCopy();
                co_return out;
            }
        }
    }
    if (!listed) {
        // Read after the stamp: kept with it for the next save.
        api::ListResult<DocModel> docs = co_await service.getDocsChecked();
        if (!session.current())
            co_return out;
        if (!docs.ok) {
            out.message = docs.message;
            co_return out;
        }
        MemoryDataProvider &store = MemoryDataProvider::instance();
        out.read = true;
        for (const DocModel &d : docs.items) {
            if (isTheDocument(d)) {
                out.record = d.deepCopy();
                store.updateDoc(d);
                break;
            }
        }
        if (out.record)
            co_return out;
    }
    const api::Lookup<DocModel> archived = co_await api::lookFor(service.getDocsArchivedChecked(), isTheDocument);
    if (!session.current())
        co_return Held<DocModel>{};
    co_return heldOf(archived);
}

QCoro::Task<Held<TaskModel>> readHeldTask(QString keyTask, AppService service)
{
    const api::SessionMark session;
    const api::Lookup<TaskModel> lookup =
        co_await api::lookFor(service.getTasksChecked(), [keyTask](const TaskModel &t) { return t.keyTask == keyTask; });
    if (!session.current())
        co_return Held<TaskModel>{};
    Held<TaskModel> out = heldOf(lookup);
    if (out.record)
        MemoryDataProvider::instance().updateTask(*out.record);
    co_return out;
}

QCoro::Task<Held<PwdModel>> readHeldPwd(QString keyPwd, AppService service)
{
    const api::SessionMark session;
    const api::Lookup<PwdModel> lookup =
        co_await api::lookFor(service.getPwdsChecked(), [keyPwd](const PwdModel &p) { return p.keyPwd == keyPwd; });
    if (!session.current())
        co_return Held<PwdModel>{};
    co_return heldOf(lookup);
}

QCoro::Task<Held<HeldMember>> readHeldMember(QString keyUser, AppService service)
{
    const api::SessionMark session;
    Held<HeldMember> out;
    const api::Checked<FamilyModel> family = co_await service.getFamilyChecked();
    if (!session.current())
        co_return out;
    if (!family.ok()) {
        out.message = family.message;
        co_return out;
    }
    if (!family.value.keyFamily.isEmpty())
        MemoryDataProvider::instance().setCurrentFamily(family.value);
    const api::ListResult<UserModel> users = co_await service.refreshUsers();
    if (!session.current())
        co_return out;
    if (!users.ok) {
        out.message = users.message;
        co_return out;
    }
    out.read = true;
    for (const UserModel &u : users.items)
        if (u.keyUser == keyUser) {
            HeldMember held{u.deepCopy(), std::nullopt};
            for (const FamilyMemberModel &m : family.value.members)
                if (m.keyUser == keyUser)
                    held.flags = m;
            out.record = std::move(held);
        }
    co_return out;
}
} // namespace

Reader<DocModel> docReader(QString keyDoc)
{
    return [keyDoc](AppService service) { return readHeldDoc(keyDoc, std::move(service)); };
}

Reader<TaskModel> taskReader(QString keyTask)
{
    return [keyTask](AppService service) { return readHeldTask(keyTask, std::move(service)); };
}

Reader<PwdModel> pwdReader(QString keyPwd)
{
    return [keyPwd](AppService service) { return readHeldPwd(keyPwd, std::move(service)); };
}

Reader<HeldMember> memberReader(QString keyUser)
{
    return [keyUser](AppService service) { return readHeldMember(keyUser, std::move(service)); };
}

bool wentOut(Fate fate)
{
    return fate == Fate::Done || fate == Fate::Partly || fate == Fate::Refused || fate == Fate::Unknown;
}

namespace {
// The activity entry of a change the service holds. Nobody waits for it,
// but it is part of the change's life: the outbox lists it (under the
// change's name, apart from its record's turn) until it has ended, so that
// a sign-out waits for it too.
void sendEntry(const LogEntry &log, const QString &record, const QString &what, api::SessionMark session)
{
    if (record.isEmpty()) {
        AppService::logActivity(log.action, log.category, log.keyDoc);
        return;
    }
    Outbox &outbox = Outbox::instance();
    const quint64 id = outbox.add(session.epoch(), record + QStringLiteral("#entry"), what, true);
    [](quint64 id, LogEntry log) -> QCoro::Task<void> {
        try {
            co_await AppService::unattended().postFamilyLog(log.action, log.category, log.keyDoc);
        } catch (const std::exception &e) {
            qWarning("change: an activity record could not be sent: %s", e.what());
        }
        Outbox::instance().remove(id, std::nullopt);
    }(id, log);
}

// `owned`: the change was made by a screen, and is told where the member is
// once that screen has gone; one no screen made is told whenever it was
// not simply done (and when a read decided it).
QCoro::Task<Settled> settleChange(Fate fate, QPointer<QObject> screen, bool owned, QString what, QString reason,
                                  std::optional<LogEntry> log, ReadAgain readAgain, api::SessionMark since,
                                  QString record = {})
{
    Settled out{fate, false};
    // A change of a member who has signed out meanwhile, or whose session
    // the service refused (unless the service holds it all the same):
    // nothing of it is logged, read again or told to whoever uses the
    // window now; the sign-out names what a refusal cut.
    const auto ended = [&since](Fate f) {
        return f == Fate::Ended || !since.current() || (api::sessionRefused(since.epoch()) && f != Fate::Done);
    };
    if (ended(fate)) {
        out.fate = Fate::Ended;
        out.told = true;
        co_return out;
    }
    bool readBack = false;
    try {
        if (fate == Fate::Unknown && readAgain) {
            const std::optional<bool> held = co_await readAgain();
            if (held) {
                out.fate = *held ? Fate::Done : Fate::Refused;
                readBack = true;
                out.readBack = true;
                // Decided: the lost reply's text no longer applies.
                reason.clear();
            }
        }
    } catch (const std::exception &e) {
        qWarning("change: the read after a change failed: %s", e.what());
    }
    if (ended(out.fate)) {
        out.fate = Fate::Ended;
        out.told = true;
        co_return out;
    }
    // The entry goes only once the service holds the change: not for one it
    // refused, nor for one whose result stays unknown (no read could decide
    // it), nor for one the read found not done.
    // A change done in a session the service refused meanwhile can be
    // neither logged nor told: the sign-in has taken the window.
    const bool refused = api::sessionRefused(since.epoch());
    if (log && !refused && (out.fate == Fate::Done || out.fate == Fate::Partly))
        sendEntry(*log, record, what, since);
    const bool tellIt = !refused && (owned ? !screen : (out.fate != Fate::Done || readBack));
    if (tellIt) {
        tell(out.fate, what, reason);
        out.told = true;
    }
    co_return out;
}
} // namespace

QCoro::Task<Settled> settle(Change &change, Fate fate, QString reason, std::optional<LogEntry> log,
                            ReadAgain readAgain)
{
    // What the piece decides itself: a change that sent nothing, left with
    // its screen, was not sent, whatever its screen made of it.
    if (fate == Fate::Unknown && !change.wentOut() && change.owned() && !change.screen())
        fate = Fate::NotSent;
    const quint64 session = change.session().epoch();
    // The text the member reads of a change the refusal of its session cut.
    const bool partly = fate == Fate::Partly;
    const QString cut = partly ? toldText(fate, change.what(), reason) : change.what();
    const Settled out = co_await settleChange(fate, change.screen(), change.owned(), change.what(),
                                              std::move(reason), std::move(log), std::move(readAgain),
                                              change.session(), change.record());
    if (out.readBack)
        change.known();
    // The service refused the session, in the change's own reply or in the
    // read that decided it: the sign-out that follows names the changes it
    // cut, with what of each was done.
    if (api::sessionRefused(session) && out.fate == Fate::Ended && change.current())
        Outbox::instance().recordCut(session, cut, partly);
    // One that sent nothing and learned nothing (a read first that failed)
    // leaves its record as unsure as it was.
    change.end(out.fate == Fate::Unknown && !change.wentOut() ? Fate::NotSent : out.fate);
    co_return out;
}

QString toldText(Fate fate, const QString &what, const QString &detail)
{
    const char *key = "done";
    switch (fate) {
    case Fate::Done:
        key = "done";
        break;
    case Fate::Partly:
        key = "partly";
        break;
    case Fate::Refused:
    case Fate::Unreached:
        key = "not_done";
        break;
    case Fate::NotSent:
        key = "not_sent";
        break;
    case Fate::Unknown:
    case Fate::Ended:
        key = "not_known";
        break;
    }
    QString text = t(QString::fromLatin1(key)).replace(QStringLiteral("{what}"), what);
    // A lost reply's own text says the same as "not known", and the
    // service's word on a change done adds nothing to "done".
    if (!detail.isEmpty() && fate != Fate::Unknown && fate != Fate::NotSent && fate != Fate::Done)
        text += QLatin1Char(' ') + detail;
    return text;
}

QString endText(Fate fate, const QString &notKnown, const QString &notDone)
{
    switch (fate) {
    case Fate::Unknown:
        return notKnown;
    case Fate::Refused:
    case Fate::Unreached:
        return notDone;
    case Fate::Done:
    case Fate::Partly:
    case Fate::NotSent:
    case Fate::Ended:
        break;
    }
    return QString();
}

void tell(Fate fate, const QString &what, const QString &detail)
{
    // Changes that end while the notice of another still shows are told
    // together, so that none replaces another before it could be read.
    struct Told {
        QPointer<Navigator> nav;
        QStringList lines;
        bool failed = false;
    };
    static Told told;
    Navigator *nav = Navigator::current();
    const QString text = toldText(fate, what, detail);
    if (!nav || nav != told.nav || told.lines.isEmpty() || nav->noticeMessage() != told.lines.join(QLatin1Char('\n')))
        told = Told{nav, {}, false};
    told.lines.append(text);
    told.failed = told.failed || fate != Fate::Done;
    const QString message = told.lines.join(QLatin1Char('\n'));
    // Long enough to be read whole, however many are told together.
    if (told.failed)
        displayErrorMessage(message, readingSeconds(message));
    else
        displaySuccessMessage(message, readingSeconds(message));
}

QString named(QString pattern, const QString &name)
{
    constexpr int longest = 60;
    QString shown = name.simplified();
    if (shown.size() > longest)
        shown = shown.left(longest - 1).trimmed() + QChar(0x2026);
    return pattern.replace(QStringLiteral("{name}"), shown);
}

void Edits::pick(const char *name, const QString &item, bool chosen)
{
    auto &[added, removed] = m_picks[name];
    QStringList &undo = chosen ? removed : added;
    QStringList &mark = chosen ? added : removed;
    if (undo.removeAll(item) == 0 && !mark.contains(item))
        mark.append(item);
}

void Edits::picked(const char *name, const QStringList &before, const QStringList &after)
{
    for (const QString &item : before)
        if (!after.contains(item))
            pick(name, item, false);
    for (const QString &item : after)
        if (!before.contains(item))
            pick(name, item, true);
}

QStringList Edits::added(const char *name) const
{
    const auto it = m_picks.find(name);
    return it != m_picks.end() ? it->second.first : QStringList();
}

QStringList Edits::removed(const char *name) const
{
    const auto it = m_picks.find(name);
    return it != m_picks.end() ? it->second.second : QStringList();
}

QString what(const char *kind, const QString &name)
{
    return named(t(QString::fromLatin1(kind)), name);
}

const QList<LabelModel> &labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}: done."},
        {"partly", "{what}: only partly done."},
        {"not_done", "{what}: not done."},
        {"not_sent", "{what}: not sent, the screen was closed before it went out."},
        {"not_known", "{what}: it is not known whether this was done. Check before trying again."},
        {"task_comment", "The comment on the task \u201C{name}\u201D"},
        {"task_save", "The changes to the task \u201C{name}\u201D"},
        {"task_new", "The new task \u201C{name}\u201D"},
        {"member_save", "The member \u201C{name}\u201D"},
        {"ask_question", "Your question \u201C{name}\u201D"},
        {"doc_new", "The new document \u201C{name}\u201D"},
        {"doc_save", "The changes to the document \u201C{name}\u201D"},
        {"doc_order", "The new picture order of the document \u201C{name}\u201D"},
        {"doc_files_only", "Its files were sent, but the document itself was not."},
        {"waiting", "Waiting for an earlier change of the same item to end before sending this one."},
        {"doc_note", "The note \u201C{name}\u201D"},
        {"doc_delete", "The deletion of the document \u201C{name}\u201D"},
        {"doc_archive", "The archiving of the document \u201C{name}\u201D"},
        {"doc_favorite", "The star of the document \u201C{name}\u201D"},
        {"event_search", "The event search in the document \u201C{name}\u201D"},
        {"list_entry", "The list entry \u201C{name}\u201D"},
        {"member_delete", "The deletion of the member \u201C{name}\u201D"},
        {"own_delete", "The deletion of your own account"},
        {"list_save", "The list entry \u201C{name}\u201D"},
        {"list_delete", "The deletion of the list entry \u201C{name}\u201D"},
        {"family_export", "The request for the family's export"},
        {"account_delete", "The deletion of the family's account"},
        {"inherit_set", "The new inheritance keys"},
        {"inherit_clear", "The removal of the inheritance keys"},
        {"pwd_change", "The change of your password"},
        {"member_picture", "The new picture of \u201C{name}\u201D"},
        {"member_invite", "The invitation of \u201C{name}\u201D"},
        {"contact_message", "Your message to the support team"},
        {"otp_remove", "The removal of the second factor"},
        {"otp_secret", "The new key of the second factor"},
        {"pwd_save", "The password \u201C{name}\u201D"},
        {"pwd_delete", "The deletion of the password \u201C{name}\u201D"},
        {"task_delete", "The deletion of the task \u201C{name}\u201D"},
        {"chat_delete", "The deletion of the conversation \u201C{name}\u201D"},
        {"chats_delete", "The deletion of all conversations"},
    });
    return rows;
}

const QList<LabelModel> &labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}\u00A0: effectué."},
        {"partly", "{what}\u00A0: effectué en partie seulement."},
        {"not_done", "{what}\u00A0: non effectué."},
        {"not_sent", "{what}\u00A0: non envoyé, l'écran a été fermé avant l'envoi."},
        {"not_known",
         "{what}\u00A0: on ne sait pas si l'opération a été effectuée. Vérifiez avant de réessayer."},
        {"task_comment", "Le commentaire sur la tâche «\u00A0{name}\u00A0»"},
        {"task_save", "Les modifications de la tâche «\u00A0{name}\u00A0»"},
        {"task_new", "La nouvelle tâche «\u00A0{name}\u00A0»"},
        {"member_save", "Le membre «\u00A0{name}\u00A0»"},
        {"ask_question", "Votre question «\u00A0{name}\u00A0»"},
        {"doc_new", "Le nouveau document «\u00A0{name}\u00A0»"},
        {"doc_save", "Les modifications du document «\u00A0{name}\u00A0»"},
        {"doc_order", "Le nouvel ordre des images du document «\u00A0{name}\u00A0»"},
        {"doc_files_only", "Ses fichiers ont été envoyés, mais pas le document lui-même."},
        {"waiting", "En attente de la fin d'une modification précédente du même élément avant l'envoi de celle-ci."},
        {"doc_note", "La note «\u00A0{name}\u00A0»"},
        {"doc_delete", "La suppression du document «\u00A0{name}\u00A0»"},
        {"doc_archive", "L'archivage du document «\u00A0{name}\u00A0»"},
        {"doc_favorite", "Le favori du document «\u00A0{name}\u00A0»"},
        {"event_search", "La recherche d'événements dans le document «\u00A0{name}\u00A0»"},
        {"list_entry", "L'entrée de liste «\u00A0{name}\u00A0»"},
        {"member_delete", "La suppression du membre «\u00A0{name}\u00A0»"},
        {"own_delete", "La suppression de votre propre compte"},
        {"list_save", "L'entrée de liste «\u00A0{name}\u00A0»"},
        {"list_delete", "La suppression de l'entrée de liste «\u00A0{name}\u00A0»"},
        {"family_export", "La demande d'export de la famille"},
        {"account_delete", "La suppression du compte de la famille"},
        {"inherit_set", "Les nouvelles clés d'héritage"},
        {"inherit_clear", "La suppression des clés d'héritage"},
        {"pwd_change", "Le changement de votre mot de passe"},
        {"member_picture", "La nouvelle photo de «\u00A0{name}\u00A0»"},
        {"member_invite", "L'invitation de «\u00A0{name}\u00A0»"},
        {"contact_message", "Votre message à l'équipe d'assistance"},
        {"otp_remove", "La suppression de la double authentification"},
        {"otp_secret", "La nouvelle clé de la double authentification"},
        {"pwd_save", "Le mot de passe «\u00A0{name}\u00A0»"},
        {"pwd_delete", "La suppression du mot de passe «\u00A0{name}\u00A0»"},
        {"task_delete", "La suppression de la tâche «\u00A0{name}\u00A0»"},
        {"chat_delete", "La suppression de la conversation «\u00A0{name}\u00A0»"},
        {"chats_delete", "La suppression de toutes les conversations"},
    });
    return rows;
}

const QList<LabelModel> &labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}: hecho."},
        {"partly", "{what}: hecho solo en parte."},
        {"not_done", "{what}: no se hizo."},
        {"not_sent", "{what}: no enviado, la pantalla se cerró antes del envío."},
        {"not_known", "{what}: no se sabe si se hizo. Compruébalo antes de volver a intentarlo."},
        {"task_comment", "El comentario de la tarea «{name}»"},
        {"task_save", "Los cambios de la tarea «{name}»"},
        {"task_new", "La nueva tarea «{name}»"},
        {"member_save", "El miembro «{name}»"},
        {"ask_question", "Tu pregunta «{name}»"},
        {"doc_new", "El nuevo documento «{name}»"},
        {"doc_save", "Los cambios del documento «{name}»"},
        {"doc_order", "El nuevo orden de las imágenes del documento «{name}»"},
        {"doc_files_only", "Se enviaron sus archivos, pero no el documento en sí."},
        {"waiting", "Esperando a que termine un cambio anterior del mismo elemento antes de enviar este."},
        {"doc_note", "La nota «{name}»"},
        {"doc_delete", "La eliminación del documento «{name}»"},
        {"doc_archive", "El archivado del documento «{name}»"},
        {"doc_favorite", "El favorito del documento «{name}»"},
        {"event_search", "La búsqueda de eventos en el documento «{name}»"},
        {"list_entry", "La entrada de lista «{name}»"},
        {"member_delete", "La eliminación del miembro «{name}»"},
        {"own_delete", "La eliminación de tu propia cuenta"},
        {"list_save", "La entrada de lista «{name}»"},
        {"list_delete", "La eliminación de la entrada de lista «{name}»"},
        {"family_export", "La solicitud de exportación de la familia"},
        {"account_delete", "La eliminación de la cuenta de la familia"},
        {"inherit_set", "Las nuevas claves de herencia"},
        {"inherit_clear", "La eliminación de las claves de herencia"},
        {"pwd_change", "El cambio de tu contraseña"},
        {"member_picture", "La nueva foto de «{name}»"},
        {"member_invite", "La invitación de «{name}»"},
        {"contact_message", "Tu mensaje al equipo de asistencia"},
        {"otp_remove", "La eliminación del segundo factor"},
        {"otp_secret", "La nueva clave del segundo factor"},
        {"pwd_save", "La contraseña «{name}»"},
        {"pwd_delete", "La eliminación de la contraseña «{name}»"},
        {"task_delete", "La eliminación de la tarea «{name}»"},
        {"chat_delete", "La eliminación de la conversación «{name}»"},
        {"chats_delete", "La eliminación de todas las conversaciones"},
    });
    return rows;
}

QString t(const QString &key)
{
    const QList<LabelModel> *table =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return labelValue(&labelsEN(), key).value_or(key);
}

} // namespace change
