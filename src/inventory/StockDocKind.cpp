#include "inventory/StockDocKind.h"

#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::DocKind StockDocKind(const QString &formName, const QString &caption, int tag, int djlb)
{
    ui::DocKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    k.djlb = djlb;
    k.labels = {QString(), u"收货仓库"_s, QString(), QString(), QString()};
    k.lines = LineRulesFor(djlb);
    k.lineGuard = ui::LineDeleteGuard::None;
    k.returnedColumn.clear();
    k.gridKeepsKeys = true;  // F5 in the middle of a line does not close the window
    k.hiddenButtons = {u"btnXD"_s, u"btnSD"_s, u"btnPrint"_s};
    k.focusOnAdd.clear();
    // Goods going out at their cost are checked against stock when audited; a refusal leaves
    // the document to be changed.
    k.auditRefusalEdits = djlb == DJLB::OtherOut || djlb == DJLB::Loss || djlb == DJLB::Assembly;
    return k;
}

}  // namespace kalmor
