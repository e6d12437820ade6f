#pragma once

// The signed-in calls under "/api/app/". A service object is made for each
// use and keeps nothing between calls; every call tests connectivity first,
// sends the bearer token of the session store, and returns its failure value
// instead of failing. Messages are translated with the AppService catalogue
// in the store's UI language.
//
// Each endpoint is one method here and one line in app_service.cpp over the
// result kinds of api_calls.h.

#include "models/api_models.h"
#include "models/chat_models.h"
#include "models/contact_model.h"
#include "models/doc_model.h"
#include "models/export_models.h"
#include "models/family_models.h"
#include "models/job_models.h"
#include "models/pwd_model.h"
#include "models/task_models.h"
#include "services/api_calls.h"

#include <QCoroTask>

class AppService {
public:
    AppService();
    // Calls that `owner` (a screen) waits for: when it is destroyed, its
    // reads still under way are dropped and free their connection, and so
    // are its changes not sent yet, which are never sent; a change that has
    // gone out is awaited no longer than the silence time-out.
    explicit AppService(QObject *owner);
    // Calls that nobody waits for (the activity log's entry): each ends
    // within the silence time-out, however its reply comes.
    static AppService unattended();
    // A read that `owner` repeats on a timer (a job's status), or waits for
    // but must not be held by (the start's reads): it ends with its owner,
    // and within the silence time-out however its reply comes
    // (api::Endpoint::repeated).
    static AppService repeatedReadOf(QObject *owner);
    // The same calls, belonging to `session` (a change's, fixed at the
    // member's press): once it has ended they send nothing and tell nothing.
    AppService inSession(api::SessionMark session) const;
    // The start's reads that check the stored session (the family and the
    // member): as repeatedReadOf, and a reply saying that the session is not
    // known is read as any other, for the start to show the guest screen
    // (api::ServiceContext::endsRefusedSession).
    static AppService sessionCheckOf(QObject *owner);

    // The keys of `text` replaced by their AppService texts in the UI
    // language of the session store.
    QString translate(const QString &text) const;
    // The one text of a failed call for every screen: "No Internet
    // connection." when nothing reached the service, else the server-error
    // text (api::ServiceContext::failureText), in the UI language.
    QString failureText(api::Failure failure) const;
    // The connectivity check before an action that sends: the no-connection
    // text when there is no connection, else an empty text. Never fails.
    QCoro::Task<QString> offlineText() const;

    // Reloads the documents into the session store: the list, the update
    // stamp when one came, and the processing marker cleared. When the list
    // cannot be read the store keeps the documents it has (an empty list
    // would show an empty vault as true) and the result says why.
    QCoro::Task<api::ListResult<DocModel>> refreshDocs() const;

    // The documents as the service held them at a known update stamp: every
    // documents read of the session (`getDocsChecked`) made once an update
    // stamp had come back is kept with that stamp, since the list it read is
    // at least as new as the stamp. While the service's stamp is still that
    // one, no document changed there since, and the list is what it holds.
    // Nothing before such a read, or from another session.
    struct DocsAtStamp {
        QString stamp;
        QList<DocModel> docs;
    };
    static std::optional<DocsAtStamp> docsAtStamp();
    // The update stamp, then the documents (so that they are kept with it).
    struct StampedDocs {
        QString stamp;
        api::ListResult<DocModel> docs;
    };
    QCoro::Task<StampedDocs> getStampThenDocs() const;

    // Documents.
    QCoro::Task<QList<DocModel>> getDocs() const;
    // The same list, telling a failure from an empty list.
    QCoro::Task<api::ListResult<DocModel>> getDocsChecked() const;
    QCoro::Task<QString> getLastDocUpdated() const;
    QCoro::Task<ApiMessageModel> deleteDoc(const QString &keyDoc) const;
    // The same, and how the call ended (dropped unsent, Failure::Unknown: the
    // document may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteDocChecked(const QString &keyDoc) const;

    // ---- the family, members, lists and administration (app_service_family.cpp) ----

