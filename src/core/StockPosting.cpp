#include "core/StockPosting.h"

#include "core/LineRules.h"
#include "core/Money.h"
#include "core/Pickers.h"
#include "core/Sql.h"
#include "core/StockCosting.h"

#include <QHash>
#include <functional>
#include <map>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Ratio of the unit slot carrying a line's unit, the higher slot winning, the base slot 1.
// Used as a correlated sub-query over a line aliased L.
const QString kRatioSql = u"(SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D "
                          "WHERE D.HPID=L.HPID AND D.DWID=L.DWID AND D.XM BETWEEN 0 AND 2 "
                          "ORDER BY D.XM DESC LIMIT 1)"_s;

// The latest line of an audited document that brought the goods of stock row KC into its
// warehouse (a transfer by its receiving side), by document date and entry; `what` is L.ID or
// H.DJRQ. The stock row keeps the answer (ZJLID, ZJRQ): the posting moves it forward, and only
// a reversal of that very line asks this again.
QString latestInSql(const QString &what)
{
    return u"(SELECT %1 FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB BETWEEN 1 AND 19 "
           "WHERE L.HPID=KC.HPID AND H.SH<>0 AND L.SL>0 AND ((L.DJLB IN (2,6,7,14,19,1102) AND L.CKID=KC.CKID) "
           "OR (L.DJLB=9 AND L.CKID2=KC.CKID)) ORDER BY H.DJRQ DESC, L.ID DESC LIMIT 1)"_s.arg(what);
}

double ratioOrBase(const QVariant &v)
{
    const double r = Num(v);
    return v.isNull() ? 1.0 : r;
}

using Pair = std::pair<qint64, qint64>;  // warehouse, goods
using InKey = std::pair<QDate, qint64>;  // document date, line ID: the later, the more recent

struct StockLine {
    qint64 id = 0, hpid = 0, ckid = 0, ckid2 = 0, ydid = 0;
    int djlb = 0;
    double sl = 0, base = 0, cost = 0, fsl = 0, variance = 0;
};

bool isCostedFromStock(int lineDjlb) { return LineRulesFor(lineDjlb).cost == LineCost::FromStock; }
bool amountsFromCost(int lineDjlb) { return LineRulesFor(lineDjlb).amountsFromCost; }

// Where a line moves its goods: the quantity and value moved at its warehouse and, for a
// transfer, at its receiving warehouse. The side whose quantity grows is the one coming in.
struct Movement {
    qint64 ckid = 0;
    double qty = 0;
    bool receiving = false;  // the transfer's CKID2 side
};

QList<Movement> movementsOf(const StockLine &l)
{
    const int sign = StockSign(l.djlb);
    QList<Movement> out;
    if (sign == 0)
        return out;
    if (l.ckid != 0)
        out << Movement{l.ckid, sign * l.base, false};
    if (l.djlb == DJLB::Transfer && l.ckid2 != 0)
        out << Movement{l.ckid2, l.base, true};
    return out;
}

// The value a line's cost says it moves at one side: its cost with the sign of its direction
// there (the receiving side of a transfer gets what the sending side gave).
double nominalValue(const StockLine &l, const Movement &m)
{
    return m.receiving ? l.cost : StockSign(l.djlb) * l.cost;
}

// Whether the line's coming in makes it the latest incoming cost of its warehouse.
bool countsAsIncoming(const StockLine &l, const Movement &m)
{
    if (l.sl <= 0 || m.qty <= 0)
        return false;
    if (l.djlb == DJLB::Transfer)
        return m.receiving;
    return l.djlb == DJLB::PurchaseReceipt || l.djlb == DJLB::SalesReturn || l.djlb == DJLB::OtherIn
        || l.djlb == DJLB::Surplus || l.djlb == DJLB::OpeningStock || l.djlb == DJLB::AssemblyIn;
}

// The stored goods lines of a document in storage order, and its date; false when reading failed.
bool readStockLines(qint64 docId, QList<StockLine> &lines, QDate *day = nullptr)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!ok || !h)
        return ok;
    if (day)
        *day = h->DJRQ;
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT L.ID, L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL, L.CBJE, L.FSL, %1 AS DWGX, L.YDID, L.CBCY FROM DJL L "
        "WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(kRatioSql),
        {h->ZDBH}, &ok);
    if (!ok)
        return false;
    for (const QSqlRecord &q : rows) {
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
        l.variance = Num(q.value(10));
        if (l.hpid != 0)
            lines << l;
    }
    return true;
}

