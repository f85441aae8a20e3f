#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Purchase orders print through Rep/JDD.html; their lines show HPID and DWID as well.
ui::PrintKind JDDPrintKind();

// "进货订单打印": never shown; a window makes it, calls JDDPrint and frees it.
class TfrmJDDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmJDDDY(QWidget *owner) : DocPrintWindow(JDDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void JDDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
