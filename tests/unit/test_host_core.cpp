// The desktop host's decisions and its two windows, driven through fake
// ports: the window system and the engine record what they are asked.
#include <QTest>

#include "host_core.h"
#include "host_window.h"

using namespace hbhost;

namespace {

// Drives the host's windows, messages and console set-up with no real window system or engine. The
// fakes write calls as lines of text into a log, and the tests compare whole lists, so a changed
// order fails just like a missing call. OpenHost gives a window opened on the fakes; a test clears
// the log, sends a message, reopens or destroys, and reads what was added. Pure decisions such as
// sizes, arguments and paths are called directly. Fakes refer to their log and windows to their
// fakes, so the log has to be created first and go last.
QByteArray hexOf(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ');
}

// Every call of the ports lands in one log, in order.
struct Log {
    QStringList lines;
    void add(const QString &line) { lines << line; }
};

// The last two numbers are a size, not the right and bottom edges. As text, a rectangle can stand
// inside a log line.
QString rectText(Rect r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.left).arg(r.top).arg(r.width).arg(r.height);
}

// The fakes only compare handles, so a number with no window behind it will do.
NativeHandle fakeHandle(std::uintptr_t value)
{
    return reinterpret_cast<NativeHandle>(value);
}

// The two values must differ from each other and from null, which stands for a failed creation.
const NativeHandle topWindow = fakeHandle(0x100);
const NativeHandle viewWindow = fakeHandle(0x200);

// The public fields are the answers this fake gives; a test sets them before the call that asks.
class FakeSystem : public WindowSystem {
public:
    explicit FakeSystem(Log &log) : log(log) {}
    Log &log;
    // Not used by this class: the engine fake reads it, since the DPI is asked of the engine.
    unsigned dpi = 96;
    bool createFails = false;
    // Empty means the setting is absent, in which case the title bar is left alone and no line
    // about it appears.
    std::optional<std::uint32_t> lightTheme;
    // Smaller than the 1280 by 720 window around it, so a view given the outer size by mistake
    // would show in the log.
    Rect client{0, 0, 1264, 681};

    bool registerWindowClass() override { log.add(QStringLiteral("register class")); return true; }
    void unregisterWindowClass() override { log.add(QStringLiteral("unregister class")); }
    // Logs the point as asked, which shows that the monitor is looked up with the unscaled origin.
    NativeHandle monitorNearest(Point p) override
    {
        log.add(QStringLiteral("monitor at %1 %2").arg(p.x).arg(p.y));
        return fakeHandle(0x300);
    }
    NativeHandle createWindow(std::u16string_view title, Rect rect, Win32Window *) override
    {
        log.add(QStringLiteral("create \"%1\" %2").arg(QString::fromStdU16String(std::u16string(title)), rectText(rect)));
        // Null is how a failed creation is reported; the line above is logged in that case too.
        return createFails ? nullptr : topWindow;
    }
    // Real Windows would send the destroy message from here. The fake does not, so tests pass
    // msg::destroy to the window themselves.
    void destroyWindow(NativeHandle) override { log.add(QStringLiteral("destroy window")); }
    bool showNormal(NativeHandle) override { log.add(QStringLiteral("show")); return true; }
    // Not logged, so the expected lists don't depend on how often the size is asked.
    Rect clientArea(NativeHandle) override { return client; }
    void setParent(NativeHandle child, NativeHandle parent) override
    {
        // One line covers both handles: swapped or foreign ones give the other text.
        log.add(child == viewWindow && parent == topWindow ? QStringLiteral("view into window")
                                                           : QStringLiteral("parent elsewhere"));
    }
    void moveWindow(NativeHandle window, Rect rect, bool repaint) override
    {
        log.add(QStringLiteral("move %1 to %2%3").arg(window == viewWindow ? "view" : "other", rectText(rect),
                                                      repaint ? " repaint" : ""));
    }
    void setFocus(NativeHandle window) override
    {
        log.add(QStringLiteral("focus %1").arg(window == viewWindow ? "view" : "other"));
    }
    // On Windows this parameter points to a rectangle. The fake only prints it as a number, which
    // lets a test send any value.
    void moveToSuggestedRect(NativeHandle, std::intptr_t lparam) override
    {
        log.add(QStringLiteral("take suggested %1").arg(lparam));
    }
    std::optional<std::uint32_t> appsUseLightTheme() override { return lightTheme; }
    void setDarkTitleBar(NativeHandle, bool dark) override
    {
        log.add(dark ? QStringLiteral("title bar dark") : QStringLiteral("title bar light"));
    }
    void postQuit(int code) override { log.add(QStringLiteral("quit %1").arg(code)); }
    std::intptr_t defaultProcedure(const Message &m) override
    {
        log.add(QStringLiteral("default 0x%1").arg(m.id, 0, 16));
        // No other path here returns 77, so a test that sees it knows the default procedure's
        // answer was passed back.
        return 77;
    }
};

