/*
 * Registers TfrmGY by name with a factory that builds it for a given owner.
 */
#include "app/RegisterApp.h"

#include "app/uGY.h"
#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterAppWindows()
{
    ui::RegisterWindow(QStringLiteral("TfrmGY"), [](QWidget *owner) { return new TfrmGY(owner); });
}

}  // namespace kalmor
