#pragma once

#include "models/json_record.h"
#include "models/label_model.h"

// One password-vault entry. Secret field values arrive here already
// encrypted ("enc1:" form); the record carries them as texts.
//
// Dates are read leniently (a missing or unreadable date is the current
// local time, a date with a zone stays UTC) and always written in UTC.
struct PwdModel {
    QString keyPwd; // empty until saved
    QString keyFamily;
    QString keyUser;
    QString keyPwdType;
    QList<LabelModel> lstValues; // code: field key, value: text or "enc1:" form
    QStringList sharedKeyUsers;
    bool neverShare = false;
    bool isFavorite = false;
    DateTime createdAt = DateTime::nowLocal();
    DateTime updatedAt = DateTime::nowLocal();
    // The entry as the service sent it (every key, unknown ones too, each
    // value in its own spelling); empty for one made here. A save of the
    // whole entry is built from it (RecordBody), never from the members.
    Json wire;

    static PwdModel fromJson(const Json &json);
    Json toJson() const;
    PwdModel deepCopy() const;
};

PwdModel newPwdModel();
