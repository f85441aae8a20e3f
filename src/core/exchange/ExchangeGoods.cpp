// The goods sheet: one goods item per row, its three unit slots flattened one after the other
// (base unit, auxiliary 1, auxiliary 2: code, relation, five prices, barcode), then the secondary
// unit, the remark and the category. Units and the category are given by their codes.
#include "core/db/BulkInsert.h"
#include "core/exchange/ExchangeRules.h"
#include "core/masters/GoodsRecord.h"
#include "core/db/Money.h"
#include "core/masters/PinYin.h"
#include "core/exchange/Workbook.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor::exchange {

namespace {

// The gap between CD (6) and FDWBH (30) belongs to the three unit slots, whose positions are in
// kSlots. The numbers are the cell positions in a row and also the column positions in the SELECT
// of LoadGoods.
enum Col { HPBH, HPMC, JC, ZJM, GG, XH, CD, FDWBH = 30, BZ = 31, FLBH = 32, kCount = 33 };

// Where a slot's columns stand: its unit code, relation (none for the base slot), first of its
// five prices and its barcode.
struct SlotColumns {
    int code, relation, prices, barcode;
};
// The base slot takes 8 cells less the relation: code 7, prices 8 to 12, barcode 13. Auxiliary 1
// runs from 14 to 21 and auxiliary 2 from 22 to 29, which leaves 30 for FDWBH. The -1 is no cell,
// so the base slot's relation must not be looked up.
constexpr SlotColumns kSlots[3] = {{7, -1, 8, 13}, {14, 15, 16, 21}, {22, 23, 24, 29}};
const char *const kSlotCode[3] = {"基本单位编号", "辅助单位1编号", "辅助单位2编号"};
const char *const kSlotBarcode[3] = {"基本单位条码", "辅助单位1条码", "辅助单位2条码"};

// The kind comes from the sheet's own definition, so its columns must stand in the same order as
// Col and kSlots.
bool isNumberColumn(int c) { return ExchangeSheetOf(ExchangeEntity::HP).columns.at(c).kind == ExchangeCellKind::Number; }

}  // namespace

// Builds one SELECT whose columns come out in sheet order: 7 of the goods item, then 7, 8 and 8
// for the slots, then 3 more, which makes kCount. All joins are LEFT, so an item lacking a slot
// row, a unit or a category is still exported with those cells empty.
bool LoadGoods(ExchangeRows &rows)
{
    QString select = u"SELECT H.HPBH, H.HPMC, H.JC, H.ZJM, H.GG, H.XH, H.CD"_s;
    QString from = u" FROM HP H"_s;
    for (int s = 0; s < 3; ++s) {
        const QString d = u"D%1"_s.arg(s), u = u"U%1"_s.arg(s);
        select += u", %1.DWBH"_s.arg(u);
        if (s > 0)
            select += u", %1.DWGX"_s.arg(d);
        select += u", %1.LSJ, %1.ZDSJ, %1.YSSJ1, %1.YSSJ2, %1.YSSJ3, %1.TM"_s.arg(d);
        // The two-argument arg fills %1 and %2 at once; the slot number then goes into the
        // remaining %3. For s = 1 this joins DDW as D1 with XM=1 and its unit as U1.
        from += u" LEFT JOIN DDW %1 ON %1.HPID=H.ID AND %1.XM=%3 LEFT JOIN DW %2 ON %2.ID=%1.DWID"_s.arg(d, u).arg(s);
    }
    select += u", F.DWBH, H.BZ, C.FLBH"_s;
    from += u" LEFT JOIN DW F ON F.ID=H.FDWID LEFT JOIN HPFL C ON C.ID=H.FLID ORDER BY H.ID"_s;
    QSqlQuery q;
    if (!OpenSQL(q, select + from))
        return false;
    while (q.next()) {
        ExchangeRow row(kCount);
        for (int c = 0; c < kCount; ++c) {
            const QVariant v = q.value(c);
            // A null number stays an empty cell instead of turning into 0.
            if (isNumberColumn(c))
                row[c] = v.isNull() ? QVariant() : QVariant(Round4(Num(v)));
            else
                row[c] = v.isNull() ? QString() : v.toString();
        }
        rows << row;
    }
    return true;
}

