#include "app/start/my_app.h"

#include "app/contact/contact_us2_page.h"
#include "app/lock/lock_page.h"
#include "app/shell/app_sign_out.h"
#include "guest/guest_ui/guest_frame.h"
#include "constants.h"
#include "services/api_calls.h"
#include "services/app_lock_service.h"
#include "services/secret_clipboard.h"
#include "ui_base/navigation.h"
#include "widgets/window_lifecycle.h"

#include <QApplication>
#include <QLocale>

namespace {
// The tones of the dark scheme of the seed colour (light blue).
constexpr QRgb kPrimary = 0xFF8FCDFF;
constexpr QRgb kOnPrimary = 0xFF00344F;
constexpr QRgb kSurface = 0xFF101418;
constexpr QRgb kSurfaceContainer = 0xFF1C2024;
constexpr QRgb kSurfaceContainerHigh = 0xFF262A2F;
constexpr QRgb kOnSurface = 0xFFDFE3E8;
constexpr QRgb kOnSurfaceVariant = 0xFFC0C7CF;
constexpr QRgb kOutline = 0xFF8A9299;
constexpr QRgb kOutlineVariant = 0xFF40484E;
constexpr QRgb kInverseSurface = 0xFFDFE3E8;
constexpr QRgb kInverseOnSurface = 0xFF2D3135;
} // namespace

QPalette MyApp::theme()
{
    QPalette p;
    const auto all = [&p](QPalette::ColorRole role, QRgb rgb) { p.setColor(QPalette::All, role, QColor::fromRgba(rgb)); };
    all(QPalette::Window, kSurface);
    all(QPalette::WindowText, kOnSurface);
    all(QPalette::Base, kSurfaceContainer);
    all(QPalette::AlternateBase, kSurfaceContainerHigh);
    all(QPalette::Text, kOnSurface);
    all(QPalette::PlaceholderText, kOnSurfaceVariant);
    all(QPalette::Button, kSurfaceContainerHigh);
    all(QPalette::ButtonText, kOnSurface);
    all(QPalette::BrightText, 0xFFFFFFFF);
    all(QPalette::Highlight, kPrimary);
    all(QPalette::HighlightedText, kOnPrimary);
    all(QPalette::Link, kPrimary);
    all(QPalette::LinkVisited, kPrimary);
    all(QPalette::ToolTipBase, kInverseSurface);
    all(QPalette::ToolTipText, kInverseOnSurface);
    all(QPalette::Light, kOutline);
    all(QPalette::Midlight, kOutlineVariant);
    all(QPalette::Mid, kOutlineVariant);
    all(QPalette::Dark, 0xFF0A0D10);
    all(QPalette::Shadow, 0xFF000000);
    // Disabled content at 38 % of its colour, as the scheme's rule has it.
    QColor disabled = QColor::fromRgba(kOnSurface);
    disabled.setAlphaF(0.38f);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}


MyApp::MyApp(StartupServices services)
{
    // One scheme for light and dark system settings alike.
    QApplication::setPalette(theme());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The contact button of the guest screens opens the guest contact form.
    GuestTopControls::setContactPageFactory([] { return new ContactUs2Page; });

    m_window = std::make_unique<Navigator>();
    m_window->setWindowTitle(constants::appName);
    m_window->resize(1280, 720);
    m_window->setMinimumSize(minimumWindowSize);
    appWatchWindowClose(m_window.get());
    // A secret copied to the clipboard does not outlive the window or the run.
    SecretClipboardSlot::clearSharedAtClose(m_window.get());

    AppLockService &lock = AppLockService::instance();
    if (services.clock)
        lock.setClock(services.clock);
    if (services.secureStore)
        lock.setStore(services.secureStore);
    QPointer<Navigator> window(m_window.get());
    lock.registerObserver = [window] {
        if (window)
            watchWindowForAppLock(window);
    };
    installAppLockScreens();

    // A session the service no longer knows ends as a sign-out does, with
    // the service's words for it on the sign-in screen.
    api::setSessionRefusedHandler([](const QString &text) { appSessionRefused(text); });

    auto *home = new AppInitializer(std::move(services));
    m_initializer = home;
    m_window->replaceAll(home, Transition::none());
}

MyApp::~MyApp() = default;

void MyApp::showWindow()
{
    if (!m_window)
        return;
    m_window->show();
    // Showing the window leaves the inner layouts' requests posted; handled
    // here, the first frame is painted with the screen's final layout
    // instead of being laid out and painted again right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
