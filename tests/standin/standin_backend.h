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

// ---- Accounts, sessions and the family's administration (standin_auth.cpp,
// standin_family.cpp) ----

// One user's membership of a family.
struct Member {
    QString keyUser;
    bool admin = false;
    bool isActive = false;
};

struct Family {
    QString keyFamily;
    QString defaultLanguage = QStringLiteral("en");
    QList<Member> members;
    QString inheritanceKey;     // the combined hash of the two inheritance keys; "" when none
    QString inheritanceKeyUser; // the member who generated them
    QString dateCreated;
    QString dateLastUpdate;

    Member *member(const QString &keyUser);
    const Member *member(const QString &keyUser) const;
    Json toJson() const; // the family record as the service sends it
};

// A user of a family. An account without a password hash belongs to a member
// whom an administrator added and who has not registered yet.
struct Account {
    QString keyUser;
    QString keyFamily;
    QString name;
    QString email;
    Json avatar = Json{{"keyImage", ""}, {"keyImageThumbnail", ""}};
    QString personalinfo;
    QString dateCreated;
    QString dateLastUpdate;
    QByteArray passwordHash; // Argon2id, encoded form

    // The authenticator second factor: the raw secret, the SHA-256 of each
    // unused recovery code, and a secret (with its codes) handed out by a
    // set-up that its first valid code has not confirmed yet.
    QByteArray totpSecret;
    QList<QByteArray> recoveryCodeHashes;
    QByteArray pendingTotpSecret;
    QList<QByteArray> pendingRecoveryCodeHashes;
    qint64 lastTotpStep = -1; // the last 30-second step accepted: a code works once

    bool registered() const { return !passwordHash.isEmpty(); }
    bool hasSecondFactor() const { return !totpSecret.isEmpty(); }
    Json toJson() const; // the user record as the service sends it
};

// A signed-in session, found by its bearer token.
struct Session {
    QByteArray token;
    QByteArray sessionSecret;
    QString keyUser;
    QString keyFamily;
    // False while a member who has an authenticator has not given a code
    // (or a recovery code) since the sign-in.
    bool secondFactorDone = true;
    qint64 expires = 0; // seconds since the epoch
};

// A message the service would have e-mailed. `code` is the e-mailed code
// (sign-in code, export download code), `link` the e-mailed link (password
// reset); `kind` is "sign-in code", "password reset", "invitation" or
// "family export".
struct Mail {
    QString to;
    QString kind;
    QString code;
    QString link;
};

struct EmailCodeChallenge {
    QString key;
    QString keyUser;
    QByteArray codeHash;
    qint64 expires = 0;
    int failures = 0;
};

struct PasswordResetTicket {
    QByteArray tokenHash;
    QString keyUser;
    qint64 expires = 0;
};

struct FamilyExport {
    QString keyFamily;
    qint64 requested = 0;
    QByteArray codeHash;
    int failures = 0;
    QStringList fileKeys; // the archives, stored with the other files
};

// ---- Documents, assistant, tasks, vault and jobs (standin_docs.cpp and
// the files beside it) ----

// A job the stand-in runs: its steps appear one per `FamilyData::jobStepMs`
// after `startedMs`; when the last one is out, its result is written (the
// document's extracted fields, or the events found).
struct JobState {
    Json record;        // the job as "getJob" answers it
    QStringList labels; // the label of every step, in order
    qint64 startedMs = 0;
    int reported = 0;   // steps written into record["progress"] so far
    bool finished = false;
    Json events;        // for "FINDEVENTS": the TaskEventModel once finished
};

struct FamilyData {
    // ---- accounts, sessions and administration ----
    QString accessCode; // the client access code that the guest calls must carry
    QHash<QString, Account> accounts; // by keyUser
    QHash<QString, Family> families;  // by keyFamily
    QHash<QByteArray, Session> sessions; // by bearer token
    QList<Mail> outbox;
    QList<EmailCodeChallenge> emailCodes;
    QList<PasswordResetTicket> resetTickets;
    QList<Json> filterItems;    // FilterItemModel records of every family
    QList<Json> userKeyPersons; // UserKeyPersonModel records of every family
    QList<Json> familyLogs;     // FamilyLogModel records, oldest first
    QList<Json> contactMessages;
    QList<FamilyExport> exports;
    // Person links posted for a member who is being created (empty
    // "keyUser"): who posted each, and when.
    QHash<QString, std::pair<QString, qint64>> pendingLinkOwners;
    // ---- end of accounts, sessions and administration ----


    // The published version file served at "/assets/download/config_windows.json";
    // a discarded or null value answers 404.
    Json versionFile = Json(nullptr);
    // The family's documents, as the backend writes them.
    QList<Json> docs;
    // The stamp of the last change of the documents, sent as a JSON string.
    QString lastDocUpdated;
    // Stored pictures and PDFs by key.
    QHash<QString, StoredFile> files;

