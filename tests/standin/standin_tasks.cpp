// The stand-in's tasks: the family's tasks, created and changed by one call
// that answers the task as stored, and deleted by their author or an
// administrator.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include <QRandomGenerator>

namespace standin {

// Each handler resolves the caller's session first and stops without one, then works on the shared
// list m_data.tasks within the session's family. Posting replaces or appends a whole task and
// answers the stored form, so the client learns the key and dates filled in here. Deleting takes
// out the first match.
Reply Backend::getTasks(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json list = Json::array();
    for (const Json &t : std::as_const(m_data.tasks))
        if (js::str(t, "keyFamily") == session->keyFamily)
            list.push_back(t);
    return Reply::json(list);
}

Reply Backend::postTask(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json task = r.json();
    if (!task.is_object())
        return js::badRequest();
    QString key = js::str(task, "keyTask");
    // Points into m_data.tasks, so the list must not grow or shrink while it is in use; the append
    // below runs only when it is null.
    Json *stored = nullptr;
    for (Json &t : m_data.tasks)
        if (!key.isEmpty() && js::str(t, "keyTask") == key)
            stored = &t;
    // Another family's task is not this member's to change: the empty task
    // tells the client that nothing was stored.
    if (stored && js::str(*stored, "keyFamily") != session->keyFamily)
        return Reply::json(Json::object());
    // A key that was sent but matches no task is kept, and the task is added under it.
    if (key.isEmpty()) {
        key = QStringLiteral("task-") + QString::number(QRandomGenerator::system()->generate64(), 16);
        task["keyTask"] = js::text(key);
    }
    task["keyFamily"] = js::text(session->keyFamily);
    if (js::str(task, "keyAuthor").isEmpty())
        task["keyAuthor"] = js::text(session->keyUser);
    task["dateLatUpdated"] = js::text(nowIso());
    // The stored author and creation date replace whatever was sent, and must be copied before the
    // overwrite; deleteTask decides by that author.
    if (stored) {
        task["keyAuthor"] = (*stored)["keyAuthor"];
        task["dateCreated"] = (*stored)["dateCreated"];
        *stored = task;
    } else {
        if (js::str(task, "dateCreated").isEmpty())
            task["dateCreated"] = js::text(nowIso());
        m_data.tasks.append(task);
    }
    return Reply::json(task);
}

Reply Backend::deleteTask(const RecordedRequest &r, const QString &keyTask)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    for (qsizetype i = 0; i < m_data.tasks.size(); ++i) {
        const Json &t = m_data.tasks[i];
        if (js::str(t, "keyTask") != keyTask || js::str(t, "keyFamily") != session->keyFamily)
            continue;
        if (js::str(t, "keyAuthor") != session->keyUser && !isActiveAdmin(*session))
            return js::message(true, "[MSG076]");
        // Removal ends the life of t, hence the immediate return.
        m_data.tasks.removeAt(i);
        return js::message(false, "[MSG075]");
    }
    return js::message(true, "[MSG076]");
}

} // namespace standin
