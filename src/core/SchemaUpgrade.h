#pragma once
// What later versions added to a database an older version made: columns added to its tables at
// start-up, filled from the stored documents where the program relies on what they hold, and
// rows of the permission catalogue.
#include "core/Dialect.h"

#include <QString>

namespace kalmor {

// The cost variance of a line (DJL.CBCY) and the latest incoming line of a stock row (KC.ZJRQ,
// KC.ZJLID, found from the audited documents). Quiet when everything is there; false when an
// upgrade failed (its statement is logged; the next start tries again).
bool EnsureCostColumns(Engine e);

// Catalogue rows (QX) a later version added (the right of "数据维护"): each missing one is seeded
// at start-up, and every operator who has rights rows gets one for it at the catalogue's default
// flags, so that nobody but the administrator holds the new right until it is granted in
// "权限设置". Quiet when nothing is missing; false when it failed (logged; the next start tries
// again).
bool EnsureCatalogue(Engine e);

// A column EnsureCostColumns adds to an older database (its absence does not make a database
// foreign).
bool AddedLater(const QString &table, const QString &column);

}  // namespace kalmor
