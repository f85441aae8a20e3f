#include "sales/uXSD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "sales/uDJXZXDD.h"
#include "sales/uXSDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXSD *frmXSD = nullptr;

ui::DocKind XSDKind()
{
    ui::DocKind k;
    k.formName = u"frmXSD"_s;
    k.caption = u"销售单"_s;
    k.tag = 2102;
    k.djlb = DJLB::Sale;
    k.partnerKind = 1;
    k.missingPartner = u"客户不能为空值"_s;
    k.newYY = u"应收"_s;
    k.newKMID = 1;
    k.labels = {u"客        户"_s, u"发货仓库"_s, u"收款日期"_s, u"应收款余额："_s, QString()};
    k.extraSubjects = {3};  // the advance-received subject beside the money accounts
    // The stock check (setting FKC) and the order check (setting CLXDD) come with the category;
    // the cost of each line is fixed from stock when the sale is applied.
    k.lines = LineRulesFor(DJLB::Sale);
    k.lineGuard = ui::LineDeleteGuard::Taken;
    k.lineTakenMessage = u"该行货品已经被退货单选用，不能删除。"_s;
    k.partnerLockedMessage = u"当前单据已被其他单据选中，不能修改客户。"_s;
    k.gridKeepsKeys = true;
    // A return takes back what was sold: the open quantity of each line; the secondary quantity
    // stays for the operator, as it is never converted and may not divide with the quantity.
    k.followUp = {u"TfrmXTD"_s, 2103,
                  {DJLB::SalesReturn, u"THSL"_s, u"销售单："_s, u"单据已经执行完毕，不能生成销售退货单。"_s, true, false}};
    k.chooseSource = ui::ChooseSourceWith<TfrmDJXZXDD>();
    k.print = ui::PrintMenu<TfrmXSDDY>();
    return k;
}

TfrmXSD::TfrmXSD(QWidget *owner, const QString &sDJBH) : DocumentWindow(XSDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmXSD);
}

}  // namespace kalmor