// Stands for the engine with its view. Its destructor writes a line too, so tests can tell when it
// goes relative to the window.
class FakeController : public ViewController {
public:
    FakeController(Log &log, bool withView) : log(log), withView(withView) {}
    ~FakeController() override { log.add(QStringLiteral("controller destroyed")); }
    Log &log;
    // When false, the engine is there but has no view, which open has to treat as a failure.
    bool withView;
    // Kept for the test, which calls it to play the first drawn frame.
    std::function<void()> nextFrame;
    // When set, each offered message counts as handled with this result; when empty, the window
    // goes on with its own rules.
    std::optional<std::intptr_t> consumes;

    bool hasEngine() const override { return true; }
    bool hasView() const override { return withView; }
    // The "::" is needed, as this method hides the constant of the same name.
    NativeHandle viewWindow() const override { return ::viewWindow; }
    void registerPlugin(std::string_view name) override
    {
        log.add(QStringLiteral("plugin %1").arg(QString::fromStdString(std::string(name))));
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        log.add(QStringLiteral("next frame armed"));
        // Stored and not called, so the window stays hidden until the test fires it.
        nextFrame = std::move(callback);
    }
    void forceRedraw() override { log.add(QStringLiteral("redraw")); }
    std::optional<std::intptr_t> offerTopLevelMessage(const Message &m) override
    {
        // Logged before the answer, so the line appears whether or not the message is consumed.
        log.add(QStringLiteral("offered 0x%1").arg(m.id, 0, 16));
        return consumes;
    }
    void reloadSystemFonts() override { log.add(QStringLiteral("reload fonts")); }
};

class FakeEngine : public EngineApi {
public:
    explicit FakeEngine(Log &log) : log(log) {}
    Log &log;
    // Has to be set before a window is opened, because monitorDpi dereferences it.
    FakeSystem *system = nullptr;
    // "fails" gives no controller at all, "noView" one without a view.
    enum { ok, fails, noView } outcome = ok;
    // Not owned: the window holds the controller, so this pointer is good only until the window
    // lets go of it. A second open sets it to the new one.
    FakeController *last = nullptr;

    std::unique_ptr<ViewController> createViewController(int width, int height, const ProjectDescription &project) override
    {
        log.add(QStringLiteral("controller %1x%2 %3").arg(width).arg(height).arg(QString::fromStdString(project.assetsPath)));
        if (outcome == fails)
            return nullptr;
        auto controller = std::make_unique<FakeController>(log, outcome == ok);
        // Taken before the return hands ownership to the caller.
        last = controller.get();
        return controller;
    }
    unsigned monitorDpi(NativeHandle) override { return system->dpi; }
    void resyncOutputStreams() override {}
};

// Has its own log, as the console steps involve no window. The flags choose the path, and the two
// questions without a log line leave no trace in the expected steps.
class FakeConsole : public ConsolePort {
public:
    Log log;
    bool attaches = false, debugger = false, creates = false, stdoutRedirected = false, reopens = true;