    QCoro::Task<UserModel> getUser() const;     // the empty user (empty keyUser) on failure
    QCoro::Task<FamilyModel> getFamily() const; // the empty family (empty keyFamily) on failure
    // The same, telling a failed call from a refused session (an answer
    // without the record).
    QCoro::Task<api::Checked<UserModel>> getUserChecked() const;
    QCoro::Task<api::Checked<FamilyModel>> getFamilyChecked() const;
    QCoro::Task<QList<UserModel>> getUsers() const;
    // The same list, telling a failure from an empty list.
    QCoro::Task<api::ListResult<UserModel>> getUsersChecked() const;
    QCoro::Task<QList<FilterItemModel>> getFilterItems() const;
    QCoro::Task<QList<UserKeyPersonModel>> getUserKeyPersons() const;
    QCoro::Task<QList<FamilyLogModel>> getFamilyLogs() const;
    // The lists and the log, telling a failure from an empty list.
    QCoro::Task<api::ListResult<FilterItemModel>> getFilterItemsChecked() const;
    QCoro::Task<api::ListResult<FamilyLogModel>> getFamilyLogsChecked() const;
    QCoro::Task<api::ListResult<UserKeyPersonModel>> getUserKeyPersonsChecked() const;
    // Reload the members, or the lists, into the session store. A list that
    // cannot be read leaves the store's list in place, marked as failed with
    // the reason (MemoryDataProvider::usersFailure / filterItemsFailure),
    // and the result says why.
    QCoro::Task<api::ListResult<UserModel>> refreshUsers() const;
    QCoro::Task<api::ListResult<FilterItemModel>> refreshFilterItems() const;
    // Whether that member has registered an account; false on any failure.
    QCoro::Task<bool> isUserAuthenticated(const QString &keyUser) const;
    // The same check; nullopt when it could not be made.
    QCoro::Task<std::optional<bool>> isUserAuthenticatedChecked(const QString &keyUser) const;

    // An empty keyFilter creates the entry.
    QCoro::Task<ApiMessageModel> postFilterItem(const FilterItemModel &item) const;
    // The same, and how the call ended (a lost reply: it may have been made).
    QCoro::Task<api::Checked<ApiMessageModel>> postFilterItemChecked(const FilterItemModel &item) const;
    QCoro::Task<ApiMessageModel> deleteFilterItem(const QString &keyFilter) const;
    // The same, and how the call ended (a lost reply: it may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteFilterItemChecked(const QString &keyFilter) const;
    QCoro::Task<ApiMessageModel> postUserKeyPerson(const UserKeyPersonModel &link) const;
    QCoro::Task<ApiMessageModel> deleteUserKeyPerson(const QString &keyUserKeyPerson) const;
    // The same two, saying how the call ended.
    QCoro::Task<api::Checked<ApiMessageModel>> postUserKeyPersonChecked(const UserKeyPersonModel &link) const;
    QCoro::Task<api::Checked<ApiMessageModel>> deleteUserKeyPersonChecked(const QString &keyUserKeyPerson) const;
    // Creates (empty keyUser) or changes a member. The body holds
    // "administrator", "isActive", then "user", whose two dates are the
    // moment of sending.
    QCoro::Task<ApiMessageModel> postUser(bool isActive, bool administrator, const UserModel &user) const;
    // The same, and how the call ended (a lost reply: it may have been saved).
    QCoro::Task<api::Checked<ApiMessageModel>> postUserChecked(bool isActive, bool administrator,
                                                               const UserModel &user) const;
    // The same with the member's record as a save built it (RecordBody): its
    // keys as they are, after the two dates of the moment of sending.
    QCoro::Task<api::Checked<ApiMessageModel>> postUserChecked(bool isActive, bool administrator,
                                                               const Json &user) const;
    // `transferDocs`: the member's documents pass to the administrator who
    // deletes the member, rather than being deleted with the member.
    QCoro::Task<ApiMessageModel> deleteUser(const QString &keyUser, bool transferDocs) const;
    QCoro::Task<ApiMessageModel> sendInvitation(const QString &keyUser) const;
    // The same two, saying how the call ended (a lost reply: it may have
    // been done).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteUserChecked(const QString &keyUser, bool transferDocs) const;
    QCoro::Task<api::Checked<ApiMessageModel>> sendInvitationChecked(const QString &keyUser) const;

