// The AppService calls of the family's documents, favourite flags, notes and
// stored files, the assistant's conversations, the tasks and their event
// analysis, the progress of server jobs and the password vault.

#include "services/app_service.h"

using api::HeaderSet;
using api::JsonHeaders;
using api::OriginHeaders;
using api::GuestHeaders;

namespace {


// Wraps a QString as a JSON value for the request bodies put together by hand below; requests that
// start from a model use its toJson instead.
Json text(const QString &s)
{
    return Json(qStringToStd(s));
}

// The job, each step's label translated in list order; the empty job when
// the call fails. Takes its context by value: the call does not depend on
// the service object that started it.
QCoro::Task<api::Checked<JobModel>> readJob(api::ServiceContext ctx, api::Endpoint endpoint)
{
    // ctx is handed over without a move because the label loop below still translates with it,
    // whereas the endpoint is finished with here.
    api::Checked<JobModel> job = co_await api::checkedRecord<JobModel>(ctx, std::move(endpoint), newJobModel());
    for (JobProgress &step : job.value.progress)
        step.label = ctx.translate(step.label);
    // The whole Checked goes back, so a caller of getJobChecked sees how the call ended as well as
    // the job. With an empty progress list the loop does nothing and the job passes through as
    // read.
    co_return job;
}

// Strips a checked read down to its job, so that getJob and getJobChecked share one request. The
// task is taken by value and lives in this coroutine's frame while it is awaited; how the call
// ended is dropped here.
QCoro::Task<JobModel> jobOnly(QCoro::Task<api::Checked<JobModel>> read)
{
    co_return (co_await std::move(read)).value;
}

// The requests of the changes that have a call giving the reply alone and
// one that also says how the call ended.
api::Endpoint favoriteEndpoint(const DocUserFavoriteModel &favorite)
{
    // The favourite is turned into JSON while the request is built, so changing the model once the
    // call has begun does not alter what is sent.
    return api::post(QStringLiteral("/api/app/postDocFavorite/"), OriginHeaders, favorite.toJson());
}

// Shared by postDocNew2 and postDocNew2Checked, so that path, headers and body cannot drift apart
// between the two.
api::Endpoint docNewEndpoint(const DocModel &doc)
{
    return api::post(QStringLiteral("/api/app/postDocNew2/"), OriginHeaders, doc.toJson());
}

api::Endpoint archiveEndpoint(const QString &keyDoc)
{
    // A GET that changes something goes through getOnce, as the deletions and the event search do;
    // plain api::get is left to the reads. The key travels as an argument of the request, since
    // there is no body.
    return api::getOnce(QStringLiteral("/api/app/setDocArchive/"), OriginHeaders, {keyDoc});
}

// Serves the two calls that take a PwdModel. The postPwdChecked that takes JSON builds its own
// request with the same path and headers, so a change here has to be made there too.
api::Endpoint pwdEndpoint(const PwdModel &entry)
{
    return api::post(QStringLiteral("/api/app/postPwd/"), OriginHeaders, entry.toJson());
}

api::Endpoint newMessageEndpoint(const QString &keyDoc, const QString &keyDocAI, const QString &newMessage)
{
    // The three names below are part of the request, so they must not be renamed along with the
    // C++ parameters.
    Json body = Json::object();
    body["keyDoc"] = text(keyDoc);
    body["keyDocAI"] = text(keyDocAI);
    body["newMessage"] = text(newMessage);
    return api::post(QStringLiteral("/api/app/postNewMessage/"), OriginHeaders, std::move(body));
}

// A question is a change: the service adds it and its answer to the
// conversation, so it is sent once (a lost answer is an unknown result,
// never a second exchange).
api::Endpoint askDocEndpoint(const QStringList &categoriesKey, const QString &keyDocAskChat, const QString &question)
{
    Json body = Json::object();
    body["keyDocAskChat"] = text(keyDocAskChat);
    body["question"] = text(question);
    // Starting from Json::array() makes an empty category list go out as []; a default-made Json
    // would stay null when the loop adds nothing. Two categories "a" and "b" give ["a","b"], in
    // the order of the list.
    Json keys = Json::array();
    for (const QString &k : categoriesKey)
        keys.push_back(text(k));
    // The move hands the finished array over without a copy, so keys must not be read below this
    // line.
    body["categoriesKey"] = std::move(keys);
    return api::post(QStringLiteral("/api/app/askDoc/"), OriginHeaders, std::move(body));
}

} // namespace

// ---------------------------------------------------------------------------
// Lists