// The lines of an audited document about to be saved again as audited, as they were posted.
struct KeptLine {
    qint64 hpid = 0, ckid = 0, ckid2 = 0;
    int djlb = 0;
    double base = 0, cost = 0;
};
struct KeptCosts {
    qint64 docId = 0;
    QHash<qint64, KeptLine> lines;
};
KeptCosts *g_kept = nullptr;

// The cost of a line that goes out of stock, or comes back in at what it is worth now, costed
// line by line in storage order: the stock rows of the document's pairs read in one statement
// beforehand (with the latest incoming line of each), the latest incoming cost elsewhere looked
// up once per goods where it is needed, and what changed on the lines written in few statements
// at the end. A document of many lines so costs a few statements, not a few per line.
class LineCoster {
public:
    explicit LineCoster(const QDate &day, const KeptCosts *kept = nullptr) : m_day(day), m_kept(kept) {}

    bool prepare(const QList<StockLine> &lines)
    {
        QList<qint64> goods, warehouses;
        for (const StockLine &l : lines) {
            for (const Movement &m : movementsOf(l)) {
                if (!goods.contains(l.hpid))
                    goods << l.hpid;
                if (!warehouses.contains(m.ckid))
                    warehouses << m.ckid;
                m_stock.insert(Pair(m.ckid, l.hpid), Row{});  // no stock row: nothing held
            }
        }
        if (goods.isEmpty())
            return true;
        // The warehouses too, so the stock key (CKID, HPID) finds the rows instead of a scan.
        BoundSql s{u"SELECT KC.CKID, KC.HPID, KC.SL, KC.JE, KC.ZJRQ, KC.ZJLID, L.CBJE, L.SL * COALESCE(%1,1) "
                   "FROM KC LEFT JOIN DJL L ON L.ID=KC.ZJLID WHERE 1=1"_s.arg(kRatioSql),
                   {}};
        AppendInCondition(s, u"KC.CKID"_s, warehouses);
        AppendInCondition(s, u"KC.HPID"_s, goods);
        QSqlQuery q;
        if (!OpenSQL(q, s.sql, s.params))
            return false;
        while (q.next()) {
            Row r;
            r.state = {Num(q.value(2)), Num(q.value(3))};
            if (!q.value(5).isNull() && q.value(5).toLongLong() != 0) {
                r.latest = InKey(q.value(4).toDate(), q.value(5).toLongLong());
                const double base = Num(q.value(7));
                r.latestUnit = base > 0 ? Num(q.value(6)) / base : 0;
            }
            m_stock.insert(Pair(q.value(0).toLongLong(), q.value(1).toLongLong()), r);
        }
        return true;
    }

    // Fixes the line's cost (unless it is its own, or kept) and its variance, and adds what it
    // moves to `moves`.
    bool post(StockLine &l, const std::function<void(const Pair &, double, double, double, const InKey *)> &moved)
    {
        const QList<Movement> ms = movementsOf(l);
        if (ms.isEmpty())
            return true;
        const Movement *out = nullptr, *in = nullptr;
        for (const Movement &m : ms)
            (m.qty < 0 ? out : in) = &m;
        const double sense = l.base < 0 ? -1 : 1;  // a line's cost has the sign of its quantity
        // A line coming in at its own price keeps that; a line costed from stock keeps its stored
        // cost over a save that did not change it.
        const std::optional<double> kept = out || isCostedFromStock(l.djlb) ? keptCost(l) : std::nullopt;
        if (kept) {
            setCost(l, *kept);
        } else if (out) {
            // Anything that leaves a warehouse leaves at what the stock there is worth.
            const StockState st = row(out->ckid, l.hpid).state;
            const double fallback = fallbackUnit(Pair(out->ckid, l.hpid), StockUnitCost(st));
            if (!ok())
                return false;
            setCost(l, sense * OutgoingCost(st, -out->qty, fallback));
        } else if (isCostedFromStock(l.djlb) && in) {
            // Coming back (a sales return): at the average where there is stock, else at what the
            // sale took it out at, else at the fallback.
            const StockState st = row(in->ckid, l.hpid).state;
            double unit = 0;
            bool found = false;
            if (Round4(st.qty) > 0) {
                unit = StockUnitCost(st);
            } else {
                if (l.djlb == DJLB::SalesReturn && l.ydid != 0)
                    unit = GetSaleLineUnitCost(l.ydid, &found);
                if (!found)
                    unit = fallbackUnit(Pair(in->ckid, l.hpid), StockUnitCost(st));
            }
            if (!ok())
                return false;
            setCost(l, sense * Round2(unit * in->qty));
        }
        double variance = 0;
        for (const Movement &m : ms) {
            Row &r = row(m.ckid, l.hpid);
            const double nominal = nominalValue(l, m);
            double value = nominal;
            if (m.qty > 0) {
                value = IncomingValueMove(r.state, m.qty, nominal);
                variance = Round4(nominal - value);
            }
            const bool incoming = countsAsIncoming(l, m);
            const InKey key(m_day, l.id);
            if (incoming && (!r.latest || *r.latest < key)) {
                r.latest = key;
                r.latestUnit = nominal / m.qty;
            }
            r.state.qty = Round4(r.state.qty + Round4(m.qty));
            r.state.value = Round4(r.state.value + value);
            moved(Pair(m.ckid, l.hpid), m.qty, value, m.receiving ? l.fsl : StockSign(l.djlb) * l.fsl,
                  incoming ? &key : nullptr);
        }
        if (variance != Round4(l.variance))
            m_variances << std::pair(l.id, variance);
        l.variance = variance;
        return true;
    }

