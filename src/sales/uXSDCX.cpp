/*
 * Builds the sales list from the shared list kind; returns are left out, as TfrmXTDCX has its own
 * list.
 */
#include "sales/uXSDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXSDCX *frmXSDCX = nullptr;

ui::ReportKind XSDCXKind()
{
    return ui::DocumentListKind(u"frmXSDCX"_s, u"销售单查询"_s, 2202, DJLB::Sale, 1);
}

TfrmXSDCX::TfrmXSDCX(QWidget *owner) : ReportWindow(XSDCXKind(), owner)
{
    ui::TrackReference(this, frmXSDCX);
}

}  // namespace kalmor