    // ---- documents, assistant, tasks, vault and jobs ----
    // Favourite flags (DocUserFavoriteModel objects).
    QList<Json> favorites;
    // Stored conversations of the assistant (ChatModel objects).
    QList<Json> chats;
    // The families' tasks (TaskModel objects).
    QList<Json> tasks;
    // Vault entries, kept exactly as the client sent them (only an empty
    // "keyPwd" is filled in).
    QList<Json> pwds;
    // Document analyses and event searches, advanced when they are read.
    QList<JobState> jobs;
    // How long each step of a job takes; 0 finishes a job at its first read.
    qint64 jobStepMs = 1500;
    int nextJobId = 1000;
    // ---- end of documents, assistant, tasks, vault and jobs ----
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
    // Adds COUNT generated tasks to the demo family (after seedDemo): a
    // family with years of tasks, for trying the task list at scale.
    void seedGeneratedTasks(int count);

    // ---- Documents, assistant, tasks, vault and jobs ----
    // The clock of jobs and document stamps, in milliseconds since the epoch.
    void setJobClock(std::function<qint64()> nowMs);
    // How long each step of a job takes (0: jobs finish at their first read).
    void setJobStepMs(qint64 ms);
    // Biggest picture and PDF that the uploads accept.
    static constexpr qsizetype maxUploadBytes = 12 * 1024 * 1024;
    // The demo administrator's personal key, as the personal-key screen
    // imports it: the security key (16 bytes) and the secret phrase. Her
    // vault's secret fields are encrypted with the key derived from them.
    static QByteArray demoSecurityKey();
    static QString demoPhrase();
    // The demo family's two inheritance keys (16 bytes each), in the order
    // their hash was registered.
    static QList<QByteArray> demoInheritanceKeys();
    // ---- end of documents, assistant, tasks, vault and jobs ----

    // ---- Accounts, sessions and administration (standin_auth.cpp) ----

    // The access code that the guest calls must carry; by default the
    // client's default access code.
    static QString defaultAccessCode();
    void setAccessCode(const QString &code);
    QString accessCode();

    // The session of the request's bearer token; none when the token is
    // unknown or expired. Routes answer invalidSession() then.
    std::optional<Session> sessionFor(const RecordedRequest &request);
    // What the service answers a request without a valid session: "[MSG013]"
    // inside a 200.
    static Reply invalidSession();
    // Whether the session's member is an active administrator of its family.
    bool isActiveAdmin(const Session &session);
    // The persons ("keyFilter" of "persons" list items) whose documents the
    // session's member is limited to; empty when the member sees everything
    // (administrators, and members without person links).
    QStringList personRestrictions(const Session &session);

    // A new family, and a member of it; `password` "" adds a member who has
    // not registered yet. Return the new keys.
    QString addFamily(const QString &defaultLanguage = QStringLiteral("en"), const QString &keyFamily = {});
    QString addMember(const QString &keyFamily, const QString &name, const QString &email, const QString &password,
                      bool admin, bool active, const QString &keyUser = {});
    // Opens a session for a registered member as a password sign-in would
    // (without asking for the second factor); none for an unknown address.
    std::optional<Session> openSessionFor(const QString &email);

    // The messages that would have been e-mailed, oldest first, and the last
    // one to an address (any case).
    QList<Mail> mails();
    std::optional<Mail> lastMailTo(const QString &email);
    // Called on the server's thread for every message as it is "sent".
    void setMailObserver(std::function<void(const Mail &)> observer);
    // Called on the server's thread for every contact message it gets (the
    // body as sent).
    void setContactObserver(std::function<void(const Json &)> observer);

    // Sets a new password through the ticket of an e-mailed reset link (the
    // last segment of the link). False for an unknown or expired ticket or a
    // password that the service refuses.
    bool completePasswordReset(const QString &ticket, const QString &newPassword);

    // The six-digit authenticator code (RFC 6238: HMAC-SHA1, 30-second steps)
    // of a secret at a moment, and the secret's Base32 text form.
    static QString totpCode(const QByteArray &secret, qint64 unixSeconds);
    static QString base32Encode(const QByteArray &bytes);
    static QByteArray base32Decode(const QString &text);
    // The code of an account's active (or, when `pending`, its unconfirmed)
    // authenticator secret at the stand-in's current time.
    QString currentTotpCode(const QString &email, bool pending = false);

    // Demo accounts, as seedDemo() makes them.
    static constexpr const char *demoAdminEmail = "ana@demo-family.test";
    static constexpr const char *demoPassword = "Hearth-2026";

private:
    void registerRoutes();

