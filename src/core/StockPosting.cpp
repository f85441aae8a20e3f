#include "core/StockPosting.h"

#include "core/LineRules.h"
#include "core/Money.h"
#include "core/Pickers.h"
#include "core/Sql.h"

#include <QHash>
#include <map>
#include <QSet>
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

// The same read whole (a statement every posting runs: kept prepared).
bool readLines(qint64 docId, QList<QSqlRecord> &rows, const QString &sql)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!ok || !h)
        return ok;
    rows = SqlRecords(sql, {h->ZDBH}, &ok);
    return ok;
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

namespace {

struct StockLine {
    qint64 id = 0, hpid = 0, ckid = 0, ckid2 = 0, ydid = 0;
    int djlb = 0;
    double sl = 0, base = 0, cost = 0, fsl = 0;
};

bool isCostedFromStock(int lineDjlb) { return LineRulesFor(lineDjlb).cost == LineCost::FromStock; }
bool amountsFromCost(int lineDjlb) { return LineRulesFor(lineDjlb).amountsFromCost; }

// The unit cost a line takes while its warehouse holds nothing: a sales return line taken from a
// sale line comes back at the cost the goods left with; anything else at the latest incoming
// unit cost.
double emptyStockUnitCost(int djlb, qint64 ydid, qint64 hpid, qint64 ckid)
{
    if (djlb == DJLB::SalesReturn && ydid != 0) {
        bool found = false;
        const double unit = GetSaleLineUnitCost(ydid, &found);
        if (found)
            return unit;
    }
    return GetLatestInCost(hpid, ckid);
}

// The stored goods lines of a document in storage order; false when reading failed.
bool readStockLines(qint64 docId, QList<StockLine> &lines)
{
    QList<QSqlRecord> rows;
    if (!readLines(docId, rows, u"SELECT L.ID, L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL, L.CBJE, L.FSL, %1 AS DWGX, L.YDID FROM DJL L "
                                "WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(kRatioSql)))
        return false;
    for (const QSqlRecord &q : std::as_const(rows)) {
        StockLine l;
        l.id = q.value(0).toLongLong();
        l.djlb = q.value(1).toInt();
        l.hpid = q.value(2).toLongLong();
        l.ckid = q.value(3).toLongLong();
        l.ckid2 = q.value(4).toLongLong();
        l.sl = Num(q.value(5));
        l.base = l.sl * ratioOrBase(q.value(8));
        l.cost = Num(q.value(6));
        l.fsl = Num(q.value(7));
        l.ydid = q.value(9).toLongLong();
        if (l.hpid != 0)
            lines << l;
    }
    return true;
}

using Pair = std::pair<qint64, qint64>;  // warehouse, goods

// Costs the lines of one document from stock: the stock rows of its goods read in one statement
// beforehand, a pair that a line of the document has moved since read again, the latest
// incoming cost looked up once per pair where it is needed, and the costs that changed written
// in one statement at the end. A document of many lines so costs a few statements, not a few
// per line.
class LineCoster {
public:
    bool prepare(const QList<StockLine> &lines)
    {
        QList<qint64> goods, warehouses;
        for (const StockLine &l : lines) {
            if (l.ckid == 0 || !isCostedFromStock(l.djlb))
                continue;
            if (!goods.contains(l.hpid))
                goods << l.hpid;
            if (!warehouses.contains(l.ckid))
                warehouses << l.ckid;
        }
        if (goods.isEmpty())
            return true;
        // The warehouses too, so the stock key (CKID, HPID) finds the rows instead of a scan.
        BoundSql s{u"SELECT CKID, HPID, SL, JE FROM KC WHERE 1=1"_s, {}};
        AppendInCondition(s, u"CKID"_s, warehouses);
        AppendInCondition(s, u"HPID"_s, goods);
        QSqlQuery q;
        if (!OpenSQL(q, s.sql, s.params))
            return false;
        for (const StockLine &l : lines)
            if (l.ckid != 0 && isCostedFromStock(l.djlb))
                m_stock.insert(Pair(l.ckid, l.hpid), {0.0, 0.0});  // no stock row: nothing held
        while (q.next())
            m_stock.insert(Pair(q.value(0).toLongLong(), q.value(1).toLongLong()), {Num(q.value(2)), Num(q.value(3))});
        return true;
    }

    // Sets the line's cost amount to what it costs from stock now.
    bool cost(StockLine &l)
    {
        const Pair p(l.ckid, l.hpid);
        const std::pair<double, double> stock = m_stock.value(p);
        double cost = 0;
        if (stock.first > 0) {
            // value x base / qty rather than (value / qty) x base: all 3 of 100 over 3 cost 100.
            cost = Round2(stock.second * l.base / stock.first);
        } else if (l.djlb == DJLB::SalesReturn && l.ydid != 0) {
            cost = Round2(emptyStockUnitCost(l.djlb, l.ydid, l.hpid, l.ckid) * l.base);
        } else {
            auto it = m_latest.constFind(p);
            if (it == m_latest.constEnd())
                it = m_latest.insert(p, GetLatestInCost(l.hpid, l.ckid));
            cost = Round2(it.value() * l.base);
        }
        // A line without a price of its own shows its cost as its price and amounts, so those
        // follow the cost whether it changed or not (they may have been typed or filled in).
        if (amountsFromCost(l.djlb))
            m_amounts << std::pair(l.id, std::pair(cost, l.sl));
        else if (cost != Round2(l.cost))
            m_changed << std::pair(l.id, cost);
        l.cost = cost;
        return true;
    }

    // A line of the document moves the stock of the pair: the next line of it sees the stock as
    // the row will hold it, each amount rounded as the row stores it.
    void moved(qint64 ckid, qint64 hpid, double qty, double value)
    {
        auto it = m_stock.find(Pair(ckid, hpid));
        if (it == m_stock.end())
            return;  // a pair no line costs from
        it->first = Round4(it->first + qty);
        it->second = Round4(it->second + value);
    }

    bool write()
    {
        constexpr int kChunk = 200;
        for (qsizetype from = 0; from < m_changed.size(); from += kChunk) {
            const auto part = m_changed.mid(from, kChunk);
            QString cases, ids;
            Params whenThen, in;
            for (const auto &[id, cost] : part) {
                cases += u" WHEN ? THEN CAST(? AS NUMERIC(19,4))"_s;  // PostgreSQL types it so
                whenThen << id << cost;
                ids += ids.isEmpty() ? u"?"_s : u",?"_s;
                in << id;
            }
            if (!ExecSQLText(u"UPDATE DJL SET CBJE=CASE ID%1 END WHERE ID IN (%2)"_s.arg(cases, ids), whenThen + in))
                return false;
        }
        m_changed.clear();
        return writeAmounts();
    }

    // Whether lines whose amounts are their cost were written.
    bool wroteAmounts() const { return m_wroteAmounts; }

private:
    // Cost, unit cost in the line's unit and the amounts of the lines priced at their cost (no
    // discount, no tax): DJ := CBJE / SL, JE = ZHJE = JSHJ := CBJE.
    bool writeAmounts()
    {
        for (const auto &[id, v] : m_amounts) {
            const auto [cost, sl] = v;
            const QVariant price = sl == 0 ? QVariant() : QVariant(Round4(cost / sl));
            if (!ExecSQLText(u"UPDATE DJL SET CBJE=?, JE=?, ZHJE=?, JSHJ=?, DJ=?, ZHDJ=?, HSDJ=?, ZK=1, SHL=0, SHE=0 "
                             "WHERE ID=?"_s,
                             {cost, cost, cost, cost, price, price, price, id}))
                return false;
            m_wroteAmounts = true;
        }
        m_amounts.clear();
        return true;
    }

    QHash<Pair, std::pair<double, double>> m_stock;  // quantity and value, as the lines moved them
    QHash<Pair, double> m_latest;
    QList<std::pair<qint64, double>> m_changed;  // line ID, new cost
    QList<std::pair<qint64, std::pair<double, double>>> m_amounts;  // line ID, cost and SL
    bool m_wroteAmounts = false;
};

// The header totals after the amounts of lines priced at their cost changed: the lines' JSHJ,
// as the store totals a stock document; an assembly counts its incoming lines only, whose
// amounts are entered, so it keeps its totals, and a loss report has none.
bool refreshTotals(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!h || h->DJLB == DJLB::Assembly || h->DJLB == DJLB::Loss)
        return ok;
    const QVariant sum = SqlScalar(u"SELECT COALESCE(SUM(JSHJ),0) FROM DJL WHERE ZDBH=?"_s, {h->ZDBH}, &ok);
    if (!ok)
        return false;
    const double t = Round4(Num(sum));
    return ExecSQLText(u"UPDATE DJ SET JE=?, YJSJE=?, WJSJE=?, BCJSJE=0 WHERE ID=?"_s, {t, t, t, docId});
}

}  // namespace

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

bool PostStock(qint64 docId, int direction)
{
    QList<StockLine> lines;
    if (!readStockLines(docId, lines))
        return false;
    LineCoster coster;
    if (direction == 1 && !coster.prepare(lines))
        return false;
    // What the document moves, per stock row: each line's amounts rounded as a row stores them,
    // added up per row and written once per row in key order, so that workstations posting at
    // once always lock shared rows in the same order and never wait on each other in a circle.
    struct Move {
        double qty = 0, value = 0, secondary = 0;
    };
    std::map<Pair, Move> moves;
    const auto move = [&](qint64 ckid, qint64 hpid, double qty, double value, double secondary) {
        Move &m = moves[Pair(ckid, hpid)];
        m.qty += Round4(qty);
        m.value += Round4(value);
        m.secondary += Round4(secondary);
        if (direction == 1)
            coster.moved(ckid, hpid, Round4(qty), Round4(value));
    };
    for (StockLine &l : lines) {
        const int sign = StockSign(l.djlb);
        if (sign == 0)
            continue;
        // Applying fixes the cost of a line costed from stock from the stock as it stands now,
        // after the lines before it moved it; the reversal takes out exactly what was fixed.
        if (direction == 1 && l.ckid != 0 && isCostedFromStock(l.djlb) && !coster.cost(l))
            return false;
        if (l.djlb == DJLB::Transfer && l.ckid2 != 0)
            move(l.ckid2, l.hpid, l.base, l.cost, l.fsl);
        if (l.ckid != 0)
            move(l.ckid, l.hpid, sign * l.base, sign * l.cost, sign * l.fsl);
    }
    for (const auto &[pair, m] : moves)
        if (!UpdateKC(pair.second, pair.first, direction, m.qty, m.value, m.secondary))
            return false;
    return coster.write() && (!coster.wroteAmounts() || refreshTotals(docId));
}

bool EstimateLineCosts(qint64 docId)
{
    QList<StockLine> lines;
    LineCoster coster;
    if (!readStockLines(docId, lines) || !coster.prepare(lines))
        return false;
    for (StockLine &l : lines)
        if (l.ckid != 0 && isCostedFromStock(l.djlb) && !coster.cost(l))
            return false;
    return coster.write() && (!coster.wroteAmounts() || refreshTotals(docId));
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

double GetLatestInCost(qint64 hpid, qint64 ckid)
{
    // Lines of audited documents that brought the goods in (a transfer into its CKID2), those of
    // this warehouse first, then the latest by document date and entry.
    const QString sql =
        u"SELECT L.CBJE, L.SL * %1 AS Q FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB BETWEEN 1 AND 19 "
        "WHERE L.HPID=? AND H.SH<>0 AND L.SL>0 AND L.DJLB IN (2,6,7,9,14,19,1102) "
        "ORDER BY CASE WHEN (L.DJLB=9 AND L.CKID2=?) OR (L.DJLB<>9 AND L.CKID=?) THEN 0 ELSE 1 END, "
        "H.DJRQ DESC, L.ID DESC LIMIT 1"_s.arg(u"COALESCE(%1,1)"_s.arg(kRatioSql));
    const QSqlRecord row = SqlRecord(sql, {hpid, ckid, ckid});
    if (row.isEmpty())
        return 0;
    const double base = Num(row.value(1));
    return base > 0 ? Num(row.value(0)) / base : 0;
}

double GetSaleLineUnitCost(qint64 saleLineId, bool *found)
{
    QSqlQuery q;
    const bool read = OpenSQL(q, u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE L.ID=? AND L.DJLB=?"_s.arg(kRatioSql),
                              {saleLineId, DJLB::Sale})
        && q.next();
    const double base = read ? Num(q.value(1)) : 0;
    if (found)
        *found = base > 0;
    return base > 0 ? Num(q.value(0)) / base : 0;
}

double GetLineCost(const DocLine &line)
{
    if (line.HPID == 0 || line.CKID == 0)
        return 0;
    double qty = 0, value = 0;
    ReadStockRow(line.HPID, line.CKID, qty, value);
    const double base = BaseQty(line);
    // value * base / qty rather than (value / qty) * base: all 3 of 100 over 3 cost exactly 100.
    if (qty > 0)
        return Round2(value * base / qty);
    return Round2(emptyStockUnitCost(line.DJLB, line.YDID, line.HPID, line.CKID) * base);
}

double GetUnitAvgCost(qint64 hpid, qint64 ckid, qint64 dwid)
{
    const double avg = GetAvgCost(hpid, ckid);
    return avg == 0 ? 0 : Round4(avg * GetUnitRatio(hpid, dwid));
}

bool SetLinePriceToAvgCost(DocLine &line)
{
    const double price = GetUnitAvgCost(line.HPID, line.CKID, line.DWID);
    if (price == 0)
        return false;
    line.DJ = price;
    return true;
}

}  // namespace kalmor
