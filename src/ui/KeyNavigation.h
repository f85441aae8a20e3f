#pragma once

class QWidget;

namespace kalmor::ui {

// Data-entry windows: Enter moves to the next control (buttons still press; grids keep Enter to
// move between their cells), and with f5Closes F5 closes the window, except, with gridsKeepF5,
// while a grid has the focus.
void InstallEntryKeys(QWidget *window, bool f5Closes = true, bool gridsKeepF5 = false);

}  // namespace kalmor::ui
