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
// - A widget given a role with `setAccessibleRole` (a notice is an
//   `AlertMessage`) is presented with that role, its accessible name and
//   description as they are set on the widget.
// - Keyboard: Enter on a focused button clicks it, as Space does, unless the
//   button, a form or a dialog on the way up takes that Enter itself; a
//   scroll area without an accessible name is no focus stop (Tab goes from
//   control to control and the area follows the focus).
//
// The rules are installed once for the run by the first navigator or kit
// control; `installAccessibleRules` may be called again at no cost.

#include <QAccessible>

class QWidget;

void installAccessibleRules();

// The role `widget` is presented with. Call it before the widget is first
// shown (screen readers keep the interface they were given).
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Tells screen readers that `widget` (an alert) has just appeared, so its
// name and description are read at once.
void announceAlert(QWidget *widget);
