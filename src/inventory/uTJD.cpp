/*
 * Sets up the price adjustment window from the common stock document settings, renaming two line
 * columns.
 */
#include "inventory/uTJD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmTJD *frmTJD = nullptr;

ui::DocKind TJDKind()
{
    ui::DocKind k = StockDocKind(u"frmTJD"_s, u"调价单"_s, 3104, DJLB::PriceAdjust);
    // Both captions say "before adjustment", as DJ and JE hold the stock's present value here.
    k.lineCaptions = {{u"DJ"_s, u"调整前单价"_s}, {u"JE"_s, u"调整前金额"_s}};
    return k;
}

TfrmTJD::TfrmTJD(QWidget *owner, const QString &sDJBH) : DocumentWindow(TJDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmTJD);
}

}  // namespace kalmor
