// A screen reader inside the process, for tests/tools/a11y_sanitizer_sweep.sh:
// preloaded (LD_PRELOAD) into a widget test that runs with accessibility on
// (the xcb platform and an AT-SPI bus), it takes every accessibility event
// Qt sends, reads the node it names as the AT-SPI bridge does (name, role,
// state, parent), and then, from a timer every HB_READER_MS milliseconds
// (none when unset), reads again the nodes it heard of and the whole tree
// from the application's root, as a client that keeps walking does, and
// asks each node of its last walk for its children by the count it read
// then, as a reader walking in order does. Under
// AddressSanitizer with freed memory filled, an event or a kept interface
// that names an object already deleted crashes at once.
//
// It also follows every QObject's life through Qt's object hooks (made,
// destroyed() emitted, gone) and reports, with the stack that made it,
// every accessibility event and every interface lookup from Qt's widgets,
// from the application and from the reader that names an object past its
// destroyed() signal: Qt has then dropped the object's interfaces, so a
// lookup makes a new one that is never dropped (the cache then answers for
// another object later made at that address), and one on an object already
// freed crashes. Lookups that Qt's GUI library makes within itself are not
// seen.
#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

extern quintptr qtHookData[];
// Symbolized stacks under a sanitizer.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

// ---------------------------------------------------------------- lives

enum class Life { unknown, alive, going, gone };

std::mutex livesLock;
std::unordered_map<const void *, Life> &lives()
{
    static auto *m = new std::unordered_map<const void *, Life>;
    return *m;
}

Life lifeOf(const void *object)
{
    std::lock_guard<std::mutex> lock(livesLock);
    const auto it = lives().find(object);
    return it == lives().end() ? Life::unknown : it->second;
}

void setLife(const void *object, Life life)
{
    std::lock_guard<std::mutex> lock(livesLock);
    lives()[object] = life;
}

void objectMade(QObject *object)
{
    setLife(object, Life::alive);
    // Connected as the object is made: heard before any other receiver.
    QObject::connect(object, &QObject::destroyed, [object] { setLife(object, Life::going); });
}

void objectGone(QObject *object)
{
    setLife(object, Life::gone);
}

int namings = 0;

void reportNaming(const char *what, const void *object, Life life)
{
    void *frames[48];
    const int depth = backtrace(frames, 48);
    {
        // Once for each place that does it.
        static std::unordered_set<const void *> places;
        std::lock_guard<std::mutex> lock(livesLock);
        ++namings;
        if (depth < 3 || !places.insert(frames[2]).second)
            return;
    }
    std::fprintf(stderr, "[reader] %s names an object %s: %p\n", what,
                 life == Life::gone ? "already destroyed" : "in its destructor", object);
    if (__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    else
        backtrace_symbols_fd(frames, depth, 2);
}

struct Hooks {
    Hooks()
    {
        qtHookData[3] = reinterpret_cast<quintptr>(&objectMade); // QHooks::AddQObject
        qtHookData[4] = reinterpret_cast<quintptr>(&objectGone); // QHooks::RemoveQObject
    }
} hooks;

void checkNamed(const char *what, const QObject *object)
{
    if (!object)
        return;
    if (const Life life = lifeOf(object); life == Life::going || life == Life::gone)
        reportNaming(what, object, life);
}

// ---------------------------------------------------------------- reading

QList<QAccessible::Id> heard;
qint64 sink = 0;
int events = 0;

void remember(QAccessibleInterface *iface)
{
    if (heard.size() > 3000)
        heard.remove(0, 1000);
    heard.append(QAccessible::uniqueId(iface));
}

void read(QAccessibleInterface *iface, bool withChildren)
{
    if (!iface || !iface->isValid())
        return;
    sink += iface->text(QAccessible::Name).size() + iface->text(QAccessible::Description).size()
            + iface->text(QAccessible::Value).size() + int(iface->role()) + int(iface->state().focused)
            + iface->rect().width();
    if (QAccessibleInterface *parent = iface->parent())
        sink += parent->indexOfChild(iface) + parent->childCount();
    if (QAccessibleInterface *focus = iface->focusChild())
        sink += focus->text(QAccessible::Name).size();
    for (const auto &relation : iface->relations())
        if (relation.first)
            sink += relation.first->text(QAccessible::Name).size();
    if (QAccessibleActionInterface *actions = iface->actionInterface())
        sink += actions->actionNames().size();
    if (QAccessibleTextInterface *text = iface->textInterface())
        sink += text->text(0, text->characterCount()).size();
    if (withChildren)
        for (int i = 0; i < iface->childCount(); ++i)
            read(iface->child(i), false);
    remember(iface);
}

void onEvent(QAccessibleEvent *event)
{
    ++events;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return;
    sink += iface->text(QAccessible::Name).size() + int(iface->role()) + int(iface->state().focused);
    if (QAccessibleInterface *parent = iface->parent())
        sink += int(parent->role());
    remember(iface);
}

// Each node of the last walk and the number of children it had then: a
// reader walking in order asks for a node's later children by the count it
// read before the content of the earlier ones, so the next walk asks again
// by those counts first.
QList<std::pair<QAccessible::Id, int>> counted;

void walk()
{
    for (const auto &[id, count] : std::exchange(counted, {}))
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id); iface && iface->isValid())
            for (int i = 0; i < count; ++i)
                if (QAccessibleInterface *child = iface->child(i); child && child->isValid())
                    sink += int(child->role());
    for (QAccessible::Id id : std::exchange(heard, {}))
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id); iface && iface->isValid())
            read(iface, true);
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(qApp)};
    for (int n = 0; !pending.isEmpty() && n < 5000; ++n) {
        QAccessibleInterface *iface = pending.takeLast();
        if (!iface || !iface->isValid())
            continue;
        read(iface, false);
        const int count = iface->childCount();
        counted.append({QAccessible::uniqueId(iface), count});
        for (int i = count - 1; i >= 0; --i)
            pending.append(iface->child(i));
    }
}

void start()
{
    QAccessible::installUpdateHandler(onEvent);
    std::fprintf(stderr, "[reader] listening\n");
    std::atexit([] {
        std::fprintf(stderr, "[reader] %d events\n", events);
        std::fprintf(stderr, "[reader] %d namings of destroyed objects\n", namings);
    });
    if (!qEnvironmentVariableIsSet("HB_READER_MS"))
        return;
    const int ms = qEnvironmentVariableIntValue("HB_READER_MS");
    QTimer::singleShot(0, [ms] {
        auto *timer = new QTimer(qApp);
        timer->setInterval(ms);
        QObject::connect(timer, &QTimer::timeout, walk);
        timer->start();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)

// Qt's own, looked for after this library: every call from outside Qt's GUI
// library passes here first.
QAccessibleInterface *QAccessible::queryAccessibleInterface(QObject *object)
{
    using Query = QAccessibleInterface *(*)(QObject *);
    static const auto qt = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "_ZN11QAccessible24queryAccessibleInterfaceEP7QObject"));
    checkNamed("an interface lookup", object);
    return qt(object);
}

void QAccessible::updateAccessibility(QAccessibleEvent *event)
{
    using Update = void (*)(QAccessibleEvent *);
    static const auto qt = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent"));
    checkNamed("an accessibility event", event->object());
    qt(event);
}
