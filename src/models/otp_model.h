#pragma once

#include "models/json_record.h"

// The answer of the authenticator set-up and recovery-code calls. A missing
// "error" counts as failed; the empty form carries error false.
struct OTPGoogleModel {
    bool error = false;
    QString message;
    QString totpSecret;
    QStringList totpCodes; // recovery codes

    static OTPGoogleModel fromJson(const Json &json);
    // Key order: totpSecret, totpCodes, error, message.
    Json toJson() const;
};

OTPGoogleModel newOTPGoogleModel();
