#pragma once
// A replay of the moving average kept apart from the store's: the stock rows and the latest
// incoming lines of goods are followed document by document as the store applies and reverses
// them, and every line an application costs is compared with what the replay says it costs.
//
// Going out, n units of a row holding q worth v: while q > 0 and n <= q at v x n / q (all of it:
// v); beyond the stock, and from a row at or below 0, at the fallback: the unit cost of the latest
// line of an audited document that brought the goods into this warehouse (by date, then entry),
// else into any warehouse, else v / q. Coming in, n units bringing c: above 0 the row grows by c;
// at or below 0 it is then worth (q + n) x c / n, the difference from c being the variance.
#include "core/DocTypes.h"
#include "core/LineRules.h"
#include "core/Money.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace kalmor::test {

class CostReplay {
public:
    using Pair = QPair<qint64, qint64>;  // warehouse, goods
    struct Row {
        double q = 0, v = 0;
    };

    std::function<double(qint64 hpid, qint64 dwid)> ratio;
    // The audited documents besides the one being applied (all, as the model holds them).
    std::function<QList<Document>()> audited;

    QHash<Pair, Row> rows;
    QHash<qint64, double> variance;  // line ID -> the variance the replay gave it

    // Applying `d` as stored after the action; `before` the lines it had stored as audited when
    // it is saved again as audited (unchanged lines keep their cost). Mismatches are returned.
    QStringList apply(const Document &d, const QList<DocLine> &before = {})
    {
        QStringList wrong;
        if (d.header.DJLB == DJLB::PriceAdjust) {
            for (const DocLine &l : d.lines)
                rows[Pair(l.CKID, l.HPID)].v = Round4(rows[Pair(l.CKID, l.HPID)].v + Round4(l.ZHJE - l.je()));
            return wrong;
        }
        QList<In> inThisDoc;
        for (const DocLine &l : d.lines) {
            const QList<Side> sides = sidesOf(l);
            if (sides.isEmpty())
                continue;
            const double base = l.sl() * ratio(l.HPID, l.DWID), sense = base < 0 ? -1 : 1;
            const Side *out = nullptr, *in = nullptr;
            for (const Side &s : sides)
                (s.qty < 0 ? out : in) = &s;
            const bool fromStock = LineRulesFor(l.DJLB).cost == LineCost::FromStock;
            double cost = 0;
            const DocLine *old = nullptr;
            for (const DocLine &b : before)
                if (b.ID == l.ID && b.HPID == l.HPID && b.CKID == l.CKID && b.CKID2 == l.CKID2 && b.DJLB == l.DJLB
                    && Round4(b.sl() * ratio(b.HPID, b.DWID)) == Round4(base))
                    old = &b;
            if ((out || fromStock) && old) {
                cost = old->CBJE;
            } else if (out) {
                const Row r = rows.value(Pair(out->ckid, l.HPID));
                const double n = -out->qty, f = fallback(out->ckid, l.HPID, inThisDoc, d.header, r);
                if (r.q > 0 && Round4(n) == Round4(r.q))
                    cost = Round2(r.v);
                else if (r.q > 0 && n < r.q)
                    cost = Round2(r.v * n / r.q);
                else
                    cost = Round2((r.q > 0 ? r.v + (n - r.q) * f : n * f));
                cost *= sense;
            } else if (fromStock) {
                const Row r = rows.value(Pair(in->ckid, l.HPID));
                double unit = 0;
                if (Round4(r.q) > 0)
                    unit = r.v / r.q;
                else if (l.DJLB == DJLB::SalesReturn && l.YDID != 0 && saleUnit(l.YDID, &unit))
                    ;
                else
                    unit = fallback(in->ckid, l.HPID, inThisDoc, d.header, r);
                cost = sense * Round2(unit * in->qty);
            } else {
                cost = Round2(l.ZHJE != 0 ? l.ZHJE : l.je());
            }
            if (std::abs(cost - l.CBJE) > 5e-5)
                wrong << QStringLiteral("line %1 (category %2) cost %3, the replay says %4").arg(l.ID).arg(l.DJLB).arg(l.CBJE).arg(cost);
            double cy = 0;
            for (const Side &s : sides) {
                Row &r = rows[Pair(s.ckid, l.HPID)];
                const double nominal = s.receiving ? l.CBJE : StockSign(l.DJLB) * l.CBJE;
                double moved = nominal;
                if (s.qty > 0 && Round4(r.q) <= 0) {
                    moved = Round4(Round2(nominal * (r.q + s.qty) / s.qty) - r.v);
                    cy = Round4(nominal - moved);
                }
                if (s.qty > 0 && l.sl() > 0 && countsIn(l.DJLB, s.receiving))
                    inThisDoc << In{s.ckid, l.HPID, l.ID, nominal / s.qty};
                r.q = Round4(r.q + Round4(s.qty));
                r.v = Round4(r.v + Round4(moved));
            }
            variance[l.ID] = cy;
        }
        return wrong;
    }

