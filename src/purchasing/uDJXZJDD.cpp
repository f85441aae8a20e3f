/*
 * Describes the chooser that offers purchase order lines to a purchase receipt.
 */
#include "purchasing/uDJXZJDD.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::ChooserKind DJXZJDDKind()
{
    ui::ChooserKind k;
    k.formName = u"frmDJXZJDD"_s;
    k.caption = u"单据选择:采购订单"_s;
    // Source category first, then the target; JDDKind()'s follow-up repeats the target, column and
    // prefix, so change both together.
    k.rule = {DJLB::PurchaseOrder, {DJLB::PurchaseReceipt, u"SHSL"_s, u"进货订单："_s, QString()}};
    k.partnerKind = 2;
    k.partnerLabel = u"供应商"_s;
    k.lineColumns = {{u"SL"_s, u"数量"_s}, {u"ZXSL"_s, u"已到数量"_s}, {u"KSL"_s, u"未到数量"_s},
                     {u"DJ"_s, u"单价"_s}, {u"JE"_s, u"金额"_s}};
    return k;
}

}  // namespace kalmor
