#include "dataimport/uGYSDR.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmGYSDR *frmGYSDR = nullptr;

TfrmGYSDR::TfrmGYSDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::GYS, parent)
{
    setObjectName(u"frmGYSDR"_s);
    frmGYSDR = this;
}

TfrmGYSDR::~TfrmGYSDR()
{
    if (frmGYSDR == this)
        frmGYSDR = nullptr;
}

}  // namespace kalmor
