#pragma once

// Helpers of the password vault that need neither the service nor widgets:
// an entry's type, the display order of a type's fields, an entry's title and
// subtitle, and the text of a Wi-Fi network's QR code.

#include <QMap>
#include <QPair>
#include <QString>

#include "models/pwd_model.h"
#include "models/pwd_types.h"

// An entry's values in clear: field key to text. When a key occurs twice in
// an entry, the later value wins.
using PwdValues = QMap<QString, QString>;

// The type whose code equals the entry's keyPwdType exactly, or nullptr.
const PwdType *pwdTypeOf(const PwdModel &entry);

// A new list of the type's fields by ascending order; fields of equal order
// keep their table order.
QList<PwdField> pwdSortedFields(const PwdType &type);

// Title and subtitle of an entry: the first two non-empty visible values in
// field order, trimmed; a select value in the UI language, any other value up
// to its first line feed. Two empty texts without a type.
QPair<QString, QString> pwdTitles(const PwdType *type, const PwdValues &values);

// The text of a Wi-Fi network's QR code ("WIFI:T:...;S:...;P:...;H:true;;").
// The security text is trimmed and upper-cased: "NONE" or an empty password
// gives an open network, "WEP" WEP, anything else WPA. Backslash, ";", ",",
// ":" and '"' in the name and password are escaped with a backslash.
QString pwdWifiQrPayload(const QString &ssid, const QString &password, const QString &security, bool hidden);
