/*
 * Answers device authentication from fields the test sets, and records each prompt and its reason.
 */
#include "support/scripted_device_authenticator.h"

#include "services/signal_wait.h"

QCoro::Task<bool> ScriptedDeviceAuthenticator::isSupported()
{
    if (supportCheckFails)
        throw std::runtime_error("no device authentication service");
    co_return supported;
}

QCoro::Task<bool> ScriptedDeviceAuthenticator::authenticate(QString reason)
{
    ++prompts;
    ++openPrompts;
    reasons.append(reason);
    if (holdPrompts)
        co_await nextEmission(this, &ScriptedDeviceAuthenticator::promptFinished);
    --openPrompts;
    if (promptFails)
        throw std::runtime_error("the prompt could not be shown");
    // Taken only once the prompt ends, so answers can still be added while it is held; a failing
    // prompt uses none up.
    co_return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}
