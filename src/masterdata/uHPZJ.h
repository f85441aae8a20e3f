#pragma once
#include "ui/uMasterZJ.h"

class QLabel;

namespace kalmor {

class GoodsUnitsGrid;

// The goods dialog "货品": the header editors, the units grid of the three unit slots with the
// units explanation beside it, "确定" and "退出". "确定" runs the header checks, the unit checks
// in their order (units named twice, the slot rules, the ratio order, barcodes over all slots of
// all goods) and writes the goods row with its three slots in one transaction; any refusal shows
// its message and writes nothing.
class TfrmHPZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmHPZJ(QWidget *parent = nullptr);

    // Fills the units grid for goods iID (0: a new item) and the explanation.
    void JZDW(qint64 iID);

    GoodsUnitsGrid *cxGrid1;
    QLabel *cxLabelSM;

    // Double-clicks of the category, secondary-unit and brand boxes.
    void cbbFLIDDblClick();
    void cbbFDWIDDblClick();
    void cbbPPIDDblClick();

protected:
    RecordStamp loadRecord(qint64 id) override;
    void startRow(qint64 id) override;
    RecordResult saveRow(qint64 id, const QVariantMap &values) override;

private:
    void updateExplanation();
};

}  // namespace kalmor
