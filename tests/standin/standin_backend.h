#pragma once

// The stand-in backend: a family's data in memory and the routes that serve
// it, over the HTTP server of standin_server.h.
//
// Every route is registered in one place, Backend::registerRoutes()
// (standin_backend.cpp); a new endpoint is one more line there and one
// handler. Tests reach the data through withData(), which takes the same lock
// that route handlers run under.

#include "standin/standin_server.h"

#include <QHash>

#include <functional>

namespace standin {

struct StoredFile {
    QByteArray bytes;
    QByteArray contentType;
    QString name;
};

struct FamilyData {
    // The published version file served at "/assets/download/config_windows.json";
    // a discarded or null value answers 404.
    Json versionFile = Json(nullptr);
    // The family's documents, as the backend writes them.
    QList<Json> docs;
    // The stamp of the last change of the documents, sent as a JSON string.
    QString lastDocUpdated;
    // Stored pictures and PDFs by key.
    QHash<QString, StoredFile> files;
};

class Backend {
public:
    Backend();
    ~Backend();

    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    void stop();

    Server &server() { return m_server; }
    QString baseUrl() const { return m_server.baseUrl(); }

    template <typename F>
    auto withData(F &&f)
    {
        std::lock_guard guard(m_server.dataLock());
        return f(m_data);
    }

    // The clock of signed links, in seconds since the epoch.
    void setClock(std::function<qint64()> nowSeconds);
    // How long a signed media link stays valid.
    static constexpr qint64 linkLifetimeSeconds = 600;

    // A signed link to a stored file, valid for linkLifetimeSeconds from now.
    QString signedLink(const QString &fileKey);

    // A small demo family: a version file, documents with pictures and a PDF.
    void seedDemo();

private:
    void registerRoutes();

    Reply versionFile(const RecordedRequest &);
    Reply getDocs(const RecordedRequest &);
    Reply getLastDocUpdated(const RecordedRequest &);
    Reply getImagePdf(const RecordedRequest &, const QString &key);
    Reply media(const RecordedRequest &, const QString &key);

    QByteArray linkSignature(const QString &fileKey, qint64 expires) const;

    Server m_server;
    FamilyData m_data;
    QByteArray m_linkSecret;
    std::function<qint64()> m_now;
};

} // namespace standin
