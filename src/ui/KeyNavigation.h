#pragma once
#include <functional>

class QFocusEvent;
class QWidget;

namespace kalmor::ui {

// Data-entry windows: Enter moves to the next control (buttons still press; grids keep Enter to
// move between their cells), and with f5Closes F5 closes the window, except, with gridsKeepF5,
// while a grid has the focus.
void InstallEntryKeys(QWidget *window, bool f5Closes = true, bool gridsKeepF5 = false);

// A box left for another control of its window (Tab, a click, a shortcut; not for another
// program, a picker or a menu): `refuse` runs once the focus has settled, unless the box has
// the focus back by then (the window's own check has spoken) or a dialog or menu is open.
// A box holding what it cannot take says so this way (LookupEdit, DateBox).
void WhenLeft(QWidget *box, const QFocusEvent *event, std::function<void()> refuse);

}  // namespace kalmor::ui
