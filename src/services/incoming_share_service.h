#pragma once

// File paths handed to the application from outside, held until a signed-in
// home screen can open the new-document screen with them. One instance for
// the run.

#include <QStringList>

#include <functional>
#include <memory>

class MemoryDataProvider;

class IncomingShareService {
public:
    using PathsHandler = std::function<void(const QStringList &paths)>;
    // A listener is compared by identity, so that a screen detaches only its
    // own handler.
    using Listener = std::shared_ptr<const PathsHandler>;

    static IncomingShareService &instance();
    // A separate service over the given session store; the application uses
    // instance() only.
    explicit IncomingShareService(MemoryDataProvider &data);

    // Called once by start-up; nothing hands paths over yet.
    void start();
    // With pending paths and a signed-in member (token and member key not
    // empty), empties the pending list and opens the new-document screen with
    // its paths. Otherwise keeps the list for a later call.
    void consumePending();
    // Clears the listener only when it is the given one.
    void detach(const Listener &handler);

    QStringList pendingPaths;
    // Set directly by the new-document screen while it is open.
    Listener listener;
    // Opens the new-document screen with shared paths and no document; set by
    // the application frame. Paths stay pending while it is not set.
    PathsHandler openNewDocument;

private:
    MemoryDataProvider &m_data;
};
