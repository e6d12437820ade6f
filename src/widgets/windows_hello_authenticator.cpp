/*
 * Asks Windows for the user's consent and turns its asynchronous answers into coroutine results.
 * Both methods start a Windows operation and await it through onUiThread(). An answer other than
 * Available or Verified gives false, while an operation that does not complete throws out of the
 * await.
 */
#include "widgets/windows_hello_authenticator.h"

#ifdef Q_OS_WIN

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <windows.h>
#include <unknwn.h>

#include <UserConsentVerifierInterop.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Security.Credentials.UI.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {
using winrt::Windows::Foundation::AsyncStatus;
using winrt::Windows::Foundation::IAsyncOperation;
using winrt::Windows::Security::Credentials::UI::UserConsentVerificationResult;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifier;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifierAvailability;

// The result of a Windows asynchronous operation, delivered on the UI thread
// (the operation completes on a pool thread; the UI thread never blocks).
template <typename T>
QFuture<T> onUiThread(IAsyncOperation<T> operation)
{
    // QPromise can only be moved; the shared pointer lets both lambdas hold it and keeps it alive
    // after this function has returned.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    operation.Completed([promise](const IAsyncOperation<T> &op, AsyncStatus status) {
        std::optional<T> value;
        if (status == AsyncStatus::Completed) {
            // An exception here leaves the value empty, which is reported below as a failure
            // instead of escaping on the pool thread.
            try {
                value = op.GetResults();
            } catch (...) {
            }
        }
        // Queued to the application object, so the future finishes on its thread and the awaiting
        // coroutine goes on there; this needs a running event loop.
        QMetaObject::invokeMethod(qApp, [promise, value] {
            if (value)
                promise->addResult(*value);
            else
                promise->setException(std::make_exception_ptr(std::runtime_error("Windows Hello did not answer")));
            promise->finish();
        }, Qt::QueuedConnection);
    });
    return future;
}
} // namespace

WindowsHelloAuthenticator::WindowsHelloAuthenticator(QWidget *window) : m_window(window) {}

QCoro::Task<bool> WindowsHelloAuthenticator::isSupported()
{
    const UserConsentVerifierAvailability availability =
        co_await onUiThread(UserConsentVerifier::CheckAvailabilityAsync());
    co_return availability == UserConsentVerifierAvailability::Available;
}

QCoro::Task<bool> WindowsHelloAuthenticator::authenticate(QString reason)
{
    if (!m_window)
        co_return false;
    const HWND hwnd = reinterpret_cast<HWND>(m_window->window()->winId());
    // A desktop window asks through the interop interface, so that the
    // prompt belongs to the main window and stays with it.
    auto interop = winrt::get_activation_factory<UserConsentVerifier, IUserConsentVerifierInterop>();
    // QString and Windows' wchar_t both hold 16-bit units, so the text passes without conversion
    // and size() is the right length.
    const winrt::hstring message(reinterpret_cast<const wchar_t *>(reason.utf16()), uint32_t(reason.size()));
    IAsyncOperation<UserConsentVerificationResult> operation{nullptr};
    // The interop call returns an error code, which check_hresult() turns into an exception. The
    // GUID names the interface wanted, and put_abi() needs `operation` to be empty.
    winrt::check_hresult(interop->RequestVerificationForWindowAsync(
        hwnd, reinterpret_cast<HSTRING>(winrt::get_abi(message)),
        winrt::guid_of<IAsyncOperation<UserConsentVerificationResult>>(), winrt::put_abi(operation)));
    const UserConsentVerificationResult result = co_await onUiThread(operation);
    co_return result == UserConsentVerificationResult::Verified;
}

#endif
