#pragma once
#include "core/db/Dialect.h"

#include <QStringList>

namespace kalmor {

// The rows every database holds from the start: the administrator, the permission catalogue,
// the system subjects, the first warehouse and the roots of the category trees. Each statement
// inserts its row only when it is missing, so running them again changes nothing.
QStringList SeedStatements(Engine e);

// The seed statement of one catalogue row (QX) by its permission number; empty for a number the
// catalogue does not hold.
QString CatalogueRowStatement(int tag);

// Operator 1, who passes every rights check.
constexpr int kAdministratorId = 1;

}  // namespace kalmor
