#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The payment "付款单": money paid to one supplier (money rows, one per account) and the open
// purchase receipts and returns it settles; what the lines do not settle goes against the
// payable ("应付") or to the supplier's advance ("预付").
ui::DocKind FKDKind();

class TfrmFKD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new payments; otherwise the payment with that number.
    TfrmFKD(QWidget *owner, const QString &sDJBH);
};

extern TfrmFKD *frmFKD;

}  // namespace kalmor
