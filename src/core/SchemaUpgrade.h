#pragma once
// Columns later versions added to tables an older database already holds: added at start-up,
// and filled from the stored documents where the program relies on what they hold.
#include "core/Dialect.h"

#include <QString>

namespace kalmor {

// The cost variance of a line (DJL.CBCY) and the latest incoming line of a stock row (KC.ZJRQ,
// KC.ZJLID, found from the audited documents). Quiet when everything is there; false when an
// upgrade failed (its statement is logged; the next start tries again).
bool EnsureCostColumns(Engine e);

// A column EnsureCostColumns adds to an older database (its absence does not make a database
// foreign).
bool AddedLater(const QString &table, const QString &column);

}  // namespace kalmor