    bool attachToParentConsole() override { log.add(QStringLiteral("attach")); return attaches; }
    bool debuggerAttached() override { return debugger; }
    bool createConsole() override { log.add(QStringLiteral("create")); return creates; }
    // Only descriptor 1, standard output, can be reported as redirected; standard error never is.
    bool redirected(int descriptor) override { return descriptor == 1 && stdoutRedirected; }
    bool reopenOnConsole(int descriptor) override { log.add(QStringLiteral("reopen %1").arg(descriptor)); return reopens; }
    void duplicateStandardOutputTo(int descriptor) override { log.add(QStringLiteral("dup to %1").arg(descriptor)); }
    void resyncProgramStreams() override { log.add(QStringLiteral("resync")); }
    void resyncEngineStreams() override { log.add(QStringLiteral("engine resync")); }
};

// A host window opened on the fakes; the log starts empty after the open.
struct OpenHost {
    // Members are destroyed in reverse order, so the window goes first and can still write here
    // and call both fakes.
    Log log;
    FakeSystem system{log};
    FakeEngine engine{log};
    // Held by pointer so that a test can end the window early with reset and then read the log.
    std::unique_ptr<EngineHostWindow> window;
    bool opened = false;

    explicit OpenHost(unsigned dpi = 96)
    {
        // Set before the window opens, since the DPI decides the size it is created with.
        system.dpi = dpi;
        engine.system = &system;
        window = std::make_unique<EngineHostWindow>(system, engine, projectFor("data", {}));
        // The lines of the open itself are still in the log, so a test clears them before it acts.
        opened = window->open(windowTitle, windowOrigin, windowSize);
    }
};

// The order counts: it is the order in which the plugins must be registered.
const QStringList pluginLines{
    QStringLiteral("plugin file_drop_target"), QStringLiteral("plugin file_selector"),
    QStringLiteral("plugin secure_storage"),   QStringLiteral("plugin engine_context"),
    QStringLiteral("plugin local_auth"),       QStringLiteral("plugin share_sheet"),
    QStringLiteral("plugin clipboard"),        QStringLiteral("plugin link_launcher"),
};

} // namespace

