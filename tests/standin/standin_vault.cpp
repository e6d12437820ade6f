// The stand-in's password vault. Entries are stored exactly as the client
// sends them (their secret fields already encrypted on the member's device;
// the stand-in never sees a clear secret); only an empty "keyPwd" is filled
// in. A member reads their own entries and those shared with them.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include <QRandomGenerator>

namespace standin {

Reply Backend::getPwds(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json list = Json::array();
    for (const Json &p : std::as_const(m_data.pwds)) {
        if (js::str(p, "keyFamily") != session->keyFamily)
            continue;
        if (js::str(p, "keyUser") == session->keyUser
            || (!js::flag(p, "neverShare") && js::strings(p, "sharedKeyUsers").contains(session->keyUser)))
            list.push_back(p);
    }
    return Reply::json(list);
}

Reply Backend::postPwd(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json entry = r.json();
    if (!entry.is_object())
        return js::badRequest();
    // An entry belongs to the member who saves it, in their family.
    if (js::str(entry, "keyUser") != session->keyUser || js::str(entry, "keyFamily") != session->keyFamily)
        return js::keyMessage(QString(), true, "[MSG076]");
    QString key = js::str(entry, "keyPwd");
    for (Json &p : m_data.pwds) {
        if (key.isEmpty() || js::str(p, "keyPwd") != key)
            continue;
        if (js::str(p, "keyUser") != session->keyUser)
            return js::keyMessage(QString(), true, "[MSG076]");
        p = entry;
        return js::keyMessage(key, false, "");
    }
    if (key.isEmpty()) {
        key = QStringLiteral("pwd-") + QString::number(QRandomGenerator::system()->generate64(), 16);
        entry["keyPwd"] = js::text(key);
    }
    m_data.pwds.append(entry);
    return js::keyMessage(key, false, "");
}

Reply Backend::deletePwd(const RecordedRequest &r, const QString &keyPwd)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const qsizetype removed = m_data.pwds.removeIf([&](const Json &p) {
        return js::str(p, "keyPwd") == keyPwd && js::str(p, "keyUser") == session->keyUser
            && js::str(p, "keyFamily") == session->keyFamily;
    });
    return removed > 0 ? js::message(false, "[MSG082]") : js::message(true, "[MSG081]");
}

} // namespace standin
