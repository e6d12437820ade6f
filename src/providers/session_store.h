#pragma once

// MemoryDataProvider::instance() in short, for a file that reads the session
// store often: `using session::store;` in its unnamed namespace.

#include "providers/memory_data_provider.h"

namespace session {
inline MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
} // namespace session
