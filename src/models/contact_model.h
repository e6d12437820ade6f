#pragma once

#include "models/json_record.h"

// The body of a contact message; only ever written.
struct ContactUsModel {
    QString keyContactUsWeb; // empty when sending
    QString name;
    QString email;
    QString topic; // "appguestpage" or "appContactUs"
    QString message;
    QString turnstileToken; // always sent empty
    QString source;         // "windows - <version> - <language>"
    QString pageUrl;        // always sent empty
    QString submittedAt;    // local ISO 8601 text, no zone

    // Every member as a JSON string, in declared order.
    Json toJson() const;
};

// Every text empty except submittedAt: the current local time.
ContactUsModel newContactUsModel();
