/*
 * Loads the unit slots of goods and converts quantities between them. The loaders read DDW into
 * plain values; the conversions then work on a GoodsSlots without the database, so a caller can
 * load once and convert many times. GetFZSLText chains them: ToBaseQty brings a line's quantity to
 * base units, BreakDownQty splits that into the slots, and ShortNumber prints the parts. Barcode
 * lookups query DDW directly.
 */
#include "core/masters/GoodsUnits.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Quantities and ratios are stored with four decimals, so their products are exact at eight.
constexpr int kExactScale = 8;

// Rounds down, but a value a hair below a whole number (binary noise) counts as that number.
double floorTolerant(double x)
{
    // The tolerance grows with the value, as binary noise does. For 72.99999999 it is about
    // 7.3e-8, enough to reach 73, while 72.9999 still gives 72.
    const double eps = 1e-9 * std::max(1.0, std::abs(x));
    return std::floor(x + eps);
}

}  // namespace

QString ShortNumber(double v)
{
    // NaN and infinities also print as "0", so they never reach a text shown to the user.
    if (v == 0 || !std::isfinite(v))
        return u"0"_s;
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

GoodsSlots LoadGoodsSlots(qint64 hpid)
{
    GoodsSlots gs;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT D.XM, D.DWID, (SELECT DWMC FROM DW WHERE ID=D.DWID) AS DWMC, D.DWGX "
                    "FROM DDW D WHERE D.HPID=? AND D.XM BETWEEN 0 AND 2 ORDER BY D.XM, D.ID"_s,
                 {hpid}))
        return gs;
    while (q.next()) {
        GoodsSlot &s = gs[q.value(0).toInt()];
        s.DWID = q.value(1).toLongLong();
        s.DWMC = q.value(2).toString();
        s.DWGX = Num(q.value(3));
    }
    return gs;
}

QList<GoodsUnitEntry> LoadGoodsUnitList(qint64 hpid)
{
    QList<GoodsUnitEntry> out;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT D.DWID, D.XM, (SELECT DWMC FROM DW WHERE ID=D.DWID) AS DWMC, D.DWGX FROM DDW D "
                    "WHERE D.HPID=? AND D.DWID IS NOT NULL AND D.DWID<>0 ORDER BY D.XM"_s,
                 {hpid}))
        return out;
    while (q.next())
        out << GoodsUnitEntry{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), Num(q.value(3))};
    return out;
}

qint64 GetBaseUnit(qint64 hpid)
{
    return SqlScalar(u"SELECT DWID FROM DDW WHERE HPID=? AND XM=0"_s, {hpid}).toLongLong();
}

double ToBaseQty(const GoodsSlots &gs, qint64 dwid, double qty)
{
    // Empty slots carry DWID 0, so without this test a line without a unit would match one of
    // them.
    if (dwid == 0)
        return 0;
    // The later slot wins when a unit is named twice.
    for (int i = 2; i >= 1; --i)
        if (gs[i].DWID == dwid)
            return qty * gs[i].DWGX;
    // The base unit counts one to one; the DWGX stored in slot 0 is not read here.
    return gs[0].DWID == dwid ? qty : 0;
}

double ConvertQty(const GoodsSlots &gs, qint64 fromDWID, qint64 toDWID, double qty, bool *ok)
{
    // Ratio of a unit in base units, searched from slot 2 down as in ToBaseQty. The base unit
    // counts as 1 whatever its DWGX; 0 stands for a unit not found and also for an auxiliary slot
    // whose ratio is 0, which keeps the division below from dividing by zero.
    auto ratio = [&](qint64 dwid) -> double {
        if (dwid == 0)
            return 0;
        for (int i = 2; i >= 1; --i)
            if (gs[i].DWID == dwid)
                return gs[i].DWGX;
        return gs[0].DWID == dwid ? 1.0 : 0.0;
    };
    const double rf = ratio(fromDWID), rt = ratio(toDWID);
    if (ok)
        *ok = rf != 0 && rt != 0;
    if (rf == 0 || rt == 0)
        return 0;
    // Goes through base units: 2 of a unit with ratio 100 is 200, which is 20 of a unit with ratio
    // 10.
    return RoundTo(qty * rf / rt, kExactScale);
}

