#include "ui_base/accessibility.h"

#include "ui_base/navigation.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QWidget>

namespace {

constexpr const char *kRoleProperty = "hbAccessibleRole";
constexpr const char *kCheckedProperty = "hbAccessibleChecked";
constexpr const char *kActionsName = "hbAccessibleActions";

// The actions given to a widget, kept as its child.
class ActionsHolder : public QObject {
public:
    ActionsHolder(QList<AccessibleAction> actions, QObject *parent) : QObject(parent), actions(std::move(actions))
    {
        setObjectName(QLatin1String(kActionsName));
    }
    QList<AccessibleAction> actions;
};

ActionsHolder *actionsOf(const QWidget *w)
{
    return w->findChild<ActionsHolder *>(QLatin1String(kActionsName), Qt::FindDirectChildrenOnly);
}

// A widget with actions of its own (setAccessibleActions).
class ActionsAccessible : public QAccessibleWidget {
public:
    ActionsAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (const ActionsHolder *holder = actionsOf(widget()); holder && widget()->isEnabled())
            for (const AccessibleAction &a : holder->actions)
                names << a.name;
        return names;
    }
    void doAction(const QString &name) override
    {
        // Decided at the press as well: nothing beneath the lock acts.
        if (isAccessibleAway(widget()))
            return;
        if (const ActionsHolder *holder = actionsOf(widget()); holder && widget()->isEnabled())
            for (const AccessibleAction &a : holder->actions)
                if (a.name == name) {
                    const std::function<void()> run = a.run;
                    if (run)
                        run();
                    return;
                }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (const ActionsHolder *holder = actionsOf(widget()))
            for (const AccessibleAction &a : holder->actions)
                if (a.name == name)
                    return a.keys.isEmpty() ? QStringList() : QStringList{a.keys.toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// Checkable for a screen reader: Qt's own state, or the one a control shows
// of its own (`setAccessibleChecked`).
bool presentedCheckable(const QAbstractButton *b)
{
    return b->isCheckable() || b->property(kCheckedProperty).isValid();
}

QString withoutMnemonic(const QString &text)
{
    // "&x" marks the mnemonic x; "&&" is a literal ampersand.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        out += text.at(i);
    }
    return out;
}

// True when a modal window other than the widget's own is open: the mouse
// cannot reach the widget then, and neither may a screen reader's action.
bool behindModalWindow(QWidget *w)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && w->window() != modal && !modal->isAncestorOf(w);
}

// A button whose every accessible action is a click.
class ClickingButtonAccessible : public QAccessibleWidget {
public:
    explicit ClickingButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, roleOf(button))
    {
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton *b = button();
        if (const QVariant own = b->property(kCheckedProperty); own.isValid() && !b->isCheckable()) {
            s.checkable = true;
            s.checked = own.toBool();
        } else if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
            if (auto *box = qobject_cast<QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
                s.checkStateMixed = true;
        }
        if (b->isDown())
            s.pressed = true;
        if (auto *push = qobject_cast<QPushButton *>(b); push && push->isDefault())
            s.defaultButton = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            if (presentedCheckable(button()))
                names << toggleAction();
            names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (!widget()->isEnabled() || behindModalWindow(widget()) || isAccessibleAway(widget()))
            return;
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction() || action == toggleAction()) {
            const QKeySequence shortcut = button()->shortcut();
            if (!shortcut.isEmpty())
                return {shortcut.toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    static QAccessible::Role roleOf(QAbstractButton *b)
    {
        if (qobject_cast<QCheckBox *>(b))
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton *>(b))
            return QAccessible::RadioButton;
        return QAccessible::PushButton;
    }
};

// An alert: its name (the title, else a label's text) and, as its text, the
// message it carries (its description, else its name), so that a screen
// reader that reads an alert's text rather than its description hears it.
class AlertAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AlertAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            if (!name.isEmpty())
                return name;
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }

    QString message() const
    {
        const QString description = widget()->accessibleDescription();
        return description.isEmpty() ? text(QAccessible::Name) : description;
    }

    // The text interface: the message, read only, without a cursor.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString m = message();
        start = qBound(0, start, int(m.size()));
        end = end < 0 ? int(m.size()) : qBound(start, end, int(m.size()));
        return m.mid(start, end - start);
    }
    int characterCount() const override { return int(message().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }
};

// An entry of a painted menu: a menu item without a widget of its own.
class MenuAccessible;
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuEntryAccessible(MenuAccessible *menu, int entry) : m_menu(menu), m_entry(entry) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MenuAccessible *m_menu;
    int m_entry;
};

