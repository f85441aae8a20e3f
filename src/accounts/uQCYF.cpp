/*
 * Fills an OpeningKind for the opening payables and hands it to the shared list window TfrmQCYSYF;
 * the receivables list differs in these settings alone.
 */
#include "accounts/uQCYF.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQCYF *frmQCYF = nullptr;

OpeningKind QCYFKind()
{
    OpeningKind k;
    k.formName = u"frmQCYF"_s;
    k.caption = u"期初应付"_s;
    k.dialogName = u"frmXGQCYF"_s;
    k.dialogCaption = u"修改期初应付预付"_s;
    k.tag = 5103;
    // Suppliers are 2 here, where QCYSKind sets 1 for customers.
    k.dwlb = 2;
    k.ysCaption = u"期初应付"_s;
    k.yusCaption = u"期初预付"_s;
    return k;
}

TfrmQCYF::TfrmQCYF(QWidget *owner) : TfrmQCYSYF(QCYFKind(), owner)
{
    ui::TrackReference(this, frmQCYF);
}

}  // namespace kalmor
