#pragma once

class QApplication;

namespace kalmor {

// Process-wide set-up before any window: style, fonts, Chinese translations of Qt's own dialogs.
void PrepareApplication(QApplication &app);

// Start-up in order: data module (database), login, frame with the navigation window, message
// loop. Returns the process exit code; a failed connection or a cancelled login end at once.
int RunKalmor(QApplication &app);

}  // namespace kalmor
