#include "sales/RegisterSales.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterSalesWindows()
{
}

}  // namespace kalmor
