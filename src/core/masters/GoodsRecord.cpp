/*
 * Loads, checks, saves and deletes a goods item together with its three unit slots, the DDW rows
 * numbered 0 to 2 by XM. SaveGoods tests the input alone, then saveGoodsOnce takes the locks,
 * compares the stamp, checks units and code against the database, and writes the goods row before
 * the slots, all in one transaction. Slots travel as an array whose index is the slot number, with
 * 0 standing for an empty unit or relation. A refusal with an empty message means that a statement
 * or lock failed.
 */
#include "core/masters/GoodsRecord.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/masters/Codes.h"
#include "core/db/Database.h"
#include "core/masters/GoodsUnits.h"
#include "core/db/Money.h"
#include "core/masters/PinYin.h"
#include "core/db/RowWrite.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kCRLF = u"\r\n"_s;
// Indexed by slot number. The texts are UTF-8 bytes, hence the fromUtf8 where they are used.
const char *const kSlotNames[] = {"基本", "辅助1", "辅助2"};

// Text of nothing but spaces counts as empty too, as a cleared grid cell may hold it.
bool blank(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

qint64 unitOf(const UnitSlotInput &s) { return blank(s.DWID) ? 0 : s.DWID.toLongLong(); }

// The relation as a number, 0 when empty; ok false for text that is not a number.
double relationOf(const UnitSlotInput &s, bool *ok = nullptr)
{
    if (ok)
        *ok = true;
    // An empty relation gives 0 with ok left true, so callers can tell it from text that is no
    // number.
    if (blank(s.DWGX))
        return 0;
    bool good = false;
    const double d = s.DWGX.toString().trimmed().toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(d);
    return good && std::isfinite(d) ? d : 0;
}

QString unitName(qint64 dwid) { return SqlScalar(u"SELECT DWMC FROM DW WHERE ID=?"_s, {dwid}).toString(); }

// Row and column point at the cell at fault. Row stays -1 when the message covers several rows or
// no particular cell.
UnitsCheck refuse(const QString &message, int row = -1, const QString &column = QString())
{
    return UnitsCheck{false, message, row, column};
}

// Rows count from 0 in the code and from 1 for the user: row 0 reads "第1行，".
QString rowLine(int row) { return u"第"_s + QString::number(row + 1) + u"行，"_s; }

}  // namespace

UnitSlotInputs LoadUnitSlots(qint64 hpid)
{
    UnitSlotInputs grid;
    // A new item starts with relation 1 in the base slot, so only its unit remains to be chosen.
    grid[0].DWGX = 1;
    if (hpid == 0)
        return grid;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT XM, DWID, DWGX, LSJ, ZDSJ, YSSJ1, YSSJ2, YSSJ3, TM FROM DDW WHERE HPID=? ORDER BY XM"_s, {hpid}))
        return grid;
    bool any = false;
    while (q.next()) {
        const int xm = q.value(0).toInt();
        // The slot number indexes a three-element array, so a row with any other number has to be
        // passed over.
        if (xm < 0 || xm > 2)
            continue;
        if (!any) {  // stored slots replace the empty grid
            // Without this reset, an item that has only slot 1 stored would show the preset
            // relation 1 in its base slot.
            grid = UnitSlotInputs{};
            any = true;
        }
        UnitSlotInput &s = grid[xm];
        s.DWID = q.value(1);
        // NULL stays an empty cell here; passed through Num it would turn into a number.
        s.DWGX = q.value(2).isNull() ? QVariant() : QVariant(Num(q.value(2)));
        s.LSJ = q.value(3);
        s.ZDSJ = q.value(4);
        s.YSSJ1 = q.value(5);
        s.YSSJ2 = q.value(6);
        s.YSSJ3 = q.value(7);
        s.TM = q.value(8).toString();
    }
    return grid;
}

// The code is only a suggestion: another user may take it before the save, which tests it again
// under a lock.
QVariantMap NewGoodsDefaults()
{
    return {{u"HPBH"_s, GetNextCode(u"HP"_s, u"HPBH"_s)}, {u"CBJJ"_s, u"移动平均法"_s}, {u"FLID"_s, 1}};
}

