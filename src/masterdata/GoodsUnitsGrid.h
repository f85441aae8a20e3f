#pragma once
#include "core/masters/GoodsRecord.h"
#include "core/db/StoredValues.h"
#include "ui/DataGrid.h"

#include <array>

namespace kalmor {

// The units grid of the goods dialog: exactly three rows, one per unit slot (基本单位, 辅助单位1,
// 辅助单位2), not bound to the database; the dialog saves them with the goods row.
//   "项目" never editable; the base row's "单位关系" never (always 1); for a stored goods item
//   the unit of a slot that document lines use, and on an auxiliary row also its relation, stay
//   locked. Prices and barcodes stay editable. Locked cells are painted in the button-face colour.
// A double-click on an editable "单位名称" cell opens the unit picker ("新增" shown).
class GoodsUnitsGrid : public ui::DataGrid {
    Q_OBJECT
public:
    explicit GoodsUnitsGrid(QWidget *parent = nullptr);

    // Fills the rows for goods `hpid` (0: a new item: three empty rows, base relation 1) and
    // works out which slots are locked.
    void JZDW(qint64 hpid);
    // The rows as typed (after committing the open cell).
    UnitSlotInputs inputs();
    bool slotLocked(int row) const { return m_inUse[size_t(row)]; }
    // Puts the focus on a column ("DWID", "DWGX") of the current row, or of a given row.
    void focusColumn(const QString &field);
    void focusCell(int row, const QString &field);
    // The columns with their captions, for messages about a cell.
    QList<LabelledField> columnLabels() const;

signals:
    // A unit or relation changed: the dialog rebuilds its explanation.
    void unitsChanged();

private:
    bool cellLocked(int row, const QString &field) const;
    void pickUnit(int row);

    std::array<bool, 3> m_inUse{};
};

}  // namespace kalmor
