#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The receipt "收款单": money received from one customer and the open sales and sales returns
// it settles; the rest goes against the receivable ("应收") or to the customer's advance
// ("预收").
ui::DocKind SKDKind();

class TfrmSKD : public ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmSKD(QWidget *owner, const QString &sDJBH);
};

extern TfrmSKD *frmSKD;

}  // namespace kalmor
