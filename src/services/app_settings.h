#pragma once

// Where the application finds the backend: the API base address, the
// product web site address (the published update file lives there), the
// client access code sent by the calls made before sign-in, and the host
// name that the connectivity test resolves.
//
// They come from the defaults below, then the configuration file
// "hearthbox.ini" beside the executable, then the environment variables
// HEARTHBOX_API_BASE, HEARTHBOX_WEB_BASE, HEARTHBOX_ACCESS_CODE,
// HEARTHBOX_CONNECTIVITY_HOST, HEARTHBOX_REQUEST_TIMEOUT and
// HEARTHBOX_REQUEST_DEADLINE, which win over the file.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct AppSettings {
    // An absolute https address of scheme and host (and port), no trailing
    // "/". Plain http is accepted for this machine only (localhost,
    // 127.0.0.0/8, ::1), where the stand-in backend runs.
    QString apiBase;
    // An absolute https address without a trailing "/"; may hold a path.
    QString webBase;
    // 36 characters: lower-case hexadecimal digits in groups 8-4-4-4-12.
    QString accessCode;
    // A host name (or address) that the connectivity test resolves.
    QString connectivityHost;
    // A request that receives no byte for this many seconds ends as no
    // connection; a transfer that keeps receiving is never cut.
    int requestTimeoutSeconds = 30;
    // A call to the service that has not ended this many seconds after it
    // was sent ends as no connection, even while bytes still come (a reply
    // that trickles would otherwise hold a connection for ever). Downloads
    // of stored files keep only the silence rule above.
    int requestDeadlineSeconds = 300;

    static AppSettings defaults();
};

struct AppSettingsLoad {
    AppSettings settings;
    // One sentence per malformed value or unreadable file; names the
    // variable or key, never the value.
    QStringList problems;
    bool ok() const { return problems.isEmpty(); }
};

// The configuration file's place: "hearthbox.ini" beside the executable.
QString defaultSettingsFilePath();

// Reads the file (when it exists) and the environment over the defaults and
// checks every value. A malformed value keeps its default and is reported.
AppSettingsLoad loadAppSettings(const QString &filePath, const QProcessEnvironment &env);

// The settings of the run: the defaults until setAppSettings() is called.
// Read on the UI thread only.
const AppSettings &appSettings();
void setAppSettings(const AppSettings &settings);
