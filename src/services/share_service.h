#pragma once

// The display-settings record of the machine's user, kept as JSON text under
// "setttings" in the preferences store (QSettings: the registry on Windows).
// Its absence marks a first start. Holds no state; failures of the store and
// a record that cannot be read reach the caller as exceptions.

#include "models/label_model.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

class SettingsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ShareService {
public:
    static inline const QString settingKey = QStringLiteral("setttings");

    // None when no record is stored. Fails (SettingsStoreError or ReadError)
    // when the stored text is not a JSON object of the record's shape.
    QCoro::Task<std::optional<ShareSettingModel>> getCurrentSetting();
    // `text` is the JSON of a ShareSettingModel, encoded by the caller.
    QCoro::Task<void> postCurrentSetting(QString text);
    QCoro::Task<void> delCurrentSetting();
};
