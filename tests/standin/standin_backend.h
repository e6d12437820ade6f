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
#include <optional>

namespace standin {

struct StoredFile {
    QByteArray bytes;
    QByteArray contentType;
    QString name;
};

// A job the stand-in runs: its steps appear one per `FamilyData::jobStepMs`
// after `startedMs`; when the last one is out, its result is written (the
// document's extracted fields, or the events found).
struct JobState {
    Json record;        // the job as "getJob" answers it, without "progress"
    QStringList labels; // the label of every step, in order
    qint64 startedMs = 0;
    int reported = 0;   // steps written into record["progress"] so far
    bool finished = false;
    Json events;        // for "FINDEVENTS": the TaskEventModel once finished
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

    // --- Documents, assistant, tasks, vault and jobs ---
    // Favourite flags (DocUserFavoriteModel objects).
    QList<Json> favorites;
    // Stored conversations of the assistant (ChatModel objects).
    QList<Json> chats;
    // The family's tasks (TaskModel objects).
    QList<Json> tasks;
    // Vault entries, kept exactly as the client sent them (only an empty
    // "keyPwd" is filled in).
    QList<Json> pwds;
    // Document analyses and event searches, advanced when they are read.
    QList<JobState> jobs;
    // How long each step of a job takes; 0 finishes a job at its first read.
    qint64 jobStepMs = 1500;
    int nextJobId = 1000;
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

    // --- Documents, assistant, tasks, vault and jobs ---
    // The clock of jobs and stamps, in milliseconds since the epoch.
    void setJobClock(std::function<qint64()> nowMs);
    // How long each step of a job takes (0: jobs finish at their first read).
    void setJobStepMs(qint64 ms);
    // Biggest picture and PDF that the uploads accept.
    static constexpr qsizetype maxUploadBytes = 12 * 1024 * 1024;
    // The demo member's personal key, as the personal-key screen imports it:
    // the security key (16 bytes) and the secret phrase. The demo vault's
    // secret fields are encrypted with the key derived from them.
    static QByteArray demoSecurityKey();
    static QString demoPhrase();

    // Who a request comes from.
    struct Caller {
        QString keyUser;
        QString keyFamily;
        bool administrator = false;
    };
    // Makes `token` a valid bearer token of that member (used until the
    // accounts of the stand-in hand out tokens themselves).
    void addSession(const QByteArray &token, const Caller &caller);

private:
    void registerRoutes();

    Reply versionFile(const RecordedRequest &);
    Reply getDocs(const RecordedRequest &);
    Reply getLastDocUpdated(const RecordedRequest &);
    Reply getImagePdf(const RecordedRequest &, const QString &key);
    Reply media(const RecordedRequest &, const QString &key);

    QByteArray linkSignature(const QString &fileKey, qint64 expires) const;

    // --- Documents, assistant, tasks, vault and jobs ---
    void registerDocRoutes();
    // The member of the request's bearer token; none when it names no session.
    std::optional<Caller> callerOf(const RecordedRequest &request) const;
    // What the service answers a request whose session is invalid.
    static Reply invalidSession();
    qint64 nowMs() const { return m_nowMs(); }
    QString nowIso() const;
    void touchDocs(); // stamps the family's last document change
    Json *findDoc(const QString &keyDoc);
    bool canSee(const Caller &caller, const Json &doc) const;

    // standin_docs.cpp
    Reply getDocsArchived(const RecordedRequest &);
    Reply getDocFavoriteByUser(const RecordedRequest &);
    Reply postDocFavorite(const RecordedRequest &);
    Reply postDocNew2(const RecordedRequest &);
    Reply postDocEdit2(const RecordedRequest &, const QString &reanalyse);
    Reply deleteDoc(const RecordedRequest &, const QString &keyDoc);
    Reply setDocArchive(const RecordedRequest &, const QString &keyDoc);
    Reply postNewMessage(const RecordedRequest &);
    Reply postImage(const RecordedRequest &);
    Reply postPdf(const RecordedRequest &);
    QString storeImage(const QByteArray &bytes, const QByteArray &contentType, const QString &name, QString *thumbKey);
    // standin_chat.cpp
    Reply askDoc(const RecordedRequest &);
    Reply getChats(const RecordedRequest &);
    Reply deleteChat(const RecordedRequest &, const QString &key);
    // standin_tasks.cpp
    Reply getTasks(const RecordedRequest &);
    Reply postTask(const RecordedRequest &);
    Reply deleteTask(const RecordedRequest &, const QString &keyTask);
    // standin_vault.cpp
    Reply getPwds(const RecordedRequest &);
    Reply postPwd(const RecordedRequest &);
    Reply deletePwd(const RecordedRequest &, const QString &keyPwd);
    // standin_jobs.cpp
    QString startJob(const Caller &caller, const QString &keyDoc, const QString &type, const QStringList &labels);
    void advanceJobs();
    void finishJob(JobState &job);
    Reply findAllEvents2(const RecordedRequest &, const QString &keyDoc);
    Reply getTaskJob(const RecordedRequest &, const QString &key);
    Reply getJob(const RecordedRequest &, const QString &keyJob);
    // standin_demo.cpp
    void seedDemoDocs(FamilyData &d);

    Server m_server;
    FamilyData m_data;
    QByteArray m_linkSecret;
    std::function<qint64()> m_now;
    std::function<qint64()> m_nowMs;
    QHash<QByteArray, Caller> m_sessions;
};

} // namespace standin
