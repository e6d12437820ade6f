// The session opening that ends every sign-in of the sign-in screen.
#include "app/login/login2_page.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/storage_service.h"
#include "ui_base/ui_helpers.h"

namespace {
constexpr int kLeaveFadeMs = 1000;
const QString kLoginCategory = QStringLiteral("[LOGIN]");
} // namespace

QCoro::Task<QString> Login2Page::loadDataForThisSession(QObject *owner)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    // Reads only: when the owner goes they end at once, and what came
    // before is dropped with the session by whoever ended it.
    const QPointer<QObject> watched(owner);
    const AppService app = owner ? AppService(owner) : AppService();
    const auto gone = [&watched, owner] { return owner && !watched; };
    const FamilyModel family = co_await app.getFamily();
    if (gone())
        co_return QString();
    if (family.keyFamily.isEmpty())
        co_return t(QStringLiteral("error_read_family_from_cloud"));
    store.setCurrentFamily(family);
    const UserModel user = co_await app.getUser();
    if (gone())
        co_return QString();
    if (user.keyUser.isEmpty())
        co_return t(QStringLiteral("error_read_user_from_cloud"));
    store.setCurrentUser(user);
    // Members, lists, documents or tasks that could not be read do not stop
    // the sign-in: the store keeps the reason and the screens that show them
    // say it (home offers to read the documents again).
    co_await app.refreshUsers();
    if (gone())
        co_return QString();
    co_await app.refreshFilterItems();
    if (gone())
        co_return QString();
    // The stamp first: the documents read after it are at least as new, and
    // a document's save finds them kept with it.
    AppService::StampedDocs stamped = co_await app.getStampThenDocs();
    if (gone())
        co_return QString();
    api::ListResult<DocModel> docs = std::move(stamped.docs);
    if (docs.ok) {
        store.setDocs(std::move(docs.items));
        // The session's first stamp is taken over (a sign-out drops the one
        // before); one already held is compared.
        store.checkDocStamp(stamped.stamp);
    } else {
        store.setDocsFailed(docs.message);
    }
    api::ListResult<TaskModel> tasks = co_await app.getTasksChecked();
    if (gone())
        co_return QString();
    if (tasks.ok)
        store.setTaks(std::move(tasks.items));
    else
        store.setTasksFailed(tasks.message);
    co_return QString();
}

QCoro::Task<void> Login2Page::openSession(View view, QString action, QString sessionSecret, QString token,
                                          bool checkTwoAuth, std::optional<QString> welcome)
{
    QPointer<Login2Page> self(this);
    // The loading's attempt: left by its way back, the session is not opened.
    if (!m_attempt)
        m_attempt = new QObject(this);
    const QPointer<QObject> attempt = m_attempt;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setToken(token);
    store.setSessionSecret(sessionSecret);

    const QString failure = co_await loadDataForThisSession(attempt);
    if (!self || !attempt)
        co_return;
    if (!failure.isEmpty()) {
        show(view);
        displayErrorMessage(failure);
        co_return;
    }
    // Home offers the app lock once after its first frame.
    AppLockService::instance().offerPending = true;

    if (checkTwoAuth) {
        // The device flag only spares the offer to set an authenticator up;
        // a member who has one always gives a code.
        bool secondFactor = co_await StorageService().checkNeedTwoAuth(store.currentUser().keyUser);
        if (!self || !attempt)
            co_return;
        if (!secondFactor) {
            const OtpFactorStatus status = co_await AuthService(attempt).checkCodeOTPGoogle();
            if (!self || !attempt)
                co_return;
            // A check that failed counts as an authenticator set up.
            secondFactor = status != OtpFactorStatus::NotSetUp;
        }
        if (secondFactor) {
            // The session stays in memory only: the second-factor screen
            // keeps it on this machine once the code has passed.
            if (Navigator *nav = Navigator::of(this))
                nav->replaceAll(new OtpCode2Page(QStringLiteral("login")), Transition::fade(kLeaveFadeMs));
            co_return;
        }
    }

    StorageService storage;
    co_await storage.postAppToken(token);
    co_await storage.postAppSessionSecret(sessionSecret);
    if (self && !attempt) {
        // Left while it was being kept: the next start does not open it.
        co_await storage.delAppToken();
        co_await storage.delAppSessionSecret();
        co_return;
    }
    AppService::logActivity(action, kLoginCategory);
    if (!self)
        co_return;
    if (const QString failure = store.loadFailure(); !failure.isEmpty())
        displayErrorMessage(failure);
    else if (welcome)
        displaySuccessMessage(*welcome);
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Dashboard2Page({}), Transition::fade(kLeaveFadeMs));
}
