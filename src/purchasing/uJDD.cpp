#include "purchasing/uJDD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "purchasing/uJDDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJDD *frmJDD = nullptr;

ui::DocKind JDDKind()
{
    ui::DocKind k;
    k.formName = u"frmJDD"_s;
    k.caption = u"进货订单"_s;
    k.tag = 1101;
    k.djlb = DJLB::PurchaseOrder;
    k.partnerKind = 2;
    k.missingPartner = u"供应商不能为空值"_s;
    // An order is never settled: no unallocated amount, no settlement subject, no balance label.
    k.newYY.clear();
    k.newKMID = 0;
    k.labels = {u"供  应  商"_s, u"收货仓库"_s, QString(), QString(), u"交货日期"_s};
    // The deposit goes into a money account only (no extraSubjects: the advance subject of the
    // receipt's money rows would book a deposit against itself).
    k.lines = LineRulesFor(DJLB::PurchaseOrder);
    k.lineGuard = ui::LineDeleteGuard::Taken;
    k.lineTakenMessage = u"该行货品已经被进货单选用，不能删除。"_s;
    k.returnedColumn.clear();
    k.executedColumn = u"收货数量"_s;
    k.partnerLockedMessage = u"当前单据已被进货单选中，不能修改供应商。"_s;
    k.partnerChangeDropsSourceLines = false;  // an order's lines come from no other document
    k.gridKeepsKeys = true;
    k.followUp = {u"TfrmJHD"_s, 1102,
                  {DJLB::PurchaseReceipt, u"SHSL"_s, u"进货订单："_s, u"单据已经执行完毕，不能生成进货单。"_s}};
    k.print = ui::PrintMenu<TfrmJDDDY>();
    return k;
}

TfrmJDD::TfrmJDD(QWidget *owner, const QString &sDJBH) : DocumentWindow(JDDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmJDD);
}

}  // namespace kalmor