    // Reversing `d` as it was stored: back what it moved.
    void reverse(const Document &d)
    {
        if (d.header.DJLB == DJLB::PriceAdjust) {
            for (const DocLine &l : d.lines)
                rows[Pair(l.CKID, l.HPID)].v = Round4(rows[Pair(l.CKID, l.HPID)].v - Round4(l.ZHJE - l.je()));
            return;
        }
        for (const DocLine &l : d.lines) {
            for (const Side &s : sidesOf(l)) {
                Row &r = rows[Pair(s.ckid, l.HPID)];
                const double nominal = s.receiving ? l.CBJE : StockSign(l.DJLB) * l.CBJE;
                r.q = Round4(r.q - Round4(s.qty));
                r.v = Round4(r.v - Round4(nominal - (s.qty > 0 ? variance.value(l.ID) : 0)));
            }
            variance.remove(l.ID);
        }
    }

private:
    struct Side {
        qint64 ckid = 0;
        double qty = 0;
        bool receiving = false;
    };
    struct In {
        qint64 ckid = 0, hpid = 0, line = 0;
        double unit = 0;
    };

    QList<Side> sidesOf(const DocLine &l) const
    {
        QList<Side> out;
        const int s = StockSign(l.DJLB);
        if (s == 0 || l.HPID == 0)
            return out;
        const double base = l.sl() * ratio(l.HPID, l.DWID);
        if (l.CKID != 0)
            out << Side{l.CKID, s * base, false};
        if (l.DJLB == DJLB::Transfer && l.CKID2 != 0)
            out << Side{l.CKID2, base, true};
        return out;
    }

    static bool countsIn(int djlb, bool receiving)
    {
        if (djlb == DJLB::Transfer)
            return receiving;
        return djlb == 2 || djlb == 6 || djlb == 7 || djlb == 14 || djlb == 19 || djlb == 1102;
    }

    bool saleUnit(qint64 lineId, double *unit) const
    {
        for (const Document &d : audited())
            for (const DocLine &l : d.lines)
                if (l.ID == lineId && l.DJLB == DJLB::Sale) {
                    const double base = l.sl() * ratio(l.HPID, l.DWID);
                    if (base <= 0)
                        return false;
                    *unit = l.CBJE / base;
                    return true;
                }
        return false;
    }

    // The unit cost beyond the stock: the latest incoming line by document date, then entry.
    double fallback(qint64 ckid, qint64 hpid, const QList<In> &inThisDoc, const DocHeader &doc, const Row &r) const
    {
        using Key = std::pair<QDate, qint64>;
        std::optional<Key> here, anywhere;
        double hereUnit = 0, anywhereUnit = 0;
        auto consider = [&](qint64 lineCkid, const Key &key, double unit) {
            if (lineCkid == ckid && (!here || *here < key))
                here = key, hereUnit = unit;
            if (!anywhere || *anywhere < key)
                anywhere = key, anywhereUnit = unit;
        };
        for (const Document &d : audited()) {
            if (d.header.ID == doc.ID)
                continue;
            for (const DocLine &l : d.lines) {
                if (l.HPID != hpid || l.sl() <= 0)
                    continue;
                const double base = l.sl() * ratio(l.HPID, l.DWID);
                if (l.DJLB == DJLB::Transfer)
                    consider(l.CKID2, Key(d.header.DJRQ, l.ID), l.CBJE / base);
                else if (countsIn(l.DJLB, false))
                    consider(l.CKID, Key(d.header.DJRQ, l.ID), l.CBJE / base);
            }
        }
        for (const In &i : inThisDoc)
            if (i.hpid == hpid)
                consider(i.ckid, Key(doc.DJRQ, i.line), i.unit);
        if (here)
            return hereUnit;
        if (anywhere)
            return anywhereUnit;
        return Round4(r.q) == 0 ? 0.0 : r.v / r.q;
    }
};

}  // namespace kalmor::test
