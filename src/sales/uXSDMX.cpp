/*
 * Builds the line report of sales and returns, adding cost and margin columns to the common trade
 * line columns.
 */
#include "sales/uXSDMX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXSDMX *frmXSDMX = nullptr;

QList<ui::ReportColumn> SaleCostColumns(int returnCategory)
{
    using namespace ui;
    // The margin of a return line is the sale's margin taken back; its rate is the sale's.
    const QString margin = SaleMargin(u"DL"_s);
    // LineValue flips the sign on return lines, but the rate is left without it: a returned margin
    // of 20 on a ZHJE of 80 shows -20 and still 25.
    return {MoneyCol(u"CBJE"_s, LineValue(u"DL.CBJE"_s, returnCategory), u"销售成本"_s),
            MoneyCol(u"XSML"_s, LineValue(margin, returnCategory), u"销售毛利"_s),
            PriceCol(u"XSMLL"_s, u"ROUND(%1,2)"_s.arg(RatioOf(margin + u"*100"_s, u"DL.ZHJE"_s)), u"销售毛利率"_s)};
}

ui::ReportKind XSDMXKind()
{
    using namespace ui;
    ReportKind k = TradeLineKind(u"frmXSDMX"_s, u"销售单明细"_s, 7206, {DJLB::Sale, DJLB::SalesReturn},
                                 DJLB::SalesReturn, 1, {u"客户编号"_s, u"客户名称"_s, u"发货数量"_s});
    // Pass the same return category as above, or cost and margin would differ in sign from the
    // amounts.
    InsertColumnsAfter(k.columns, u"JSHJ"_s, SaleCostColumns(DJLB::SalesReturn));
    return k;
}

TfrmXSDMX::TfrmXSDMX(QWidget *owner, const ui::ReportArgs &args) : ReportWindow(XSDMXKind(), owner, args)
{
    ui::TrackReference(this, frmXSDMX);
}

}  // namespace kalmor
