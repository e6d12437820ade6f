#pragma once

// Small JSON helpers shared by the stand-in's route handlers.

#include "standin/standin_server.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <openssl/crypto.h>

namespace standin::js {

// A QString as a JSON string.
inline Json text(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return Json(std::string(b.constData(), size_t(b.size())));
}

// The text under `key` of an object; "" when it is missing or not a string.
inline QString str(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    const std::string &v = it->get_ref<const std::string &>();
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Whether `key` of an object holds a value of the kind asked.
inline bool isString(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object.at(key).is_string();
}
inline bool isBool(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object.at(key).is_boolean();
}

// The flag under `key` of an object; false when it is missing or not a boolean.
inline bool flag(const Json &object, const char *key)
{
    return isBool(object, key) && object.at(key).get<bool>();
}

// The texts of an array under `key` (its strings only); empty when there is none.
inline QStringList strings(const Json &object, const char *key)
{
    QStringList out;
    if (!object.is_object() || !object.contains(key) || !object.at(key).is_array())
        return out;
    for (const Json &v : object.at(key))
        if (v.is_string())
            out.append(QString::fromStdString(v.get<std::string>()));
    return out;
}

inline Json stringArray(const QStringList &list)
{
    Json a = Json::array();
    for (const QString &s : list)
        a.push_back(text(s));
    return a;
}

// {"error", "message"}
inline Reply message(bool error, const QString &msg)
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = text(msg);
    return Reply::json(j);
}

// {"key", "error", "message"}
inline Reply keyMessage(const QString &key, bool error, const QString &msg)
{
    Json j = Json::object();
    j["key"] = text(key);
    j["error"] = error;
    j["message"] = text(msg);
    return Reply::json(j);
}

// A request the service cannot read: a missing or malformed body.
inline Reply badRequest()
{
    return Reply::raw(400, R"({"error":true,"message":"[MSG063]"})", "application/json; charset=utf-8");
}

// The SHA-256 of a text's UTF-8 bytes, and a comparison of two digests in
// constant time.
inline QByteArray sha256(const QString &s)
{
    return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
}

inline bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace standin::js
