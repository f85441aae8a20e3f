/*
 * Supplies the sales order print kind for TfrmXDDDY, with customer data in place of the
 * supplier's.
 */
#include "sales/uXDDDY.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::PrintKind XDDPrintKind()
{
    return ui::TradePrintKind(u"销售订单打印"_s, DJLB::SalesOrder, u"XDD.html"_s, u"销售单主表"_s, u"销售单从表"_s, u"客户资料"_s,
                              /*lineIds=*/false, /*headerWarehouse=*/false);
}

}  // namespace kalmor
