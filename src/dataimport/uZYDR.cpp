#include "dataimport/uZYDR.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZYDR *frmZYDR = nullptr;

TfrmZYDR::TfrmZYDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::ZY, parent)
{
    setObjectName(u"frmZYDR"_s);
    frmZYDR = this;
}

TfrmZYDR::~TfrmZYDR()
{
    if (frmZYDR == this)
        frmZYDR = nullptr;
}

}  // namespace kalmor
