#include "masterdata/uHPZJ.h"

#include "core/masters/GoodsRecord.h"
#include "core/db/StoredValues.h"
#include "masterdata/CategoryPick.h"
#include "masterdata/GoodsUnitsGrid.h"
#include "masterdata/uDW.h"
#include "masterdata/uHP.h"
#include "masterdata/uHPFL.h"
#include "masterdata/uPP.h"
#include "ui/GridModel.h"
#include "ui/LookupColumns.h"
#include "ui/LookupSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
const ui::MasterTable &dialogTable()
{
    using namespace ui;
    static const MasterTable t = [] {
        MasterTable t = HPTable();
        t.fields = {TextField(u"HPBH"_s, u"货品编号"_s),
                    TextField(u"HPMC"_s, u"货品名称"_s),
                    TextField(u"JC"_s, u"简        称"_s),
                    TextField(u"ZJM"_s, u"助  记  码"_s),
                    LookupField(u"FLID"_s, u"货品分类"_s, LookupSource::shared(u"HPFL"_s), u"FLMC"_s, CategoryDropColumns(),
                                [](TfrmMasterZJ *d) { static_cast<TfrmHPZJ *>(d)->cbbFLIDDblClick(); }),
                    TextField(u"GG"_s, u"规        格"_s),
                    TextField(u"XH"_s, u"型        号"_s),
                    TextField(u"CD"_s, u"产        地"_s),
                    LookupField(u"FDWID"_s, u"副  单  位"_s, LookupSource::shared(u"DW"_s), u"DWMC"_s, UnitDropColumns(),
                                [](TfrmMasterZJ *d) { static_cast<TfrmHPZJ *>(d)->cbbFDWIDDblClick(); }),
                    TextField(u"BZ"_s, u"备        注"_s),
                    LookupField(u"PPID"_s, u"品        牌"_s, LookupSource::shared(u"PP"_s), u"PPMC"_s, BrandDropColumns(),
                                [](TfrmMasterZJ *d) { static_cast<TfrmHPZJ *>(d)->cbbPPIDDblClick(); })};
        return t;
    }();
    return t;
}
}  // namespace

TfrmHPZJ::TfrmHPZJ(QWidget *parent)
    : TfrmMasterZJ(dialogTable(), parent), cxGrid1(new GoodsUnitsGrid(this)), cxLabelSM(new QLabel(this))
{
    for (const QString &t : {u"HPFL"_s, u"DW"_s, u"PP"_s})
        ui::ReopenSharedList(t);
    cxLabelSM->setObjectName(u"cxLabelSM"_s);
    // The grid goes between the editors and the buttons, the units explanation beside it in a
    // column of its own: a fixed width, wrapped, so a long explanation never moves the editors.
    cxLabelSM->setFixedWidth(180);
    cxLabelSM->setWordWrap(true);
    cxLabelSM->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *units = new QHBoxLayout;
    units->addWidget(cxGrid1, 1);
    units->addWidget(cxLabelSM);
    bodyLayout()->insertLayout(1, units, 1);
    cxGrid1->setMinimumHeight(130);
    resize(860, 460);
    connect(cxGrid1, &GoodsUnitsGrid::unitsChanged, this, &TfrmHPZJ::updateExplanation);
}

void TfrmHPZJ::JZDW(qint64 iID)
{
    // A fresh grid starts with an empty explanation; stored slots bring theirs.
    cxLabelSM->clear();
    cxGrid1->JZDW(iID);
}

// The goods row and its unit slots, read before the grid loads the slots it shows.
RecordStamp TfrmHPZJ::loadRecord(qint64 id)
{
    QStringList columns;
    for (const ui::MasterField &f : table().fields)
        columns << f.field;
    return GoodsStamp(id, columns);
}

void TfrmHPZJ::startRow(qint64 id) { JZDW(id); }

void TfrmHPZJ::updateExplanation()
{
    // With no slot that has both a unit and a relation the label keeps its text.
    const QString text = GoodsUnitsExplanation(cxGrid1->inputs());
    if (!text.isEmpty())
        cxLabelSM->setText(text);
}

RecordResult TfrmHPZJ::saveRow(qint64 id, const QVariantMap &values)
{
    // The grid's prices and barcodes must fit their columns as the header's values do.
    const UnitSlotInputs grid = cxGrid1->inputs();
    for (int row = 0; row < int(grid.size()); ++row) {
        const UnitSlotInput &s = grid[row];
        const QVariantMap cells{{u"DWGX"_s, s.DWGX}, {u"LSJ"_s, s.LSJ},     {u"ZDSJ"_s, s.ZDSJ}, {u"YSSJ1"_s, s.YSSJ1},
                                {u"YSSJ2"_s, s.YSSJ2}, {u"YSSJ3"_s, s.YSSJ3}, {u"TM"_s, s.TM}};
        const RecordResult bad = CheckStoredValues(u"DDW"_s, cells, cxGrid1->columnLabels());
        if (!bad.ok) {
            cxGrid1->focusCell(row, bad.field);
            return RecordResult::refused(u"第%1行，"_s.arg(row + 1) + bad.message);
        }
    }
    RecordResult r = SaveGoods(id, values, grid, loaded());
    // A unit refusal names a grid column; the header refusals name an editor (the frame focuses it).
    if (!r.ok && (r.field == u"DWID"_s || r.field == u"DWGX"_s)) {
        cxGrid1->focusColumn(r.field);
        r.field.clear();
    }
    return r;
}

void TfrmHPZJ::cbbFLIDDblClick()
{
    TfrmHPFLXZ picker(this);
    if (const qint64 id = RunTreePicker(picker, fieldValue(u"FLID"_s).toLongLong(), true))
        setFieldValue(u"FLID"_s, id);
}

void TfrmHPZJ::cbbFDWIDDblClick()
{
    TfrmDWXZ picker(this);
    if (ui::RunPicker(picker, fieldValue(u"FDWID"_s).toLongLong(), true))
        setFieldValue(u"FDWID"_s, picker.i_DWID);
}

void TfrmHPZJ::cbbPPIDDblClick()
{
    TfrmPPXZ picker(this);
    if (ui::RunPicker(picker, fieldValue(u"PPID"_s).toLongLong(), true))
        setFieldValue(u"PPID"_s, picker.i_PPID);
}

}  // namespace kalmor
