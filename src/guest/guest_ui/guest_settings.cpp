/*
 * Copies four display settings from the in-memory store into a record and posts it as JSON text,
 * logging a standard exception instead of passing it on.
 */
#include "guest/guest_ui/guest_settings.h"

#include <QtDebug>

#include <exception>

#include "models/label_model.h"
#include "providers/memory_data_provider.h"
#include "services/share_service.h"

QCoro::Task<void> guestSaveSettings()
{
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    ShareSettingModel record;
    record.language = store.language();
    record.formatDate = store.dateFormat();
    record.indexDesign = store.designIndex();
    record.indexColor = store.colorIndex();
    const QString text = QString::fromStdString(record.toJson().dump());
    try {
        // The temporary service lives until this full expression ends, so it outlasts the
        // suspension.
        co_await ShareService().postCurrentSetting(text);
    } catch (const std::exception &e) {
        qWarning("display settings not saved: %s", e.what());
    }
}
