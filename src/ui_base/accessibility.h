#pragma once

// What a screen reader gets from every screen without the screen doing
// anything, and the one call a screen makes when a widget plays a role that
// its class does not tell.
//
// - Buttons (every QAbstractButton but tool buttons and buttons with a
//   menu): their accessible action is a click. Qt's own "Toggle" of a
//   checkable button flips the state and emits `toggled` only, so a switch,
//   a chip or a check row whose screen reacts to `clicked` would show a new
//   state that nothing acted on. Here "Toggle" and "Press" both call
//   `click()`: the same state change, the same signals, the same screen
//   reaction as a mouse click. Checkable buttons offer "Toggle" first, then
//   "Press"; others "Press".
// - A control that shows a chosen state of its own (a chip, a tile, a
//   switch, a segment) rather than through `isChecked()` says so with
//   `setAccessibleChecked`: it is presented as checkable, checked or not,
//   and offers "Toggle" (a click) before "Press", whatever its class keeps.
// - A menu that paints its entries (`AccessibleMenu`) is a popup menu of
//   menu items; its opening and closing are told as a QMenu's are.
// - A widget given actions with `setAccessibleActions` (a row that moves)
//   offers them beside its own.
// - A widget given a role with `setAccessibleRole` (a notice is an
//   `AlertMessage`) is presented with that role, its accessible name and
//   description as they are set on the widget.
// - A scroll area is presented as Qt presents it (its viewport, the
//   containers of the scroll bars that show, the corner widget), except
//   that a child asked for by an index past those that show now (a reader
//   counted them before a bar hid) is none rather than a read past the end
//   of Qt's list.
// - Keyboard: Enter on a focused button clicks it, as Space does, unless the
//   button, a form or a dialog on the way up takes that Enter itself; a
//   scroll area or a page without an accessible name is no Tab stop (Tab
//   goes from control to control and the area follows the focus, also when
//   Tab comes from outside it; a page still takes the focus it is given for
//   its keys).
// - Focus after a rebuild: when the focused control goes (its screen built
//   its content again, hid or disabled it) and the screen places the focus
//   nowhere itself, the focus goes to the control's counterpart in the new
//   content (same class, object name and accessible name), else to the
//   first control of the page that holds the focus now (a screen opened
//   over the old one) or of what is left of the content it was in.
//
// The rules are installed once for the run by the first navigator or kit
// control; `installAccessibleRules` may be called again at no cost.

#include <QAccessible>
#include <QKeySequence>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

// A menu that paints its entries itself rather than being a QMenu. The menu
// widget inherits this as well as QWidget; the accessibility rules then
// present it as a popup menu whose items are its entries: each a menu item
// named by its label, checked when it is the current choice of a set,
// focused while the keys are on it, and chosen by its "Press" as by a click.
// The menu calls `menuEntryFocused` whenever the keys move to an entry.
class AccessibleMenu {
public:
    virtual ~AccessibleMenu() = default;
    virtual int accessibleEntryCount() const = 0;
    virtual QString accessibleEntryName(int entry) const = 0;
    // Set for an entry of a set of choices: whether it is the current one.
    virtual std::optional<bool> accessibleEntryChecked(int) const { return std::nullopt; }
    // The entry the keys are on, -1 for none.
    virtual int accessibleCurrentEntry() const = 0;
    // In the menu widget's coordinates.
    virtual QRect accessibleEntryRect(int entry) const = 0;
    virtual void chooseAccessibleEntry(int entry) = 0;
};

void installAccessibleRules();

// The role `widget` is presented with. Call it before the widget is first
// shown (screen readers keep the interface they were given).
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Presents `widget` (a button) as checkable, checked when `checked`: for a
// control that paints its chosen state itself and keeps Qt's own checked
// state off (a click must not flip it). Call it whenever the state changes;
// screen readers hear of each change.
void setAccessibleChecked(QWidget *widget, bool checked);

// An action of a widget that is no button (a row moved up or down): its
// name as screen readers show it, the keys that do the same, and what it
// does.
struct AccessibleAction {
    QString name;
    QKeySequence keys;
    std::function<void()> run;
};

// Gives `widget` these accessible actions, presented with `role`. Call it
// before the widget is first shown.
void setAccessibleActions(QWidget *widget, QAccessible::Role role, QList<AccessibleAction> actions);

// Tells screen readers that the keys moved to `entry` of `menu` (a widget
// that is an AccessibleMenu).
void menuEntryFocused(QWidget *menu, int entry);

// Tells screen readers that `widget` (an alert) has just appeared, so its
// name and description are read at once.
void announceAlert(QWidget *widget);

// Takes `root` and everything in it out of reach of every accessibility
// client (screen readers and any other assistive tool) while it holds what
// must be neither read nor operated: the views beneath the lock screen. The
// interfaces made for them before are dropped, so that a client's reference
// from before reaches nothing, and every interface made for them meanwhile
// (an event of theirs, a query) is inert: no name, text, value, children or
// action. `false` gives them back: the inert interfaces go, and the next
// query makes the usual ones.
//
// What counts is where an object lies, whenever it comes there: a widget
// put into a root taken away later (a screen that builds its new widgets
// without a parent, names them and then adds them to a page beneath the
// lock) loses the interfaces made for it and for everything in it until
// then, as it arrives, and is inert from there on; one taken out of such a
// root gets the usual ones again.
void setAccessibleAway(QWidget *root, bool away);
// Whether `object` lies in a root taken away, now.
bool isAccessibleAway(const QObject *object);

// While `window` is set (the window of the lock screen), accessibility
// clients hear only of what lies in it: the event of any other object (one
// taken away, or one that lies in no window shown, such as a widget a late
// reply made and named on its way beneath the lock) is not sent, whatever
// it carries (a text inserted, a new name or value) and whichever client
// listens (the platform's bridge, or a handler installed before). nullptr
// lifts it. A handler installed after this one while it holds calls it in
// turn; one installed before stays installed until this one is lifted.
void setAccessibleEventsOnlyFrom(QWidget *window);
