#include "purchasing/RegisterPurchasing.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterPurchasingWindows()
{
}

}  // namespace kalmor
