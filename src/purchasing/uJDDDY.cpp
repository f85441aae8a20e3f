/*
 * Supplies the print kind with which TfrmJDDDY sets up its DocPrintWindow base; both line ids and
 * header warehouse are on.
 */
#include "purchasing/uJDDDY.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::PrintKind JDDPrintKind()
{
    return ui::TradePrintKind(u"进货订单打印"_s, DJLB::PurchaseOrder, u"JDD.html"_s, u"进货单主表"_s, u"进货单从表"_s, u"供应商资料"_s,
                              /*lineIds=*/true, /*headerWarehouse=*/true);
}

}  // namespace kalmor
