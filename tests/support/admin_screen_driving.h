#pragma once

// What the administration screens' widget tests share: the stand-in with
// the demo family (Ana the administrator, Ben, Léa who has not registered),
// a memory secure store, a member signed in with what sign-in loads, and the
// page opened alone in a navigator of a given size.

#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/signed_in_home.h"

namespace hbtest {

inline const char *const benEmail = "ben@demo-family.test";

// For initTestCase: instant motion, manual delays, the stand-in with the
// demo family, and `secure` as the secure store.
inline bool startAdminStandin(standin::Backend &backend, std::shared_ptr<MemorySecureStore> secure)
{
    if (!startGuestStandin(backend, std::make_shared<FixedConnectivity>(true), secure))
        return false;
    backend.setJobStepMs(0);
    return true;
}

// Signs `email` in as sign-in would and forgets the requests made on the way.
inline void signInMember(standin::Backend &backend, const char *email)
{
    MemoryDataProvider::resetForTests();
    signInHome(backend, 0, email);
}

// The requests of one method and path prefix, in order, as "METHOD target".
inline QStringList requestLines(standin::Backend &backend, const QByteArray &prefix)
{
    QStringList out;
    for (const standin::RecordedRequest &r : backend.server().requests())
        if (r.target.startsWith(prefix))
            out.append(QString::fromLatin1(r.method + ' ' + r.target));
    return out;
}

} // namespace hbtest
