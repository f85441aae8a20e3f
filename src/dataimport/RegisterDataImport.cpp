#include "dataimport/RegisterDataImport.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterDataImportWindows()
{
}

}  // namespace kalmor
