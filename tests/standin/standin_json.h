#pragma once

// Small JSON helpers of the stand-in's handlers.

#include "standin/standin_server.h"

#include <QString>
#include <QStringList>

namespace standin::js {

inline Json text(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return Json(std::string(b.constData(), size_t(b.size())));
}

// The text under `key`; "" when it is missing or not a string.
inline QString str(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return {};
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return {};
    const std::string &s = it->get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline bool flag(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return false;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// The texts of an array under `key`; strings only.
inline QStringList strings(const Json &obj, const char *key)
{
    QStringList out;
    if (!obj.is_object())
        return out;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_array())
        return out;
    for (const Json &v : *it)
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
inline Reply message(bool error, const char *msg)
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = msg;
    return Reply::json(j);
}

// {"key", "error", "message"}
inline Reply keyMessage(const QString &key, bool error, const char *msg)
{
    Json j = Json::object();
    j["key"] = text(key);
    j["error"] = error;
    j["message"] = msg;
    return Reply::json(j);
}

} // namespace standin::js
