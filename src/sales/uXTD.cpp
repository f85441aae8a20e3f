#include "sales/uXTD.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "sales/uDJXZXSD.h"
#include "sales/uXTDDY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXTD *frmXTD = nullptr;

ui::DocKind XTDKind()
{
    ui::DocKind k;
    k.formName = u"frmXTD"_s;
    k.caption = u"销售退货单"_s;
    k.tag = 2103;
    k.djlb = DJLB::SalesReturn;
    k.partnerKind = 1;
    k.missingPartner = u"客户不能为空值"_s;
    k.newYY = u"应收"_s;
    k.newKMID = 1;
    k.labels = {u"客        户"_s, u"收货仓库"_s, u"付款日期"_s, u"应收款余额："_s, QString()};
    k.extraSubjects = {3};  // the advance-received subject beside the money accounts
    // A line taken from a sale refuses, while it is typed, more than the sale line lets return.
    k.lines = LineRulesFor(DJLB::SalesReturn);
    // Nothing is ever made from a return: no line is guarded, no goods locked, the customer box
    // never refused (another customer drops the lines taken from sales).
    k.lineGuard = ui::LineDeleteGuard::None;
    k.returnedColumn.clear();
    k.gridKeepsKeys = true;
    k.chooseSource = ui::ChooseSourceWith<TfrmDJXZXSD>();
    k.print = ui::PrintMenu<TfrmXTDDY>();
    return k;
}

TfrmXTD::TfrmXTD(QWidget *owner, const QString &sDJBH) : DocumentWindow(XTDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmXTD);
}

}  // namespace kalmor
