#pragma once

#include "services/device_authenticator.h"

#include <QObject>
#include <QStringList>

#include <stdexcept>

// Device authentication for tests: says what it is told, counts the prompts
// and can keep a prompt open until the test finishes it.
class ScriptedDeviceAuthenticator : public QObject, public DeviceAuthenticator {
    Q_OBJECT
public:
    bool supported = true;
    bool supportCheckFails = false;
    // The answer of each prompt in turn; `defaultAnswer` once they are used up.
    QList<bool> answers;
    bool defaultAnswer = true;
    bool promptFails = false;
    // While set, a prompt stays open until finishPrompt().
    bool holdPrompts = false;

    int prompts = 0;
    int openPrompts = 0;
    QStringList reasons;

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;

    // Ends the prompts held open.
    void finishPrompt() { emit promptFinished(); }

signals:
    void promptFinished();
};
