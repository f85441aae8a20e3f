/*
 * Describes the chooser that offers purchase receipt lines to a purchase return.
 */
#include "purchasing/uDJXZJHD.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::ChooserKind DJXZJHDKind()
{
    ui::ChooserKind k;
    k.formName = u"frmDJXZJHD"_s;
    k.caption = u"单据选择:采购单"_s;
    // Source category first, then the target with THSL, the receipt line's column for this link,
    // and the source prefix.
    k.rule = {DJLB::PurchaseReceipt, {DJLB::PurchaseReturn, u"THSL"_s, u"进货单："_s, QString()}};
    k.partnerKind = 2;
    k.partnerLabel = u"供应商"_s;
    // "数量" is what can still be returned.
    k.lineColumns = {{u"KSL"_s, u"数量"_s}, {u"DJ"_s, u"单价"_s}, {u"JE"_s, u"金额"_s}, {u"ZXSL"_s, u"退货数量"_s}};
    return k;
}

}  // namespace kalmor
