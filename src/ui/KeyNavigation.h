#pragma once
#include <QKeySequence>
#include <QList>

#include <functional>

class QAbstractButton;
class QFocusEvent;
class QWidget;

namespace kalmor::ui {

// Data-entry windows: Enter moves to the next control (grids keep Enter to move between their
// cells), and with f5Closes F5 closes the window, except, with gridsKeepF5, while a grid has the
// focus. Enter on a button presses it (EnterPressesButtons, switched on here too).
void InstallEntryKeys(QWidget *window, bool f5Closes = true, bool gridsKeepF5 = false);

// Enter (or the keypad's Enter) on a focused push or tool button presses it, in every window of
// the program, as Space does: a keyboard user logs in, saves a dialog or runs a query with the
// key that brought the focus there. Check boxes and radio buttons are boxes: Enter passes on.
// Installed once for the process; calling it again does nothing. The same watch gives every
// window the keys no control of it uses:
//   Ctrl+Tab, Ctrl+Shift+Tab   the next (previous) control of the window, also out of a grid,
//                              whose Tab moves between its cells;
//   Ctrl+F6, Ctrl+Shift+F6     the next (previous) window of the frame's tabs.
void EnterPressesButtons();
// The frame's MDI area watches Ctrl+Tab for itself; the program's watch goes before it again
// (MdiHost calls it for every window it shows).
void KeepKeysFirst();

// Moves the keyboard to the control after (forward) or before `container` in its window's tab
// order, passing over everything inside it (a grid's cells and editors): how a grid is left.
// Stays inside the window's tab of the frame.
void FocusPast(QWidget *container, bool forward);

// Puts the keyboard in the first control of the window that takes it by Tab (a window opened
// as a tab of the frame whose own code chose none).
void FocusFirstControl(QWidget *window);

// A key for a button that Tab does not reach, or does not reach quickly (toolbars): shown on
// its tooltip ("新增 (Insert)"), working while the keyboard is anywhere in `scope` (the window
// the button belongs to), pressing the button only while it is shown and enabled, as a click.
// Windows of one kind give their buttons the same keys (the frames do it, see README).
void SetButtonKey(QAbstractButton *button, const QKeySequence &key, QWidget *scope);
// The key SetButtonKey gave the button; empty when none.
QKeySequence ButtonKey(const QAbstractButton *button);

// Tab and Shift+Tab go through the widgets in the order given (the order the eye reads a form,
// row by row, left to right), whatever order they were made in. Hidden ones are left out.
void SetTabChain(const QList<QWidget *> &widgets);

// A box left for another control of its window (Tab, a click, a shortcut; not for another
// program, a picker or a menu): `refuse` runs once the focus has settled, unless the box has
// the focus back by then (the window's own check has spoken) or a dialog or menu opened over
// the box's window. A box inside a modal dialog is checked as in any other window.
// A box holding what it cannot take says so this way (LookupEdit, DateBox).
void WhenLeft(QWidget *box, const QFocusEvent *event, std::function<void()> refuse);

}  // namespace kalmor::ui
