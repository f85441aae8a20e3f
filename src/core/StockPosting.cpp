#include "core/StockPosting.h"

#include "core/Money.h"
#include "core/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Ratio of the unit slot carrying a line's unit, the higher slot winning, the base slot 1.
// Used as a correlated sub-query over a line aliased L.
const QString kRatioSql = u"(SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D "
                          "WHERE D.HPID=L.HPID AND D.DWID=L.DWID AND D.XM BETWEEN 0 AND 2 "
                          "ORDER BY D.XM DESC LIMIT 1)"_s;

double ratioOrBase(const QVariant &v)
{
    const double r = Num(v);
    return v.isNull() ? 1.0 : r;
}

// The stored lines of a document as the statement selects them (one ? for the link key, more
// values after it). True with an inactive query when there is no such document; false when
// reading failed.
bool openLines(qint64 docId, QSqlQuery &q, const QString &sql, const Params &more = {})
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!ok || !h)
        return ok;
    return OpenSQL(q, sql, Params{h->ZDBH} + more);
}

}  // namespace

bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty)
{
    const double q = Round4(qty), v = Round4(value), f = Round4(secondaryQty);
    if (direction == 1) {
        return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES (?,?,?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                           "SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), "
                           "FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4)"_s,
                           {ckid, hpid, q, v, f});
    }
    return ExecSQLText(u"UPDATE KC SET SL=ROUND(COALESCE(SL,0)-?,4), JE=ROUND(COALESCE(JE,0)-?,4), "
                       "FSL=ROUND(COALESCE(FSL,0)-?,4) WHERE CKID=? AND HPID=?"_s,
                       {q, v, f, ckid, hpid});
}

bool PostStock(qint64 docId, int direction)
{
    QSqlQuery q;
    if (!openLines(docId, q, u"SELECT L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL, L.CBJE, L.FSL, %1 AS DWGX FROM DJL L "
                              "WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(kRatioSql)))
        return false;
    while (q.next()) {
        const int djlb = q.value(0).toInt();
        const qint64 hpid = q.value(1).toLongLong(), ckid = q.value(2).toLongLong(), ckid2 = q.value(3).toLongLong();
        const int sign = StockSign(djlb);
        if (sign == 0 || hpid == 0)
            continue;
        const double base = Num(q.value(4)) * ratioOrBase(q.value(7));
        const double cost = Num(q.value(5)), fsl = Num(q.value(6));
        if (djlb == DJLB::Transfer && ckid2 != 0 && !UpdateKC(hpid, ckid2, direction, base, cost, fsl))
            return false;
        if (ckid != 0 && !UpdateKC(hpid, ckid, direction, sign * base, sign * cost, sign * fsl))
            return false;
    }
    return true;
}

bool PostPriceAdjust(qint64 docId, int direction)
{
    QSqlQuery q;
    if (!openLines(docId, q, u"SELECT HPID, CKID, ZHJE, JE FROM DJL WHERE ZDBH=? AND DJLB=? ORDER BY ID"_s,
                   {DJLB::PriceAdjust}))
        return false;
    while (q.next()) {
        const qint64 hpid = q.value(0).toLongLong(), ckid = q.value(1).toLongLong();
        if (hpid == 0 || ckid == 0)
            continue;
        // The adjustment is the new value minus the old value of the stock row, both in money.
        const double v = Round4(Num(q.value(2)) - Num(q.value(3)));
        const bool done = direction == 1
            ? ExecSQLText(u"INSERT INTO KC (CKID,HPID,JE) VALUES (?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                          "JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4)"_s,
                          {ckid, hpid, v})
            : ExecSQLText(u"UPDATE KC SET JE=ROUND(COALESCE(JE,0)-?,4) WHERE CKID=? AND HPID=?"_s, {v, ckid, hpid});
        if (!done)
            return false;
    }
    return true;
}

double GetUnitRatio(qint64 hpid, qint64 dwid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT CASE WHEN XM=0 THEN 1 ELSE DWGX END FROM DDW WHERE HPID=? AND DWID=? "
                    "AND XM BETWEEN 0 AND 2 ORDER BY XM DESC LIMIT 1"_s,
                 {hpid, dwid}))
        return 0;
    return q.next() ? ratioOrBase(q.value(0)) : 1.0;
}

double BaseQty(const DocLine &line) { return line.sl() * GetUnitRatio(line.HPID, line.DWID); }

double GetAvgCost(qint64 hpid, qint64 ckid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT JE, SL FROM KC WHERE SL<>0 AND HPID=? AND CKID=?"_s, {hpid, ckid}) || !q.next())
        return 0;
    const double sl = Num(q.value(1));
    return sl == 0 ? 0 : Num(q.value(0)) / sl;
}

double GetLineCost(const DocLine &line) { return GetAvgCost(line.HPID, line.CKID) * BaseQty(line); }

bool SetLinePriceToAvgCost(DocLine &line)
{
    const double avg = GetAvgCost(line.HPID, line.CKID);
    if (avg == 0)
        return false;
    line.DJ = Round4(avg * GetUnitRatio(line.HPID, line.DWID));
    return true;
}

}  // namespace kalmor
