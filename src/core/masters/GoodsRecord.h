#pragma once
#include "core/db/RecordResult.h"
#include "core/db/RecordStamp.h"

#include <QVariant>
#include <QVariantMap>
#include <array>

namespace kalmor {

// Goods (HP) with their three unit slots (DDW, XM 0 base unit, 1 and 2 auxiliary units).

// One row of the goods dialog's units grid, as typed. Empty cells are null QVariants. DWGX may
// hold text as typed in its plain text cell; it must read as a number.
struct UnitSlotInput {
    QVariant DWID;
    QVariant DWGX;
    QVariant LSJ, ZDSJ, YSSJ1, YSSJ2, YSSJ3;
    QString TM;
};
using UnitSlotInputs = std::array<UnitSlotInput, 3>;

// The grid of a goods item (JZDW): its stored slots in slot order, or, for a new item or one
// without slots, three empty rows with the base relation 1.
UnitSlotInputs LoadUnitSlots(qint64 hpid);

// Values of a new goods row: next code, CBJJ "移动平均法", FLID 1 (the root category).
QVariantMap NewGoodsDefaults();

// Leaving the name editor: ZJM := GetPYCode(name); JC := the first 8 characters of the name
// while JC is blank.
void ApplyGoodsNameDefaults(QVariantMap &values);

// The unit checks of "确定", in this order, stopping at the first that fails:
//  1. units named twice: one line per repeating row, "第n行，单位[DWMC]重复", joined by CRLF;
//  2. base row: a unit without relation "基本单位关系不能为0或空,不能继续。" (field "DWGX"), a
//     relation without unit "基本单位不能为空,不能继续。" (field "DWID"); the same for
//     auxiliary 1 and 2 ("辅助1...", "辅助2..."); then auxiliary 2 without auxiliary 1:
//     "辅助1单位不能为空,不能继续。";
//  3. ratios: auxiliary 1 not above 1 "辅助1单位关系不能小于等于基本单位关系", auxiliary 2 not above
//     auxiliary 1 "辅助2单位关系不能小于等于辅助1单位关系";
//  4. barcodes: a barcode repeated in the grid or held by any slot of another goods item, one
//     line per row "第n行，条码[TM]重复", joined by CRLF.
// A relation that is not a number is refused first: "第n行，单位关系[text]不是有效的数字".
// For a stored item (hpid != 0) a slot whose stored unit document lines use keeps its unit and
// relation: "第n行，单位[DWMC]已在单据中使用，不能修改".
// `row` in the result (field) is "DWID" or "DWGX" for the grid column to focus; ok when all pass.
struct UnitsCheck {
    bool ok = true;
    QString message;
    int row = -1;     // 0..2 where the focus goes, -1 when the message concerns several rows
    QString column;   // "DWID" or "DWGX"
};
UnitsCheck CheckGoodsUnits(qint64 hpid, const UnitSlotInputs &grid);

// Step 2 and 3 above on the units (IDs, 0 for none) and relations (0 for none) alone, without the
// database: the rules every goods item keeps, whoever writes it (the dialog, the import).
UnitsCheck CheckSlotRelations(const std::array<qint64, 3> &unit, const std::array<double, 3> &rel);

// Which rows of the units grid are locked for a stored goods item: a row whose unit (the one
// stored for the slot) is used by document lines of this goods item. Its unit (and, on an
// auxiliary row, its relation) may not change; prices and barcodes stay editable.
std::array<bool, 3> GoodsSlotsInUse(qint64 hpid);
// The same test for the unit a row shows now: does any document line of the goods use it?
bool GoodsUnitInUse(qint64 hpid, qint64 dwid);

// The units explanation beside the grid: "说明：1箱10盒100个" for 个 (1), 盒 (10), 箱 (100); empty
// when no slot has both a unit and a relation.
QString GoodsUnitsExplanation(const UnitSlotInputs &grid);

// "确定" of the goods dialog: header checks ("货品编号不能为空值", "货品名称不能为空值",
// "货品分类不能为空值"), every value against its column ("<label>['value']<fault>", a slot's after
// "第n行，"; CheckStoredValues), the unit checks above, then writes HP and its three DDW rows in one
// transaction (emptied slots keep their row with nulls). A code another goods item holds, or
// the database refusing a row, gives "录入的资料有重复或无效,请检查!" and nothing is written.
// The dialog passes what it loaded (GoodsStamp): goods whose row or unit slots changed since, or
// that were deleted, are refused with RecordChangedMessage() before any other check.
RecordResult SaveGoods(qint64 id, const QVariantMap &values, const UnitSlotInputs &grid,
                       const RecordStamp &loaded = RecordStamp());

// What the goods dialog loads of a stored item: the header columns it shows and writes and its
// unit slots, every column of them.
RecordStamp GoodsStamp(qint64 id, const QStringList &columns, bool *ok = nullptr);

// "删除": refused with "此货品已在单据中使用，不能删除！" when document lines use the goods or
// stock of it is still held; CheckGoodsDelete is the test to run before the confirmation,
// DeleteGoods repeats it and deletes KCBJ, empty KC rows, DDW and HP in one transaction.
RecordResult CheckGoodsDelete(qint64 id);
RecordResult DeleteGoods(qint64 id);

}  // namespace kalmor
