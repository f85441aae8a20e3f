/*
 * Builds the SELECTs that stock posting runs and turns their rows into stock rows, posted lines
 * and latest incoming lines. Statements and readers are tied by column position alone, so a column
 * added or moved in one must be matched in the other. A unit's ratio is either worked out inside
 * the statement or, in the slotted forms, applied afterwards from UnitSlots; mixing the two would
 * convert a quantity twice or not at all. Nothing is executed here: callers send the statements
 * and pass the rows back.
 */
#include "core/books/BookReads.h"

#include "core/db/Database.h"
#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/lines/StockValues.h"
#include "core/masters/Pickers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor::books {

// The LEFT JOIN keeps a stock row whose ZJLID matches no line. Both forms agree up to column 7;
// column 8 is then the base quantity, or the plain one followed by unit and goods.
QString StockColumns(bool slotted)
{
    const QString base = slotted ? u"L.SL, L.DWID, L.HPID"_s : u"L.SL * COALESCE(%1,1)"_s.arg(UnitRatioSql(u"L"_s));
    return u"KC.CKID, KC.HPID, KC.SL, KC.JE, KC.ZHXH, KC.ZJLID, L.SHXH, L.CBJE, %1 "
           "FROM KC LEFT JOIN DJL L ON L.ID=KC.ZJLID"_s.arg(base);
}

void TakeStockRows(const SqlRows &records, QHash<StockKey, StockRow> &rows, const UnitSlots *units)
{
    for (const SqlRows::Row r : records) {
        StockRow row;
        row.q = Num(r.value(2));
        row.v = Num(r.value(3));
        row.zhxh = WholeNumber(r.value(4));
        // A ZJLID above 0 whose line is gone or has no SHXH gives no latest line and leaves
        // latestKnown false, while a ZJLID of 0 means known to have none.
        if (WholeNumber(r.value(5)) > 0 && !r.value(6).isNull()) {
            const double ratio = units ? units->ratio(WholeNumber(r.value(10)), r.value(9)) : 1.0;
            const double base = Num(r.value(8)) * ratio;
            row.latest = BookLatest::of(WholeNumber(r.value(6)), WholeNumber(r.value(5)), Num(r.value(7)), base);
        } else {
            row.latestKnown = WholeNumber(r.value(5)) <= 0;
        }
        rows.insert(StockKey{WholeNumber(r.value(0)), WholeNumber(r.value(1))}, row);
    }
}

void StockRowsRead::add(qint64 hpid, qint64 ckid, qint64 ckid2, int djlb)
{
    if (!goods.contains(hpid))
        goods << hpid;
    // Only a transfer touches its second warehouse; a zero warehouse is skipped.
    for (const qint64 c : {ckid, djlb == DJLB::Transfer ? ckid2 : 0})
        if (c && !warehouses.contains(c))
            warehouses << c;
}

// Sorts the member list itself, so callers see goods in key order only after this call. The two
// conditions combine freely: pairs (1, 10) and (2, 20) also fetch (1, 20) and (2, 10) where such
// rows exist.
BoundSql StockRowsRead::sql(bool slotted)
{
    std::sort(goods.begin(), goods.end());
    BoundSql s{u"SELECT %1 WHERE 1=1"_s.arg(StockColumns(slotted)), {}};
    AppendInCondition(s, u"KC.CKID"_s, warehouses);
    AppendInCondition(s, u"KC.HPID"_s, goods);
    return s;
}

QString SlottedColumnsSql(const QString &line)
{
    return u"%1.ID, %1.DJLB, %1.HPID, %1.CKID, %1.CKID2, %1.SL, %1.CBJE, %1.FSL, %1.DWID, %1.YDID, %1.CBCY, %1.SHXH, "
           "%1.ZDBH, %1.ZHDJ, %1.ZHJE, %1.JE"_s.arg(line);
}

// Leaves out column 8, the one place where the two column lists differ in meaning, and takes the
// ratio from the caller. Callers fill baseUnit themselves.
PostedLine PostedLineOf(const RowCells &r, double ratio)
{
    PostedLine l;
    BookLine &b = l.book;
    b.id = r.whole(0);
    b.djlb = int(r.whole(1));
    l.hpid = r.whole(2);
    b.ckid = r.whole(3);
    b.ckid2 = r.whole(4);
    b.sl = r.num(5);
    b.base = b.sl * ratio;
    b.cost = r.num(6);
    l.fsl = r.num(7);
    b.ydid = r.whole(9);
    b.variance = r.num(10);
    b.place = r.whole(11);
    l.zdbh = r.text(12);
    // A null price leaves newUnit unset, which keeps it distinct from a price of 0.
    if (!r.isNull(13))
        b.newUnit = r.num(13);
    b.newValue = r.num(14);
    b.oldValue = r.num(15);
    b.typedBase = b.base;
    return l;
}

PostedLine PostedLineOf(const SqlRows::Row &r, double ratio) { return PostedLineOf(RowCells(r), ratio); }
PostedLine PostedLineOf(const QSqlRecord &r, double ratio) { return PostedLineOf(RowCells(r), ratio); }

