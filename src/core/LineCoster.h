#pragma once
// The pieces of the stock posting that cost its lines: a line's movements (where its goods go,
// which side comes in), and the coster that takes each line's cost from the stock rows as the
// lines before it left them (core/StockCosting.h holds the arithmetic). Only the posting
// (core/StockPosting.cpp) uses them.
#include "core/DocTypes.h"
#include "core/LineRules.h"
#include "core/Money.h"
#include "core/Pickers.h"
#include "core/Sql.h"
#include "core/StockCosting.h"
#include "core/StockPosting.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace kalmor::costing {

using namespace Qt::StringLiterals;

// Ratio of the unit slot carrying a line's unit, the higher slot winning, the base slot 1.
// Used as a correlated sub-query over a line named `line` (kRatioSql: aliased L).
inline QString RatioSqlOver(const QString &line)
{
    return u"(SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D "
           "WHERE D.HPID=%1.HPID AND D.DWID=%1.DWID AND D.XM BETWEEN 0 AND 2 "
           "ORDER BY D.XM DESC LIMIT 1)"_s.arg(line);
}
inline const QString kRatioSql = RatioSqlOver(u"L"_s);

inline double ratioOrBase(const QVariant &v)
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

inline bool isCostedFromStock(int lineDjlb) { return LineRulesFor(lineDjlb).cost == LineCost::FromStock; }
inline bool amountsFromCost(int lineDjlb) { return LineRulesFor(lineDjlb).amountsFromCost; }

// Where a line moves its goods: the quantity and value moved at its warehouse and, for a
// transfer, at its receiving warehouse. The side whose quantity grows is the one coming in.
struct Movement {
    qint64 ckid = 0;
    double qty = 0;
    bool receiving = false;  // the transfer's CKID2 side
};

inline QList<Movement> movementsOf(const StockLine &l)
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
inline double nominalValue(const StockLine &l, const Movement &m)
{
    return m.receiving ? l.cost : StockSign(l.djlb) * l.cost;
}

// Whether the line's coming in makes it the latest incoming cost of its warehouse.
inline bool countsAsIncoming(const StockLine &l, const Movement &m)
{
    if (l.sl <= 0 || m.qty <= 0)
        return false;
    if (l.djlb == DJLB::Transfer)
        return m.receiving;
    return l.djlb == DJLB::PurchaseReceipt || l.djlb == DJLB::SalesReturn || l.djlb == DJLB::OtherIn
        || l.djlb == DJLB::Surplus || l.djlb == DJLB::OpeningStock || l.djlb == DJLB::AssemblyIn;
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
        bool fallbacks = false;  // whether a line may be costed beyond the stock
        for (const StockLine &l : lines) {
            for (const Movement &m : movementsOf(l)) {
                fallbacks = fallbacks || m.qty < 0 || isCostedFromStock(l.djlb);
                if (!goods.contains(l.hpid))
                    goods << l.hpid;
                if (!warehouses.contains(m.ckid))
                    warehouses << m.ckid;
                m_stock.insert(Pair(m.ckid, l.hpid), Row{});  // no stock row: nothing held
            }
        }
        if (goods.isEmpty())
            return true;
        // The warehouses too, so the stock key (CKID, HPID) finds the rows instead of a scan. The
        // latest incoming line's unit cost only serves a cost beyond the stock: a document that
        // only brings goods in at its own price does without it.
        const QString latestUnit = fallbacks ? u"L.CBJE, L.SL * COALESCE(%1,1) FROM KC LEFT JOIN DJL L ON L.ID=KC.ZJLID"_s.arg(kRatioSql)
                                             : u"0, 0 FROM KC"_s;
        BoundSql s{u"SELECT KC.CKID, KC.HPID, KC.SL, KC.JE, KC.ZJRQ, KC.ZJLID, %1 WHERE 1=1"_s.arg(latestUnit), {}};
        AppendInCondition(s, u"KC.CKID"_s, warehouses);
        AppendInCondition(s, u"KC.HPID"_s, goods);
        // Kept prepared, as the store's other statements: one round trip.
        bool read = false;
        const QList<QSqlRecord> rows = SqlRecords(s.sql, s.params, &read);
        if (!read)
            return false;
        for (const QSqlRecord &q : rows) {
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

}  // namespace kalmor::costing
