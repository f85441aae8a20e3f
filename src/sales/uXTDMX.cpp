#include "sales/uXTDMX.h"

#include "core/db/DocTypes.h"
#include "sales/uXSDMX.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXTDMX *frmXTDMX = nullptr;

ui::ReportKind XTDMXKind(int djlb)
{
    using namespace ui;
    ReportKind k = TradeLineKind(u"frmXTDMX"_s, u"销售退货单明细"_s, 0, {djlb}, 0, 1,
                                 {u"客户编号"_s, u"客户名称"_s, u"发货数量"_s});
    InsertColumnsAfter(k.columns, u"JSHJ"_s, SaleCostColumns(0));
    // Audited and unaudited returns alike, unless the audit state (handed on by 职员业绩统计)
    // chooses one.
    k.filters.insert(k.filters.size() - 1, AuditFilter());
    k.sql.headers = u"D.DJLB IN (?)"_s;
    return k;
}

TfrmXTDMX::TfrmXTDMX(QWidget *owner, const ui::ReportArgs &args)
    : ReportWindow(XTDMXKind(args.iDJLB ? args.iDJLB : int(DJLB::SalesReturn)), owner, args)
{
    ui::TrackReference(this, frmXTDMX);
}

}  // namespace kalmor
