/*
 * Describes the sales return printout to the shared print window: its template, data set names and
 * two layout options.
 */
#include "sales/uXTDDY.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::PrintKind XTDPrintKind()
{
    return ui::TradePrintKind(u"销退单打印"_s, DJLB::SalesReturn, u"XTD.html"_s, u"销售单主表"_s, u"销售单从表"_s, u"客户资料"_s,
                              /*lineIds=*/true, /*headerWarehouse=*/false);
}

}  // namespace kalmor
