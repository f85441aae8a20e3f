#pragma once

namespace kalmor {

// Registers the windows of the application folder (about).
void RegisterAppWindows();

}  // namespace kalmor
