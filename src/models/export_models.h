#pragma once

#include "models/json_record.h"

// One archive of a family export.
struct RequestFamilyZipFile {
    QString zipName;
    QString url;

    static RequestFamilyZipFile fromJson(const Json &json);
    // A JSON array of archive objects, in order; fails like any record list.
    static QList<RequestFamilyZipFile> listFromJson(const Json &list);
    Json toJson() const;
};

// The answer to a family-export code. A missing "error" counts as failed.
struct RequestFamilyZipFiles {
    bool error = true;
    QString message;
    QList<RequestFamilyZipFile> lstZipFiles;

    static RequestFamilyZipFiles fromJson(const Json &json);
    Json toJson() const;
};

RequestFamilyZipFiles newRequestFamilyZipFiles();
