#pragma once
#include "ui/DocumentWindow.h"

#include <functional>

namespace kalmor {

// The stock count "库存盘点": one warehouse's goods counted beside their book stock. Saving and
// auditing it post nothing; from the audited count "生单" makes the loss report (counted below
// book) and the surplus report (above book), unsaved in their windows for the operator to
// review and save.
ui::DocKind KCPDKind();

class TfrmKCPD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new counts; otherwise the count with that number.
    TfrmKCPD(QWidget *owner, const QString &sDJBH);

    // "引入" goods to count (TfrmDPDCX: all goods, or those held in the warehouse).
    void btnDPDHPClick();
    // "引入" book stock: each line's book quantity in its unit, its secondary one as held.
    void btnZMKCClick();
    // "生单": the loss and surplus reports, after the book stock was read again.
    void btnSDMake();
    // "查看": the documents made from the count (TfrmCKBSBY).
    void btnCKClick();
    // "导出": the lines to an .xlsx workbook.
    void btnDCClick();

    // Asks the file "导出" writes; a test puts its own answer in place.
    std::function<QString(QWidget *, const QString &proposed)> ChooseExportFile;

    // The generated windows of the last "生单" (nullptr where nothing was made).
    ui::DocumentWindow *lossWindow = nullptr, *surplusWindow = nullptr;
};

extern TfrmKCPD *frmKCPD;

}  // namespace kalmor
