#include "sales/uXDD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "sales/uXDDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXDD *frmXDD = nullptr;

ui::DocKind XDDKind()
{
    ui::DocKind k;
    k.formName = u"frmXDD"_s;
    k.caption = u"销售订单"_s;
    k.tag = 2101;
    k.djlb = DJLB::SalesOrder;
    k.partnerKind = 1;
    k.missingPartner = u"客户不能为空值"_s;
    // An order is never settled: no unallocated amount, no settlement subject, no balance label.
    k.newYY.clear();
    k.newKMID = 0;
    k.labels = {u"客        户"_s, u"发货仓库"_s, QString(), QString(), u"交货日期"_s};
    // The deposit goes into a money account only (no extraSubjects: the advance subject would
    // book a deposit against itself).
    k.lines = LineRulesFor(DJLB::SalesOrder);
    // Any line a sale took, audited or not, stays: a sale line must never point at nothing.
    k.lineGuard = ui::LineDeleteGuard::Taken;
    k.lineTakenMessage = u"该行货品已经被销售单选用，不能删除。"_s;
    k.returnedColumn.clear();
    k.executedColumn = u"发货数量"_s;
    k.partnerLockedMessage = u"当前单据已被销售单据选中，不能修改客户。"_s;
    k.partnerChangeDropsSourceLines = false;  // an order's lines come from no other document
    k.gridKeepsKeys = true;
    // The sale takes the open quantity of each line; the secondary quantity is left for entry.
    k.followUp = {u"TfrmXSD"_s, 2102,
                  {DJLB::Sale, u"SHSL"_s, u"销售订单："_s, u"单据已经执行完毕，不能生成销售单。"_s, true, false}};
    k.print = ui::PrintMenu<TfrmXDDDY>();
    return k;
}

TfrmXDD::TfrmXDD(QWidget *owner, const QString &sDJBH) : DocumentWindow(XDDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmXDD);
}

}  // namespace kalmor
