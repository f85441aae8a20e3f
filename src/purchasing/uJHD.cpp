/*
 * Describes the purchase receipt for the shared DocumentWindow, which gets the finished JHDKind
 * from the constructor. The kind also ties the receipt to its neighbours: TfrmDJXZJDD is the
 * chooser for source lines, TfrmJHDDY prints, and a purchase return can follow.
 */
#include "purchasing/uJHD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "purchasing/uDJXZJDD.h"
#include "purchasing/uJHDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJHD *frmJHD = nullptr;

ui::DocKind JHDKind()
{
    ui::DocKind k;
    k.formName = u"frmJHD"_s;
    k.caption = u"进货单"_s;
    k.tag = 1102;
    k.djlb = DJLB::PurchaseReceipt;
    k.partnerKind = 2;
    k.missingPartner = u"供应商不能为空值"_s;
    k.newYY = u"应付"_s;
    k.newKMID = 1;
    // The labels go by position; the fifth, a delivery date in XDDKind, stays empty here.
    k.labels = {u"供  应  商"_s, u"收货仓库"_s, u"付款日期"_s, u"应付款余额："_s, QString()};
    k.extraSubjects = {2};  // the advance subject beside the money accounts
    k.lines = LineRulesFor(DJLB::PurchaseReceipt);
    k.lineGuard = ui::LineDeleteGuard::Taken;
    k.lineTakenMessage = u"该行货品已经被退货单选用，不能删除。"_s;
    k.partnerLockedMessage = u"当前单据已被进货退货单据选中，不能修改客户。"_s;
    // 1103 repeats the tag set in JTDKind, so keep the two equal.
    k.followUp = {u"TfrmJTD"_s, 1103,
                  {DJLB::PurchaseReturn, u"THSL"_s, u"进货单："_s, u"单据已经执行完毕，不能生成进货退货单。"_s}};
    k.chooseSource = ui::ChooseSourceWith<TfrmDJXZJDD>();
    k.print = ui::PrintMenu<TfrmJHDDY>();
    return k;
}

TfrmJHD::TfrmJHD(QWidget *owner, const QString &sDJBH) : DocumentWindow(JHDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmJHD);
}

}  // namespace kalmor
