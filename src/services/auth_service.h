#pragma once

// The calls under "/api/auth/": sign-in, registration, two-factor and token
// calls. Unlike AppService, they do not test connectivity first (their
// callers do where they need to), except the one that says so; messages are
// translated with the AuthService catalogue.

#include "models/api_models.h"
#include "services/api_calls.h"

#include <QCoroTask>

class AuthService {
public:
    AuthService();

    // The keys of `text` replaced by their AuthService texts in the UI
    // language of the session store.
    QString translate(const QString &text) const;

    // A new bearer token for the current session, or "" on any failure.
    QCoro::Task<QString> refreshToken() const;

    // How the calls of this service read the session and translate (no
    // connectivity test).
    static api::ServiceContext context();
    // The same, for the one call that tests connectivity first.
    static api::ServiceContext contextTestingConnectivity();

private:
    api::ServiceContext m_ctx;
};
