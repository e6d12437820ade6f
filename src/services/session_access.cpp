#include "services/session_access.h"

#include "providers/memory_data_provider.h"

void endRequestsWithTheSession()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    // A new token is a new session (a sign-in, a sign-out, a session given
    // up): every request of the one before ends, and nothing it brings back
    // touches the store.
    QObject::connect(&MemoryDataProvider::instance(), &MemoryDataProvider::tokenChanged,
                     &MemoryDataProvider::instance(), [] { api::endSession(); });
}

api::Session storeSession()
{
    endRequestsWithTheSession();
    api::Session s;
    s.token = [] { return MemoryDataProvider::instance().token(); };
    s.language = [] { return MemoryDataProvider::instance().language(); };
    return s;
}
