// The AppService calls of the family itself: the signed-in user and the
// family record, members and their rights, person links, the family lists,
// invitations, the activity log, the contact form, the password change,
// account deletion, inheritance keys and the family export.

#include "services/app_service.h"

#include "constants.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/internet_service.h"

#include <QLoggingCategory>

using api::HeaderSet;
using api::JsonHeaders;
using api::OriginHeaders;
using api::GuestHeaders;

namespace {

// Gives the warning in runActivityLog a category of its own, which Qt's logging rules can switch
// on or off apart from other output.
Q_LOGGING_CATEGORY(lcActivity, "hearthbox.activity")


// "windows - 1.0.0+37 - fr"
QString deviceText(const QString &language)
{
    // The platform word is fixed text and the version comes from the constants, so between calls
    // just the language varies. postFamilyLog stores the result as the device of its record.
    return QStringLiteral("windows - ") + constants::appVersion + QStringLiteral(" - ") + language;
}

// The contact form answers a text rather than a record, and does not read
// the reply's body.
QCoro::Task<api::Checked<QString>> sendContactFormChecked(api::ServiceContext ctx, api::Endpoint endpoint)
{
    // Through the call of every endpoint: the connectivity check, then the
    // request on behalf of the form that waits (ctx.owner), which is never
    // sent once the form has gone and, once gone out, is awaited no longer
    // than the silence time-out after it went.
    const api::Outcome o = co_await api::call(std::move(ctx), std::move(endpoint));
    // Filled by position: value and message start empty, while failure, dropped and sessionEnded
    // come from the outcome. The branches below are tried in order and the first match wins; they
    // set failure again, except the no-internet one, which keeps the outcome's own.
    api::Checked<QString> out{{}, o.failure, {}, o.dropped, o.sessionEnded};
    // The form went before the message went out: the service never got it.
    if (o.dropped) {
        // Tested before the status, so a dropped call counts as unsent whatever else the outcome
        // holds. dropped stays true in the result, which lets a caller tell this case from a real
        // outage although both carry NoInternet.
        out.value = QStringLiteral("not_sent");
        out.failure = api::Failure::NoInternet;
    } else if (o.status == 200 && o.whole) {
        // Answered 200 in full: sent, whatever its body says (it is not read).
        out.value = QStringLiteral("message_sent");
        // Overwrites the failure taken from the outcome: once the status is 200 and the reply is
        // whole, nothing else in the outcome may turn a sent message into an error.
        out.failure = api::Failure::None;
    } else if (o.failure == api::Failure::NoInternet) {
        // No answer at all (the service unreachable, the connection cut) is
        // an outage as on every other call, not the socket's own words.
        out.value = QStringLiteral("error_no_internet");
    } else if (o.failure == api::Failure::Unknown || (o.status == 200 && !o.whole)) {
        // The message went out and its answer was lost, also one cut short
        // after its status came: it may have arrived.
        out.value = QStringLiteral("result_unknown");
        // Example: status 200 with whole false misses the sent branch and, unless the failure is
        // NoInternet, ends here. Reporting it as a server error would invite the user to send the
        // same message twice.
        out.failure = api::Failure::Unknown;
    } else {
        // A status of 503 gives "statusCode: 503". With a status of 0 there is no number to show,
        // so the outcome's error text is used instead.
        out.value = o.status != 0 ? QStringLiteral("statusCode: ") + QString::number(o.status) : o.errorText;
        // Whatever other failure the outcome named is folded into ServerError, so a caller of this
        // function meets None, NoInternet, Unknown or ServerError.
        out.failure = api::Failure::ServerError;
    }
    // On failure the message repeats the text in value, so a caller that reads message, as with
    // the other checked calls, finds it there; after a sent form it stays empty.
    if (out.failure != api::Failure::None)
        out.message = out.value;
    co_return out;
}

// Keeps the text alone, so the caller has to compare it with "message_sent" to know that the form
// went through; the other texts stand for failures.
QCoro::Task<QString> sendContactForm(api::ServiceContext ctx, api::Endpoint endpoint)
{
    api::Checked<QString> sent = co_await sendContactFormChecked(std::move(ctx), std::move(endpoint));
    co_return std::move(sent.value);
}

// The activity record, started by a caller that does not wait for it: no
// exception may leave it.
QCoro::Task<void> runActivityLog(QString actionName, QString category, QString keyDoc)
{
    // The try spans both the building of the record and the wait for its reply. The three strings
    // are parameters by value because logActivity returns while this coroutine may still be
    // waiting; references could point at strings that are gone by then.
    try {
        // The reply is awaited but not looked at, so the warning below is tied to exceptions and
        // not to what the reply says.
        co_await AppService::unattended().postFamilyLog(actionName, category, keyDoc);
    } catch (const std::exception &) {
        // A fixed text: it names neither the action nor the document.
        qCWarning(lcActivity, "an activity record could not be sent");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Reading the family

QCoro::Task<UserModel> AppService::getUser() const
{
    // Single records are read with OriginHeaders, the lists further down with JsonHeaders.
    return api::record<UserModel>(m_ctx, api::get(QStringLiteral("/api/app/getUser/"), OriginHeaders), newUserModel());
}

QCoro::Task<FamilyModel> AppService::getFamily() const
{
    return api::record<FamilyModel>(m_ctx, api::get(QStringLiteral("/api/app/getFamily/"), OriginHeaders), newFamilyModel());
}

// getUser hands back a UserModel however the read went; the Checked around it here says whether
// that model can be relied on as the service's answer.
QCoro::Task<api::Checked<UserModel>> AppService::getUserChecked() const
{
    return api::checkedRecord<UserModel>(m_ctx, api::get(QStringLiteral("/api/app/getUser/"), OriginHeaders), newUserModel());
}

QCoro::Task<api::Checked<FamilyModel>> AppService::getFamilyChecked() const
{
    return api::checkedRecord<FamilyModel>(m_ctx, api::get(QStringLiteral("/api/app/getFamily/"), OriginHeaders),
                                           newFamilyModel());
}

// Reads the members without putting them into MemoryDataProvider; refreshUsers is the call that
// also stores them.
QCoro::Task<QList<UserModel>> AppService::getUsers() const
{
    return api::list<UserModel>(m_ctx, api::get(QStringLiteral("/api/app/getUsers/"), JsonHeaders));
}

QCoro::Task<api::ListResult<UserModel>> AppService::getUsersChecked() const
{
    return api::checkedList<UserModel>(m_ctx, api::get(QStringLiteral("/api/app/getUsers/"), JsonHeaders));
}

QCoro::Task<QList<FilterItemModel>> AppService::getFilterItems() const
{
    return api::list<FilterItemModel>(m_ctx, api::get(QStringLiteral("/api/app/getFilterItems/"), JsonHeaders));
}

// The links come in the type that postUserKeyPerson sends.
QCoro::Task<QList<UserKeyPersonModel>> AppService::getUserKeyPersons() const
{
    return api::list<UserKeyPersonModel>(m_ctx, api::get(QStringLiteral("/api/app/getUserKeyPersons/"), JsonHeaders));
}

QCoro::Task<QList<FamilyLogModel>> AppService::getFamilyLogs() const
{
    return api::list<FamilyLogModel>(m_ctx, api::get(QStringLiteral("/api/app/getFamilyLogs/"), JsonHeaders));
}

QCoro::Task<api::ListResult<FilterItemModel>> AppService::getFilterItemsChecked() const
{
    return api::checkedList<FilterItemModel>(m_ctx, api::get(QStringLiteral("/api/app/getFilterItems/"), JsonHeaders));
}

// The entries are of the type that postFamilyLog fills in and sends.
QCoro::Task<api::ListResult<FamilyLogModel>> AppService::getFamilyLogsChecked() const
{
    return api::checkedList<FamilyLogModel>(m_ctx, api::get(QStringLiteral("/api/app/getFamilyLogs/"), JsonHeaders));
}

QCoro::Task<api::ListResult<UserKeyPersonModel>> AppService::getUserKeyPersonsChecked() const
{
    return api::checkedList<UserKeyPersonModel>(m_ctx,
                                                api::get(QStringLiteral("/api/app/getUserKeyPersons/"), JsonHeaders));
}

// Reads the members and puts them into the shared MemoryDataProvider. Unlike the plain reads
// above, this is a coroutine that uses m_ctx after its await, so the AppService must live until
// the task ends.
QCoro::Task<api::ListResult<UserModel>> AppService::refreshUsers() const
{
    // Taken before the await, so it marks the session that asked. Taken afterwards it would mark
    // whichever session is current by then, and the check below could let one member's list into
    // the store of another.
    const api::SessionMark session;
    api::ListResult<UserModel> users = co_await getUsersChecked();
    if (!session.current()) // a member who has signed out meanwhile: nothing kept
        co_return users;
    // A good read replaces the stored members, a failed one records its message, and a failure
    // whose owner has gone changes nothing. The items are passed without a move because the result
    // still goes back to the caller.
    if (users.ok)
        MemoryDataProvider::instance().setUsers(users.items);
    else if (!m_ctx.ownerGone()) // a read dropped with its screen failed nowhere
        MemoryDataProvider::instance().setUsersFailed(users.message);
    // The caller gets the result also when the store was left alone, so it can still react to a
    // failure.
    co_return users;
}

// Keeps the order of refreshUsers: mark the session, read, check the mark, then store. The same
// rule on the lifetime of the AppService holds, since m_ctx is read after the await.
QCoro::Task<api::ListResult<FilterItemModel>> AppService::refreshFilterItems() const
{
    const api::SessionMark session;
    api::ListResult<FilterItemModel> items = co_await getFilterItemsChecked();
    if (!session.current()) // a member who has signed out meanwhile: nothing kept
        co_return items;
    // An empty list with ok set is a valid answer and replaces the stored items. A failure goes
    // through setFilterItemsFailed instead, so it is not mistaken for a family without filter
    // items.
    if (items.ok)
        MemoryDataProvider::instance().setFilterItems(items.items);
    else if (!m_ctx.ownerGone()) // a read dropped with its screen failed nowhere
        MemoryDataProvider::instance().setFilterItemsFailed(items.message);
    co_return items;
}

// The result is a bare yes or no, with no room to say that the call itself failed.
QCoro::Task<bool> AppService::isUserAuthenticated(const QString &keyUser) const
{
    return api::truth(m_ctx, api::get(QStringLiteral("/api/app/isUserAuthenticated/"), OriginHeaders, {keyUser}));
}

// The optional adds a third state, empty, to yes and no. Test it before reading the value, since
// dereferencing an empty optional is undefined behaviour.
QCoro::Task<std::optional<bool>> AppService::isUserAuthenticatedChecked(const QString &keyUser) const
{
    return api::checkedTruth(m_ctx, api::get(QStringLiteral("/api/app/isUserAuthenticated/"), OriginHeaders, {keyUser}));
}

// ---------------------------------------------------------------------------
// Lists, members and rights

QCoro::Task<ApiMessageModel> AppService::postFilterItem(const FilterItemModel &item) const
{
    return api::action<ApiMessageModel>(m_ctx, api::post(QStringLiteral("/api/app/postFilterItem/"), OriginHeaders, item.toJson()));
}

// Nothing here updates the filter items held in MemoryDataProvider; refreshFilterItems does that
// once the change has gone through.
QCoro::Task<api::Checked<ApiMessageModel>> AppService::postFilterItemChecked(const FilterItemModel &item) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::post(QStringLiteral("/api/app/postFilterItem/"), OriginHeaders,
                                                                 item.toJson()));
}

QCoro::Task<ApiMessageModel> AppService::deleteFilterItem(const QString &keyFilter) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteFilterItem/"), OriginHeaders, {keyFilter}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteFilterItemChecked(const QString &keyFilter) const
{
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/deleteFilterItem/"), OriginHeaders, {keyFilter}));
}

QCoro::Task<ApiMessageModel> AppService::postUserKeyPerson(const UserKeyPersonModel &link) const
{
    return api::action<ApiMessageModel>(m_ctx,
                                        api::post(QStringLiteral("/api/app/postUserKeyPerson/"), OriginHeaders, link.toJson()));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::postUserKeyPersonChecked(const UserKeyPersonModel &link) const
{
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::post(QStringLiteral("/api/app/postUserKeyPerson/"), OriginHeaders, link.toJson()));
}

// Takes the key of the link itself, not that of the user or the person it joins.
QCoro::Task<ApiMessageModel> AppService::deleteUserKeyPerson(const QString &keyUserKeyPerson) const
{
    return api::action<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/deleteUserKeyPerson/"), OriginHeaders, {keyUserKeyPerson}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteUserKeyPersonChecked(const QString &keyUserKeyPerson) const
{
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/deleteUserKeyPerson/"), OriginHeaders, {keyUserKeyPerson}));
}

// Runs postUserChecked and keeps the reply alone, so the body is built in one place for both. The
// user is read while the body is built, before the request is awaited; nothing of it is needed
// after the wait.
QCoro::Task<ApiMessageModel> AppService::postUser(bool isActive, bool administrator, const UserModel &user) const
{
    api::Checked<ApiMessageModel> sent = co_await postUserChecked(isActive, administrator, user);
    co_return std::move(sent.value);
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::postUserChecked(bool isActive, bool administrator,
                                                                     const UserModel &user) const
{
    // Both dates are the moment of sending, not the record's.
    const DateTime now = DateTime::nowLocal();
    Json member = Json::object();
    // One clock reading serves both dates, so they are equal in the request.
    member["dateCreated"] = jw::date(now);
    member["dateLastUpdate"] = jw::date(now);
    // The fields are listed one by one, so a field added to UserModel is not sent until it is
    // added here. The JSON overload below copies whatever keys it is given.
    member["keyUser"] = jw::text(user.keyUser);
    member["name"] = jw::text(user.name);
    member["email"] = jw::text(user.email);
    member["avatar"] = user.avatar.toJson();
    member["personalinfo"] = jw::text(user.personalinfo);
    Json body = Json::object();
    // The two rights come from the parameters and lie beside the user object, not inside it, so a
    // value for them in the user record has no effect here.
    body["administrator"] = administrator;
    body["isActive"] = isActive;
    body["user"] = std::move(member);
    return api::checkedAction<ApiMessageModel>(m_ctx,
                                               api::post(QStringLiteral("/api/app/postUser/"), OriginHeaders, std::move(body)));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::postUserChecked(bool isActive, bool administrator,
                                                                     const Json &user) const
{
    // Both dates are the moment of sending, not the record's; every other
    // key goes as the save built it.
    const DateTime now = DateTime::nowLocal();
    Json member = Json::object();
    // The dates go in first because the loop below skips names already present. A user of
    // {"dateCreated": "x", "name": "A"} therefore keeps its name, while its own date is passed
    // over for the moment of sending.
    member["dateCreated"] = jw::date(now);
    member["dateLastUpdate"] = jw::date(now);
    // The test comes first because key() on an iterator throws for JSON that is not an object. For
    // such input the member goes out with its two dates alone.
    if (user.is_object())
        for (auto it = user.begin(); it != user.end(); ++it)
            if (!member.contains(it.key()))
                member[it.key()] = it.value();
    // The same outer body as in the model overload; a change to one has to be made in the other.
    Json body = Json::object();
    body["administrator"] = administrator;
    body["isActive"] = isActive;
    body["user"] = std::move(member);
    return api::checkedAction<ApiMessageModel>(m_ctx,
                                               api::post(QStringLiteral("/api/app/postUser/"), OriginHeaders, std::move(body)));
}

QCoro::Task<ApiMessageModel> AppService::deleteUser(const QString &keyUser, bool transferDocs) const
{
    // The flag is sent as text after the key: "u1" with transferDocs true gives the arguments u1
    // and true. deleteUserChecked repeats this list and must keep its order.
    return api::action<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/deleteUser/"), OriginHeaders,
                        {keyUser, transferDocs ? QStringLiteral("true") : QStringLiteral("false")}));
}

// Goes through getOnce, since a repeated request could mean a second invitation to the same
// member.
QCoro::Task<ApiMessageModel> AppService::sendInvitation(const QString &keyUser) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/sendInvitation/"), OriginHeaders, {keyUser}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteUserChecked(const QString &keyUser, bool transferDocs) const
{
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/deleteUser/"), OriginHeaders,
                            {keyUser, transferDocs ? QStringLiteral("true") : QStringLiteral("false")}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::sendInvitationChecked(const QString &keyUser) const
{
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::getOnce(QStringLiteral("/api/app/sendInvitation/"), OriginHeaders, {keyUser}));
}

// ---------------------------------------------------------------------------
// Account, password, inheritance and export

QCoro::Task<ApiMessageModel> AppService::changePassword(const QString &newPassword, const QString &oldPassword,
                                                        const QString &sessionSecret) const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/changePassword/"), OriginHeaders,
                                                        {sessionSecret, oldPassword, newPassword}));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::changePasswordChecked(const QString &newPassword,
                                                                           const QString &oldPassword,
                                                                           const QString &sessionSecret) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/changePassword/"), OriginHeaders,
                                                                   {sessionSecret, oldPassword, newPassword}));
}

