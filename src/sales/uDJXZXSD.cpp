#include "sales/uDJXZXSD.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::ChooserKind DJXZXSDKind()
{
    ui::ChooserKind k;
    k.formName = u"frmDJXZXSD"_s;
    k.caption = u"单据选择:销售单"_s;
    // A sales return takes no secondary quantity from the sale.
    k.rule = {DJLB::Sale, {DJLB::SalesReturn, u"THSL"_s, u"销售单："_s, QString(), true, false}};
    k.partnerKind = 1;
    k.partnerLabel = u"客户"_s;
    k.queryCaption = u"查询"_s;
    k.monthByDefault = false;  // every date, until the operator ticks "单据日期"
    // "数量" is the quantity sold; only lines with something left to return are listed.
    k.lineColumns = {{u"SL"_s, u"数量"_s}, {u"DJ"_s, u"单价"_s}, {u"JE"_s, u"金额"_s}, {u"ZXSL"_s, u"退货数量"_s}};
    return k;
}

}  // namespace kalmor
