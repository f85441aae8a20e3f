/*
 * Shows and edits the three unit slots of one goods item in a grid that lives apart from the
 * database. JZDW loads the slots and records which of them are in use; cellLocked turns that
 * record into locks, asked for by the model and by the double-click handler. inputs() hands the
 * typed rows back in the same slot order. Row number and slot number are the same thing
 * throughout, so the rows must not be added to, removed or reordered.
 */
#include "masterdata/GoodsUnitsGrid.h"

#include "masterdata/uDW.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MasterTable.h"

#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// JZDW supplies its row values by position, so this order and the order there must change
// together. XM receives the slot number 0 to 2.
const QStringList kFields{u"XM"_s,    u"XMMC"_s,  u"DWID"_s,  u"DWGX"_s,  u"LSJ"_s,
                          u"ZDSJ"_s,  u"YSSJ1"_s, u"YSSJ2"_s, u"YSSJ3"_s, u"TM"_s};
const QString kSlotNames[3] = {u"基本单位"_s, u"辅助单位1"_s, u"辅助单位2"_s};

ui::GridColumn editable(ui::GridColumn c)
{
    c.editable = true;
    return c;
}

// The unit of a slot, chosen from all units by code, name or mnemonic code.
ui::GridColumn unitColumn()
{
    // The list behind this column is the shared DW source, the one ReopenSharedList refreshes by
    // the same key.
    ui::GridColumn c = editable(ui::LookupColumn(u"DWID"_s, u"单位名称"_s, ui::LookupSource::shared(u"DW"_s), u"DWMC"_s, 90));
    c.editor = ui::LookupCellEditor(c.lookup, c.lookupDisplay, ui::UnitDropColumns());
    return c;
}
}  // namespace

GoodsUnitsGrid::GoodsUnitsGrid(QWidget *parent) : DataGrid(u"cxGrid1TableView1"_s, parent)
{
    using namespace ui;
    setObjectName(u"cxGrid1TableView1"_s);
    const QString price = u"0.####"_s;
    setColumns({TextColumn(u"XMMC"_s, u"项目"_s, 80),
                unitColumn(),
                editable(TextColumn(u"DWGX"_s, u"单位关系"_s, 70)),
                editable(NumberColumn(u"LSJ"_s, u"零售价"_s, price, 70)),
                editable(NumberColumn(u"ZDSJ"_s, u"最低售价"_s, price, 70)),
                editable(NumberColumn(u"YSSJ1"_s, u"预设售价1"_s, price, 70)),
                editable(NumberColumn(u"YSSJ2"_s, u"预设售价2"_s, price, 70)),
                editable(NumberColumn(u"YSSJ3"_s, u"预设售价3"_s, price, 70)),
                StoredTextColumn(u"DDW"_s, u"TM"_s, u"条码"_s, 120)});
    setEditable(true);
    // A fourth row would have no slot: m_inUse has three entries and is indexed by row.
    setAppendAllowed(false);
    // The lock is worked out on each call from the current m_inUse, so loading another item needs
    // no new registration.
    model()->setCellLock([this](int row, const QString &field) { return cellLocked(row, field); });
    connect(model(), &GridModel::valueChanged, this, [this](int, const QString &field) {
        if (field == u"DWID"_s || field == u"DWGX"_s)
            emit unitsChanged();
    });
    // pickUnit writes to the model itself instead of going through the cell editor, so the lock is
    // tested here first.
    connect(this, &DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        if (model()->columns().at(column).field == u"DWID"_s && !cellLocked(row, u"DWID"_s))
            pickUnit(row);
    });
    ui::ReopenSharedList(u"DW"_s);
}

// With slot 1 in use and slot 2 not, row 1 locks DWID and DWGX while row 2 leaves both open; in
// row 0 DWGX is locked either way. The row must be 0 to 2 for the unit and relation fields.
bool GoodsUnitsGrid::cellLocked(int row, const QString &field) const
{
    if (field == u"XMMC"_s)
        return true;
    if (field == u"DWGX"_s)
        return row == 0 || m_inUse[size_t(row)];
    if (field == u"DWID"_s)
        return m_inUse[size_t(row)];
    return false;
}

void GoodsUnitsGrid::JZDW(qint64 hpid)
{
    const UnitSlotInputs stored = LoadUnitSlots(hpid);
    // A new item (0) has nothing in use, so the lookup is skipped. The flags are set before
    // setRows so that the fresh rows meet their own locks, not those of the previous item.
    m_inUse = hpid != 0 ? GoodsSlotsInUse(hpid) : std::array<bool, 3>{};
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < 3; ++r) {
        const UnitSlotInput &s = stored[size_t(r)];
        rows.append({r, kSlotNames[r], s.DWID, s.DWGX, s.LSJ, s.ZDSJ, s.YSSJ1, s.YSSJ2, s.YSSJ3,
                     s.TM.isEmpty() ? QVariant() : QVariant(s.TM)});
    }
    model()->setRows(kFields, rows);
    // Each goods item starts at the grid's left edge, "项目" in sight, wherever the last one's
    // typing had scrolled it (and its first row current in the first column).
    view()->horizontalScrollBar()->setValue(0);
    view()->verticalScrollBar()->setValue(0);
    setCurrentRow(0);
    emit unitsChanged();
}

UnitSlotInputs GoodsUnitsGrid::inputs()
{
    postEdit();
    UnitSlotInputs in;
    const ui::GridModel *m = model();
    auto cell = [m](int r, const QString &f) {
        const QVariant v = m->value(r, f);
        // A cell holding only spaces counts as empty and becomes a null value, while a typed 0
        // stays 0. Other text is passed on untrimmed.
        return (v.isNull() || v.toString().trimmed().isEmpty()) ? QVariant() : v;
    };
    for (int r = 0; r < 3 && r < m->rows(); ++r) {
        UnitSlotInput &s = in[size_t(r)];
        s.DWID = cell(r, u"DWID"_s);
        s.DWGX = cell(r, u"DWGX"_s);
        s.LSJ = cell(r, u"LSJ"_s);
        s.ZDSJ = cell(r, u"ZDSJ"_s);
        s.YSSJ1 = cell(r, u"YSSJ1"_s);
        s.YSSJ2 = cell(r, u"YSSJ2"_s);
        s.YSSJ3 = cell(r, u"YSSJ3"_s);
        s.TM = m->value(r, u"TM"_s).toString();
    }
    return in;
}

// Without a current row currentRow() is negative, and the first row is taken instead.
void GoodsUnitsGrid::focusColumn(const QString &field) { focusCell(qMax(0, currentRow()), field); }

void GoodsUnitsGrid::focusCell(int row, const QString &field)
{
    // A field that has no column, such as XM, is ignored and the focus stays where it was.
    const int col = model()->columnOfField(field);
    if (col < 0)
        return;
    view()->setFocus();
    view()->setCurrentIndex(model()->index(row, col));
}

QList<LabelledField> GoodsUnitsGrid::columnLabels() const
{
    QList<LabelledField> out;
    for (const ui::GridColumn &c : model()->columns())
        out << LabelledField{c.field, c.caption};
    return out;
}

void GoodsUnitsGrid::pickUnit(int row)
{
    TfrmDWXZ picker(this);
    if (!ui::RunPicker(picker, model()->value(row, u"DWID"_s).toLongLong(), true))
        return;
    // A unit added in the picker must be known to the column's lookup.
    ui::ReopenSharedList(u"DW"_s);
    model()->setValue(row, u"DWID"_s, picker.i_DWID);
}

}  // namespace kalmor