UnitBreakdown BreakDownQty(const GoodsSlots &gs, double baseQty)
{
    UnitBreakdown b;
    // Each remainder is rounded before the next division, so noise does not carry from one slot to
    // the next. With ratios 12 and 48, 130 gives 2 of auxiliary 2 and leaves 34, then 2 of
    // auxiliary 1 and a base rest of 10.
    const double q = RoundTo(baseQty, kExactScale);
    const double r2 = gs[2].DWGX, r1 = gs[1].DWGX;
    // A ratio of 0 means there is no such slot: its count stays 0 and the whole quantity passes on
    // to the next smaller unit.
    if (r2 != 0)
        b.c2 = floorTolerant(q / r2);
    const double rest2 = RoundTo(q - b.c2 * r2, kExactScale);
    if (r1 != 0)
        b.c1 = floorTolerant(rest2 / r1);
    if (gs[0].DWGX != 0)
        b.c0 = RoundTo(rest2 - b.c1 * r1, kExactScale);
    return b;
}

QString GetFZSLText(const GoodsSlots &gs, qint64 dwid, double qty)
{
    // A unit the goods lack becomes 0 base units, so all three parts are 0 and the text stays
    // empty.
    const UnitBreakdown b = BreakDownQty(gs, ToBaseQty(gs, dwid, qty));
    QString s;
    if (b.c2 != 0)
        s += ShortNumber(b.c2) + gs[2].DWMC;
    if (b.c1 != 0)
        s += ShortNumber(b.c1) + gs[1].DWMC;
    if (b.c0 != 0)
        s += ShortNumber(b.c0) + gs[0].DWMC;
    return s;
}

QString GetFZSLText(qint64 hpid, qint64 dwid, double qty) { return GetFZSLText(LoadGoodsSlots(hpid), dwid, qty); }

double MultiUnitQtyToLine(const GoodsSlots &gs, qint64 lineDWID, const std::array<double, 3> &counts,
                          double passedQty)
{
    // Counts of 5, 2 and 1 with ratios 1, 10 and 100 make 125 base units; a line in the unit with
    // ratio 10 then gets 12.5.
    double r = 0;
    for (int i = 0; i < 3; ++i)
        r += counts[i] * gs[i].DWGX;
    r = RoundTo(r, kExactScale);
    for (int i = 2; i >= 0; --i) {
        if (lineDWID == 0 || gs[i].DWID != lineDWID)
            continue;
        if (i == 0)
            return r;
        return gs[i].DWGX != 0 ? RoundTo(r / gs[i].DWGX, kExactScale) : passedQty;
    }
    return passedQty;
}

QString GetUnitBarcode(qint64 hpid, qint64 dwid)
{
    return SqlScalar(u"SELECT TM FROM DDW WHERE HPID=? AND DWID=? ORDER BY XM"_s, {hpid, dwid}).toString();
}

BarcodeMatch FindGoodsByBarcode(const QString &text)
{
    BarcodeMatch m;
    if (text.isEmpty())
        return m;
    // A goods code is resolved by the goods lookup; the barcode search stays out of it.
    if (GetSQLRecordCount(u"SELECT ID FROM HP WHERE HPBH=?"_s, {text}) != 0)
        return m;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT HPID, DWID FROM DDW WHERE TM=?"_s, {text}))
        return m;
    int n = 0;
    // The second hit returns a fresh BarcodeMatch, so the IDs of the first one do not leak out
    // with found still false.
    while (q.next()) {
        if (++n > 1)
            return BarcodeMatch{};
        m.HPID = q.value(0).toLongLong();
        m.DWID = q.value(1).toLongLong();
    }
    m.found = n == 1;
    return m;
}

}  // namespace kalmor
