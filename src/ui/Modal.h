#pragma once
#include <functional>

class QDialog;

namespace kalmor::ui {

// Every modal dialog the kit and the windows open goes through here, so a test can answer a
// dialog (fill it, press its button) instead of entering a modal loop. The keyboard comes back to
// the control that had it before the dialog.
int ExecModal(QDialog *dialog);

// Replaces how dialogs are run; an empty function restores exec(). Returns the previous runner.
using ModalRunner = std::function<int(QDialog *)>;
ModalRunner SetModalRunner(ModalRunner runner);

}  // namespace kalmor::ui