// A painted menu: a popup menu whose children are its entries.
class MenuAccessible : public QAccessibleWidget {
public:
    MenuAccessible(QWidget *w, AccessibleMenu *menu) : QAccessibleWidget(w, QAccessible::PopupMenu), m_menu(menu) {}
    ~MenuAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_ids))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    AccessibleMenu *menu() const { return m_menu; }
    QWidget *menuWidget() const { return widget(); }

    int childCount() const override { return m_menu->accessibleEntryCount(); }
    QAccessibleInterface *child(int i) const override
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        if (m_ids.size() <= i)
            m_ids.resize(i + 1, 0);
        if (!m_ids[i])
            m_ids[i] = QAccessible::registerAccessibleInterface(
                new MenuEntryAccessible(const_cast<MenuAccessible *>(this), i));
        return QAccessible::accessibleInterface(m_ids[i]);
    }
    int indexOfChild(const QAccessibleInterface *c) const override
    {
        for (int i = 0; i < m_ids.size(); ++i)
            if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == c)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (m_menu->accessibleEntryRect(i).contains(at))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int current = m_menu->accessibleCurrentEntry();
        return current >= 0 && widget()->hasFocus() ? child(current) : nullptr;
    }

private:
    AccessibleMenu *m_menu;
    mutable QList<QAccessible::Id> m_ids;
};

bool MenuEntryAccessible::isValid() const
{
    return m_menu->isValid() && m_entry < m_menu->childCount();
}

QWindow *MenuEntryAccessible::window() const
{
    return m_menu->window();
}

QAccessibleInterface *MenuEntryAccessible::parent() const
{
    return m_menu;
}

QString MenuEntryAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? m_menu->menu()->accessibleEntryName(m_entry) : QString();
}

