/*
 * Describes the chooser through which a sale takes lines from sales orders.
 */
#include "sales/uDJXZXDD.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::ChooserKind DJXZXDDKind()
{
    ui::ChooserKind k;
    k.formName = u"frmDJXZXDD"_s;
    k.caption = u"单据选择:销售订单"_s;
    // The source category comes first, then the target's rule; its last text, the "already
    // executed" message in XDDKind's follow-up, is empty here.
    k.rule = {DJLB::SalesOrder, {DJLB::Sale, u"SHSL"_s, u"销售订单："_s, QString()}};
    k.partnerKind = 1;
    k.partnerLabel = u"客        户"_s;
    k.queryCaption = u"查询"_s;
    k.monthByDefault = false;  // every date, until the operator ticks "单据日期"
    k.lineColumns = {{u"SL"_s, u"数量"_s}, {u"ZXSL"_s, u"已到数量"_s}, {u"KSL"_s, u"未到数量"_s},
                     {u"DJ"_s, u"单价"_s}, {u"JE"_s, u"金额"_s}};
    return k;
}

}  // namespace kalmor
