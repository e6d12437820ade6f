/*
 * Reads a vault entry into typed members while keeping the received JSON beside them in wire.
 * toJson writes the typed members only, so unknown keys survive through wire alone.
 */
#include "models/pwd_model.h"

PwdModel PwdModel::fromJson(const Json &json)
{
    JsonReader r(json, "PwdModel");
    PwdModel m;
    m.keyPwd = r.text("keyPwd");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyPwdType = r.text("keyPwdType");
    m.lstValues = r.list<LabelModel>("lstValues");
    m.sharedKeyUsers = r.textListLenient("sharedKeyUsers");
    m.neverShare = r.flag("neverShare");
    m.isFavorite = r.flag("isFavorite");
    m.createdAt = r.lenientDate("createdAt");
    m.updatedAt = r.lenientDate("updatedAt");
    // Kept after the typed reads: a ReadError from any of them leaves no record at all.
    m.wire = json;
    return m;
}

Json PwdModel::toJson() const
{
    Json j = Json::object();
    j["keyPwd"] = jw::text(keyPwd);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["keyPwdType"] = jw::text(keyPwdType);
    j["lstValues"] = jw::list(lstValues);
    j["sharedKeyUsers"] = jw::textList(sharedKeyUsers);
    j["neverShare"] = neverShare;
    j["isFavorite"] = isFavorite;
    // The same instant in UTC: 10:00 at two hours ahead of UTC goes out as 08:00.
    j["createdAt"] = jw::dateUtc(createdAt);
    j["updatedAt"] = jw::dateUtc(updatedAt);
    return j;
}

PwdModel PwdModel::deepCopy() const
{
    // Copies every member, wire included, before the lists are replaced.
    PwdModel c = *this;
    c.lstValues = deepCopyList(lstValues);
    c.sharedKeyUsers = QStringList(sharedKeyUsers);
    return c;
}

PwdModel newPwdModel()
{
    PwdModel m;
    m.createdAt = DateTime::nowLocal();
    m.updatedAt = DateTime::nowLocal();
    return m;
}
