/*
 * Supplies the receipt print kind for TfrmJHDDY; unlike the purchase order's, it leaves the line
 * ids off.
 */
#include "purchasing/uJHDDY.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::PrintKind JHDPrintKind()
{
    return ui::TradePrintKind(u"进货单打印"_s, DJLB::PurchaseReceipt, u"JHD.html"_s, u"进货单主表"_s, u"进货单从表"_s, u"供应商资料"_s,
                              /*lineIds=*/false, /*headerWarehouse=*/true);
}

}  // namespace kalmor
