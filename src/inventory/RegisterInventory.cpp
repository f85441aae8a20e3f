#include "inventory/RegisterInventory.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterInventoryWindows()
{
}

}  // namespace kalmor
