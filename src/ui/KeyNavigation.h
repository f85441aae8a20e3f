#pragma once
#include <QList>

#include <functional>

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
// Installed once for the process; calling it again does nothing.
void EnterPressesButtons();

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
