#include "masterdata/RegisterMasterData.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterMasterDataWindows()
{
}

}  // namespace kalmor