QRect MenuEntryAccessible::rect() const
{
    const QRect r = m_menu->menu()->accessibleEntryRect(m_entry);
    return QRect(m_menu->menuWidget()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State MenuEntryAccessible::state() const
{
    QAccessible::State s;
    s.focusable = true;
    s.selectable = true;
    const bool current = m_menu->menu()->accessibleCurrentEntry() == m_entry;
    s.focused = current && m_menu->menuWidget()->hasFocus();
    s.selected = current;
    s.hotTracked = current;
    if (const std::optional<bool> checked = m_menu->menu()->accessibleEntryChecked(m_entry)) {
        s.checkable = true;
        s.checked = *checked;
    }
    if (!m_menu->menuWidget()->isVisible())
        s.invisible = true;
    return s;
}

void MenuEntryAccessible::doAction(const QString &action)
{
    if (action == pressAction() && m_menu->menuWidget()->isVisible())
        m_menu->menu()->chooseAccessibleEntry(m_entry);
}

// A scroll area as Qt presents it: its viewport, the containers of the
// scroll bars that show and the corner widget. A screen reader asks for a
// child by an index it counted earlier, a walk of the viewport's whole
// content ago; a scroll bar may have hidden since (the list was built again
// shorter). Qt's own interface takes such an index past its children as it
// comes and reads beyond its list; here an index past the children that
// show now names no child.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList shown = parts();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QWidget *w = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
        return w ? int(parts().indexOf(w)) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        for (QWidget *part : parts())
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(object()); }

    QWidgetList parts() const
    {
        QWidgetList out;
        if (QWidget *viewport = area()->viewport())
            out.append(viewport);
        for (QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                out.append(bar->parentWidget());
        if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
            out.append(corner);
        return out;
    }
};

// What a client gets for an object taken away (setAccessibleAway): nothing
// to read and nothing to do, no parent and no children.
class AwayAccessible : public QAccessibleInterface {
public:
    explicit AwayAccessible(QObject *object) : m_object(object) {}

    bool isValid() const override { return !m_object.isNull(); }
    QObject *object() const override { return m_object; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.invisible = true;
        st.offscreen = true;
        st.disabled = true;
        return st;
    }

private:
    QPointer<QObject> m_object;
};

QAccessibleInterface *accessibleRulesFactory(const QString &className, QObject *object)
{
    // Only the most derived class decides; the factory is asked again for
    // every base class, whose answer belongs to Qt.
    if (!object || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    if (isAccessibleAway(object))
        return new AwayAccessible(object);
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (w->isWindow())
        if (auto *menu = dynamic_cast<AccessibleMenu *>(w))
            return new MenuAccessible(w, menu);
    const QVariant role = w->property(kRoleProperty);
    if (w->property(kActionsName).isValid())
        return new ActionsAccessible(w, role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Client);
    if (role.isValid() && role.toInt() == QAccessible::AlertMessage)
        return new AlertAccessible(w);
    if (role.isValid())
        return new QAccessibleWidget(w, QAccessible::Role(role.toInt()));
    if (auto *area = qobject_cast<QScrollArea *>(w))
        return new ScrollAreaAccessible(area);
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || qobject_cast<QToolButton *>(button))
        return nullptr;
    if (auto *push = qobject_cast<QPushButton *>(button); push && push->menu())
        return nullptr;
    return new ClickingButtonAccessible(button);
}

// The keyboard's share of the rules, for every widget of the run.
// - A scroll area that holds a screen's content is no focus stop unless it
//   was given a name: Tab goes from control to control, and the area follows
//   the focus; a nameless stop is read as nothing.
// - Enter on a focused button does what a click does, as Space does. Only an
//   Enter that the button got first and that nothing on the way up to the
//   window took: buttons and forms with an Enter of their own (a default
//   button, a field's Enter chain, a dialog's default) keep it.
class KeyboardRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                if (event->type() == QEvent::Show)
                    noNamelessStop(w);
                shownOrHidden(w, event->type() == QEvent::Show);
            }
            break;
        case QEvent::Polish:
            noNamelessStop(watched);
            break;
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent *>(event));
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusLeft(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusIn:
            // What the focused control is, taken while it is whole (a
            // control losing the focus as it is destroyed is a QWidget by
            // then).
            if (watched->isWidgetType() && !static_cast<QWidget *>(watched)->isWindow()) {
                auto *w = static_cast<QWidget *>(watched);
                m_focused = {w, w->metaObject()->className()};
                followedByItsAreas(w, static_cast<QFocusEvent *>(event)->reason());
            }
            // A screen that puts the focus somewhere itself has the last word;
            // the stop Qt hands the focus to as the focused control hides
            // does not count.
            if (m_lost.pending && watched->isWidgetType()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (std::exchange(m_lost.handOff, false) && reason == Qt::TabFocusReason)
                    break;
                if ((reason == Qt::OtherFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                     || reason == Qt::ShortcutFocusReason || reason == Qt::MouseFocusReason)
                    && !isHolder(static_cast<QWidget *>(watched)))
                    m_lost.placed = true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // No container without a name is a Tab stop, as it is polished and each
    // time it shows (a style sheet polishes again and may give the focus
    // policy back):
    // - a scroll area: Tab goes from control to control inside it;
    // - a page that holds the focus for its keys (arrows, shortcuts) and
    //   covers the whole window: it still takes the focus it is given.
    static void noNamelessStop(QObject *watched)
    {
        if (auto *area = qobject_cast<QScrollArea *>(watched);
            area && area->accessibleName().isEmpty() && (area->focusPolicy() & Qt::TabFocus))
            area->setFocusPolicy(Qt::NoFocus);
        else if (auto *page = qobject_cast<Page *>(watched);
                 page && page->accessibleName().isEmpty() && (page->focusPolicy() & Qt::TabFocus))
            page->setFocusPolicy(Qt::FocusPolicy(page->focusPolicy() & ~Qt::TabFocus));
    }

    // Focus after a rebuild: when the focused control goes (deleted,
    // hidden or made unavailable by a screen building its content again)
    // and the screen does not place the focus itself, the focus goes back
    // to the control's counterpart in the new content (same class, object
    // name and accessible name), else to the first control of the page that
    // holds the focus now or of what is left of the content it was in,
    // rather than nowhere, on a page read as nothing, or wherever Qt's next
    // Tab stop happens to be.
    struct Lost {
        bool pending = false;
        bool placed = false;
        bool handOff = false; // the next FocusIn is Qt's, as the control hides
        int turns = 0;
        QPointer<QWidget> widget;
        QPointer<QWidget> window;
        QList<QPointer<QWidget>> ancestors;
        QByteArray className;
        QString objectName;
        QString name;
    };

    void focusLeft(QWidget *w, Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::OtherFocusReason:
            break;
        default:
            return; // the member chose (mouse, shortcut) or the window changed
        }
        if (w->isWindow())
            return;
        // Lost, not moved: the control hides, is disabled or destroyed (a
        // QWidget by now), or the focus goes nowhere or to a holder.
        const bool whole = m_focused.first == w && m_focused.second == w->metaObject()->className();
        QWidget *next = QApplication::focusWidget();
        if (w->isVisible() && w->isEnabled() && whole && next && !isHolder(next))
            return;
        // A control that got the focus on the way (Qt hands it to the next
        // stop as the lost one hides) and goes too: the first one counts.
        if (m_lost.pending && !m_lost.placed && m_lost.window == w->window()
            && (!m_lost.widget || !m_lost.widget->isVisible() || !m_lost.widget->isEnabled()))
            return;
        m_lost = Lost{};
        m_lost.pending = true;
        m_lost.handOff = !w->isVisible();
        m_lost.widget = w;
        m_lost.window = w->window();
        for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            m_lost.ancestors.append(p);
        m_lost.className = m_focused.first == w ? m_focused.second : QByteArray(w->metaObject()->className());
        m_lost.objectName = w->objectName();
        m_lost.name = w->accessibleName();
        QMetaObject::invokeMethod(this, &KeyboardRules::checkLostFocus, Qt::QueuedConnection);
    }

    // The scroll areas around a control that Tab reaches show it, also when
    // Tab comes from outside the area (a bar under it, the cycle wrapping
    // round), where the area itself is not asked.
    static void followedByItsAreas(QWidget *w, Qt::FocusReason reason)
    {
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return;
        for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w, 0, 8);
    }

    // Where a screen parks the focus for its keys: the window, or a page
    // read as nothing. The focus there counts as nowhere.
    static bool isHolder(const QWidget *w)
    {
        return w->isWindow() || (qobject_cast<const Page *>(w) && w->accessibleName().isEmpty());
    }

    static bool takesTab(const QWidget *w, const QWidget *window)
    {
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && w->window() == window;
    }

    void checkLostFocus()
    {
        if (!m_lost.pending)
            return;
        QWidget *old = m_lost.widget;
        QWidget *window = m_lost.window;
        QWidget *focus = QApplication::focusWidget();
        const bool oldShown = old && old->isVisible() && old->isEnabled() && old->window() == window;
        if (m_lost.placed || !window || !window->isVisible() || (focus && focus->window() != window)
            || (oldShown && focus && !isHolder(focus))) {
            m_lost = Lost{};
            return;
        }
        // The counterpart of the control in the new content.
        if (!m_lost.objectName.isEmpty() || !m_lost.name.isEmpty()) {
            for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
                if (w != old && takesTab(w, window) && m_lost.className == w->metaObject()->className()
                    && w->objectName() == m_lost.objectName && w->accessibleName() == m_lost.name) {
                    m_lost = Lost{};
                    if (w != focus)
                        w->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
        // The new content may come a few turns of the event loop later.
        if (++m_lost.turns < 5) {
            QMetaObject::invokeMethod(this, &KeyboardRules::checkLostFocus, Qt::QueuedConnection);
            return;
        }
        const QList<QPointer<QWidget>> ancestors = m_lost.ancestors;
        m_lost = Lost{};
        if (focus && !isHolder(focus))
            return;
        if (oldShown) {
            old->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The first control of the new content: the page that holds the
        // focus (a screen opened over the old one), else what is left of the
        // content the control was in.
        QList<QPointer<QWidget>> scopes;
        if (focus && focus != window)
            scopes.append(focus);
        scopes += ancestors;
        for (const QPointer<QWidget> &a : std::as_const(scopes)) {
            if (!a || !a->isVisibleTo(window))
                continue;
            for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
                if (a->isAncestorOf(w) && takesTab(w, window)) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
        }
    }

    Lost m_lost;
    std::pair<QPointer<QWidget>, QByteArray> m_focused;

    // Every alert is announced as it shows (a notice, a failure in place, an
    // error under a field); a painted menu tells its opening and closing.
    static void shownOrHidden(QWidget *w, bool shown)
    {
        if (shown && w->property(kRoleProperty).toInt() == QAccessible::AlertMessage) {
            announceAlert(w);
        } else if (w->isWindow() && (w->windowType() == Qt::Popup) && dynamic_cast<AccessibleMenu *>(w)) {
            QAccessibleEvent event(w, shown ? QAccessible::PopupMenuStart : QAccessible::PopupMenuEnd);
            QAccessible::updateAccessibility(&event);
        }
    }

    bool keyPress(QObject *watched, QKeyEvent *key)
    {
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        QWidget *focus = QApplication::focusWidget();
        if (watched == focus) {
            // The first stop of a key press: remember a button that Enter reached.
            m_event = key;
            m_button = enter ? qobject_cast<QAbstractButton *>(focus) : nullptr;
        }
        auto *window = qobject_cast<QWidget *>(watched);
        if (!enter || m_event != key || !m_button || !window || !window->isWindow() || m_button != focus
            || qobject_cast<QDialog *>(window))
            return false;
        QAbstractButton *button = std::exchange(m_button, nullptr);
        m_event = nullptr;
        if (key->isAutoRepeat() || !button->isEnabled() || !button->isVisible())
            return true;
        auto *push = qobject_cast<QPushButton *>(button);
        auto *tool = qobject_cast<QToolButton *>(button);
        if (push && push->menu())
            push->showMenu();
        else if (tool && tool->menu() && tool->popupMode() != QToolButton::DelayedPopup)
            tool->showMenu();
        else
            button->click();
        return true;
    }

    const QKeyEvent *m_event = nullptr;
    QPointer<QAbstractButton> m_button;
};

} // namespace

void installAccessibleRules()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRulesFactory);
        return true;
    }();
    Q_UNUSED(installed);
    static QPointer<KeyboardRules> keyboard;
    if (!keyboard && qApp) {
        keyboard = new KeyboardRules(qApp);
        qApp->installEventFilter(keyboard);
    }
}

