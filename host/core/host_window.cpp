/*
 * Runs the life of the host's window, from creation through messages to destruction, and ties the
 * engine's view to it. Opening creates the native window and then calls onCreated, where
 * EngineHostWindow makes the view controller and startView attaches the view and arranges the
 * later show. Messages go to the engine first and then to the base window's handling. Closing
 * drops the controller before the native window, and a count shared by all window objects decides
 * when the window class is unregistered.
 */
#include "host_window.h"

namespace hbhost {

namespace {

// Counts Win32Window objects, not open native windows: a closed object still counts until its
// destructor runs.
int g_liveWindows = 0;
bool g_classRegistered = false;

} // namespace

void startView(ViewController &controller, const std::function<void(NativeHandle)> &setContent,
               std::function<void()> show)
{
    for (std::string_view name : pluginOrder)
        controller.registerPlugin(name);
    setContent(controller.viewWindow());
    // The window stays hidden until the engine has drawn its first frame.
    controller.setNextFrameCallback(std::move(show));
    // A first frame comes even without input.
    controller.forceRedraw();
}

Win32Window::Win32Window(WindowSystem &system, std::function<unsigned(NativeHandle)> monitorDpi)
    : m_system(system), m_monitorDpi(std::move(monitorDpi))
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    // Lowered before close(), so that the last object's close() sees zero and unregisters the
    // class.
    --g_liveWindows;
    close();
}

int Win32Window::liveWindows()
{
    return g_liveWindows;
}

bool Win32Window::classRegistered()
{
    return g_classRegistered;
}

bool Win32Window::open(std::u16string_view title, Point origin, Size size)
{
    close();
    if (!g_classRegistered)
        g_classRegistered = m_system.registerWindowClass();
    // The monitor is looked up from the origin because the physical rectangle is needed before any
    // window exists.
    const unsigned dpi = m_monitorDpi(m_system.monitorNearest(origin));
    const Rect rect = scaledWindowRect(origin, size, dpi);
    NativeHandle window = m_system.createWindow(title, rect, this);
    if (!window)
        return false;
    // The window procedure normally records it at WM_NCCREATE already.
    m_window = window;
    applyTheme();
    return onCreated();
}

void Win32Window::close()
{
    onDestroying();
    if (m_window) {
        // The member is cleared first because destroying a window sends WM_DESTROY at once, which
        // leads back into close(); the nested call then finds nothing to destroy.
        NativeHandle window = m_window;
        m_window = nullptr;
        m_system.destroyWindow(window);
    }
    if (g_liveWindows == 0 && g_classRegistered) {
        m_system.unregisterWindowClass();
        g_classRegistered = false;
    }
}

bool Win32Window::show()
{
    return m_window && m_system.showNormal(m_window);
}

void Win32Window::setContent(NativeHandle child)
{
    // Remembered even without a window, so content() reports it, but it is only attached when both
    // handles exist.
    m_content = child;
    if (!m_window || !child)
        return;
    m_system.setParent(child, m_window);
    m_system.moveWindow(child, m_system.clientArea(m_window), true);
    m_system.setFocus(child);
}

Rect Win32Window::clientArea() const
{
    return m_window ? m_system.clientArea(m_window) : Rect{};
}

void Win32Window::applyTheme()
{
    if (!m_window)
        return;
    switch (titleBarFor(m_system.appsUseLightTheme())) {
    case TitleBar::unchanged:
        break;
    case TitleBar::dark:
        m_system.setDarkTitleBar(m_window, true);
        break;
    case TitleBar::light:
        m_system.setDarkTitleBar(m_window, false);
        break;
    }
}

std::intptr_t Win32Window::handleMessage(const Message &message)
{
    switch (message.id) {
    case msg::destroy:
        // The system is already destroying the window, so close() must not do it again; it still
        // releases the controller through onDestroying.
        m_window = nullptr;
        close();
        if (m_endLoop)
            m_system.postQuit(0);
        return 0;
    case msg::dpiChanged:
        m_system.moveToSuggestedRect(message.window, message.lparam);
        return 0;
    case msg::size:
        if (m_content && m_window)
            m_system.moveWindow(m_content, m_system.clientArea(m_window), true);
        return 0;
    case msg::activate:
        if (m_content)
            m_system.setFocus(m_content);
        return 0;
    case msg::dwmColorizationColorChanged:
        applyTheme();
        return 0;
    default:
        return m_system.defaultProcedure(message);
    }
}

EngineHostWindow::EngineHostWindow(WindowSystem &system, EngineApi &engine, ProjectDescription project)
    : Win32Window(system, [&engine](NativeHandle monitor) { return engine.monitorDpi(monitor); }),
      m_engine(engine), m_project(std::move(project))
{
}

EngineHostWindow::~EngineHostWindow()
{
    // Once the base destructor runs, its virtual calls no longer reach this class's onDestroying,
    // so the controller is released here, while the native window still exists.
    m_controller.reset();
}

bool EngineHostWindow::onCreated()
{
    if (!Win32Window::onCreated())
        return false;
    const Rect area = clientArea();
    m_controller.reset();
    m_controller = m_engine.createViewController(area.width, area.height, m_project);
    if (!m_controller || !m_controller->hasEngine() || !m_controller->hasView())
        return false;
    // Both lambdas capture this, which holds because the window owns the controller that keeps the
    // show callback.
    startView(*m_controller, [this](NativeHandle view) { setContent(view); }, [this] { show(); });
    return true;
}

void EngineHostWindow::onDestroying()
{
    m_controller.reset();
}

std::intptr_t EngineHostWindow::handleMessage(const Message &message)
{
    // A consumed message ends here, so the base class then neither resizes the content nor moves
    // the focus for it.
    if (m_controller) {
        if (const auto result = m_controller->offerTopLevelMessage(message))
            return *result;
    }
    if (message.id == msg::fontChange && m_controller && m_controller->hasEngine())
        m_controller->reloadSystemFonts();
    return Win32Window::handleMessage(message);
}

} // namespace hbhost