// ZJM follows the name each time and replaces what was there, while JC is filled only when blank,
// so a short name typed by hand survives.
void ApplyGoodsNameDefaults(QVariantMap &values)
{
    const QString name = values.value(u"HPMC"_s).toString();
    values[u"ZJM"_s] = GetPYCode(name);
    if (values.value(u"JC"_s).toString().trimmed().isEmpty())
        values[u"JC"_s] = FirstCharacters(name, 8);  // by characters: an emoji is never cut in two
}

bool GoodsUnitInUse(qint64 hpid, qint64 dwid)
{
    if (hpid == 0 || dwid == 0)
        return false;
    return AnyRow(u"SELECT ID FROM DJL WHERE HPID=? AND DWID=?"_s, {hpid, dwid}, nullptr);
}

// Judged by the stored slots, not by an edited grid, so a slot stays marked when its unit has just
// been changed on screen.
std::array<bool, 3> GoodsSlotsInUse(qint64 hpid)
{
    std::array<bool, 3> locked{false, false, false};
    if (hpid == 0)
        return locked;
    const UnitSlotInputs stored = LoadUnitSlots(hpid);
    for (int r = 0; r < 3; ++r)
        locked[r] = GoodsUnitInUse(hpid, unitOf(stored[r]));
    return locked;
}

// Unit and relation must be both present or both empty in each slot, slot 2 needs slot 1, and the
// auxiliary relations must rise. Relations 1, 12, 144 pass; 1, 12, 6 are refused at slot 2. The
// first broken rule ends the check.
UnitsCheck CheckSlotRelations(const std::array<qint64, 3> &unit, const std::array<double, 3> &rel)
{
    for (int r = 0; r < 3; ++r) {
        const QString slot = QString::fromUtf8(kSlotNames[r]);
        if (unit[r] != 0 && rel[r] == 0)
            return refuse(slot + u"单位关系不能为0或空,不能继续。"_s, r, u"DWGX"_s);
        if (unit[r] == 0 && rel[r] != 0)
            return refuse(slot + u"单位不能为空,不能继续。"_s, r, u"DWID"_s);
    }
    if (unit[2] != 0 && unit[1] == 0)
        return refuse(u"辅助1单位不能为空,不能继续。"_s, 1, u"DWID"_s);
    // A relation of 0 belongs to an empty slot at this point, since the loop above refused a 0
    // beside a unit.
    if (rel[1] != 0 && rel[1] <= 1)
        return refuse(u"辅助1单位关系不能小于等于基本单位关系"_s, 1, u"DWGX"_s);
    if (rel[2] != 0 && rel[2] <= rel[1])
        return refuse(u"辅助2单位关系不能小于等于辅助1单位关系"_s, 2, u"DWGX"_s);
    return UnitsCheck{};
}

