#pragma once

namespace kalmor {
// Registers the stock reports, the alarm limit editors and the alarm queries.
void RegisterStockReports();
}  // namespace kalmor