QCoro::Task<QList<DocModel>> AppService::getDocsArchived() const
{
    // Not a coroutine itself: it builds the request and passes on the task that api::list returns.
    // The plain form gives the documents alone, for callers that do not need to know whether the
    // read failed.
    return api::list<DocModel>(m_ctx, api::get(QStringLiteral("/api/app/getDocsArchived/"), JsonHeaders));
}

// The ListResult carries ok and a message beside the items, so an archive without documents can be
// told from a failed read. refreshUsers shows how such a result is used.
QCoro::Task<api::ListResult<DocModel>> AppService::getDocsArchivedChecked() const
{
    return api::checkedList<DocModel>(m_ctx, api::get(QStringLiteral("/api/app/getDocsArchived/"), JsonHeaders));
}

// The list holds favourite records, of the type that postDocFavorite sends, not the documents they
// refer to.
QCoro::Task<QList<DocUserFavoriteModel>> AppService::getDocFavoriteByUser() const
{
    return api::list<DocUserFavoriteModel>(m_ctx, api::get(QStringLiteral("/api/app/getDocFavoriteByUser/"), JsonHeaders));
}

// Path and headers are written out both here and in getDocFavoriteByUser, so the two have to be
// changed together.
QCoro::Task<api::ListResult<DocUserFavoriteModel>> AppService::getDocFavoriteByUserChecked() const
{
    return api::checkedList<DocUserFavoriteModel>(m_ctx,
                                                  api::get(QStringLiteral("/api/app/getDocFavoriteByUser/"), JsonHeaders));
}

QCoro::Task<QList<ChatModel>> AppService::getChats() const
{
    return api::list<ChatModel>(m_ctx, api::get(QStringLiteral("/api/app/getChats/"), JsonHeaders));
}

// The form for a caller that already shows conversations: ok says whether an empty list is the
// service's answer and may replace them.
QCoro::Task<api::ListResult<ChatModel>> AppService::getChatsChecked() const
{
    return api::checkedList<ChatModel>(m_ctx, api::get(QStringLiteral("/api/app/getChats/"), JsonHeaders));
}

QCoro::Task<QList<TaskModel>> AppService::getTasks() const
{
    // One unreadable task must not cut the list short: the task list would
    // take the tasks before it for the whole list.
    return api::readableList<TaskModel>(m_ctx, api::get(QStringLiteral("/api/app/getTasks/"), JsonHeaders));
}

// Passing Unreadable::Skipped sets this call apart; the other checked lists leave that argument at
// its default.
QCoro::Task<api::ListResult<TaskModel>> AppService::getTasksChecked() const
{
    // As getTasks: an unreadable task is left out, the others are kept; a
    // list of which no task reads fails, so that the tasks shown stay.
    return api::checkedList<TaskModel>(m_ctx, api::get(QStringLiteral("/api/app/getTasks/"), JsonHeaders),
                                       api::Unreadable::Skipped);
}

QCoro::Task<QList<PwdModel>> AppService::getPwds() const
{
    return api::list<PwdModel>(m_ctx, api::get(QStringLiteral("/api/app/getPwds/"), JsonHeaders));
}

// Look at ok before taking a result without items to mean an empty vault.
QCoro::Task<api::ListResult<PwdModel>> AppService::getPwdsChecked() const
{
    return api::checkedList<PwdModel>(m_ctx, api::get(QStringLiteral("/api/app/getPwds/"), JsonHeaders));
}

// ---------------------------------------------------------------------------
// Documents and files

QCoro::Task<ApiKeyMessageModel> AppService::postDocFavorite(const DocUserFavoriteModel &favorite) const
{
    return api::action<ApiKeyMessageModel>(m_ctx, favoriteEndpoint(favorite));
}

// Sends the request of postDocFavorite through checkedAction; the Checked adds the kind of failure
// and a message to the reply.
QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postDocFavoriteChecked(const DocUserFavoriteModel &favorite) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, favoriteEndpoint(favorite));
}

QCoro::Task<ApiKeyMessageModel> AppService::postDocNew2(const DocModel &doc) const
{
    return api::action<ApiKeyMessageModel>(m_ctx, docNewEndpoint(doc));
}

// A lost answer does not prove that the document was not stored, so a blind second call could
// create it twice. The failure in the Checked lets the caller decide.
QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postDocNew2Checked(const DocModel &doc) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, docNewEndpoint(doc));
}

namespace {
// The last segment is always "false"; no caller chooses another value.
api::Endpoint docEditEndpoint(const DocModel &doc)
{
    // The segment is part of the path literal, not an argument. The JSON overload of
    // postDocEdit2Checked repeats the literal and must keep the same ending.
    return api::post(QStringLiteral("/api/app/postDocEdit2/false"), OriginHeaders, doc.toJson());
}
} // namespace

