/*
 * Registers the factory that builds the import launcher under its class name, with the given
 * owner.
 */
#include "dataimport/RegisterDataImport.h"

#include "dataimport/uZLDR.h"
#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterDataImportWindows()
{
    ui::RegisterWindow(QStringLiteral("TfrmZLDR"), [](QWidget *owner) { return new TfrmZLDR(owner); });
}

}  // namespace kalmor
