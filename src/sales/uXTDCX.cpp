/*
 * Builds the sales return query purely from the shared document list description, with the open
 * window tracked through one global pointer.
 */
#include "sales/uXTDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXTDCX *frmXTDCX = nullptr;

ui::ReportKind XTDCXKind()
{
    return ui::DocumentListKind(u"frmXTDCX"_s, u"销售退货单查询"_s, 2203, DJLB::SalesReturn, 1);
}

TfrmXTDCX::TfrmXTDCX(QWidget *owner) : ReportWindow(XTDCXKind(), owner)
{
    ui::TrackReference(this, frmXTDCX);
}

}  // namespace kalmor
