/*
 * Converts users, families, memberships, filter entries, person links and log entries between JSON
 * and value structs. Reading goes through JsonReader and is strict about types, with the date of a
 * log entry as the exception: it falls back instead of throwing. UserModel alone keeps the JSON it
 * came from; the other records write back just the keys they declare. The functions that make new
 * records set the starting values that differ from those of an incomplete record that was read.
 */
#include "models/family_models.h"

UserModel UserModel::fromJson(const Json &json)
{
    JsonReader r(json, "UserModel");
    UserModel m;
    m.keyUser = r.text("keyUser");
    m.name = r.text("name");
    m.email = r.text("email");
    m.avatar = r.nested<DocImageModel>("avatar");
    m.personalinfo = r.text("personalinfo");
    // A missing or null date becomes the current local time, so it cannot be told from a real one
    // afterwards; an unreadable text throws and the whole user fails to load.
    m.dateCreated = r.strictDate("dateCreated");
    m.dateLastUpdate = r.strictDate("dateLastUpdate");
    m.wire = json;
    return m;
}

Json UserModel::toJson() const
{
    Json j = Json::object();
    j["keyUser"] = jw::text(keyUser);
    j["name"] = jw::text(name);
    j["email"] = jw::text(email);
    // Written as an object even when the user has no picture keys.
    j["avatar"] = avatar.toJson();
    j["personalinfo"] = jw::text(personalinfo);
    j["dateCreated"] = jw::date(dateCreated);
    j["dateLastUpdate"] = jw::date(dateLastUpdate);
    return j;
}

// Starts from a copy of everything, so wire and members added later come along without being
// listed. Unlike DocModel::deepCopy it leaves the dates as they are.
UserModel UserModel::deepCopy() const
{
    UserModel m = *this;
    m.avatar = avatar.deepCopy();
    return m;
}

UserModel newUserModel() { return UserModel{}; }

FamilyMemberModel FamilyMemberModel::fromJson(const Json &json)
{
    JsonReader r(json, "FamilyMemberModel");
    FamilyMemberModel m;
    m.keyUser = r.text("keyUser");
    // The two flags are read independently: admin stays true when isActive is false, so a check of
    // rights has to test both.
    m.admin = r.flag("admin");
    m.isActive = r.flag("isActive");
    return m;
}

Json FamilyMemberModel::toJson() const
{
    Json j = Json::object();
    j["keyUser"] = jw::text(keyUser);
    j["admin"] = admin;
    j["isActive"] = isActive;
    return j;
}

FamilyMemberModel newFamilyMemberModel() { return FamilyMemberModel{}; }

// Keeps no copy of the input, so keys not read here are gone when the family is written again with
// toJson.
FamilyModel FamilyModel::fromJson(const Json &json)
{
    JsonReader r(json, "FamilyModel");
    FamilyModel m;
    m.keyFamily = r.text("keyFamily");
    m.defaultLanguage = r.text("defaultLanguage");
    m.members = r.list<FamilyMemberModel>("members");
    m.inheritanceKey = r.text("inheritanceKey");
    m.inheritanceKeyUser = r.text("inheritanceKeyUser");
    m.dateCreated = r.strictDate("dateCreated");
    m.dateLastUpdate = r.strictDate("dateLastUpdate");
    return m;
}

Json FamilyModel::toJson() const
{
    Json j = Json::object();
    j["keyFamily"] = jw::text(keyFamily);
    j["defaultLanguage"] = jw::text(defaultLanguage);
    j["members"] = jw::list(members);
    j["inheritanceKey"] = jw::text(inheritanceKey);
    j["inheritanceKeyUser"] = jw::text(inheritanceKeyUser);
    j["dateCreated"] = jw::date(dateCreated);
    j["dateLastUpdate"] = jw::date(dateLastUpdate);
    return j;
}

FamilyModel FamilyModel::deepCopy() const
{
    FamilyModel m = *this;
    m.members = deepCopyList(members);
    return m;
}

FamilyModel newFamilyModel()
{
    FamilyModel m;
    // Applies only to a family made here. One that is read without a "defaultLanguage" holds an
    // empty text, not "en".
    m.defaultLanguage = QStringLiteral("en");
    return m;
}

FilterItemModel FilterItemModel::fromJson(const Json &json)
{
    JsonReader r(json, "FilterItemModel");
    FilterItemModel m;
    m.keyFilter = r.text("keyFilter");
    m.keyFamily = r.text("keyFamily");
    m.type = r.text("type");
    m.value = r.text("value");
    return m;
}

Json FilterItemModel::toJson() const
{
    Json j = Json::object();
    j["keyFilter"] = jw::text(keyFilter);
    j["keyFamily"] = jw::text(keyFamily);
    j["type"] = jw::text(type);
    j["value"] = jw::text(value);
    return j;
}

FilterItemModel newFilterItemModel() { return FilterItemModel{}; }

// A missing key leaves an empty text and does not fail, so a link may arrive without its user or
// its person.
UserKeyPersonModel UserKeyPersonModel::fromJson(const Json &json)
{
    JsonReader r(json, "UserKeyPersonModel");
    UserKeyPersonModel m;
    m.keyUserKeyPerson = r.text("keyUserKeyPerson");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyPerson = r.text("keyPerson");
    return m;
}

Json UserKeyPersonModel::toJson() const
{
    Json j = Json::object();
    j["keyUserKeyPerson"] = jw::text(keyUserKeyPerson);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["keyPerson"] = jw::text(keyPerson);
    return j;
}

FamilyLogModel FamilyLogModel::fromJson(const Json &json)
{
    JsonReader r(json, "FamilyLogModel");
    FamilyLogModel m;
    m.keyFamilyLog = r.text("keyFamilyLog");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyDoc = r.text("keyDoc");
    m.category = r.text("category");
    m.actionName = r.text("actionName");
    m.device = r.text("device");
    // A bad date must not cost the whole entry, so this read never throws on the value. An instant
    // of 10:00 UTC is held as 12:00 in a zone two hours ahead, and toJson writes 10:00 UTC again.
    m.logDate = r.lenientLocalDate("logDate");
    return m;
}

Json FamilyLogModel::toJson() const
{
    Json j = Json::object();
    j["keyFamilyLog"] = jw::text(keyFamilyLog);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["keyDoc"] = jw::text(keyDoc);
    j["category"] = jw::text(category);
    j["actionName"] = jw::text(actionName);
    j["device"] = jw::text(device);
    j["logDate"] = jw::dateUtc(logDate);
    return j;
}

// Carries the current local time as its date, whereas an entry read without a date carries the
// epoch.
FamilyLogModel newFamilyLogModel() { return FamilyLogModel{}; }
