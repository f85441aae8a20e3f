#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The sales return "销售退货单": goods a customer sends back into a warehouse, with what was paid
// back at once. Audited, it brings the goods back into stock at the average cost of that moment
// (into a warehouse holding none, at the cost they left with), advances the returned quantity of
// the sale lines it was taken from and lowers the customer's receivable.
ui::DocKind XTDKind();

class TfrmXTD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new returns; otherwise the return with that number.
    TfrmXTD(QWidget *owner, const QString &sDJBH);
};

extern TfrmXTD *frmXTD;

}  // namespace kalmor
