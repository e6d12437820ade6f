// A screen reader inside the process, for tests/tools/a11y_sanitizer_sweep.sh:
// preloaded (LD_PRELOAD) into a widget test that runs with accessibility on
// (the xcb platform and an AT-SPI bus), it takes every accessibility event
// Qt sends, reads the node it names as the AT-SPI bridge does (name, role,
// state, parent), and then, from a timer every HB_READER_MS milliseconds
// (none when unset), reads again the nodes it heard of and the whole tree
// from the application's root, as a client that keeps walking does. Under
// AddressSanitizer with freed memory filled, an event or a kept interface
// that names an object already deleted crashes at once.
#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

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

void walk()
{
    for (QAccessible::Id id : std::exchange(heard, {}))
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id); iface && iface->isValid())
            read(iface, true);
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(qApp)};
    for (int n = 0; !pending.isEmpty() && n < 5000; ++n) {
        QAccessibleInterface *iface = pending.takeLast();
        if (!iface || !iface->isValid())
            continue;
        read(iface, false);
        for (int i = iface->childCount() - 1; i >= 0; --i)
            pending.append(iface->child(i));
    }
}

void start()
{
    QAccessible::installUpdateHandler(onEvent);
    std::fprintf(stderr, "[reader] listening\n");
    std::atexit([] { std::fprintf(stderr, "[reader] %d events\n", events); });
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
