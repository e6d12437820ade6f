/*
 * Hands the pending paths over in one call once a session and an opener both exist, and leaves the
 * list untouched until then.
 */
#include "services/incoming_share_service.h"

#include "providers/memory_data_provider.h"

IncomingShareService &IncomingShareService::instance()
{
    static IncomingShareService service(MemoryDataProvider::instance());
    return service;
}

IncomingShareService::IncomingShareService(MemoryDataProvider &data) : m_data(data) { }

void IncomingShareService::start() { }

void IncomingShareService::consumePending()
{
    if (pendingPaths.isEmpty())
        return;
    if (m_data.token().isEmpty() || m_data.currentUser().keyUser.isEmpty())
        return;
    if (!openNewDocument)
        return;
    // Copied and emptied before the call, so paths added while the handler runs stay pending and a
    // nested call finds nothing to open twice.
    const QStringList paths = pendingPaths;
    pendingPaths.clear();
    openNewDocument(paths);
}

void IncomingShareService::detach(const Listener &handler)
{
    if (listener == handler)
        listener.reset();
}
