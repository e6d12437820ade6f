#pragma once

// The device's own authentication (biometrics or the device code), the
// platform facility behind the app lock. The prompt is the system's own: it
// shows no error dialogs of its own beyond the prompt, stays open while the
// application goes to the background and back, and accepts biometrics as
// well as the device code.

#include <QCoroTask>
#include <QString>

#include <memory>

class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;
    // Whether the device offers local authentication. May fail.
    virtual QCoro::Task<bool> isSupported() = 0;
    // Shows the prompt with `reason`; true when the member passed it, false
    // when it was cancelled or refused. May fail.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

// A device without local authentication: never supported, never passes.
// The facility of systems that have no implementation (Linux).
class UnsupportedDeviceAuthenticator : public DeviceAuthenticator {
public:
    QCoro::Task<bool> isSupported() override { co_return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};
