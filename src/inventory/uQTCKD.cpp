/*
 * Sets up the window for other stock-out documents by adjusting the common stock document settings
 * and passing them to DocumentWindow.
 */
#include "inventory/uQTCKD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/LookupColumns.h"
#include "ui/NumberFormat.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTCKD *frmQTCKD = nullptr;

ui::DocKind QTCKDKind()
{
    ui::DocKind k = StockDocKind(u"frmQTCKD"_s, u"其他出库单"_s, 3102, DJLB::OtherOut);
    k.labels.partner = u"往来单位"_s;
    k.labels.warehouse = u"发货仓库"_s;
    // The price column is retitled as unit cost, since the value comes from the stock's average
    // and not from a price agreed.
    k.lineCaptions = {{u"DJ"_s, u"单位成本"_s}};
    k.focusOnAdd = u"cbbDWID"_s;
    // The drop-down keeps the common partner columns and gains three money columns at their end.
    k.partnerColumns = ui::PartnerDropColumns() << ui::NumberColumn(u"YSHJE"_s, u"应收金额"_s, ui::kMoneyFormat, 90)
                                                << ui::NumberColumn(u"YSJE"_s, u"预收金额"_s, ui::kMoneyFormat, 90)
                                                << ui::NumberColumn(u"HJJE"_s, u"合计金额"_s, ui::kMoneyFormat, 90);
    return k;
}

TfrmQTCKD::TfrmQTCKD(QWidget *owner, const QString &sDJBH) : DocumentWindow(QTCKDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmQTCKD);
}

}  // namespace kalmor
