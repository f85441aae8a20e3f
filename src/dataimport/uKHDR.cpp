#include "dataimport/uKHDR.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKHDR *frmKHDR = nullptr;

TfrmKHDR::TfrmKHDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::KH, parent)
{
    setObjectName(u"frmKHDR"_s);
    frmKHDR = this;
}

TfrmKHDR::~TfrmKHDR()
{
    if (frmKHDR == this)
        frmKHDR = nullptr;
}

}  // namespace kalmor
