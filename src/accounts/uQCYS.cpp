/*
 * Fills an OpeningKind for the opening receivables and hands it to the shared list window
 * TfrmQCYSYF; the payables list is its counterpart.
 */
#include "accounts/uQCYS.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQCYS *frmQCYS = nullptr;

OpeningKind QCYSKind()
{
    OpeningKind k;
    k.formName = u"frmQCYS"_s;
    k.caption = u"期初应收"_s;
    k.dialogName = u"frmXGQCYS"_s;
    k.dialogCaption = u"修改期初应收预收"_s;
    k.tag = 5102;
    // Customers are 1 here, where QCYFKind sets 2 for suppliers.
    k.dwlb = 1;
    k.ysCaption = u"期初应收"_s;
    k.yusCaption = u"期初预收"_s;
    return k;
}

TfrmQCYS::TfrmQCYS(QWidget *owner) : TfrmQCYSYF(QCYSKind(), owner)
{
    ui::TrackReference(this, frmQCYS);
}

}  // namespace kalmor
