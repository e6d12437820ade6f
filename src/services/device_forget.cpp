/*
 * Wipes one member's data from the device in a fixed order, awaiting each stored item's removal
 * before the next begins. A shared helper turns an exception into a log line and a false result,
 * so the sequence goes on.
 */
#include "services/device_forget.h"

#include "services/app_lock_service.h"
#include "services/image_cache.h"
#include "services/secret_clipboard.h"
#include "services/share_service.h"
#include "services/storage_service.h"

#include <QtDebug>

#include <exception>

QCoro::Task<bool> forgetMemberOnDevice(QString keyUser, QString screen, bool displaySettingsToo)
{
    bool wiped = true;
    // The captures live in this lambda object, not in the coroutine's own frame, so the lambda
    // must outlive each call; awaiting every call right here ensures that. Only exceptions derived
    // from std::exception are caught.
    const auto attempt = [&wiped, &screen](const char *what, QCoro::Task<void> removal) -> QCoro::Task<void> {
        try {
            co_await std::move(removal);
        } catch (const std::exception &e) {
            wiped = false;
            qWarning("%s: %s could not be removed from this device: %s", qPrintable(screen), what, e.what());
        }
    };
    // What the session left in the picture cache and the clipboard goes first.
    ImageCache::instance().clear();
    SecretClipboardSlot::clearShared();
    StorageService storage;
    co_await attempt("the app lock settings", AppLockService::instance().clearForUser(keyUser));
    co_await attempt("the personal key", storage.delSecret());
    co_await attempt("the secret phrase", storage.delPhrase());
    co_await attempt("the data key", storage.delData());
    co_await attempt("the stored token", storage.delAppToken());
    co_await attempt("the stored session secret", storage.delAppSessionSecret());
    if (displaySettingsToo)
        co_await attempt("the display settings", ShareService().delCurrentSetting());
    co_return wiped;
}
