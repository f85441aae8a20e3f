#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The assembly and disassembly "组装拆分单": goods going out of stock (upper grid, at their
// average cost) and goods coming in (lower grid, at the amount entered) in one document. The two
// values are not balanced against each other: each grid's footer shows its sum, and the
// document's total is what comes in.
ui::DocKind ZZCFDKind();

class TfrmZZCFD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmZZCFD(QWidget *owner, const QString &sDJBH);
};

extern TfrmZZCFD *frmZZCFD;

}  // namespace kalmor