// The class registration and the count of live windows are static in Win32Window and so shared by
// all tests. Each test must let its window go before it ends, or "register class" would be missing
// from the next log.
class TestHostCore : public QObject {
    Q_OBJECT

private slots:
    void windowRectForDpi_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QString>("rect");
        QTest::newRow("96") << 96u << "10 10 1280 720";
        // The factor is dpi / 96, here 1.25: 10 becomes 12.5 and is cut to 12, while 1280 by 720
        // becomes 1600 by 900.
        QTest::newRow("120") << 120u << "12 12 1600 900";
        QTest::newRow("144") << 144u << "15 15 1920 1080";
        QTest::newRow("168") << 168u << "17 17 2240 1260";
        // 10.41..., 1333.33..., 750: each product cut towards zero.
        QTest::newRow("100 cut") << 100u << "10 10 1333 750";
    }
    void windowRectForDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QString, rect);
        QCOMPARE(rectText(scaledWindowRect(windowOrigin, windowSize, dpi)), rect);
    }

    // Zero means dark and any other value light. The enum travels as an int, which the test
    // columns and QCOMPARE can handle as it is.
    void titleBarFollowsTheLightThemeValue_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::uint32_t>("value");
        QTest::addColumn<int>("titleBar");
        // The 0 beside it is ignored, so this row separates a missing setting from a dark one.
        QTest::newRow("missing") << false << 0u << int(TitleBar::unchanged);
        QTest::newRow("0 dark") << true << 0u << int(TitleBar::dark);
        QTest::newRow("1 light") << true << 1u << int(TitleBar::light);
        QTest::newRow("other light") << true << 0xFFFFFFFFu << int(TitleBar::light);
    }
    void titleBarFollowsTheLightThemeValue()
    {
        QFETCH(bool, present);
        QFETCH(std::uint32_t, value);
        QFETCH(int, titleBar);
        QCOMPARE(int(titleBarFor(present ? std::optional<std::uint32_t>(value) : std::nullopt)), titleBar);
    }

    void argumentsArriveInUtf8_data()
    {
        QTest::addColumn<std::u16string>("argument");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("accent") << std::u16string(u"h\u00e9llo") << QByteArray("68 c3 a9 6c 6c 6f");
        // A surrogate pair, two UTF-16 units, has to come out as one sequence of four bytes.
        QTest::newRow("pair") << std::u16string(u"\U0001F600") << QByteArray("f0 9f 98 80");
        QTest::newRow("three bytes") << std::u16string(u"\u20ac") << QByteArray("e2 82 ac");
        // Built from single units because a string literal can't name half a pair. The whole
        // argument becomes empty, including the letters around the bad unit.
        QTest::newRow("lone high") << std::u16string{u'a', char16_t(0xD83D), u'b'} << QByteArray();
        QTest::newRow("high at end") << std::u16string{u'a', char16_t(0xD83D)} << QByteArray();
        QTest::newRow("lone low") << std::u16string{char16_t(0xDE00), u'b'} << QByteArray();
        QTest::newRow("empty") << std::u16string() << QByteArray();
    }
    void argumentsArriveInUtf8()
    {
        QFETCH(std::u16string, argument);
        QFETCH(QByteArray, utf8);
        // Three go in and two come out. The fixed "next" at the end shows that a refused argument
        // doesn't shift those after it.
        const std::vector<std::string> arguments =
            entryArguments(std::vector<std::u16string>{u"hearthbox_app.exe", argument, u"next"});
        // The program is left out; a refused argument stays in its place.
        QCOMPARE(arguments.size(), std::size_t(2));
        QCOMPARE(hexOf(arguments[0]), utf8);
        QCOMPARE(arguments[1], std::string("next"));
    }
    void commandLineThatCannotBeSplitGivesNoArguments()
    {
        QVERIFY(entryArguments(std::nullopt).empty());
        // A command line with just the program gives the same empty list as one that could not be
        // split.
        QVERIFY(entryArguments(std::vector<std::u16string>{u"hearthbox_app.exe"}).empty());
    }

    void projectPointsIntoTheDataFolder()
    {
        const ProjectDescription p = projectFor("data", {"a"});
        QCOMPARE(p.icuDataPath, std::string("data\\icudtl.dat"));
        QCOMPARE(p.aotLibraryPath, std::string("data\\app.so"));
        // Only the folder is checked here; the full path is compared in the log of the opening
        // test.
        QVERIFY(p.assetsPath.starts_with("data\\"));
        QCOMPARE(p.arguments, std::vector<std::string>{"a"});
    }

    // The first five columns set the fake's answers, and the last two hold the result and the
    // exact calls.
    void consoleSteps_data()
    {
        QTest::addColumn<bool>("attaches");
        QTest::addColumn<bool>("debugger");
        QTest::addColumn<bool>("creates");
        QTest::addColumn<bool>("stdoutRedirected");
        QTest::addColumn<bool>("reopens");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("attached") << true << false << false << false << true << int(Console::attached)
                                  << QStringList{"attach", "reopen 1", "reopen 2", "resync", "engine resync"};
        // Standard output already goes somewhere, so it is left alone and only descriptor 2 is
        // reopened.
        QTest::newRow("attached, output to a file") << true << false << false << true << true << int(Console::attached)
                                                    << QStringList{"attach", "reopen 2", "resync", "engine resync"};
        // Creating would succeed here, but without a debugger it must not even be tried.
        QTest::newRow("no parent, no debugger") << false << false << true << false << true << int(Console::none)
                                                << QStringList{"attach"};
        QTest::newRow("debugger, create fails") << false << true << false << false << true << int(Console::none)
                                                << QStringList{"attach", "create"};
        QTest::newRow("debugger, created") << false << true << true << false << true << int(Console::created)
                                           << QStringList{"attach", "create", "reopen 1", "reopen 2", "resync", "engine resync"};
        // Each failed reopen is followed at once by a duplicate for the same descriptor, and the
        // outcome still counts as created.
        QTest::newRow("debugger, reopen fails")
            << false << true << true << false << false << int(Console::created)
            << QStringList{"attach", "create", "reopen 1", "dup to 1", "reopen 2", "dup to 2", "resync", "engine resync"};
    }
    void consoleSteps()
    {
        QFETCH(bool, attaches);
        QFETCH(bool, debugger);
        QFETCH(bool, creates);
        QFETCH(bool, stdoutRedirected);
        QFETCH(bool, reopens);
        QFETCH(int, outcome);
        QFETCH(QStringList, steps);
        FakeConsole console;
        console.attaches = attaches;
        console.debugger = debugger;
        console.creates = creates;
        console.stdoutRedirected = stdoutRedirected;
        console.reopens = reopens;
        QCOMPARE(int(prepareConsole(console)), outcome);
        QCOMPARE(console.log.lines, steps);
    }

    void openStartsTheViewHiddenUntilTheFirstFrame()
    {
        Log log;
        FakeSystem system(log);
        // 144 is 1.5 times 96, hence the 15 15 1920 1080 expected below.
        system.dpi = 144;
        system.lightTheme = 0;
        FakeEngine engine(log);
        engine.system = &system;
        {
            // The inner block ends the window's life while the log is still there to be read.
            EngineHostWindow window(system, engine, projectFor("data", {}));
            QVERIFY(window.open(windowTitle, windowOrigin, windowSize));
            // The monitor comes before the window because its DPI sets the window's size. The
            // controller comes after, since it takes its size from the client area.
            QStringList expected{"register class", "monitor at 10 10", "create \"Hearthbox\" 15 15 1920 1080",
                                 "title bar dark", "controller 1264x681 data\\app_assets"};
            // Plugins are registered before the view is placed, and the callback is armed before
            // the redraw that asks for a frame.
            expected << pluginLines
                     << QStringList{"view into window", "move view to 0 0 1264 681 repaint", "focus view",
                                    "next frame armed", "redraw"};
            QCOMPARE(log.lines, expected);
            QVERIFY(Win32Window::classRegistered());

            log.lines.clear();
            // Plays the first frame: this call, and nothing in the open, shows the window.
            engine.last->nextFrame();
            QCOMPARE(log.lines, QStringList{"show"});
            log.lines.clear();
        }
        // The last window object gone: controller and window destroyed, the
        // class unregistered.
        QCOMPARE(log.lines, (QStringList{"controller destroyed", "destroy window", "unregister class"}));
        QVERIFY(!Win32Window::classRegistered());
        QCOMPARE(Win32Window::liveWindows(), 0);
    }

    // The rows stop the open at three successive points: no window, no controller, and a
    // controller without a view.
    void openFails_data()
    {
        QTest::addColumn<bool>("createFails");
        QTest::addColumn<int>("engine");
        QTest::newRow("no window") << true << int(FakeEngine::ok);
        QTest::newRow("no view controller") << false << int(FakeEngine::fails);
        QTest::newRow("controller without view") << false << int(FakeEngine::noView);
    }
    void openFails()
    {
        QFETCH(bool, createFails);
        QFETCH(int, engine);
        Log log;
        FakeSystem system(log);
        system.createFails = createFails;
        FakeEngine fake(log);
        fake.system = &system;
        // The enum has no name, so its type is taken from the field to turn the number back into a
        // value.
        fake.outcome = decltype(fake.outcome)(engine);
        EngineHostWindow window(system, fake, projectFor("data", {}));
        QVERIFY(!window.open(windowTitle, windowOrigin, windowSize));
        // The first plugin's line stands for them all: a failed open must stop before registration
        // and never arrive at showing the window.
        QVERIFY(!log.lines.contains(QStringLiteral("plugin file_drop_target")));
        QVERIFY(!log.lines.contains(QStringLiteral("show")));
    }

    // The result tells who answered: 5 is the engine, 0 the window's own rule and 77 the default
    // procedure. Each message is offered to the engine first.
    void messageRules_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<bool>("engineConsumes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("steps");
        // A consumed message ends there: the view is not resized, unlike in the next row.
        QTest::newRow("engine consumes") << msg::size << true << 5 << QStringList{"offered 0x5"};
        QTest::newRow("size") << msg::size << false << 0
                              << QStringList{"offered 0x5", "move view to 0 0 1264 681 repaint"};
        QTest::newRow("activate") << msg::activate << false << 0 << QStringList{"offered 0x6", "focus view"};
        // The window takes the rectangle the system suggests and does not work out a size of its
        // own; 4242 is the parameter sent below.
        QTest::newRow("dpi changed") << msg::dpiChanged << false << 0
                                     << QStringList{"offered 0x2e0", "take suggested 4242"};
        QTest::newRow("colours changed") << msg::dwmColorizationColorChanged << false << 0
                                         << QStringList{"offered 0x320", "title bar light"};
        // Fonts are reloaded and the message still goes on to the default procedure, so the result
        // is 77 and not 0.
        QTest::newRow("font change") << msg::fontChange << false << 77
                                     << QStringList{"offered 0x1d", "reload fonts", "default 0x1d"};
        QTest::newRow("other") << 0x0201u << false << 77 << QStringList{"offered 0x201", "default 0x201"};
        QTest::newRow("destroy") << msg::destroy << false << 0
                                 << QStringList{"offered 0x2", "controller destroyed", "quit 0"};
    }
    void messageRules()
    {
        QFETCH(unsigned, message);
        QFETCH(bool, engineConsumes);
        QFETCH(int, result);
        QFETCH(QStringList, steps);
        OpenHost host;
        // Set after the open, so a "title bar light" line proves that the setting is read again
        // when the colours change.
        host.system.lightTheme = 1;
        QVERIFY(host.opened);
        // Without this the destroy row would end without its "quit 0" line.
        host.window->endLoopOnClose(true);
        if (engineConsumes)
            host.engine.last->consumes = 5;
        // Drops the lines of the open, so that only the message's own steps are compared.
        host.log.lines.clear();
        QCOMPARE(host.window->handleMessage({topWindow, message, 0, 4242}), std::intptr_t(result));
        QCOMPARE(host.log.lines, steps);
    }

    // The counterpart of the destroy row above: endLoopOnClose is never called, so the controller
    // goes but the message loop is not told to quit.
    void destroyWithoutEndLoopPostsNoQuit()
    {
        OpenHost host;
        host.log.lines.clear();
        host.window->handleMessage({topWindow, msg::destroy, 0, 0});
        QCOMPARE(host.log.lines, (QStringList{"offered 0x2", "controller destroyed"}));
        // The handle is forgotten: nothing left to destroy, and the class
        // stays registered while the window object lives.
        QVERIFY(!host.window->handle());
        QVERIFY(Win32Window::classRegistered());
        host.log.lines.clear();
        // Must add no "destroy window" line, because the window was already gone when its message
        // came.
        host.window.reset();
        QCOMPARE(host.log.lines, QStringList{"unregister class"});
    }

    // A second open first takes down the old controller, then the old window, and only then
    // creates the new one.
    void reopeningReplacesTheWindowAndTheController()
    {
        OpenHost host(120);
        host.log.lines.clear();
        QVERIFY(host.window->open(windowTitle, windowOrigin, windowSize));
        // No "register class" appears between the lines, as the class is still registered from the
        // first open. At 120 DPI the size is 1.25 times the base, and the remaining lines are left
        // to the opening test.
        QCOMPARE(host.log.lines.mid(0, 4),
                 (QStringList{"controller destroyed", "destroy window", "monitor at 10 10",
                              "create \"Hearthbox\" 12 12 1600 900"}));
    }
};

QTEST_GUILESS_MAIN(TestHostCore)
#include "test_host_core.moc"
