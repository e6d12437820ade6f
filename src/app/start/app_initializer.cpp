#include "app/start/app_initializer.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/start/no_connection_page.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/image_cache.h"
#include "services/incoming_share_service.h"
#include "services/internet_service.h"
#include "services/secure_store.h"
#include "services/share_service.h"
#include "services/storage_service.h"
#include "ui_base/delay.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "widgets/startup_splash.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {
// The spinner page shown while the road runs.
class LoadingScreen : public QWidget {
public:
    LoadingScreen()
    {
        setObjectName(QStringLiteral("loading"));
        auto *col = new QVBoxLayout(this);
        auto *spinner = new AppSpinner(guestPalette().accent, 40);
        spinner->setObjectName(QStringLiteral("spinner"));
        col->addWidget(spinner, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), guestPalette().background); }
};
} // namespace

AppInitializer::AppInitializer(StartupServices services, QWidget *parent) : Page(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("AppInitializer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = makeScreen(Status::loading);
    layout->addWidget(m_screen);
    // The road starts once the page stands in its window (the caller puts
    // it there before the event loop runs again).
    QTimer::singleShot(0, this, [this] { start(); });
}

void AppInitializer::start()
{
    if (m_started)
        return;
    m_started = true;
    IncomingShareService::instance().start();
    AppLockService::instance().start();
    initApp();
    readFontsWhileWaiting();
}

void AppInitializer::readFontsWhileWaiting()
{
    // The road now waits for its first answer (the connectivity lookup runs
    // on a thread of its own) and the window's first frame needs the fonts
    // in any case: reading the font database and the text face now, rather
    // than while the first screen is built, overlaps the two.
    QFontDatabase::families();
    for (const int weight : {400, 700})
        QFontMetricsF(guestFont(15, weight)).horizontalAdvance(QStringLiteral("Hearthbox"));
}

bool AppInitializer::isMounted() const
{
    const auto *nav = qobject_cast<const Navigator *>(parentWidget());
    return !nav || nav->routes().contains(const_cast<AppInitializer *>(this));
}

bool AppInitializer::mounted(const QPointer<AppInitializer> &self)
{
    return self && self->isMounted();
}

void AppInitializer::initApp()
{
    // A run still under way is dropped with its reads; the task runs on by
    // itself once dropped.
    delete m_attempt.data();
    m_attempt = new QObject(this);
    road(QPointer<AppInitializer>(this), m_services);
}

void AppInitializer::restartApp(QWidget *context)
{
    QWidget *w = context;
    while (w && !qobject_cast<AppInitializer *>(w))
        w = w->parentWidget();
    auto *state = qobject_cast<AppInitializer *>(w);
    if (!state || !state->isMounted())
        return;
    state->setStatus(Status::loading);
    state->initApp();
}

void AppInitializer::setStatus(Status status)
{
    m_status = status;
    // The screen follows in the next turn of the event loop, so that a
    // status that is replaced at once builds no screen.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void AppInitializer::rebuild()
{
    m_rebuildQueued = false;
    if (m_status == m_built && m_screen)
        return;
    QWidget *old = m_screen;
    m_built = m_status;
    m_screen = makeScreen(m_status);
    layout()->addWidget(m_screen);
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        // A screen may be inside its own callback (the lock screen's unlock).
        old->deleteLater();
    }
    m_screen->show();
}

QWidget *AppInitializer::makeScreen(Status status)
{
    switch (status) {
    case Status::loading:
        return new LoadingScreen;
    // The guest pages are built in place, at the size they are shown at.
    case Status::loginPage:
        return new Login2Page(false, this);
    case Status::introPage:
        return new Onboarding2Page(this);
    case Status::dashboardPage:
        return new Dashboard2Page(QStringList{});
    case Status::noInternetPage:
        return new NoConnectionPage;
    case Status::lockPage: {
        QPointer<AppInitializer> self(this);
        return new LockPage([self] {
            if (mounted(self))
                self->setStatus(Status::dashboardPage);
        });
    }
    }
    return new LoadingScreen;
}

void AppInitializer::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

QCoro::Task<void> AppInitializer::road(QPointer<AppInitializer> self, StartupServices services)
{
    if (!mounted(self))
        co_return;
    // The reads of this run belong to its attempt: a new run (Try Again) or
    // the page's end drops them at once, and this run then shows nothing more.
    QPointer<QObject> attempt = self->m_attempt;
    const auto alive = [&self, &attempt] { return mounted(self) && attempt && self->m_attempt == attempt; };
    const auto show = [&alive, &self](Status status) {
        if (alive())
            self->setStatus(status);
    };
    const auto shownAtOnce = [&alive, &self] {
        // The window shows the screen now rather than after the road.
        if (alive())
            self->rebuild();
        StartupSplash::instance().release();
    };
    MemoryDataProvider &data = MemoryDataProvider::instance();
    bool renew = false;
    try {
        if (!co_await InternetService().checkUserConnection()) {
            show(Status::noInternetPage);
            qInfo("📴 No internet → showing NoConnectionPage");
            if (alive())
                self->rebuild();
            StartupSplash::instance().release();
            co_return;
        }
        if (!alive())
            co_return;
        show(Status::loginPage);

        // Display settings: a first start keeps the defaults in memory only.
        std::optional<ShareSettingModel> settings;
        if (services.readSettings)
            settings = co_await services.readSettings();
        else
            settings = co_await ShareService().getCurrentSetting();
        if (!alive())
            co_return;
        if (!settings) {
            data.setColorIndex(0);
            data.setDateFormat(QStringLiteral("usa"));
            data.setDesignIndex(0);
            data.setLanguage(QStringLiteral("en"));
            show(Status::introPage);
        } else {
            data.setColorIndex(int(settings->indexColor));
            data.setDateFormat(settings->formatDate);
            data.setDesignIndex(int(settings->indexDesign));
            data.setLanguage(settings->language);
        }

        StorageService storage(services.secureStore ? services.secureStore : SecureStore::shared());
        if (const std::optional<QString> secret = co_await storage.getAppSessionSecret())
            data.setSessionSecret(*secret);

        const std::optional<QString> token = co_await storage.getAppToken();
        if (!alive())
            co_return;
        // Signed out: the pictures a session kept go, should its sign-out
        // have been cut short by the process's end (it holds from the
        // confirm) or an older version have left them.
        if (!token || token->isEmpty())
            ImageCache::instance().clear();
        if (token && !token->isEmpty()) {
            data.setToken(*token);
            const Status guestScreen = self->status();
            // The window shows at once, on the spinner, while the service is
            // asked; still waiting after a while, the no-connection screen
            // offers to try again, and the road goes on behind it.
            show(Status::loading);
            shownAtOnce();
            Delay::after(AppInitializer::wayOnAfterMs, attempt, [self, attempt] {
                if (mounted(self) && self->m_attempt == attempt && self->status() == Status::loading)
                    self->setStatus(Status::noInternetPage);
            });
            // Each read ends with the attempt, and within the silence
            // time-out however its reply comes.
            const AppService app = AppService::repeatedReadOf(attempt);
            // A family or member that could not be fetched (the service out
            // of reach or failing) is not a refused session: the stored
            // session stays and the no-connection screen offers to try again.
            // These two reads tell a refused session themselves (the guest
            // screen); a refusal of a later one ends the session.
            const AppService check = AppService::sessionCheckOf(attempt);
            const QCoro::Task<api::Checked<FamilyModel>> familyRead = check.getFamilyChecked();
            const QCoro::Task<api::Checked<UserModel>> userRead = check.getUserChecked();
            const api::Checked<FamilyModel> family = co_await familyRead;
            api::Checked<UserModel> user = co_await userRead;
            if (!alive())
                co_return;
            if (family.ok() && family.value.keyFamily.isEmpty())
                user = api::Checked<UserModel>{newUserModel(), api::Failure::None, {}};
            if (!family.ok() || !user.ok()) {
                const api::Failure failure = family.ok() ? user.failure : family.failure;
                qInfo("📴 The service cannot be reached → showing NoConnectionPage");
                show(Status::noInternetPage);
                if (failure == api::Failure::ServerError)
                    displayErrorMessage(family.ok() ? user.message : family.message);
            } else if (family.value.keyFamily.isEmpty() || user.value.keyUser.isEmpty()) {
                // A refused session: the guest screen chosen above.
                show(guestScreen);
            } else {
                renew = true;
                data.setCurrentFamily(family.value);
                data.setCurrentUser(user.value);
                // Members or lists that could not be read are not an empty
                // family: the store keeps the reason, the screens that show
                // them say it, and a later load fills them.
                const QCoro::Task<api::ListResult<UserModel>> usersRead = app.refreshUsers();
                const QCoro::Task<api::ListResult<FilterItemModel>> listsRead = app.refreshFilterItems();
                // The documents after the stamp (so that they are at least as
                // new, and a document's save finds them kept with it).
                const QCoro::Task<AppService::StampedDocs> docsRead = app.getStampThenDocs();
                const QCoro::Task<api::ListResult<TaskModel>> tasksRead = app.getTasksChecked();
                const api::ListResult<UserModel> users = co_await usersRead;
                const api::ListResult<FilterItemModel> lists = co_await listsRead;
                AppService::StampedDocs stamped = co_await docsRead;
                api::ListResult<DocModel> docs = std::move(stamped.docs);
                const QString stamp = stamped.stamp;
                api::ListResult<TaskModel> tasks = co_await tasksRead;
                if (!alive())
                    co_return;
                // Documents or tasks that could not be fetched are not an
                // empty vault: the no-connection screen offers to try again.
                if (!docs.ok || !tasks.ok) {
                    const QString why = docs.ok ? tasks.message : docs.message;
                    qInfo("📴 The service cannot be reached → showing NoConnectionPage");
                    show(Status::noInternetPage);
                    if (why != app.failureText(api::Failure::NoInternet))
                        displayErrorMessage(why);
                } else {
                    data.setDocs(std::move(docs.items));
                    data.checkDocStamp(stamp);
                    data.setTaks(std::move(tasks.items));
                    AppService::logActivity(QStringLiteral("[LOGIN_MSG01]"), QStringLiteral("[LOGIN]"));
                    const bool locked = co_await AppLockService::instance().isEnabled(user.value.keyUser);
                    if (!alive())
                        co_return;
                    show(locked ? Status::lockPage : Status::dashboardPage);
                    if (!users.ok || !lists.ok)
                        displayErrorMessage(users.ok ? lists.message : users.message);
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning("Start-up failed: %s", e.what());
        show(Status::loginPage);
    } catch (...) {
        qWarning("Start-up failed");
        show(Status::loginPage);
    }
    if (alive()) {
        // The window's first frame shows the chosen screen, not the spinner.
        self->rebuild();
        StartupSplash::instance().release();
        delete attempt.data();
        if (renew && !self->m_renewed) {
            self->m_renewed = true;
            renewToken(services.secureStore ? services.secureStore : SecureStore::shared());
        }
    }
}

QCoro::Task<void> AppInitializer::renewToken(std::shared_ptr<SecureStore> secureStore)
{
    // The renewed token serves the next start; this run carries on with the
    // token it started with. Nobody waits for it: it ends within the silence
    // time-out. A renewal that could not be made (no connection, a time-out,
    // a server error, an unreadable reply) keeps the stored session; only the
    // service's refusal (an answer that is no token) stores the empty token,
    // which sends the next start to sign-in. Nothing is stored once the
    // session has ended (a sign-out deletes the token).
    const api::SessionMark session;
    try {
        const api::Checked<std::optional<QString>> renewal = co_await AuthService::unattended().refreshTokenChecked();
        // Nothing is stored for a session the member asked to leave
        // meanwhile: its stored copy is already gone.
        if (renewal.sessionEnded || !session.current() || api::signOutAsked(session.epoch()))
            co_return;
        if (!renewal.ok()) {
            qInfo("Start-up: the token could not be renewed; the stored session stays");
            co_return;
        }
        // Asked for while the session is current: the store keeps the order
        // of its writes and removals, so a sign-out after this removes it.
        co_await StorageService(std::move(secureStore)).postAppToken(renewal.value.value_or(QString()));
    } catch (const std::exception &e) {
        qWarning("Start-up: the token renewal failed: %s", e.what());
    } catch (...) {
        qWarning("Start-up: the token renewal failed");
    }
}
