#include "app/uDH.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDH *frmDH = nullptr;

TfrmDH::TfrmDH(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"frmDH"_s);
    setWindowTitle(u"导航"_s);
    frmDH = this;
}

TfrmDH::~TfrmDH()
{
    if (frmDH == this)
        frmDH = nullptr;
}

}  // namespace kalmor
