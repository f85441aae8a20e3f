#include "core/db/StockKinds.h"

#include "core/db/DocTypes.h"

#include <QStringList>

namespace kalmor {

namespace {

using M = StockMove;
using C = StockCost;

// category, move, cost, carried, priced at cost, total follows cost, placed
const StockKind kKinds[] = {
    {DJLB::PurchaseReceipt, M::In, C::OwnAmount, false, false, false, true},
    {DJLB::PurchaseReturn, M::Out, C::FromStock, false, false, false, true},
    {DJLB::Sale, M::Out, C::FromStock, false, false, false, true},
    {DJLB::SalesReturn, M::In, C::FromStock, false, false, false, true},
    {DJLB::OtherIn, M::In, C::OwnAmount, false, false, false, true},
    {DJLB::OtherOut, M::Out, C::FromStock, false, true, true, true},
    {DJLB::Transfer, M::Across, C::FromStock, true, true, true, true},
    {DJLB::PriceAdjust, M::Revalue, C::None, false, false, false, true},
    {DJLB::Assembly, M::None, C::None, false, false, false, true},
    {DJLB::Loss, M::Out, C::FromStock, false, true, false, true},
    {DJLB::Surplus, M::In, C::OwnAmount, false, false, false, true},
    {DJLB::OpeningStock, M::In, C::OwnAmount, false, false, false, true},
    {DJLB::AssemblyOut, M::Out, C::FromStock, false, true, false, false},
    {DJLB::AssemblyIn, M::In, C::OwnAmount, false, false, false, false},
};

}  // namespace

const StockKind &StockKindOf(int djlb)
{
    for (const StockKind &k : kKinds)
        if (k.djlb == djlb)
            return k;
    static const StockKind none;
    return none;
}

QList<int> StockCategories(const std::function<bool(const StockKind &)> &test)
{
    QList<int> out;
    for (const StockKind &k : kKinds)
        if (test(k))
            out << k.djlb;
    return out;
}

QString StockCategoriesSql(const std::function<bool(const StockKind &)> &test)
{
    QStringList out;
    for (const int djlb : StockCategories(test))
        out << QString::number(djlb);
    return out.join(QLatin1Char(','));
}

}  // namespace kalmor