// Runs from cheap to costly: readable relations, repeated units, the slot rules, units already
// used in documents, barcodes. Repeated units and barcodes are gathered into one message for all
// rows; the other rules stop at the first fault. saveGoodsOnce calls it with the locks held.
UnitsCheck CheckGoodsUnits(qint64 hpid, const UnitSlotInputs &grid)
{
    double rel[3];
    qint64 unit[3];
    for (int r = 0; r < 3; ++r) {
        bool ok = true;
        rel[r] = relationOf(grid[r], &ok);
        if (!ok)
            return refuse(rowLine(r) + u"单位关系["_s + grid[r].DWGX.toString() + u"]不是有效的数字"_s, r, u"DWGX"_s);
        unit[r] = unitOf(grid[r]);
    }

    QStringList lines;
    for (int r = 1; r < 3; ++r)
        for (int e = 0; e < r; ++e)
            if (unit[r] != 0 && unit[r] == unit[e]) {
                lines << rowLine(r) + u"单位["_s + unitName(unit[r]) + u"]重复"_s;
                // One earlier match is enough for a row. The same unit in all three slots gives
                // two lines, for rows 2 and 3.
                break;
            }
    if (!lines.isEmpty())
        return refuse(lines.join(kCRLF));

    const UnitsCheck relations = CheckSlotRelations({unit[0], unit[1], unit[2]}, {rel[0], rel[1], rel[2]});
    if (!relations.ok)
        return relations;

    // Lines already counted in a unit keep that unit and its relation: stock and history
    // would otherwise change meaning behind the user's back.
    if (hpid != 0) {
        const UnitSlotInputs stored = LoadUnitSlots(hpid);
        for (int r = 0; r < 3; ++r) {
            const qint64 was = unitOf(stored[r]);
            // A slot that was empty, or whose unit no document line uses, may be changed freely.
            if (was == 0 || !GoodsUnitInUse(hpid, was))
                continue;
            // Compared at 4 decimals, so 12.00001 against a stored 12 is no change. The base slot
            // is left out because GetUnitRatio counts it as 1 whatever relation is stored.
            const bool relationChanged = r > 0 && Round4(rel[r]) != Round4(relationOf(stored[r]));
            if (unit[r] != was || relationChanged)
                return refuse(rowLine(r) + u"单位["_s + unitName(was) + u"]已在单据中使用，不能修改"_s, r,
                              unit[r] != was ? u"DWID"_s : u"DWGX"_s);
        }
    }

    for (int r = 0; r < 3; ++r) {
        const QString tm = grid[r].TM.trimmed();
        if (tm.isEmpty())
            continue;
        bool repeated = false;
        // Earlier rows of the grid are compared first, and the database is asked only when they
        // show no repeat.
        for (int e = 0; e < r && !repeated; ++e)
            repeated = grid[e].TM.trimmed() == tm;
        if (!repeated) {
            bool ok = true;
            // The item's own rows are excluded: its slots were just compared in the grid, and a
            // barcode moving between them still stands in its old row. For a new item hpid is 0,
            // so every stored barcode counts.
            repeated = AnyRow(u"SELECT ID FROM DDW WHERE TM=? AND HPID<>?"_s, {tm, hpid}, &ok);
            if (!ok)
                return refuse(QString());
        }
        if (repeated)
            lines << rowLine(r) + u"条码["_s + tm + u"]重复"_s;
    }
    if (!lines.isEmpty())
        return refuse(lines.join(kCRLF));
    return UnitsCheck{};
}

// Spells out the largest unit in terms of the smaller ones. With relations 1, 12 and 144 the top
// is 144, so the text gives 1 of slot 2's unit, then 144 / 12 = 12 of slot 1's, then 144 / 1 = 144
// of the base unit. Each figure restates the whole; they are not to be added up.
QString GoodsUnitsExplanation(const UnitSlotInputs &grid)
{
    int highest = -1;
    double top = 0;
    QString s;
    for (int r = 2; r >= 0; --r) {
        const qint64 unit = unitOf(grid[r]);
        double rel = relationOf(grid[r]);
        // Only an empty base relation is read as 1. A typed 0 stays 0, and the base unit is then
        // left out of the text.
        if (r == 0 && blank(grid[r].DWGX))
            rel = 1;
        if (unit == 0 || rel == 0)
            continue;
        if (highest < 0) {
            highest = r;
            top = rel;
            s += u"1"_s + unitName(unit);
        } else {
            s += ShortNumber(RoundTo(top / rel, 8)) + unitName(unit);
        }
    }
    return s.isEmpty() ? QString() : u"说明："_s + s;
}

