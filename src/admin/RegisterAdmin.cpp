#include "admin/RegisterAdmin.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterAdminWindows()
{
}

}  // namespace kalmor
