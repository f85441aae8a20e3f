/*
 * Sets up the assembly and disassembly window, whose document has two grids of lines and two
 * warehouses.
 */
#include "inventory/uZZCFD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZZCFD *frmZZCFD = nullptr;

ui::DocKind ZZCFDKind()
{
    ui::DocKind k = StockDocKind(u"frmZZCFD"_s, u"组装拆分单"_s, 3105, DJLB::Assembly);
    k.labels.warehouse = u"发货仓库"_s;
    k.warehouse2Label = u"收货仓库"_s;
    // The document's type is Assembly, but its grids follow rules of their own: AssemblyOut for
    // the goods leaving, AssemblyIn in lines2 for those coming in. CKID is captioned to match in
    // both.
    k.lines = LineRulesFor(DJLB::AssemblyOut);
    k.lineCaptions = {{u"CKID"_s, u"发货仓库"_s}};
    k.lines2 = {LineRulesFor(DJLB::AssemblyIn), u"cxGrid2DBTableView1"_s, {{u"CKID"_s, u"收货仓库"_s}}};
    k.focusOnAdd = u"cbbJBRID"_s;
    return k;
}

TfrmZZCFD::TfrmZZCFD(QWidget *owner, const QString &sDJBH) : DocumentWindow(ZZCFDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmZZCFD);
}

}  // namespace kalmor