    // Sends the session secret, the current and the new password as three
    // path segments, in that order.
    QCoro::Task<ApiMessageModel> changePassword(const QString &newPassword, const QString &oldPassword,
                                                const QString &sessionSecret) const;
    // The same, and how the call ended (a lost reply: it may have been changed).
    QCoro::Task<api::Checked<ApiMessageModel>> changePasswordChecked(const QString &newPassword,
                                                                     const QString &oldPassword,
                                                                     const QString &sessionSecret) const;
    QCoro::Task<ApiMessageModel> deleteAccount() const;
    // The same, and how the call ended (a lost reply: it may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteAccountChecked() const;
    // The combined hash of the two new keys and the member who generated
    // them; carries the client access code along with the bearer token.
    QCoro::Task<ApiMessageModel> setInheritanceKey(const QString &inheritanceKey1, const QString &keyUser) const;
    QCoro::Task<ApiMessageModel> clearInheritanceKey() const;
    // The same two, saying how the call ended.
    QCoro::Task<api::Checked<ApiMessageModel>> setInheritanceKeyChecked(const QString &inheritanceKey1,
                                                                        const QString &keyUser) const;
    QCoro::Task<api::Checked<ApiMessageModel>> clearInheritanceKeyChecked() const;
    // The service prepares the export and later e-mails a code for it.
    QCoro::Task<ApiMessageModel> requestFamilyExport() const;
    // The same, and how the call ended (a lost reply: it may have been asked).
    QCoro::Task<api::Checked<ApiMessageModel>> requestFamilyExportChecked() const;
    // The archives of the export of that code. The typed code is sent
    // trimmed and in upper case. On failure: error true, the translated
    // failure text, no archives.
    QCoro::Task<RequestFamilyZipFiles> checkRequestFamilyCode(const QString &code) const;

    // One activity record of the store's current family and member, dated
    // now. Its reply message is not translated. Callers do not wait for it:
    // they use logActivity().
    QCoro::Task<ApiKeyMessageModel> postFamilyLog(const QString &actionName, const QString &category,
                                                  const QString &keyDoc) const;
    // Starts postFamilyLog and returns at once; its result is dropped.
    static void logActivity(const QString &actionName, const QString &category, const QString &keyDoc = {});
    // "message_sent" (status 200), "statusCode: " and the status (another
    // status), "error_no_internet" (no connection, nothing sent),
    // "not_sent" (the owner went before the message went out: never sent),
    // "result_unknown" (it went out and its answer was lost) or the text of
    // the error that ended the exchange. The reply body is not read.
    QCoro::Task<QString> contactUsWeb(const ContactUsModel &form) const;
    // The same text, and how the call ended: done only when answered 200 in
    // full; a reply cut short after its status is a result not known.
    QCoro::Task<api::Checked<QString>> contactUsWebChecked(const ContactUsModel &form) const;

    // ---- end of the family, members, lists and administration ----

    // ---- documents, assistant, tasks, vault and jobs (app_service_docs.cpp) ----

    // Lists: the records read before a failure; nothing translated.
    QCoro::Task<QList<DocModel>> getDocsArchived() const;
    QCoro::Task<api::ListResult<DocModel>> getDocsArchivedChecked() const; // tells a failure from an empty archive
    QCoro::Task<QList<DocUserFavoriteModel>> getDocFavoriteByUser() const; // the signed-in member's flags
    QCoro::Task<api::ListResult<DocUserFavoriteModel>> getDocFavoriteByUserChecked() const;
    QCoro::Task<QList<ChatModel>> getChats() const;
    QCoro::Task<api::ListResult<ChatModel>> getChatsChecked() const; // tells a failure from no conversation
    // Every readable task of the answer; an unreadable one is left out.
    QCoro::Task<QList<TaskModel>> getTasks() const;
    QCoro::Task<api::ListResult<TaskModel>> getTasksChecked() const; // tells a failure from an empty list
    QCoro::Task<QList<PwdModel>> getPwds() const; // values still encrypted
    // The same list, telling a failure (an unreadable entry included) from
    // an empty vault.
    QCoro::Task<api::ListResult<PwdModel>> getPwdsChecked() const;

    // `key`: the stored flag record's key.
    QCoro::Task<ApiKeyMessageModel> postDocFavorite(const DocUserFavoriteModel &favorite) const;
    // The same, and how the call ended (Failure::Unknown: the flag may have
    // been stored).
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postDocFavoriteChecked(const DocUserFavoriteModel &favorite) const;
    // `key`: the key of the analysis job that the service starts.
    QCoro::Task<ApiKeyMessageModel> postDocNew2(const DocModel &doc) const;
    // The same, and how the call ended (Failure::Unknown: the document may
    // have been made).
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postDocNew2Checked(const DocModel &doc) const;
    QCoro::Task<ApiKeyMessageModel> postDocEdit2(const DocModel &doc) const;
    // The same, and how the call ended (Failure::Unknown: the change may
    // have been saved).
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postDocEdit2Checked(const DocModel &doc) const;
    // The same with the document as a save built it (RecordBody), sent as it is.
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postDocEdit2Checked(const Json &doc) const;
    // Switches the document between archived and not archived.
    QCoro::Task<ApiMessageModel> setDocArchive(const QString &keyDoc) const;
    QCoro::Task<api::Checked<ApiMessageModel>> setDocArchiveChecked(const QString &keyDoc) const;
    // Adds a note to a document.
    QCoro::Task<ApiMessageModel> postNewMessage(const QString &keyDoc, const QString &keyDocAI,
                                                const QString &newMessage) const;
    // The same, and how the call ended (Failure::Unknown: the note may have
    // been added).
    QCoro::Task<api::Checked<ApiMessageModel>> postNewMessageChecked(const QString &keyDoc, const QString &keyDocAI,
                                                                     const QString &newMessage) const;
    // One file each. On any failure, no connection included: error true and
    // every text "".
    QCoro::Task<ApiPostImageModel> postImage(const QByteArray &bytes, const QString &fileName) const;
    // The same, and how the call ended (a lost reply: it may have been stored).
    QCoro::Task<api::Checked<ApiPostImageModel>> postImageChecked(const QByteArray &bytes,
                                                                  const QString &fileName) const;
    QCoro::Task<ApiPostPDFModel> postPdf(const QByteArray &bytes, const QString &fileName) const;
    // `key`: a signed link to the stored picture or PDF, fetched without headers.
    QCoro::Task<ApiKeyMessageModel> getImageOrPdf(const QString &key) const;

