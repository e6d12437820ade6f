#pragma once

// The start-up road: restores a stored session or chooses the first screen
// while the start-up splash holds the window back, then shows that screen in
// place. It stays at the bottom of the navigation stack until a screen
// replaces the stack.
//
// The road, on the UI thread:
//   connectivity (none: the no-connection screen) -> the sign-in screen on its
//   registration view -> the display-settings record (none: defaults and the
//   introduction) -> the stored session secret -> the stored token (none:
//   stop; else the window shows at once on the spinner) -> family and member
//   together -> members, lists, documents, the update stamp and tasks
//   together -> the activity record "[LOGIN_MSG01]" -> the lock screen when
//   the member's app lock is on, else home; then the token renewal behind it
//   (stored for the next start; one that could not be made keeps the stored
//   session). Each read ends within the silence time-out;
//   after wayOnAfterMs on the spinner the no-connection screen offers to try
//   again while the road goes on. Every path releases the splash; a failure
//   raised on the way ends on the sign-in screen.

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LocalClock;
class SecureStore;

// What the road reads from the machine; empty members mean the real ones.
// Tests and the start-up benchmark give their own.
struct StartupServices {
    // The display-settings record (ShareService::getCurrentSetting).
    std::function<QCoro::Task<std::optional<ShareSettingModel>>()> readSettings;
    // The secure store of the stored session (the shared one, read at each run).
    std::shared_ptr<SecureStore> secureStore;
    // The clock the app lock measures the time in the background with;
    // handed to the lock by MyApp.
    std::shared_ptr<LocalClock> clock;
};

class AppInitializer : public Page {
    Q_OBJECT
public:
    // The state of start-up: which screen shows.
    enum class Status { loading, loginPage, introPage, dashboardPage, noInternetPage, lockPage };
    Q_ENUM(Status)

    explicit AppInitializer(StartupServices services = {}, QWidget *parent = nullptr);

    Status status() const { return m_status; }
    // The screen shown now (the spinner page while loading); it follows the
    // status once the event loop has run.
    QWidget *screen() const { return m_screen; }
    Status shownStatus() const { return m_built; }

    // How long the road may wait for the service on the spinner before the
    // no-connection screen offers to try again (the road goes on behind it).
    static constexpr int wayOnAfterMs = 5000;

    // Runs the start-up road, dropping a run still under way; nobody waits for it.
    void initApp();
    // From a screen shown by a start-up road: shows the spinner and runs the
    // road again. Does nothing for a widget that no road shows.
    static void restartApp(QWidget *context);

    // Whether the page still stands in its navigator (a replaced stack drops it).
    bool isMounted() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    static QCoro::Task<void> road(QPointer<AppInitializer> self, StartupServices services);
    static bool mounted(const QPointer<AppInitializer> &self);
    static QCoro::Task<void> renewToken(std::shared_ptr<SecureStore> secureStore);
    void start();
    void readFontsWhileWaiting();
    void setStatus(Status status);
    void rebuild();
    QWidget *makeScreen(Status status);

    StartupServices m_services;
    Status m_status = Status::loading;
    Status m_built = Status::loading;
    QWidget *m_screen = nullptr;
    // The run under way: owns its reads.
    QPointer<QObject> m_attempt;
    bool m_renewed = false;
    bool m_started = false;
    bool m_rebuildQueued = false;
};
