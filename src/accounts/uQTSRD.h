#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// Other income "其他收入单": income that is not trade (income types with amounts) from one
// partner, customer or supplier, with what was received at once; the rest stays on the
// partner's balance when it is audited.
ui::DocKind QTSRDKind();

class TfrmQTSRD : public ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmQTSRD(QWidget *owner, const QString &sDJBH);
};

extern TfrmQTSRD *frmQTSRD;

}  // namespace kalmor
