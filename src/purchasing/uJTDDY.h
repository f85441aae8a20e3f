#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Purchase returns print through Rep/JTD.html, with the receipts' datasets and names.
ui::PrintKind JTDPrintKind();

// "进退单打印": never shown; a window makes it, calls JTDPrint and frees it.
class TfrmJTDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmJTDDY(QWidget *owner) : DocPrintWindow(JTDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void JTDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
