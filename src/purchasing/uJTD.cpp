#include "purchasing/uJTD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "purchasing/uDJXZJHD.h"
#include "purchasing/uJTDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJTD *frmJTD = nullptr;

ui::DocKind JTDKind()
{
    ui::DocKind k;
    k.formName = u"frmJTD"_s;
    k.caption = u"进货退货单"_s;
    k.tag = 1103;
    k.djlb = DJLB::PurchaseReturn;
    k.partnerKind = 2;
    k.missingPartner = u"供应商不能为空值"_s;
    k.newYY = u"应付"_s;
    k.newKMID = 1;
    k.labels = {u"供  应  商"_s, u"收货仓库"_s, u"收款日期"_s, u"应付款余额："_s, QString()};
    k.extraSubjects = {2};  // the advance subject beside the money accounts
    k.lines = LineRulesFor(DJLB::PurchaseReturn);
    // Nothing is ever made from a return: no line is guarded, no goods locked, the supplier
    // box never refused (another supplier drops the lines taken from receipts).
    k.lineGuard = ui::LineDeleteGuard::None;
    k.returnedColumn.clear();
    k.gridKeepsKeys = true;
    k.chooseSource = ui::ChooseSourceWith<TfrmDJXZJHD>();
    k.print = ui::PrintMenu<TfrmJTDDY>();
    return k;
}

TfrmJTD::TfrmJTD(QWidget *owner, const QString &sDJBH) : DocumentWindow(JTDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmJTD);
}

}  // namespace kalmor