namespace {
// The roots taken away while they live (a widget root's children go in its
// QWidget destructor, while it still counts): none for most of a run, so
// that the watch of widgets that move costs nothing then.
QList<QPointer<QObject>> &awayRoots()
{
    static QList<QPointer<QObject>> roots;
    return roots;
}

bool anyAway()
{
    QList<QPointer<QObject>> &roots = awayRoots();
    roots.removeAll(QPointer<QObject>());
    return !roots.isEmpty();
}

// Drops the interfaces of `root` and everything in it that present them
// otherwise than where they lie now: the usual ones of what lies in a root
// taken away (`away`), else the inert ones. The next query asks the factory
// again, which decides by where the object lies.
void dropMisplacedInterfaces(QObject *root, bool away)
{
    QList<QObject *> objects{root};
    objects += root->findChildren<QObject *>();
    for (QObject *o : std::as_const(objects)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
        if (iface && (dynamic_cast<AwayAccessible *>(iface) != nullptr) != away)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

// A widget that comes into a root taken away after the root was taken away
// (a page beneath the lock that adds widgets a late reply made without a
// parent and named, a route put beneath it) brings the interfaces made for
// it and for what it holds until then: usual ones, with its names, texts and
// actions. They go as it arrives; what a client kept of them reaches
// nothing, and the next query makes inert ones. A widget that leaves such a
// root (without the root being given back) gets the usual ones again.
// A widget moves only through setParent, which Qt tells every time with
// ParentAboutToChange and ParentChange; what it holds moves with it.
class AwayMoves : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ParentAboutToChange && type != QEvent::ParentChange) || !watched->isWidgetType())
            return false;
        if (type == QEvent::ParentAboutToChange) {
            if (anyAway() && isAccessibleAway(watched))
                m_leaving.insert(watched);
            return false;
        }
        const bool wasAway = m_leaving.remove(watched);
        if (!anyAway())
            return false;
        if (isAccessibleAway(watched))
            dropMisplacedInterfaces(watched, true);
        else if (wasAway)
            dropMisplacedInterfaces(watched, false);
        return false;
    }

