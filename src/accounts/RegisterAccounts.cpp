#include "accounts/RegisterAccounts.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterAccountsWindows()
{
}

}  // namespace kalmor
