#include "services/session_access.h"

#include "providers/memory_data_provider.h"

api::Session storeSession()
{
    api::Session s;
    s.token = [] { return MemoryDataProvider::instance().token(); };
    s.language = [] { return MemoryDataProvider::instance().language(); };
    return s;
}