    bool ok() const { return m_ok; }

    // Writes the costs that changed; with `applied`, the variances as well (a document not
    // applied carries none).
    bool write(bool applied)
    {
        if (!writeColumn(u"CBJE"_s, m_changed) || (applied && !writeColumn(u"CBCY"_s, m_variances)))
            return false;
        return writeAmounts();
    }

    // Whether lines whose amounts are their cost were written.
    bool wroteAmounts() const { return m_wroteAmounts; }

private:
    struct Row {
        StockState state;
        std::optional<InKey> latest;
        double latestUnit = 0;
    };

    Row &row(qint64 ckid, qint64 hpid) { return m_stock[Pair(ckid, hpid)]; }

    std::optional<double> keptCost(const StockLine &l) const
    {
        if (!m_kept)
            return std::nullopt;
        const auto it = m_kept->lines.constFind(l.id);
        if (it == m_kept->lines.constEnd() || it->hpid != l.hpid || it->ckid != l.ckid || it->ckid2 != l.ckid2
            || it->djlb != l.djlb || Round4(it->base) != Round4(l.base))
            return std::nullopt;
        return it->cost;
    }

    void setCost(StockLine &l, double cost)
    {
        // A line without a price of its own shows its cost as its price and amounts, so those
        // follow the cost whether it changed or not (they may have been typed or filled in).
        if (amountsFromCost(l.djlb))
            m_amounts << std::pair(l.id, std::pair(cost, l.sl));
        else if (cost != Round2(l.cost))
            m_changed << std::pair(l.id, cost);
        l.cost = cost;
    }

    // The unit cost beyond the stock: the latest incoming of the goods in this warehouse, else in
    // any warehouse (this document's lines counted), else `average`.
    double fallbackUnit(const Pair &p, double average)
    {
        const Row &r = m_stock[p];
        if (r.latest)
            return r.latestUnit;
        std::optional<InKey> best;
        double unit = average;
        for (auto it = m_stock.cbegin(); it != m_stock.cend(); ++it)
            if (it.key().second == p.second && it->latest && (!best || *best < *it->latest))
                best = it->latest, unit = it->latestUnit;
        auto elsewhere = m_elsewhere.constFind(p.second);
        if (elsewhere == m_elsewhere.constEnd())
            elsewhere = m_elsewhere.insert(p.second, readLatestAnywhere(p.second));
        if (elsewhere->first && (!best || *best < *elsewhere->first))
            unit = elsewhere->second;
        return unit;
    }

    std::pair<std::optional<InKey>, double> readLatestAnywhere(qint64 hpid)
    {
        bool read = false;
        const QSqlRecord r = SqlRecord(
            u"SELECT KC.ZJRQ, KC.ZJLID, L.CBJE, L.SL * COALESCE(%1,1) FROM KC JOIN DJL L ON L.ID=KC.ZJLID "
            "WHERE KC.HPID=? ORDER BY KC.ZJRQ DESC, KC.ZJLID DESC LIMIT 1"_s.arg(kRatioSql),
            {hpid}, &read);
        m_ok = m_ok && read;
        if (r.isEmpty())
            return {std::nullopt, 0.0};
        const double base = Num(r.value(3));
        return {InKey(r.value(0).toDate(), r.value(1).toLongLong()), base > 0 ? Num(r.value(2)) / base : 0.0};
    }

