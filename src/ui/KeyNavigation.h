#pragma once

class QWidget;

namespace kalmor::ui {

// Data-entry windows: Enter moves to the next control (buttons still press), and with
// f5Closes F5 closes the window.
void InstallEntryKeys(QWidget *window, bool f5Closes = true);

}  // namespace kalmor::ui
