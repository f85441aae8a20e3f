/*
 * Answers stock questions about line categories from the table of document kinds, handing a
 * caller's test the stock part of each row and nothing else.
 */
#include "core/db/StockKinds.h"

#include "core/db/DocKinds.h"

namespace kalmor {

const StockKind &StockKindOf(int djlb) { return KindOf(djlb).stock; }

QList<int> StockCategories(const std::function<bool(const StockKind &)> &test)
{
    return KindCategories([&test](const DocKindRow &k) { return test(k.stock); });
}

QString StockCategoriesSql(const std::function<bool(const StockKind &)> &test)
{
    return KindCategoriesSql([&test](const DocKindRow &k) { return test(k.stock); });
}

}  // namespace kalmor
