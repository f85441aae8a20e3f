#include "inventory/uQTCKD.h"

#include "core/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTCKD *frmQTCKD = nullptr;

ui::DocKind QTCKDKind()
{
    ui::DocKind k = StockDocKind(u"frmQTCKD"_s, u"其他出库单"_s, 3102, DJLB::OtherOut);
    k.labels.partner = u"往来单位"_s;
    k.labels.warehouse = u"发货仓库"_s;
    k.lineCaptions = {{u"DJ"_s, u"单位成本"_s}};
    k.focusOnAdd = u"cbbDWID"_s;
    return k;
}

TfrmQTCKD::TfrmQTCKD(QWidget *owner, const QString &sDJBH) : DocumentWindow(QTCKDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmQTCKD);
}

}  // namespace kalmor
