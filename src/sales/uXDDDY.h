#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Sales orders print through Rep/XDD.html; the header names no warehouse (the lines do).
ui::PrintKind XDDPrintKind();

// "销售订单打印": never shown; a window makes it, calls XDDPrint and frees it.
class TfrmXDDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmXDDDY(QWidget *owner) : DocPrintWindow(XDDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void XDDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