// Gathers the barcodes and codes of the whole import first, so the stored ones are looked up
// together and not row by row. As with the other sheets, *ok tells a failed look-up from a list
// without faults.
QStringList CheckGoods(const ExchangeRows &rows, bool *ok)
{
    QStringList barcodes;
    for (const ExchangeRow &r : rows)
        for (const SlotColumns &s : kSlots)
            if (!Text(r, s.barcode).trimmed().isEmpty())
                barcodes << Text(r, s.barcode).trimmed();
    CodeCheck codes;
    if (!(*ok = codes.load(rows, HPBH, u"HP"_s, u"HPBH"_s)))
        return {};
    const QSet<QString> storedBarcodes = ExistingValues(u"DDW"_s, u"TM"_s, barcodes, QString(), {}, ok);
    CodeIndex units, categories;
    // *ok already holds the outcome of the barcode look-up, so it is tested before it is
    // overwritten.
    if (!*ok || !(*ok = units.load(u"DW"_s, u"DWBH"_s) && categories.load(u"HPFL"_s, u"FLBH"_s)))
        return {};

    const auto &columns = ExchangeSheetOf(ExchangeEntity::HP).columns;
    const StoredCellCheck stored(ExchangeEntity::HP, u"HP"_s);
    QStringList lines;
    QSet<QString> acceptedBarcodes;
    for (int i = 0; i < rows.size(); ++i) {
        const ExchangeRow &r = rows.at(i);
        const int n = i + 1;
        const auto line = [&](const QString &what) { lines << Line(n, what); };
        codes.check(lines, n, r, u"货品编号"_s, HPMC, u"货品名称"_s);

        // Units: each found once per row; auxiliary 2 only behind auxiliary 1.
        std::array<qint64, 3> unit{0, 0, 0};
        // Cleared by any unit fault in the row; the relations are then not judged, since they
        // would be measured against units that are missing or wrong.
        bool unitsOk = true;
        for (int s = 0; s < 3; ++s) {
            const QString raw = Text(r, kSlots[s].code);
            const QString name = QString::fromUtf8(kSlotCode[s]);
            if (raw.trimmed().isEmpty()) {
                if (s == 0) {
                    line(name + u"为空"_s);
                    unitsOk = false;
                }
                continue;
            }
            unit[s] = units.find(raw.trimmed());
            // find gives 0 for an unknown code. A slot left at 0 cannot cause a false duplicate
            // below, because the comparison is reached only with a unit that was found.
            if (unit[s] == 0) {
                line(name + Bracketed(raw) + u"不存在"_s);
                unitsOk = false;
            } else if ((s >= 1 && unit[s] == unit[0]) || (s == 2 && unit[2] == unit[1])) {
                line(name + (s == 1 ? u"_"_s : QString()) + Bracketed(raw) + u"重复"_s);
                unitsOk = false;
            }
        }
        if (Text(r, kSlots[1].code).trimmed().isEmpty() && !Text(r, kSlots[2].code).trimmed().isEmpty()) {
            line(u"辅助单位1编号_"_s + Bracketed(QString()) + u"为空"_s);
            unitsOk = false;
        }

        // The relations the goods dialog demands (the base unit's is always 1).
        bool numbersOk = true;
        // NumberValue gives the same null for an unreadable cell as for an empty one, so one bad
        // number anywhere in the row holds back the relation check. The bad cells themselves are
        // reported further down.
        for (int c = 0; c < kCount; ++c)
            if (isNumberColumn(c) && BadNumber(SheetCell(r, c))) {
                numbersOk = false;
                break;
            }
        if (unitsOk && numbersOk) {
            std::array<double, 3> rel{1, Num(NumberValue(SheetCell(r, kSlots[1].relation))),
                                      Num(NumberValue(SheetCell(r, kSlots[2].relation)))};
            const UnitsCheck relations = CheckSlotRelations(unit, rel);
            if (!relations.ok)
                line(relations.message);
        }

        // A barcode must be unique over all slots of all rows as well as among the stored ones. If
        // row 2 has it as base barcode and row 5 as auxiliary 1, only row 5 is reported; twice
        // within one row counts as well.
        for (int s = 0; s < 3; ++s) {
            const QString tm = Text(r, kSlots[s].barcode).trimmed();
            if (tm.isEmpty())
                continue;
            if (acceptedBarcodes.contains(tm) || storedBarcodes.contains(tm))
                line(QString::fromUtf8(kSlotBarcode[s]) + Bracketed(Text(r, kSlots[s].barcode)) + u"重复"_s);
            else
                acceptedBarcodes.insert(tm);
        }

        const QString category = Text(r, FLBH).trimmed();
        if (category.isEmpty())
            line(u"分类编号为空"_s);
        // Unlike the secondary unit below, the category may not be left out.
        if (!categories.contains(category))
            line(u"分类编号"_s + Bracketed(Text(r, FLBH)) + u"不存在"_s);
        const QString secondary = Text(r, FDWBH).trimmed();
        if (!secondary.isEmpty() && !units.contains(secondary))
            line(u"副单位编号"_s + Bracketed(Text(r, FDWBH)) + u"不存在"_s);

        for (int c = 0; c < kCount; ++c)
            if (isNumberColumn(c) && BadNumber(SheetCell(r, c)))
                line(columns.at(c).heading + Bracketed(Text(r, c)) + u"不是有效的数字"_s);
        stored.check(lines, n, r);
    }
    return lines;
}

