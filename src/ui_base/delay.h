#pragma once

// One-shot delays on the UI thread, behind a switch for tests: with the
// manual clock on, nothing falls due until the test advances it, so a 5-second
// delay is tested without waiting 5 seconds.

#include <functional>

class QObject;

namespace Delay {
// Runs `fn` once, `ms` milliseconds from now, unless `context` is destroyed
// first. `fn` must not throw.
void after(int ms, QObject *context, std::function<void()> fn);

// Switches the manual clock on or off; switching drops the pending manual delays.
void setManualForTests(bool manual);
bool isManualForTests();
// Moves the manual clock on by `ms`, running the delays that fall due in
// the order of their due times.
void advanceForTests(int ms);
} // namespace Delay
