#include "dataimport/uHPDR.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPDR *frmHPDR = nullptr;

TfrmHPDR::TfrmHPDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::HP, parent)
{
    setObjectName(u"frmHPDR"_s);
    frmHPDR = this;
}

TfrmHPDR::~TfrmHPDR()
{
    if (frmHPDR == this)
        frmHPDR = nullptr;
}

}  // namespace kalmor
