#pragma once

namespace kalmor {
// Registers the windows of this folder with the window registry; called once at start-up.
void RegisterPurchasingWindows();
}  // namespace kalmor
