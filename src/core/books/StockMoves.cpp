#include "core/books/StockMoves.h"

#include "core/db/StockKinds.h"

using namespace Qt::StringLiterals;

namespace kalmor::stockmoves {

namespace {

const QString &across()
{
    static const QString s = StockCategoriesSql([](const StockKind &k) { return k.move == StockMove::Across; });
    return s;
}

const QString &revalues()
{
    static const QString s = StockCategoriesSql([](const StockKind &k) { return k.move == StockMove::Revalue; });
    return s;
}

const QString &out()
{
    static const QString s = StockCategoriesSql([](const StockKind &k) { return k.move == StockMove::Out; });
    return s;
}

// A transfer and a price adjustment: the lines that move stock otherwise than in or out.
const QString &ownKinds()
{
    static const QString s = StockCategoriesSql(
        [](const StockKind &k) { return k.move == StockMove::Across || k.move == StockMove::Revalue; });
    return s;
}

}  // namespace

QString From()
{
    // Every line matches side 1, so the left join adds rows and drops none. Written as a left
    // join, SQLite keeps the lines outside the two sides: the headers are still walked in their
    // order, and only the two sides of a line are put in order among themselves.
    return u"DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN (SELECT 1 AS FX UNION ALL SELECT 2 AS FX) X "
           "ON (X.FX=1 OR DL.DJLB IN (%1))"_s.arg(across());
}

QString Headers()
{
    static const QString placed = StockCategoriesSql([](const StockKind &k) { return k.placed; });
    return u"D.SH<>0 AND D.DJLB IN (%1)"_s.arg(placed);
}

QString Lines()
{
    static const QString moving = StockCategoriesSql([](const StockKind &k) { return k.move != StockMove::None; });
    return u"DL.DJLB IN (%1)"_s.arg(moving);
}

QString Where() { return Headers() + u" AND "_s + Lines(); }

QString Warehouse() { return u"CASE WHEN X.FX=2 THEN DL.CKID2 ELSE DL.CKID END"_s; }

// The lines going out first, then the two kinds of their own, the rest coming in: most lines
// take one test of their category per column.
QString Quantity(const QString &column)
{
    return u"CASE WHEN DL.DJLB IN (%1) THEN -(%4) WHEN DL.DJLB IN (%2) THEN (CASE WHEN DL.DJLB IN (%3) THEN 0 "
           "WHEN X.FX=2 THEN %4 ELSE -(%4) END) ELSE %4 END"_s.arg(out(), ownKinds(), revalues(), column);
}

QString Amount()
{
    // The cost variance belongs to the side the goods came into: a transfer's receiving
    // warehouse, its sending one when the line's quantity is negative.
    return u"CASE WHEN DL.DJLB IN (%1) THEN -(DL.CBJE-COALESCE(DL.CBCY,0)) WHEN DL.DJLB IN (%2) THEN (CASE "
           "WHEN DL.DJLB IN (%3) THEN COALESCE(DL.ZHJE,0)-COALESCE(DL.JE,0) "
           "WHEN X.FX=2 THEN DL.CBJE-(CASE WHEN DL.SL>0 THEN COALESCE(DL.CBCY,0) ELSE 0 END) "
           "ELSE -(DL.CBJE-(CASE WHEN DL.SL<0 THEN COALESCE(DL.CBCY,0) ELSE 0 END)) END) "
           "ELSE DL.CBJE-COALESCE(DL.CBCY,0) END"_s.arg(out(), ownKinds(), revalues());
}

}  // namespace kalmor::stockmoves
