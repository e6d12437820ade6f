#pragma once

// The small replies of the backend service: an error flag, a message (which
// may hold bracketed message keys, translated by the calling service) and,
// for some calls, the values the caller needs next. Also the published
// version record of the update file.
//
// The value that a missing "error" takes tells a caller how to take a reply
// without that key: a failure for the message, key-message and auth replies,
// a success for the two upload replies. The empty forms all carry error
// false; a caller that returns one to report a failure sets it itself.

#include "models/json_record.h"

// The reply of an action that returns nothing else.
struct ApiMessageModel {
    bool error = false;
    QString message;

    static ApiMessageModel fromJson(const Json &json);
    Json toJson() const;
};
ApiMessageModel newMessageModel();

// The reply of an action that also returns one key: a new record's key, a
// job key, the challenge key of a sign-in by code, or a signed media link.
struct ApiKeyMessageModel {
    bool error = false;
    QString message;
    QString key;

    static ApiKeyMessageModel fromJson(const Json &json);
    // Key order: key, error, message.
    Json toJson() const;
};
ApiKeyMessageModel newKeyMessageModel();

// The reply of the calls that open a session.
struct ApiAuthModel {
    bool error = false;
    QString message;
    QString token;
    QString sessionSecret;

    static ApiAuthModel fromJson(const Json &json);
    // Key order: token, sessionSecret, error, message.
    Json toJson() const;
};
ApiAuthModel newApiAuthModel();

// The published version of the application, read from the update file.
struct ApiVersionModel {
    QString version; // "" means unknown
    bool needToUpgrade = false;
    QString url;
    QStringList messages;

    static ApiVersionModel fromJson(const Json &json);
    // Key order: version, url, needToUpgrade, messages.
    Json toJson() const;
};
ApiVersionModel getVersionModelEmpty();

// The reply of one picture upload, and one page picture of a PDF upload.
// A missing "error" reads as false here.
struct ApiPostImageModel {
    QString keyImage;
    QString keyImageThumbnail;
    bool error = false;
    QString message;

    static ApiPostImageModel fromJson(const Json &json);
    Json toJson() const;
};

// The reply of one PDF upload. A missing "error" reads as false here.
struct ApiPostPDFModel {
    bool error = false;
    QString message;
    QString keyPdf;
    QString pdfName;
    QList<ApiPostImageModel> pages;

    static ApiPostPDFModel fromJson(const Json &json);
    Json toJson() const;
};