    static bool writeColumn(const QString &column, QList<std::pair<qint64, double>> &values)
    {
        constexpr int kChunk = 200;
        for (qsizetype from = 0; from < values.size(); from += kChunk) {
            const auto part = values.mid(from, kChunk);
            QString cases, ids;
            Params whenThen, in;
            for (const auto &[id, v] : part) {
                cases += u" WHEN ? THEN CAST(? AS NUMERIC(19,4))"_s;  // PostgreSQL types it so
                whenThen << id << v;
                ids += ids.isEmpty() ? u"?"_s : u",?"_s;
                in << id;
            }
            if (!ExecSQLText(u"UPDATE DJL SET %1=CASE ID%2 END WHERE ID IN (%3)"_s.arg(column, cases, ids), whenThen + in))
                return false;
        }
        values.clear();
        return true;
    }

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

    QDate m_day;
    const KeptCosts *m_kept = nullptr;
    bool m_ok = true;
    QHash<Pair, Row> m_stock;  // as the lines before moved it, each amount rounded as stored
    QHash<qint64, std::pair<std::optional<InKey>, double>> m_elsewhere;  // goods -> latest anywhere
    QList<std::pair<qint64, double>> m_changed;    // line ID, new cost
    QList<std::pair<qint64, double>> m_variances;  // line ID, new variance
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

// What the document moves, per stock row: each line's amounts rounded as a row stores them,
// added up per row and written once per row in key order, so that workstations posting at once
// always lock shared rows in the same order and never wait on each other in a circle.
struct Move {
    double qty = 0, value = 0, secondary = 0;
    std::optional<InKey> latest;  // the latest line of the document coming in
};

// Applies a row's move, the latest incoming line moving forward only.
bool applyMove(const Pair &p, const Move &m)
{
    const QVariant day = m.latest ? QVariant(m.latest->first) : QVariant(QMetaType(QMetaType::QDate));
    const QVariant line = m.latest ? QVariant(m.latest->second) : QVariant(QMetaType(QMetaType::LongLong));
    const QString later = u"excluded.ZJLID IS NOT NULL AND (KC.ZJLID IS NULL OR KC.ZJRQ < excluded.ZJRQ "
                          "OR (KC.ZJRQ = excluded.ZJRQ AND KC.ZJLID < excluded.ZJLID))"_s;
    return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL,ZJRQ,ZJLID) VALUES (?,?,?,?,?,?,?) ON CONFLICT (CKID,HPID) "
                       "DO UPDATE SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), "
                       "FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4), "
                       "ZJRQ=CASE WHEN %1 THEN excluded.ZJRQ ELSE KC.ZJRQ END, "
                       "ZJLID=CASE WHEN %1 THEN excluded.ZJLID ELSE KC.ZJLID END"_s.arg(later),
                       {p.first, p.second, Round4(m.qty), Round4(m.value), Round4(m.secondary), day, line});
}

bool applyStock(qint64 docId)
{
    QList<StockLine> lines;
    QDate day;
    if (!readStockLines(docId, lines, &day))
        return false;
    LineCoster coster(day, g_kept && g_kept->docId == docId ? g_kept : nullptr);
    if (!coster.prepare(lines))
        return false;
    std::map<Pair, Move> moves;
    const auto moved = [&](const Pair &p, double qty, double value, double secondary, const InKey *in) {
        Move &m = moves[p];
        m.qty += Round4(qty);
        m.value += Round4(value);
        m.secondary += Round4(secondary);
        if (in && (!m.latest || *m.latest < *in))
            m.latest = *in;
    };
    for (StockLine &l : lines)
        if (!coster.post(l, moved))
            return false;
    for (const auto &[pair, m] : moves)
        if (!applyMove(pair, m))
            return false;
    return coster.write(true) && (!coster.wroteAmounts() || refreshTotals(docId));
}