    // One question in one conversation; an empty `categoriesKey` asks over
    // all documents. The service keeps the question and its answer in the
    // conversation, so the question is sent once. On failure the empty
    // answer with error true and the translated "[NO_INTERNET]",
    // "[RESULT_UNKNOWN]" (the answer was lost: the exchange may be stored)
    // or "[SERVER_ERROR]".
    QCoro::Task<AIResponseModel> askDoc(const QStringList &categoriesKey, const QString &keyDocAskChat,
                                        const QString &question) const;
    // The same, and how the call ended.
    QCoro::Task<api::Checked<AIResponseModel>> askDocChecked(const QStringList &categoriesKey,
                                                             const QString &keyDocAskChat, const QString &question) const;
    QCoro::Task<ApiMessageModel> deleteChat(const QString &keyDocAskChat) const;
    // The same, and how the call ended (Failure::Unknown: it may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteChatChecked(const QString &keyDocAskChat) const;

    // Creates or changes a task; the task as stored, or the empty task (empty
    // keyTask) when it was not stored.
    QCoro::Task<TaskModel> postTask(const TaskModel &task) const;
    // The same, with the failure text when the call failed.
    QCoro::Task<api::Checked<TaskModel>> postTaskChecked(const TaskModel &task) const;
    // The same with the task as a save built it (RecordBody), sent as it is.
    QCoro::Task<api::Checked<TaskModel>> postTaskChecked(const Json &task) const;
    QCoro::Task<ApiMessageModel> deleteTask(const QString &keyTask) const;
    // The same, and how the call ended (Failure::Unknown: it may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deleteTaskChecked(const QString &keyTask) const;
    // `key`: the key of the event-analysis job that the service starts.
    QCoro::Task<ApiKeyMessageModel> findAllEvents2(const QString &keyDoc) const;
    // The same, and how the call ended (dropped unsent, or never reaching the
    // service: no job was started).
    QCoro::Task<api::Checked<ApiKeyMessageModel>> findAllEvents2Checked(const QString &keyDoc) const;
    // The events found by that job. When the result cannot be fetched (no
    // connection, another status than 200, an unreadable body): no items,
    // error true and the translated "[NO_INTERNET]" or "[SERVER_ERROR]".
    QCoro::Task<TaskEventModel> getTaskJob(const QString &key) const;
    // The job's state, each step's label translated; the empty job on failure.
    QCoro::Task<JobModel> getJob(const QString &keyJob) const;
    // The same, and how the call ended.
    QCoro::Task<api::Checked<JobModel>> getJobChecked(const QString &keyJob) const;

    // Secret values already in their "enc1:" form. `key`: the stored entry's key.
    QCoro::Task<ApiKeyMessageModel> postPwd(const PwdModel &entry) const;
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postPwdChecked(const PwdModel &entry) const;
    // The same with the entry as a save built it (RecordBody), sent as it is.
    QCoro::Task<api::Checked<ApiKeyMessageModel>> postPwdChecked(const Json &entry) const;
    QCoro::Task<ApiMessageModel> deletePwd(const QString &keyPwd) const;
    // The same, and how the call ended (Failure::Unknown: it may have been deleted).
    QCoro::Task<api::Checked<ApiMessageModel>> deletePwdChecked(const QString &keyPwd) const;

    // ---- end of documents, assistant, tasks, vault and jobs ----

    // How the calls of this service read the session and translate.
    static api::ServiceContext context();

private:
    api::ServiceContext m_ctx;
};
