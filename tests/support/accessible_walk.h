#pragma once

// A screen reader's view of a window, for tests: the accessible tree under a
// widget walked as an AT-SPI client walks it (shown nodes only), the
// controls it would announce without a name, a control found again by its
// role, name and place among namesakes, the alerts it would read, and a
// print of what it would read, so that two ways of working a screen can be
// compared.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace hbtest {

// Every shown node under `root` (root included), depth first in the tree's
// order. `visit` returns false to skip a node's children.
inline void walkAccessible(QWidget *root, const std::function<bool(QAccessibleInterface *)> &visit)
{
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(root)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *iface = pending.takeLast();
        if (!iface || !iface->isValid())
            continue;
        const QAccessible::State state = iface->state();
        if (state.invisible || state.offscreen)
            continue;
        if (!visit(iface))
            continue;
        for (int i = iface->childCount() - 1; i >= 0; --i)
            pending.append(iface->child(i));
    }
}

// What an accessibility client reads of one node: its name, description,
// value, help, text and action names, in one line.
inline QString accessibleLine(QAccessibleInterface *iface)
{
    QStringList line{iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                     iface->text(QAccessible::Value), iface->text(QAccessible::Help)};
    if (QAccessibleTextInterface *text = iface->textInterface())
        line << text->text(0, text->characterCount());
    if (QAccessibleActionInterface *actions = iface->actionInterface())
        line << actions->actionNames();
    return line.join(u'|');
}

// Everything an accessibility client can read from the whole application,
// shown or not, as a reader walking every node finds it: each node's name,
// description, value, help, text and action names, one line per node.
inline QStringList everyAccessibleText(int limit = 50000)
{
    QStringList out;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(qApp)};
    while (!pending.isEmpty() && limit-- > 0) {
        QAccessibleInterface *iface = pending.takeLast();
        if (!iface || !iface->isValid())
            continue;
        out << accessibleLine(iface);
        for (int i = iface->childCount() - 1; i >= 0; --i)
            pending.append(iface->child(i));
    }
    return out;
}

// The lines of everyAccessibleText() that hold `text`.
inline QStringList accessibleLinesWith(const QString &text)
{
    QStringList found;
    for (const QString &line : everyAccessibleText()) {
        if (line.contains(text))
            found << line;
    }
    return found;
}

inline bool isNamedControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

inline QString describeNode(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    return QStringLiteral("%1 %2 (role %3)")
        .arg(QString::fromLatin1(o ? o->metaObject()->className() : "?"), o ? o->objectName() : QString())
        .arg(int(iface->role()));
}

// The shown controls under `root` that a screen reader would announce
// without a name; `visited` counts the nodes seen.
inline QStringList unnamedControls(QWidget *root, int *visited = nullptr)
{
    QStringList out;
    walkAccessible(root, [&](QAccessibleInterface *iface) {
        if (visited)
            ++*visited;
        if (isNamedControl(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
            out << describeNode(iface);
        return true;
    });
    return out;
}

// A control as a screen reader tells it apart: role, name and its place
// among the nodes of the same role and name.
struct AccessibleKey {
    QAccessible::Role role;
    QString name;
    int occurrence = 0;
    QString text() const { return QStringLiteral("%1 #%2 (role %3)").arg(name).arg(occurrence).arg(int(role)); }
};

// The keys of the shown nodes under `root` that `pick` chooses.
inline QList<AccessibleKey> accessibleKeys(QWidget *root, const std::function<bool(QAccessibleInterface *)> &pick)
{
    QList<AccessibleKey> out;
    QHash<QString, int> seen;
    walkAccessible(root, [&](QAccessibleInterface *iface) {
        const QString name = iface->text(QAccessible::Name);
        const int n = seen[QString::number(int(iface->role())) + u'|' + name]++;
        if (pick(iface))
            out.append(AccessibleKey{iface->role(), name, n});
        return true;
    });
    return out;
}

inline QAccessibleInterface *findAccessible(QWidget *root, const AccessibleKey &key)
{
    QAccessibleInterface *found = nullptr;
    int n = 0;
    walkAccessible(root, [&](QAccessibleInterface *iface) {
        if (found)
            return false;
        if (iface->role() == key.role && iface->text(QAccessible::Name) == key.name && n++ == key.occurrence)
            found = iface;
        return true;
    });
    return found;
}

// What a screen reader would read of the shown nodes under `root`: role,
// name, checked and unavailable states, one line per node.
inline QStringList accessiblePrint(QWidget *root)
{
    QStringList out;
    walkAccessible(root, [&](QAccessibleInterface *iface) {
        const QAccessible::State s = iface->state();
        out << QStringLiteral("%1|%2|%3%4").arg(int(iface->role())).arg(iface->text(QAccessible::Name))
                   .arg(s.checked ? QStringLiteral("checked") : QString(), s.disabled ? QStringLiteral(" off") : QString());
        return true;
    });
    return out;
}

// The text of the shown alerts under `root` that a screen reader reads
// (name, then the text of its text interface), one line per alert.
inline QStringList shownAlerts(QWidget *root)
{
    QStringList out;
    walkAccessible(root, [&](QAccessibleInterface *iface) {
        if (iface->role() != QAccessible::AlertMessage)
            return true;
        QString line = iface->text(QAccessible::Name);
        if (QAccessibleTextInterface *text = iface->textInterface())
            line += u'|' + text->text(0, text->characterCount());
        out << line;
        return true;
    });
    return out;
}

// Whether a shown alert under `root` reads `message` in its name or text
// (not only in its description).
inline bool alertReads(QWidget *root, const QString &message)
{
    const QStringList alerts = shownAlerts(root);
    return std::any_of(alerts.begin(), alerts.end(), [&](const QString &a) { return a.contains(message); });
}

// The name a screen reader reads for `widget`.
inline QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The widgets that Tab stops at in the window of `root`, once round from
// the first stop after the window itself (at most `limit`). A stop that Tab
// cannot leave is named in `stuck`.
inline QList<QWidget *> tabStops(QWidget *root, QStringList *stuck = nullptr, int limit = 300)
{
    QWidget *window = root->window();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    QList<QWidget *> stops;
    for (int i = 0; i < limit; ++i) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        if (!at || stops.contains(at))
            break;
        if (at == from) {
            if (stuck)
                *stuck << QString::fromLatin1(at->metaObject()->className()) + u' ' + at->objectName();
            break;
        }
        stops.append(at);
    }
    return stops;
}

// A real mouse click on `button`, at the first point of a grid over it where
// the button takes the press (a round avatar does not take its corners).
inline bool clickButton(QAbstractButton *button)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QSize size = button->size();
    for (int fy : {2, 1, 3, 0, 4})
        for (int fx : {2, 1, 3}) {
            const QPoint at(size.width() * (2 * fx + 1) / 10, size.height() * (2 * fy + 1) / 10);
            QTest::mouseClick(button, Qt::LeftButton, {}, at);
            if (!clicked.isEmpty())
                return true;
        }
    return false;
}

// Runs the named accessible action of `iface`; false when it has none of
// that name.
inline bool doAccessibleAction(QAccessibleInterface *iface, const QString &action)
{
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace hbtest