private:
    // Widgets about to move out of a root taken away (compared, never used).
    QSet<const QObject *> m_leaving;
};

void watchAwayMoves()
{
    static QPointer<AwayMoves> moves;
    if (!moves && qApp) {
        moves = new AwayMoves(qApp);
        qApp->installEventFilter(moves);
    }
}

// ---------------------------------------------------------------- events

// The window whose objects alone clients hear of (setAccessibleEventsOnlyFrom).
QPointer<QWidget> &eventsWindow()
{
    static QPointer<QWidget> window;
    return window;
}
bool eventsHandlerInstalled = false;
// The handler that was there before this one: a client inside the process,
// else none (Qt's own path to the platform's bridge).
QAccessible::UpdateHandler nextUpdateHandler = nullptr;

// Whether an event may be heard while only `window`'s objects may: its
// object (or, for an entry without an object of its own, the nearest one up
// its parents) lies in that window, shown, and not in a root taken away.
bool heardFromWindow(QAccessibleEvent *event, const QWidget *window)
{
    QObject *object = event->object();
    if (!object) {
        QAccessibleInterface *iface = event->accessibleInterface();
        for (int up = 0; iface && !iface->object() && up < 64; ++up)
            iface = iface->parent();
        object = iface ? iface->object() : nullptr;
    }
    if (!object || isAccessibleAway(object))
        return false;
    QObject *o = object;
    while (o && !o->isWidgetType())
        o = o->parent();
    return o && window->isVisible() && static_cast<QWidget *>(o)->window() == window;
}

