#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The transfer "调拨单": goods moved from an issuing to a receiving warehouse at their average
// cost in the issuing one, which moves with them. Each line carries both warehouses, new lines
// taking the header's; while negative stock is forbidden, no more than the issuing warehouse
// holds leaves it.
ui::DocKind DBDKind();

class TfrmDBD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmDBD(QWidget *owner, const QString &sDJBH);
};

extern TfrmDBD *frmDBD;

}  // namespace kalmor
