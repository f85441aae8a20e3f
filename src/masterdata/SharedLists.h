#pragma once
#include <QString>

namespace kalmor {

// The shared partner categories (LookupSource "WLDWFL") hold the categories of one partner kind
// at a time, as the category boxes of the partner windows expect: reopened for that kind.
bool ReopenPartnerCategories(int dwlb);

// Reloads and expands the category tree of an open list window (goods, suppliers, customers)
// after a tree picker added a node; nothing when that window is not open.
void ExpandListTree(const QString &className);

}  // namespace kalmor
