#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// General expense "一般费用单": expenses (expense types with amounts) owed to one partner, with
// what was paid at once; the rest stays on the partner's balance when it is audited. The other
// income document turned round.
ui::DocKind YBFYDKind();

class TfrmYBFYD : public ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmYBFYD(QWidget *owner, const QString &sDJBH);
};

extern TfrmYBFYD *frmYBFYD;

}  // namespace kalmor
