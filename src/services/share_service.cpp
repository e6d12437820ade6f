/*
 * Reads, replaces and deletes one JSON record in the preferences store. Each call opens its own
 * QSettings and turns a bad status into an exception. Nothing here suspends, so the work is done
 * on the calling thread before the task is returned, and a failure surfaces when the task is
 * awaited.
 */
#include "services/share_service.h"

#include "constants.h"

#include <QSettings>

namespace {
void checkStatus(const QSettings &settings, const char *action)
{
    switch (settings.status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw SettingsStoreError(std::string("settings: ") + action + " failed: the preferences store cannot be accessed");
    case QSettings::FormatError:
        throw SettingsStoreError(std::string("settings: ") + action + " failed: the preferences store is damaged");
    }
}
} // namespace

QCoro::Task<std::optional<ShareSettingModel>> ShareService::getCurrentSetting()
{
    QSettings settings(constants::appName, constants::appName);
    // Checked before the lookup, so a store that cannot be read is not mistaken for an absent
    // record.
    checkStatus(settings, "reading");
    const QVariant value = settings.value(settingKey);
    if (!value.isValid())
        co_return std::nullopt;
    const QByteArray text = value.toString().toUtf8();
    const std::optional<Json> json = parseJsonText(text.constData(), text.constData() + text.size());
    if (!json)
        throw SettingsStoreError("settings: the stored record is not JSON");
    co_return ShareSettingModel::fromJson(*json);
}

QCoro::Task<void> ShareService::postCurrentSetting(QString text)
{
    QSettings settings(constants::appName, constants::appName);
    settings.setValue(settingKey, text);
    // setValue alone may leave the change in memory; sync writes it out, so the status checked
    // next covers the write.
    settings.sync();
    checkStatus(settings, "writing");
    co_return;
}

QCoro::Task<void> ShareService::delCurrentSetting()
{
    QSettings settings(constants::appName, constants::appName);
    settings.remove(settingKey);
    settings.sync();
    checkStatus(settings, "removing");
    co_return;
}