// The request carries no key, so a caller cannot choose here which account is deleted.
QCoro::Task<ApiMessageModel> AppService::deleteAccount() const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/deleteAccount/"), OriginHeaders));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteAccountChecked() const
{
    return api::checkedAction<ApiMessageModel>(m_ctx,
                                               api::getOnce(QStringLiteral("/api/app/deleteAccount/"), OriginHeaders));
}

QCoro::Task<ApiMessageModel> AppService::setInheritanceKey(const QString &inheritanceKey1, const QString &keyUser) const
{
    // The access code is read from appSettings() at the moment of the call and not passed in, so
    // the settings must hold it by then.
    Json body = Json::object();
    body["accessCode"] = jw::text(appSettings().accessCode);
    body["inheritanceKey1"] = jw::text(inheritanceKey1);
    body["inheritanceKey2"] = "1";
    body["inheritanceKeyUser"] = jw::text(keyUser);
    return api::action<ApiMessageModel>(m_ctx,
                                        api::post(QStringLiteral("/api/app/setInheritanceKey/"), OriginHeaders, std::move(body)));
}

// Takes no user, in contrast to setInheritanceKey, which names one in its body.
QCoro::Task<ApiMessageModel> AppService::clearInheritanceKey() const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/clearInheritanceKey/"), OriginHeaders));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::setInheritanceKeyChecked(const QString &inheritanceKey1,
                                                                              const QString &keyUser) const
{
    // The same four entries as in setInheritanceKey, built a second time; keep the two bodies in
    // step.
    Json body = Json::object();
    body["accessCode"] = jw::text(appSettings().accessCode);
    body["inheritanceKey1"] = jw::text(inheritanceKey1);
    body["inheritanceKey2"] = "1";
    body["inheritanceKeyUser"] = jw::text(keyUser);
    return api::checkedAction<ApiMessageModel>(
        m_ctx, api::post(QStringLiteral("/api/app/setInheritanceKey/"), OriginHeaders, std::move(body)));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::clearInheritanceKeyChecked() const
{
    return api::checkedAction<ApiMessageModel>(m_ctx,
                                               api::getOnce(QStringLiteral("/api/app/clearInheritanceKey/"), OriginHeaders));
}

// Sends JsonHeaders, as checkRequestFamilyCode does, where the other changes here send
// OriginHeaders.
QCoro::Task<ApiMessageModel> AppService::requestFamilyExport() const
{
    return api::action<ApiMessageModel>(m_ctx, api::getOnce(QStringLiteral("/api/app/requestFamilyExport/"), JsonHeaders));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::requestFamilyExportChecked() const
{
    return api::checkedAction<ApiMessageModel>(m_ctx,
                                               api::getOnce(QStringLiteral("/api/app/requestFamilyExport/"), JsonHeaders));
}

QCoro::Task<RequestFamilyZipFiles> AppService::checkRequestFamilyCode(const QString &code) const
{
    Json body = Json::object();
    // Blanks around the typed code are removed and letters raised, so " ab12 " goes out as "AB12".
    // Blanks inside the code are kept and would count as part of it.
    body["code"] = jw::text(code.trimmed().toUpper());
    // The service counts wrong codes and locks the export after a few: sent
    // once, so that one code typed is one code counted.
    return api::action<RequestFamilyZipFiles>(
        m_ctx, api::postCounted(QStringLiteral("/api/app/checkRequestFamilyCode/"), JsonHeaders, std::move(body)),
        newRequestFamilyZipFiles());
}

// ---------------------------------------------------------------------------
// Activity log and contact

QCoro::Task<ApiKeyMessageModel> AppService::postFamilyLog(const QString &actionName, const QString &category,
                                                          const QString &keyDoc) const
{
    // Family, user and language are read from the store during the call itself, before the task is
    // returned, so the record names whoever is current at that moment, even if the session changes
    // while it is being sent.
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    FamilyLogModel log = newFamilyLogModel();
    // Cleared after newFamilyLogModel, so the record goes out with an empty key of its own
    // whatever that function put there.
    log.keyFamilyLog.clear();
    log.keyFamily = store.currentFamily().keyFamily;
    log.keyUser = store.currentUser().keyUser;
    log.keyDoc = keyDoc;
    log.category = category;
    log.actionName = actionName;
    log.device = deviceText(store.language());
    log.logDate = DateTime::nowLocal(); // written in UTC
    // Translate::No is passed explicitly, where most actions leave it out. The empty reply model
    // has to be written before it because the arguments are positional.
    return api::action<ApiKeyMessageModel>(m_ctx, api::post(QStringLiteral("/api/app/postFamilyLog/"), OriginHeaders, log.toJson()),
                                           ApiKeyMessageModel{}, api::Translate::No);
}

// For callers that cannot wait: it returns no task and no result, so they do not learn whether the
// record arrived. It does not use m_ctx, as runActivityLog sends through the unattended service.
void AppService::logActivity(const QString &actionName, const QString &category, const QString &keyDoc)
{
    // The task runs on by itself once dropped.
    runActivityLog(actionName, category, keyDoc);
}

// The form is turned into JSON before the task starts, and m_ctx is copied into the coroutine's
// parameter, so neither the form nor this AppService has to outlive the call.
QCoro::Task<QString> AppService::contactUsWeb(const ContactUsModel &form) const
{
    return sendContactForm(m_ctx, api::post(QStringLiteral("/api/app/ContactUsWeb/"), OriginHeaders, form.toJson()));
}

// The form for a caller that must tell an unsent message from one with an unknown result without
// comparing texts: failure and dropped carry the difference.
QCoro::Task<api::Checked<QString>> AppService::contactUsWebChecked(const ContactUsModel &form) const
{
    return sendContactFormChecked(m_ctx, api::post(QStringLiteral("/api/app/ContactUsWeb/"), OriginHeaders, form.toJson()));
}