namespace {

RecordResult saveGoodsOnce(Action &a, qint64 id, const QVariantMap &values, const UnitSlotInputs &grid, const RecordStamp &loaded)
{
    if (!a.begin())
        return RecordResult::refused(kDuplicateOrInvalid);
    // The code and the barcodes stay ours from their checks to the commit; the units, brand and
    // category named stay.
    // Changing a stored goods item may change what its units mean to documents: documents hold
    // the goods shared while they run.
    LockSet &locks = a.locks();
    locks.code(u"HP"_s, values.value(u"HPBH"_s).toString());
    // Each barcode in the grid is locked, changed or not; an empty one needs no lock, as it is
    // stored as NULL and may repeat.
    for (const UnitSlotInput &slot : grid)
        if (!slot.TM.trimmed().isEmpty())
            locks.code(u"DDW"_s, slot.TM.trimmed());
    for (const QString &named : {u"DW"_s, u"PP"_s, u"HPFL"_s})
        locks.table(named, false);
    locks.table(u"HP"_s, id != 0);
    if (!locks.take())
        return RecordResult::refused(QString());
    if (const auto changed = StampRefusal(loaded))
        return *changed;
    // Checked here and not in SaveGoods because the answers on use and barcodes depend on other
    // users' work and must hold until the commit.
    const UnitsCheck units = CheckGoodsUnits(id, grid);
    if (!units.ok)
        return RecordResult::refused(units.message, units.column);
    bool ok = true;
    const bool taken = ValueTaken(u"HP"_s, u"HPBH"_s, values.value(u"HPBH"_s), id, QString(), QVariant(), &ok);
    if (!ok || taken)
        return RecordResult::refused(kDuplicateOrInvalid, u"HPBH"_s);
    a.countUniqueViolationsAsClashes();
    // For a new item this returns the ID the database gave it, which the slot rows below need as
    // their HPID.
    const qint64 hpid = WriteRow(u"HP"_s, id, values);
    if (hpid <= 0)
        return RecordResult::refused(kDuplicateOrInvalid);

    // A barcode moved from one slot to another must not meet itself on the way: the slots let go
    // of their barcodes before each takes its own.
    if (id != 0 && !ExecSQLText(u"UPDATE DDW SET TM=NULL WHERE HPID=? AND TM IS NOT NULL"_s, {hpid}))
        return RecordResult::refused(QString());
    // Always three slot rows: an emptied slot keeps its row with nulls.
    for (int r = 0; r < 3; ++r) {
        const UnitSlotInput &s = grid[r];
        const QString tm = s.TM.trimmed();
        QVariantMap row{{u"HPID"_s, hpid},
                        {u"XM"_s, r},
                        {u"DWID"_s, unitOf(s) ? QVariant(unitOf(s)) : QVariant()},
                        {u"DWGX"_s, blank(s.DWGX) ? QVariant() : QVariant(relationOf(s))},
                        {u"LSJ"_s, s.LSJ},
                        {u"ZDSJ"_s, s.ZDSJ},
                        {u"YSSJ1"_s, s.YSSJ1},
                        {u"YSSJ2"_s, s.YSSJ2},
                        {u"YSSJ3"_s, s.YSSJ3},
                        {u"TM"_s, tm.isEmpty() ? QVariant() : QVariant(tm)}};
        // No row yet gives a null value, which reads as 0 and makes WriteRow insert; otherwise the
        // slot's existing row is updated and keeps its ID.
        const qint64 slotId = SqlScalar(u"SELECT ID FROM DDW WHERE HPID=? AND XM=?"_s, {hpid, r}, &ok).toLongLong();
        if (!ok || WriteRow(u"DDW"_s, slotId, row) <= 0)
            return RecordResult::refused(kDuplicateOrInvalid);
    }
    if (!a.commit())
        return RecordResult::refused(kDuplicateOrInvalid);
    return RecordResult::success(hpid);
}

}  // namespace

