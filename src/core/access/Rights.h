#pragma once
#include <QString>

namespace kalmor {

// The process-wide current operator, set once by the login. Kept with the connection's state
// (core/db/Database.h), where an action copies it when it begins.
extern int CurCZYID;
extern QString CurCZYXM;

// Whether the current operator holds a flag ("SY", "XZ", "XG", "SC", "DY" or "SH") for a permission
// number. Operator 1 holds everything; otherwise the operator's row with the lowest ID decides,
// and only a 1 grants. An unknown flag name is refused.
bool HasRight(const QString &rightField, int tag);

// The use flag the navigation window reads when it is created: true only when exactly one row
// says 1. No row, several rows, a failing statement or any other value disable the button.
bool NavigationAllows(int tag);

}  // namespace kalmor