QCoro::Task<ApiKeyMessageModel> AppService::postDocEdit2(const DocModel &doc) const
{
    return api::action<ApiKeyMessageModel>(m_ctx, docEditEndpoint(doc));
}

QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postDocEdit2Checked(const DocModel &doc) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, docEditEndpoint(doc));
}

// Posts the JSON as the caller built it, without a pass through DocModel, so keys the model does
// not know are kept and missing ones are not filled in. It therefore cannot use docEditEndpoint,
// which takes a model.
QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postDocEdit2Checked(const Json &doc) const
{
    return api::checkedAction<ApiKeyMessageModel>(
        m_ctx, api::post(QStringLiteral("/api/app/postDocEdit2/false"), OriginHeaders, doc));
}

// The request carries the document's key and no flag, so a caller cannot ask for the opposite
// change through this call.
QCoro::Task<ApiMessageModel> AppService::setDocArchive(const QString &keyDoc) const
{
    return api::action<ApiMessageModel>(m_ctx, archiveEndpoint(keyDoc));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::setDocArchiveChecked(const QString &keyDoc) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, archiveEndpoint(keyDoc));
}

// The three arguments are plain strings, so a swapped pair still compiles; their order must match
// that of newMessageEndpoint.
QCoro::Task<ApiMessageModel> AppService::postNewMessage(const QString &keyDoc, const QString &keyDocAI,
                                                       const QString &newMessage) const
{
    return api::action<ApiMessageModel>(m_ctx, newMessageEndpoint(keyDoc, keyDocAI, newMessage));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::postNewMessageChecked(const QString &keyDoc,
                                                                              const QString &keyDocAI,
                                                                              const QString &newMessage) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, newMessageEndpoint(keyDoc, keyDocAI, newMessage));
}

QCoro::Task<ApiPostImageModel> AppService::postImage(const QByteArray &bytes, const QString &fileName) const
{
    return api::uploadReply<ApiPostImageModel>(m_ctx, api::upload(QStringLiteral("/api/app/postImage/"), bytes, fileName),
                                               ApiPostImageModel{});
}

// The checked upload goes through checkedAction, which the JSON posts use too, where postImage
// uses uploadReply; the upload request is the same.
QCoro::Task<api::Checked<ApiPostImageModel>> AppService::postImageChecked(const QByteArray &bytes,
                                                                       const QString &fileName) const
{
    return api::checkedAction<ApiPostImageModel>(
        m_ctx, api::upload(QStringLiteral("/api/app/postImage/"), bytes, fileName), ApiPostImageModel{});
}

// Differs from postImage in the path and the reply type. That type stands in the template argument
// and again in the empty model, and the two must agree.
QCoro::Task<ApiPostPDFModel> AppService::postPdf(const QByteArray &bytes, const QString &fileName) const
{
    return api::uploadReply<ApiPostPDFModel>(m_ctx, api::upload(QStringLiteral("/api/app/postPdf/"), bytes, fileName),
                                             ApiPostPDFModel{});
}

QCoro::Task<ApiKeyMessageModel> AppService::getImageOrPdf(const QString &key) const
{
    api::Endpoint link = api::get(QStringLiteral("/api/app/getImagePdf/"), OriginHeaders, {key});
    // Set before the endpoint is moved into the call; a change made after the move would not reach
    // the request.
    link.picture = true;
    return api::action<ApiKeyMessageModel>(m_ctx, std::move(link));
}

// ---------------------------------------------------------------------------
// Assistant

QCoro::Task<AIResponseModel> AppService::askDoc(const QStringList &categoriesKey, const QString &keyDocAskChat,
                                                const QString &question) const
{
    // The askDoc pair passes Translate::Yes for the assistant's reply. postFamilyLog passes No,
    // and the other actions leave the choice to the default.
    return api::action<AIResponseModel>(m_ctx, askDocEndpoint(categoriesKey, keyDocAskChat, question),
                                        newAIResponseModel(), api::Translate::Yes);
}

// When the result is unknown, read the conversation again rather than repeat the question, since a
// second send would add a second exchange.
QCoro::Task<api::Checked<AIResponseModel>> AppService::askDocChecked(const QStringList &categoriesKey,
                                                                     const QString &keyDocAskChat,
                                                                     const QString &question) const
{
    return api::checkedAction<AIResponseModel>(m_ctx, askDocEndpoint(categoriesKey, keyDocAskChat, question),
                                               newAIResponseModel(), api::Translate::Yes);
}