// Settles what the input alone can show, before any transaction or lock: required fields, then the
// fit of each value to its column. It works on a copy, from which ID is removed because the row is
// named by the id argument.
RecordResult SaveGoods(qint64 id, const QVariantMap &input, const UnitSlotInputs &grid, const RecordStamp &loaded)
{
    QVariantMap values = input;
    values.remove(u"ID"_s);
    if (values.value(u"HPBH"_s).toString().trimmed().isEmpty())
        return RecordResult::refused(u"货品编号不能为空值"_s, u"HPBH"_s);
    if (values.value(u"HPMC"_s).toString().trimmed().isEmpty())
        return RecordResult::refused(u"货品名称不能为空值"_s, u"HPMC"_s);
    if (blank(values.value(u"FLID"_s)))
        return RecordResult::refused(u"货品分类不能为空值"_s, u"FLID"_s);
    if (!values.contains(u"ZJM"_s))
        values[u"ZJM"_s] = GetPYCode(values.value(u"HPMC"_s).toString());
    // Every value fits its column, the units grid's too, whoever saves.
    const RecordResult bad = CheckStoredValues(u"HP"_s, values);
    if (!bad.ok)
        return bad;
    // The slot checks name only a column, so the row number is put in front to tell the user which
    // of the three rows is meant.
    for (int r = 0; r < 3; ++r) {
        const UnitSlotInput &s = grid[r];
        const RecordResult cell = CheckStoredValues(
            u"DDW"_s, {{u"DWGX"_s, s.DWGX}, {u"LSJ"_s, s.LSJ}, {u"ZDSJ"_s, s.ZDSJ}, {u"YSSJ1"_s, s.YSSJ1},
                       {u"YSSJ2"_s, s.YSSJ2}, {u"YSSJ3"_s, s.YSSJ3}, {u"TM"_s, s.TM}});
        if (!cell.ok)
            return RecordResult::refused(rowLine(r) + cell.message, cell.field);
    }

    return RunAction([&](Action &a) { return saveGoodsOnce(a, id, values, grid, loaded); },
                     [] { return RecordResult::refused(QString()); });
}

// Covers the given columns of the goods row and its slots together, so a price changed in one slot
// alone also makes a save with this stamp refuse.
RecordStamp GoodsStamp(qint64 id, const QStringList &columns, bool *ok)
{
    QList<StampPart> parts{RowPart(u"HP"_s, id, columns)};
    // Slots by their number; the slot rows' own IDs say nothing the dialog shows.
    parts << StampPart{u"DDW"_s, {u"XM"_s, u"DWID"_s, u"DWGX"_s, u"LSJ"_s, u"ZDSJ"_s, u"YSSJ1"_s, u"YSSJ2"_s, u"YSSJ3"_s, u"TM"_s},
                       u"HPID=?"_s, {id}, u"XM, ID"_s, false};
    return RecordStamp::take(parts, ok);
}

RecordResult CheckGoodsDelete(qint64 id)
{
    bool ok = true;
    // Stock still held counts as use: the goods row must not go from under it.
    const bool used = AnyUse({u"SELECT ID FROM DJL WHERE HPID=?"_s,
                              u"SELECT ID FROM KC WHERE HPID=? AND (COALESCE(SL,0)<>0 OR COALESCE(JE,0)<>0 "
                              "OR COALESCE(FSL,0)<>0)"_s},
                             id, &ok);
    if (!ok)
        return RecordResult::refused(QString());
    if (used)
        return RecordResult::refused(u"此货品已在单据中使用，不能删除！"_s);
    return RecordResult::success(id);
}

RecordResult DeleteGoods(qint64 id)
{
    return RunAction(
        [id](Action &a) {
            if (!a.begin())
                return RecordResult::refused(QString());
            // No document may take the goods up between the in-use test and the delete.
            LockSet &locks = a.locks();
            locks.table(u"HP"_s, true);
            if (!locks.take())
                return RecordResult::refused(QString());
            // Repeated under the lock, since a document may have used the goods after the user was
            // first asked.
            const RecordResult check = CheckGoodsDelete(id);
            if (!check.ok)
                return check;
            // The rows that name the goods go first and the goods row last, so that none is left
            // pointing at a missing item. The KC rows removed here hold no stock, as the check has
            // just established.
            for (const QString &sql : {u"DELETE FROM KCBJ WHERE HPID=?"_s, u"DELETE FROM KC WHERE HPID=?"_s,
                                       u"DELETE FROM DDW WHERE HPID=?"_s, u"DELETE FROM HP WHERE ID=?"_s})
                if (!ExecSQLText(sql, {id}))
                    return RecordResult::refused(QString());
            if (!a.commit())
                return RecordResult::refused(QString());
            return RecordResult::success(id);
        },
        [] { return RecordResult::refused(QString()); });
}

}  // namespace kalmor