// Works in two passes, because the slot rows need the IDs that the goods rows get on insertion. It
// reports no faults of its own and expects rows that CheckGoods passed: an unknown unit would be
// written as NULL.
bool WriteGoods(const ExchangeRows &rows)
{
    CodeIndex units, categories;
    if (!units.load(u"DW"_s, u"DWBH"_s) || !categories.load(u"HPFL"_s, u"FLBH"_s))
        return false;
    const auto unitOf = [&units](const QString &code) {
        const qint64 id = units.find(code.trimmed());
        return id ? QVariant(id) : QVariant();
    };

    // The second list names the columns handed back for each inserted row; the code comes along so
    // that an ID is matched by code and not by position.
    BulkInsert goods(u"HP"_s, {u"HPBH"_s, u"HPMC"_s, u"JC"_s, u"ZJM"_s, u"GG"_s, u"XH"_s, u"CD"_s, u"FDWID"_s,
                               u"BZ"_s, u"FLID"_s},
                     {u"ID"_s, u"HPBH"_s});
    goods.expectRows(rows.size());
    for (const ExchangeRow &r : rows) {
        const QString zjm = Text(r, ZJM);
        // The mnemonic is made from the name only if the cell is blank; otherwise it is stored
        // untrimmed, as typed.
        if (!goods.add({Text(r, HPBH).trimmed(), TextOrNull(r, HPMC), TextOrNull(r, JC),
                        zjm.trimmed().isEmpty() ? GetPYCode(Text(r, HPMC)) : zjm, TextOrNull(r, GG),
                        TextOrNull(r, XH), TextOrNull(r, CD), unitOf(Text(r, FDWBH)), TextOrNull(r, BZ),
                        categories.find(Text(r, FLBH).trimmed())}))
            return false;
    }
    if (!goods.finish())
        return false;
    QHash<QString, qint64> ids;  // the checks made every code of the import new and unique
    for (const QVector<QVariant> &g : goods.returned())
        ids.insert(g.at(1).toString(), g.at(0).toLongLong());

    // Every goods item has its three slot rows, as the goods dialog writes them.
    BulkInsert slotRows(u"DDW"_s, {u"HPID"_s, u"XM"_s, u"DWID"_s, u"DWGX"_s, u"LSJ"_s, u"ZDSJ"_s, u"YSSJ1"_s,
                                   u"YSSJ2"_s, u"YSSJ3"_s, u"TM"_s});
    for (const ExchangeRow &r : rows) {
        // The code is trimmed just as it was for the insert. Untrimmed, " A1" would miss the key
        // "A1" and value() would give 0 as the goods ID.
        const qint64 hpid = ids.value(Text(r, HPBH).trimmed());
        for (int s = 0; s < 3; ++s) {
            const SlotColumns &c = kSlots[s];
            const QString tm = Text(r, c.barcode).trimmed();
            // The base slot always gets relation 1, and its missing relation column is never read.
            // An unused auxiliary slot still gets its row, with a null unit.
            Params p{hpid, s, unitOf(Text(r, c.code)), s == 0 ? QVariant(1) : NumberValue(SheetCell(r, c.relation))};
            // The five prices stand side by side from c.prices: for auxiliary 1 these are cells 16
            // to 20. An empty price is stored as null, not 0.
            for (int k = 0; k < 5; ++k)
                p << NumberValue(SheetCell(r, c.prices + k));
            // A blank barcode becomes null, not an empty text.
            p << (tm.isEmpty() ? QVariant() : QVariant(tm));
            if (!slotRows.add(p))
                return false;
        }
    }
    // A failure here comes after the goods rows were inserted, so the caller must not take them as
    // a complete import.
    return slotRows.finish();
}

}  // namespace kalmor::exchange
