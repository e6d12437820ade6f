#include "app/shell/app_sign_out.h"

#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "providers/memory_data_provider.h"
#include "services/storage_service.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString language = store.language();
    const int designIndex = store.designIndex();
    store.clearSession();
    store.setLanguage(language);
    store.setDesignIndex(designIndex);

    // Both deletions are attempted; a failed one must not keep the member on
    // a signed-in screen, but is reported, since the session would come back
    // at the next start.
    bool failed = false;
    StorageService storage;
    try {
        co_await storage.delAppToken();
    } catch (const std::exception &e) {
        failed = true;
        qWarning("Sign-out: the stored token could not be deleted: %s", e.what());
    }
    try {
        co_await storage.delAppSessionSecret();
    } catch (const std::exception &e) {
        failed = true;
        qWarning("Sign-out: the stored session secret could not be deleted: %s", e.what());
    }

    if (Navigator *nav = Navigator::current())
        nav->replaceAll(new Login2Page(true), Transition::fade(transitionMs));
    if (failed)
        displayErrorMessage(failureText);
}

void appConfirmSignOut()
{
    []() -> QCoro::Task<void> {
        try {
            co_await appSignOutToLogin(600, shellT(QStringLiteral("logout_incomplete")));
        } catch (const std::exception &e) {
            qWarning("Sign-out failed: %s", e.what());
        }
    }();
}

void appSessionRefused(QString text)
{
    [](QString text) -> QCoro::Task<void> {
        try {
            // A stored token that could not be deleted is refused again at
            // the next start, which then shows the guest screen: nothing more
            // to tell than the refusal.
            co_await appSignOutToLogin(600, QString());
        } catch (const std::exception &e) {
            qWarning("Sign-out failed: %s", e.what());
        }
        displayErrorMessage(text);
    }(std::move(text));
}