void heldUpdateHandler(QAccessibleEvent *event)
{
    if (const QWidget *window = eventsWindow(); window && !heardFromWindow(event, window))
        return;
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // Qt's own path: the platform's bridge. Qt calls a handler only after it
    // did its own share of the event (a table's bookkeeping of a model
    // change), so the event goes again through Qt with no handler, but for
    // such a change, which would be counted twice (no table shows over the
    // lock).
    if (event->type() == QAccessible::TableModelChanged)
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(heldUpdateHandler);
}
} // namespace

bool isAccessibleAway(const QObject *object)
{
    // Asked of every widget that moves once a root was taken away: pointers
    // compared up the parents, no property read.
    const QList<QPointer<QObject>> &roots = awayRoots();
    if (roots.isEmpty())
        return false;
    for (const QObject *o = object; o; o = o->parent()) {
        for (const QPointer<QObject> &root : roots)
            if (root.data() == o)
                return true;
    }
    return false;
}

void setAccessibleAway(QWidget *root, bool away)
{
    installAccessibleRules();
    if (!root)
        return;
    QList<QPointer<QObject>> &roots = awayRoots();
    roots.removeAll(QPointer<QObject>());
    if (roots.contains(QPointer<QObject>(root)) == away)
        return;
    if (away) {
        roots.append(root);
        watchAwayMoves();
    } else {
        roots.removeAll(QPointer<QObject>(root));
    }
    // Every interface of the subtree goes (one made by this query goes too):
    // the next query asks the factory again, which knows the root's state.
    QList<QObject *> objects{root};
    objects += root->findChildren<QObject *>();
    for (QObject *o : std::as_const(objects)) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

void setAccessibleEventsOnlyFrom(QWidget *window)
{
    eventsWindow() = window;
    if (window && !eventsHandlerInstalled) {
        nextUpdateHandler = QAccessible::installUpdateHandler(heldUpdateHandler);
        eventsHandlerInstalled = true;
    } else if (!window && eventsHandlerInstalled) {
        // Taken out of the chain, unless a handler was installed over this
        // one since: that one calls this one, which then lets all through.
        const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nextUpdateHandler);
        if (current == heldUpdateHandler)
            eventsHandlerInstalled = false;
        else
            QAccessible::installUpdateHandler(current);
    }
}

// An interface made before a widget's rules were set (setting a name in a
// constructor makes one, and Qt keeps it) would present the widget without
// them: it is dropped, and the next query makes the right one.
namespace {
template <typename Stale>
void dropStaleInterface(QWidget *widget, Stale stale)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && stale(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}
} // namespace

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    installAccessibleRules();
    widget->setProperty(kRoleProperty, int(role));
    dropStaleInterface(widget, [role](QAccessibleInterface *i) { return i->role() != role; });
}

void setAccessibleChecked(QWidget *widget, bool checked)
{
    installAccessibleRules();
    const QVariant before = widget->property(kCheckedProperty);
    if (before.isValid() && before.toBool() == checked)
        return;
    widget->setProperty(kCheckedProperty, checked);
    if (!before.isValid()) {
        // The first call comes as the control is made.
        dropStaleInterface(widget, [](QAccessibleInterface *i) { return !i->state().checkable; });
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setAccessibleActions(QWidget *widget, QAccessible::Role role, QList<AccessibleAction> actions)
{
    setAccessibleRole(widget, role);
    delete actionsOf(widget);
    new ActionsHolder(std::move(actions), widget);
    widget->setProperty(kActionsName, true);
    dropStaleInterface(widget, [](QAccessibleInterface *i) { return !dynamic_cast<ActionsAccessible *>(i); });
}

void menuEntryFocused(QWidget *menu, int entry)
{
    if (entry < 0)
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
    if (!iface || !iface->child(entry))
        return;
    // As a QMenu tells it: the menu's focus event for the child.
    QAccessibleEvent event(menu, QAccessible::Focus);
    event.setChild(entry);
    QAccessible::updateAccessibility(&event);
}

void announceAlert(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
