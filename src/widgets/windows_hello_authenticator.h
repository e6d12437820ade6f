#pragma once

// Device authentication on Windows: Windows Hello through the user-consent
// verifier (face, fingerprint or the device PIN, as the member set it up).
// Compiled on Windows only; other systems use UnsupportedDeviceAuthenticator.

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "services/device_authenticator.h"

#include <QPointer>
#include <QWidget>

class WindowsHelloAuthenticator : public DeviceAuthenticator {
public:
    // The prompt is owned by `window` (the application's main window).
    explicit WindowsHelloAuthenticator(QWidget *window);

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;

private:
    QPointer<QWidget> m_window;
};

#endif