UnslottedLine ReadUnslottedLine(const RowCells &r)
{
    return {PostedLineOf(r, 1.0), r.isNull(8) ? std::nullopt : std::optional(r.whole(8))};
}

PostedLine Slotted(UnslottedLine u, const UnitSlots &units)
{
    PostedLine &l = u.line;
    // The line was read at ratio 1, so both base quantities are redone: 2 of a unit of 12 go from
    // 2 to 24. A null unit stays at 1.
    const double ratio = u.dwid ? units.ratio(l.hpid, *u.dwid) : 1.0;
    l.book.base = l.book.sl * ratio;
    l.book.typedBase = l.book.base;
    if (l.book.djlb == DJLB::PriceAdjust)
        l.baseUnit = units.baseUnit(l.hpid);
    // l is a reference into the parameter, so a plain return would copy the line.
    return std::move(l);
}

PostedLine ReadSlottedLine(const RowCells &r, const UnitSlots &units)
{
    const qint64 hpid = r.whole(2);
    PostedLine l = PostedLineOf(r, r.isNull(8) ? 1.0 : units.ratio(hpid, r.whole(8)));
    if (l.book.djlb == DJLB::PriceAdjust)
        l.baseUnit = units.baseUnit(hpid);
    return l;
}
PostedLine ReadSlottedLine(const SqlRows::Row &r, const UnitSlots &units) { return ReadSlottedLine(RowCells(r), units); }

// With place 40 and line ID 7 this gives lines before 40 and those at 40 with an ID under 7.
// Passing ID 0 leaves only the lines before 40.
QString WalkBackSql(int lines)
{
    return u"SELECT %1 FROM DJL L WHERE L.HPID=? AND L.ZDBH<>? AND L.SHXH<=? AND (L.SHXH<? OR L.ID<?) "
           "ORDER BY L.SHXH DESC, L.ID DESC LIMIT %2"_s.arg(SlottedColumnsSql(u"L"_s)).arg(lines);
}

QString LinesAfterSql()
{
    return u"SELECT %1 FROM DJL L WHERE L.HPID=? AND L.SHXH>=? AND L.ZDBH<>? ORDER BY L.SHXH, L.ID"_s.arg(
        SlottedColumnsSql(u"L"_s));
}

OneRead LatestSql(qint64 hpid, qint64 from, qint64 ckid)
{
    // The warehouse is bound three times: once for the test against 0, twice inside the
    // IncomingIntoSql condition.
    if (CurrentEngine() == Engine::Postgres) {
        // One statement for both, so that the reads of a posting go together as one statement run
        // per row of values (ReadTogether). SQLite reads them together as a union of each read
        // anyway: its statements stay as they were.
        return {u"SELECT L.ID, L.SHXH, L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE L.HPID=? AND L.SHXH<? AND L.SL>0 "
                "AND ((?=0 AND %2) OR %3) ORDER BY L.SHXH DESC, L.ID DESC LIMIT 1"_s.arg(
                    UnitRatioSql(u"L"_s), IncomingAnySql(u"L"_s), IncomingIntoSql(u"L"_s, u"?"_s)),
                Params{hpid, from, ckid, ckid, ckid}};
    }
    const QString in = u"L.HPID=? AND L.SHXH<? AND L.SL>0 AND "_s + IncomingIntoSql(u"L"_s, u"?"_s);
    const QString any = u"L.HPID=? AND L.SHXH<? AND L.SL>0 AND "_s + IncomingAnySql(u"L"_s);
    // The values must follow the chosen condition, as the one for any warehouse has no placeholder
    // of its own.
    return {u"SELECT L.ID, L.SHXH, L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE %2 "
            "ORDER BY L.SHXH DESC, L.ID DESC LIMIT 1"_s.arg(UnitRatioSql(u"L"_s), ckid ? in : any),
            ckid ? Params{hpid, from, ckid, ckid} : Params{hpid, from}};
}

OneRead SaleUnitSql(qint64 saleLine)
{
    // Posted, not only estimated.
    return {u"SELECT L.ID, L.SHXH, L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE L.ID=? AND L.DJLB=? AND L.SHXH IS NOT NULL"_s
                .arg(UnitRatioSql(u"L"_s)),
            Params{saleLine, DJLB::Sale}};
}

// A cost of 60 over 12 base units gives 5. A zero or negative quantity gives none, which also
// avoids dividing by zero.
std::optional<double> SaleUnitOf(const SqlRows::Row &r)
{
    const double base = Num(r.value(3));
    return base > 0 ? std::optional(Num(r.value(2)) / base) : std::nullopt;
}

namespace {

// The row starts with the ID, but BookLatest::of takes the place first.
template <typename Row>
BookLatest latestOf(const Row &r)
{
    return BookLatest::of(r.value(1).toLongLong(), r.value(0).toLongLong(), Num(r.value(2)), Num(r.value(3)));
}

}  // namespace

BookLatest LatestOf(const SqlRows::Row &r) { return latestOf(r); }
BookLatest LatestOf(const QSqlRecord &r) { return latestOf(r); }

}  // namespace kalmor::books