    // ---- accounts, sessions and administration ----
    void registerAuthRoutes();
    void registerFamilyRoutes();
    void seedDemoAccounts();
    void seedDemoInheritance(FamilyData &d);
    qint64 now() const { return m_now(); }
    QString nowText() const;
    static bool acceptablePassword(const QString &password);
    static bool acceptableEmail(const QString &email);
    static QString newKey(const char *prefix);
    static QString randomText(int length); // letters and digits that do not read alike
    static QByteArray passwordHash(const QString &password);
    static bool passwordMatches(const QByteArray &encoded, const QString &password);
    Session *findSession(const RecordedRequest &request);
    Reply signedIn(const Account &account, bool askSecondFactor, const QString &msg);
    Account *accountByEmail(const QString &email);
    Session openSession(const Account &account, bool secondFactorDone);
    void dropSessionsOf(const QString &keyUser, const QByteArray &except = {});
    void sendMail(Mail mail);
    bool accessCodeMatches(const Json &body) const;
    bool checkTotp(Account &account, bool pending, const QString &code);
    void removeAccount(const QString &keyUser, const QString &transferDocsTo);
    void removeFamily(const QString &keyFamily);
    QString storeExportArchive(const Family &family);

    Reply signInEmailPwd(const RecordedRequest &);
    Reply checkemail(const RecordedRequest &);
    Reply registerAccount(const RecordedRequest &);
    Reply sendOTPCode(const RecordedRequest &);
    Reply signInOTPCode(const RecordedRequest &);
    Reply forgotEmailPassword(const RecordedRequest &);
    Reply checkInheritanceKey(const RecordedRequest &);
    Reply refreshToken(const RecordedRequest &);
    Reply getCodeOTPGoogle(const RecordedRequest &);
    Reply chekCodeOTPGoogle(const RecordedRequest &, const QString &code);
    Reply chekRecoveryCodeOTP(const RecordedRequest &, const QString &code);
    Reply deleteCodeOTPGoogle(const RecordedRequest &, const QString &code);
    Reply checkCodeOTPGoogle(const RecordedRequest &);
    Reply resetPasswordPage(const RecordedRequest &, const QString &ticket);

    Reply getUser(const RecordedRequest &);
    Reply getFamily(const RecordedRequest &);
    Reply getUsers(const RecordedRequest &);
    Reply getFilterItems(const RecordedRequest &);
    Reply getUserKeyPersons(const RecordedRequest &);
    Reply getFamilyLogs(const RecordedRequest &);
    Reply isUserAuthenticated(const RecordedRequest &, const QString &keyUser);
    Reply postFilterItem(const RecordedRequest &);
    Reply deleteFilterItem(const RecordedRequest &, const QString &keyFilter);
    Reply postUserKeyPerson(const RecordedRequest &);
    Reply deleteUserKeyPerson(const RecordedRequest &, const QString &key);
    Reply postUser(const RecordedRequest &);
    Reply deleteUser(const RecordedRequest &, const QString &keyUser, const QString &transfer);
    Reply sendInvitation(const RecordedRequest &, const QString &keyUser);
    Reply changePassword(const RecordedRequest &, const QString &secret, const QString &oldPwd, const QString &newPwd);
    Reply deleteAccount(const RecordedRequest &);
    Reply setInheritanceKey(const RecordedRequest &);
    Reply clearInheritanceKey(const RecordedRequest &);
    Reply requestFamilyExport(const RecordedRequest &);
    Reply checkRequestFamilyCode(const RecordedRequest &);
    Reply postFamilyLog(const RecordedRequest &);
    Reply contactUsWeb(const RecordedRequest &);

    std::function<void(const Mail &)> m_mailObserver;
    std::function<void(const Json &)> m_contactObserver;
    // ---- end of accounts, sessions and administration ----

    // ---- documents, assistant, tasks, vault and jobs ----
    void registerDocRoutes();
    void seedDemoDocs(FamilyData &d);
    // Drops a member's favourite flags, conversations and vault entries, or
    // (`keyUser` "") everything of the family's tasks, jobs and the above.
    void dropMemberDocData(const QString &keyFamily, const QString &keyUser);
    qint64 nowMs() const { return m_nowMs(); }
    QString nowIso() const;
    void touchDocs(); // stamps the family's last document change
    Json *findDoc(const QString &keyDoc);
    // Whether the session's member sees the document: same family, private
    // documents to their author only, and person restrictions.
    bool canSee(const Session &session, const Json &doc);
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
    QString startJob(const Session &session, const QString &keyDoc, const QString &type, const QStringList &labels);
    void advanceJobs();
    void finishJob(JobState &job);
    Reply findAllEvents2(const RecordedRequest &, const QString &keyDoc);
    Reply getTaskJob(const RecordedRequest &, const QString &key);
    Reply getJob(const RecordedRequest &, const QString &keyJob);
    std::function<qint64()> m_nowMs;
    // ---- end of documents, assistant, tasks, vault and jobs ----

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