QCoro::Task<ApiMessageModel> AppService::deleteChat(const QString &keyDocAskChat) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteChat/"), OriginHeaders, {keyDocAskChat}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteChatChecked(const QString &keyDocAskChat) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteChat/"), OriginHeaders, {keyDocAskChat}));
}

// ---------------------------------------------------------------------------
// Tasks, event analysis and jobs

QCoro::Task<TaskModel> AppService::postTask(const TaskModel &task) const
{
    // The reply is read as a full task through api::record, not as a message, so the caller can go
    // on with the task as the service returned it.
    return api::record<TaskModel>(m_ctx, api::post(QStringLiteral("/api/app/postTask/"), OriginHeaders, task.toJson()),
                                  newTaskModel());
}

QCoro::Task<api::Checked<TaskModel>> AppService::postTaskChecked(const TaskModel &task) const
{
    return api::checkedRecord<TaskModel>(m_ctx, api::post(QStringLiteral("/api/app/postTask/"), OriginHeaders, task.toJson()),
                                         newTaskModel());
}

// For a save whose JSON has keys that TaskModel lacks: the model form sends just what toJson
// writes, this one sends the JSON untouched.
QCoro::Task<api::Checked<TaskModel>> AppService::postTaskChecked(const Json &task) const
{
    return api::checkedRecord<TaskModel>(m_ctx, api::post(QStringLiteral("/api/app/postTask/"), OriginHeaders, task),
                                         newTaskModel());
}

QCoro::Task<ApiMessageModel> AppService::deleteTask(const QString &keyTask) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteTask/"), OriginHeaders, {keyTask}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteTaskChecked(const QString &keyTask) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteTask/"), OriginHeaders, {keyTask}));
}

namespace {
api::Endpoint eventSearchEndpoint(const QString &keyDoc)
{
    // The job's key serves only the wizard that asked: left, it is not
    // awaited (the job runs on the service whatever becomes of the reply).
    api::Endpoint search = api::getOnce(QStringLiteral("/api/app/findAllEvents2/"), OriginHeaders, {keyDoc});
    // Set here rather than by the callers, so that both forms of findAllEvents2 stop waiting under
    // the same condition.
    search.onlyForItsScreen = true;
    return search;
}
} // namespace

// Answers with the key of the job, not with the events found.
QCoro::Task<ApiKeyMessageModel> AppService::findAllEvents2(const QString &keyDoc) const
{
    return api::action<ApiKeyMessageModel>(m_ctx, eventSearchEndpoint(keyDoc));
}

QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::findAllEvents2Checked(const QString &keyDoc) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, eventSearchEndpoint(keyDoc));
}

// Makes one call and has no loop of its own, so a caller that follows a job has to ask again.
QCoro::Task<TaskEventModel> AppService::getTaskJob(const QString &key) const
{
    return api::action<TaskEventModel>(m_ctx, api::get(QStringLiteral("/api/app/getTaskJob/"), OriginHeaders, {key}),
                                       newTaskEventModel());
}

// Runs getJobChecked and lets jobOnly drop the rest, so the step labels are translated in this
// form too.
QCoro::Task<JobModel> AppService::getJob(const QString &keyJob) const
{
    return jobOnly(getJobChecked(keyJob));
}

QCoro::Task<api::Checked<JobModel>> AppService::getJobChecked(const QString &keyJob) const
{
    // m_ctx is copied into readJob's parameter, so the running read does not need this AppService
    // to stay alive.
    return readJob(m_ctx, api::get(QStringLiteral("/api/app/getJob/"), OriginHeaders, {keyJob}));
}

// ---------------------------------------------------------------------------
// Password vault

QCoro::Task<ApiKeyMessageModel> AppService::postPwd(const PwdModel &entry) const
{
    return api::action<ApiKeyMessageModel>(m_ctx, pwdEndpoint(entry));
}

QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postPwdChecked(const PwdModel &entry) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx, pwdEndpoint(entry));
}

// The entry goes out as given, so keys outside PwdModel survive; the model overload above sends
// what toJson writes.
QCoro::Task<api::Checked<ApiKeyMessageModel>> AppService::postPwdChecked(const Json &entry) const
{
    return api::checkedAction<ApiKeyMessageModel>(m_ctx,
                                                  api::post(QStringLiteral("/api/app/postPwd/"), OriginHeaders, entry));
}

QCoro::Task<ApiMessageModel> AppService::deletePwd(const QString &keyPwd) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deletePwd/"), OriginHeaders, {keyPwd}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deletePwdChecked(const QString &keyPwd) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deletePwd/"), OriginHeaders, {keyPwd}));
}
