/*
 * Builds the settings of a run in two steps: collect raw text with the name of the place it came
 * from, then check it and write it over a built-in default only if it passes. loadAppSettings()
 * changes no shared state; it returns a candidate with its list of problems, and takes effect only
 * when the settings are handed to setAppSettings(). That function and appSettings() work on one
 * static object without a lock. The text checkers answer a rejected value with an empty string or
 * false, and no text setting may be empty, so empty can stand for "malformed" throughout.
 */
#include "services/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <optional>

namespace {

// Created on the first call, so it does not depend on the order in which static objects of other
// files are set up.
AppSettings &currentSettings()
{
    static AppSettings settings = AppSettings::defaults();
    return settings;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Checks an address setting and gives it without trailing "/"; an empty
// result means malformed.
QString checkedAddress(const QString &value, bool pathAllowed)
{
    QString v = value.trimmed();
    while (v.endsWith(u'/'))
        v.chop(1);
    const QUrl url(v, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return {};
    if (!pathAllowed && !url.path().isEmpty())
        return {};
    return v;
}

bool isAccessCode(const QString &v)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    return re.match(v).hasMatch();
}

bool isHostName(const QString &v)
{
    // Tried first because an IPv6 literal holds colons, which the label pattern below refuses.
    if (!QHostAddress(v).isNull())
        return true;
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?")));
    if (v.isEmpty() || v.size() > 253)
        return false;
    // A label has at most 1 + 61 + 1 = 63 characters and no hyphen at either end. "a..b" and
    // "example.com." both yield an empty label and are refused.
    const QStringList labels = v.split(u'.');
    for (const QString &l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return true;
}

struct Source {
    QString value;
    QString name; // "HEARTHBOX_API_BASE" or "apiBase in /path/hearthbox.ini"
};

} // namespace

AppSettings AppSettings::defaults()
{
    AppSettings s;
    s.apiBase = QStringLiteral("https://api.hearthbox.app");
    s.webBase = QStringLiteral("https://www.hearthbox.app");
    s.accessCode = QStringLiteral("83b844ee-50fb-4217-8101-db13cf44a20e");
    s.connectivityHost = QStringLiteral("dns.google");
    return s;
}

QString defaultSettingsFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("hearthbox.ini"));
}

AppSettingsLoad loadAppSettings(const QString &filePath, const QProcessEnvironment &env)
{
    AppSettingsLoad load;
    load.settings = AppSettings::defaults();

    struct Field {
        const char *key;
        const char *variable;
        QString AppSettings::*member;
    };
    // The order is tied to the switch on the index further down: a row moved or added here needs
    // its case moved or added there.
    static const Field fields[] = {
        {"apiBase", "HEARTHBOX_API_BASE", &AppSettings::apiBase},
        {"webBase", "HEARTHBOX_WEB_BASE", &AppSettings::webBase},
        {"accessCode", "HEARTHBOX_ACCESS_CODE", &AppSettings::accessCode},
        {"connectivityHost", "HEARTHBOX_CONNECTIVITY_HOST", &AppSettings::connectivityHost},
    };
    // An absent entry means the setting was not given and keeps its default silently; a present
    // but empty one is reported as malformed.
    std::optional<Source> sources[std::size(fields)];
    // The two durations: file key, variable, member.
    struct Seconds {
        const char *key;
        const char *variable;
        int AppSettings::*member;
    };
    static const Seconds durations[] = {
        {"requestTimeout", "HEARTHBOX_REQUEST_TIMEOUT", &AppSettings::requestTimeoutSeconds},
        {"requestDeadline", "HEARTHBOX_REQUEST_DEADLINE", &AppSettings::requestDeadlineSeconds},
    };
    std::optional<Source> durationSources[std::size(durations)];

    if (!filePath.isEmpty() && QFileInfo::exists(filePath)) {
        QSettings file(filePath, QSettings::IniFormat);
        // Either condition skips the whole file, but the environment is still applied afterwards.
        if (file.status() != QSettings::NoError || !QFileInfo(filePath).isReadable()) {
            load.problems.append(QStringLiteral("The configuration file %1 cannot be read.")
                                     .arg(QDir::toNativeSeparators(filePath)));
        } else {
            for (size_t i = 0; i < std::size(fields); ++i) {
                const QString key = QString::fromLatin1(fields[i].key);
                if (file.contains(key))
                    sources[i] = Source{file.value(key).toString(),
                                        QStringLiteral("%1 in %2").arg(key, QDir::toNativeSeparators(filePath))};
            }
            for (size_t i = 0; i < std::size(durations); ++i) {
                const QString key = QString::fromLatin1(durations[i].key);
                if (file.contains(key))
                    durationSources[i] = Source{file.value(key).toString(),
                                                QStringLiteral("%1 in %2").arg(key, QDir::toNativeSeparators(filePath))};
            }
        }
    }
    // Replaces the file's entry whole, before any check. With a valid address in the file and a
    // malformed one in the variable, the result is the default, not the file's address, and the
    // problem names the variable.
    for (size_t i = 0; i < std::size(fields); ++i) {
        const QString variable = QString::fromLatin1(fields[i].variable);
        if (env.contains(variable))
            sources[i] = Source{env.value(variable), variable};
    }
    for (size_t i = 0; i < std::size(durations); ++i) {
        const QString variable = QString::fromLatin1(durations[i].variable);
        if (env.contains(variable))
            durationSources[i] = Source{env.value(variable), variable};
        const std::optional<Source> &source = durationSources[i];
        if (!source)
            continue;
        bool ok = false;
        // "30s", "1.5", an empty text and a number too large for int all clear ok; 0 and 3601
        // convert but fall outside the range.
        const int seconds = source->value.trimmed().toInt(&ok);
        if (ok && seconds >= 1 && seconds <= 3600)
            load.settings.*durations[i].member = seconds;
        else
            load.problems.append(
                QStringLiteral("%1 is malformed: it must be a whole number of seconds from 1 to 3600.").arg(source->name));
    }

    for (size_t i = 0; i < std::size(fields); ++i) {
        if (!sources[i])
            continue;
        const Source &s = *sources[i];
        QString value;
        QString expected;
        switch (i) {
        case 0:
            value = checkedAddress(s.value, false);
            expected = QStringLiteral("an https address made of a scheme and a host, such as https://api.example.com "
                                      "(http only for localhost)");
            break;
        case 1:
            value = checkedAddress(s.value, true);
            expected = QStringLiteral("an https address such as https://www.example.com (http only for localhost)");
            break;
        case 2:
            value = s.value.trimmed();
            if (!isAccessCode(value))
                value.clear();
            expected = QStringLiteral("36 characters of lower-case hexadecimal digits in groups of 8-4-4-4-12 "
                                      "joined by \"-\"");
            break;
        case 3:
            value = s.value.trimmed();
            if (!isHostName(value))
                value.clear();
            expected = QStringLiteral("a host name such as www.example.com");
            break;
        }
        // Name and expectation go in through one arg() call, so a "%2" inside a file path is not
        // taken for a placeholder.
        if (value.isEmpty())
            load.problems.append(QStringLiteral("%1 is malformed: it must be %2.").arg(s.name, expected));
        else
            load.settings.*(fields[i].member) = value;
    }
    return load;
}

const AppSettings &appSettings()
{
    return currentSettings();
}

// Assigns in place: a reference obtained earlier from appSettings() shows the new values from here
// on.
void setAppSettings(const AppSettings &settings)
{
    currentSettings() = settings;
}
