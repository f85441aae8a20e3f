/*
 * Looks up a goods item's stock row and unit ratios, with the ratio also available as SQL text to
 * embed in a larger statement. GetUnitAvgCost chains two of the lookups: cost per base unit, then
 * the ratio.
 */
#include "core/lines/StockValues.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

bool ReadStockRow(qint64 hpid, qint64 ckid, double &qty, double &value)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT SL, JE FROM KC WHERE HPID=? AND CKID=?"_s, {hpid, ckid}))
        return false;
    qty = value = 0;
    if (q.next()) {
        qty = Num(q.value(0));
        value = Num(q.value(1));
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
    // A missing slot and a NULL ratio both count as 1; only the failed statement above gives 0.
    return q.next() ? (q.value(0).isNull() ? 1.0 : Num(q.value(0))) : 1.0;
}

QString UnitRatioSql(const QString &line)
{
    return u"(SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D WHERE D.HPID=%1.HPID AND D.DWID=%1.DWID "
           "AND D.XM BETWEEN 0 AND 2 ORDER BY D.XM DESC LIMIT 1)"_s.arg(line);
}

double GetAvgCost(qint64 hpid, qint64 ckid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT JE, SL FROM KC WHERE SL<>0 AND HPID=? AND CKID=?"_s, {hpid, ckid}) || !q.next())
        return 0;
    const double sl = Num(q.value(1));
    return sl == 0 ? 0 : Num(q.value(0)) / sl;
}

double GetUnitAvgCost(qint64 hpid, qint64 ckid, qint64 dwid)
{
    const double avg = GetAvgCost(hpid, ckid);
    // An average of 0 skips the ratio lookup. With JE 50, SL 20 and ratio 12 the result is 2.5 x
    // 12 = 30.
    return avg == 0 ? 0 : Round4(avg * GetUnitRatio(hpid, dwid));
}

}  // namespace kalmor
