#pragma once

// Work handed to the shared thread pool and awaited from the interface
// thread.

#include <QCoroTask>

#include <functional>

namespace api {

// Runs `work` on the shared thread pool; the caller resumes on its own
// thread once it is done. The work outlives a caller that is gone by then,
// so it must own what it touches.
QCoro::Task<void> onWorker(std::function<void()> work);

} // namespace api
