#pragma once

#include "models/doc_model.h"
#include "models/json_record.h"

// A user of the family.
struct UserModel {
    QString keyUser;
    QString name;
    QString email;
    DocImageModel avatar;
    QString personalinfo;
    DateTime dateCreated = DateTime::nowLocal();
    DateTime dateLastUpdate = DateTime::nowLocal();
    // The member as the service sent it (every key, unknown ones too, each
    // value in its own spelling); empty for one made here. A save of the
    // whole record is built from it (RecordBody), never from the members.
    Json wire;

    static UserModel fromJson(const Json &json);
    Json toJson() const;
    UserModel deepCopy() const;
};

// The empty user; its empty keyUser marks "no user".
UserModel newUserModel();

// One user's membership in the family and rights.
struct FamilyMemberModel {
    QString keyUser;
    bool admin = false;
    // An inactive administrator has no administrator rights.
    bool isActive = false;

    static FamilyMemberModel fromJson(const Json &json);
    Json toJson() const;
    FamilyMemberModel deepCopy() const { return *this; }
};

FamilyMemberModel newFamilyMemberModel();

// The family account with its memberships.
struct FamilyModel {
    QString keyFamily;
    QString defaultLanguage;
    QList<FamilyMemberModel> members;
    // The inheritance-key hash the backend holds; empty when none is set.
    QString inheritanceKey;
    // keyUser of the member who generated the inheritance keys; empty when none.
    QString inheritanceKeyUser;
    DateTime dateCreated = DateTime::nowLocal();
    DateTime dateLastUpdate = DateTime::nowLocal();

    static FamilyModel fromJson(const Json &json);
    Json toJson() const;
    FamilyModel deepCopy() const;
};

// The empty family ("defaultLanguage" "en"); its empty keyFamily marks "no family".
FamilyModel newFamilyModel();

// One entry of the family lists of persons, categories and locations.
struct FilterItemModel {
    QString keyFilter;
    QString keyFamily;
    // "persons", "categories" or "locations", taken as sent.
    QString type;
    QString value;

    static FilterItemModel fromJson(const Json &json);
    Json toJson() const;
    FilterItemModel deepCopy() const { return *this; }
};

FilterItemModel newFilterItemModel();

// Restricts a member who is not an administrator to the documents of one
// person of the "persons" list.
struct UserKeyPersonModel {
    QString keyUserKeyPerson;
    QString keyFamily;
    QString keyUser;
    // keyFilter of the "persons" entry.
    QString keyPerson;

    static UserKeyPersonModel fromJson(const Json &json);
    Json toJson() const;
};

// One entry of the family's activity log. Its date is read into local time
// (the epoch when missing or unreadable) and written in UTC.
struct FamilyLogModel {
    QString keyFamilyLog;
    QString keyFamily;
    QString keyUser;
    QString keyDoc;
    // "[LOGIN]", "[DOC]", "[TASK]", "[CHAT]" or "[ADMIN]".
    QString category;
    QString actionName;
    QString device;
    DateTime logDate = DateTime::nowLocal();

    static FamilyLogModel fromJson(const Json &json);
    Json toJson() const;
};

FamilyLogModel newFamilyLogModel();