// Takes back exactly what applying moved: each line's cost, less its variance where it came in.
bool reverseStock(qint64 docId)
{
    QList<StockLine> lines;
    if (!readStockLines(docId, lines))
        return false;
    std::map<Pair, Move> moves;
    QList<qint64> inLines, inWarehouses, inGoods;
    bool variances = false;
    for (const StockLine &l : lines) {
        for (const Movement &m : movementsOf(l)) {
            Move &mv = moves[Pair(m.ckid, l.hpid)];
            mv.qty += Round4(m.qty);
            mv.value += Round4(nominalValue(l, m) - (m.qty > 0 ? l.variance : 0));
            mv.secondary += Round4(m.receiving ? l.fsl : StockSign(l.djlb) * l.fsl);
            if (countsAsIncoming(l, m)) {
                inLines << l.id;
                inWarehouses << m.ckid;
                inGoods << l.hpid;
            }
        }
        variances = variances || l.variance != 0;
    }
    for (const auto &[pair, m] : moves)
        if (!UpdateKC(pair.second, pair.first, 0, m.qty, m.value, m.secondary))
            return false;
    if (variances && !ExecSQLText(u"UPDATE DJL SET CBCY=NULL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {docId}))
        return false;
    if (inLines.isEmpty())
        return true;
    // Where one of these lines was the latest to come in, the one before it is now (the document
    // counts as not audited any more).
    BoundSql s{u"UPDATE KC SET ZJLID=%1, ZJRQ=%2 WHERE 1=1"_s.arg(latestInSql(u"L.ID"_s), latestInSql(u"H.DJRQ"_s)), {}};
    AppendInCondition(s, u"CKID"_s, inWarehouses);
    AppendInCondition(s, u"HPID"_s, inGoods);
    AppendInCondition(s, u"ZJLID"_s, inLines);
    return ExecSQLText(s.sql, s.params);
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

QString LatestIncomingLineSql() { return latestInSql(u"L.ID"_s); }
QString LatestIncomingDateSql() { return latestInSql(u"H.DJRQ"_s); }

KeptCostScope::KeptCostScope(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    m_ok = ok;
    if (!h)
        return;
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT L.ID, L.HPID, L.CKID, L.CKID2, L.DJLB, L.SL * COALESCE(%1,1), L.CBJE FROM DJL L WHERE L.ZDBH=?"_s.arg(kRatioSql),
        {h->ZDBH}, &ok);
    m_ok = ok;
    if (!ok)
        return;
    auto *kept = new KeptCosts;
    kept->docId = docId;
    for (const QSqlRecord &r : rows)
        kept->lines.insert(r.value(0).toLongLong(), KeptLine{r.value(1).toLongLong(), r.value(2).toLongLong(),
                                                             r.value(3).toLongLong(), r.value(4).toInt(),
                                                             Num(r.value(5)), Num(r.value(6))});
    delete std::exchange(g_kept, kept);
}

KeptCostScope::~KeptCostScope()
{
    delete g_kept;
    g_kept = nullptr;
}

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
    return direction == 1 ? applyStock(docId) : reverseStock(docId);
}

bool EstimateLineCosts(qint64 docId)
{
    QList<StockLine> lines;
    QDate day;
    if (!readStockLines(docId, lines, &day))
        return false;
    LineCoster coster(day);
    if (!coster.prepare(lines))
        return false;
    const auto nothing = [](const Pair &, double, double, double, const InKey *) {};
    for (StockLine &l : lines)
        if (!coster.post(l, nothing))
            return false;
    return coster.write(false) && (!coster.wroteAmounts() || refreshTotals(docId));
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
    const QSqlRecord row = SqlRecord(
        u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM KC JOIN DJL L ON L.ID=KC.ZJLID WHERE KC.HPID=? "
        "ORDER BY CASE WHEN KC.CKID=? THEN 0 ELSE 1 END, KC.ZJRQ DESC, KC.ZJLID DESC LIMIT 1"_s.arg(kRatioSql),
        {hpid, ckid});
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
    StockLine l;
    l.djlb = line.DJLB;
    l.hpid = line.HPID;
    l.ckid = line.CKID;
    l.ckid2 = line.CKID2;
    l.ydid = line.YDID;
    l.sl = line.sl();
    l.base = BaseQty(line);
    l.cost = line.CBJE;
    LineCoster coster(QDate::currentDate());
    const auto nothing = [](const Pair &, double, double, double, const InKey *) {};
    if (!coster.prepare({l}) || !coster.post(l, nothing))
        return 0;
    return l.cost;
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
