#include "ReferenceBook.h"

#include "core/db/Money.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kalmor::test {

int RefSign(int djlb)
{
    switch (djlb) {
    case 2: case 6: case 7: case 14: case 19: case 1102:
        return 1;
    case 3: case 5: case 8: case 9: case 13: case 1101:
        return -1;
    default:
        return 0;
    }
}

bool RefOwnAmount(int djlb) { return djlb == 2 || djlb == 7 || djlb == 14 || djlb == 19 || djlb == 1102; }

RefSides RefSidesOf(const RefLine &l)
{
    const int sign = RefSign(l.djlb);
    if (sign == 0 || l.ckid == 0)
        return {};
    const double here = sign * l.base;
    if (l.djlb == 9 && l.ckid2 != 0)
        return here < 0 ? RefSides{l.ckid, l.ckid2, true} : RefSides{l.ckid2, l.ckid, false};
    return here < 0 ? RefSides{l.ckid, 0, false} : RefSides{0, l.ckid, false};
}

namespace {

// A short part waiting to be filled: units that went out beyond the stock at a provisional cost.
struct Part {
    qint64 line = 0;
    double open = 0, pv = 0;
};

struct Latest {
    qint64 id = 0;
    double unit = 0;  // full precision
};

struct Row {
    double q = 0, v = 0;
    std::optional<Latest> latest;
    std::deque<Part> waiting;  // earliest first; holds -q units while q < 0
};

// One goods item's books, posted a line at a time.
class GoodsBook {
public:
    explicit GoodsBook(RefBooks &out) : m_out(out) {}

    void post(const RefLine &l)
    {
        if (l.djlb == 10) {
            adjust(l);
            return;
        }
        const RefSides sides = RefSidesOf(l);
        if (sides.out == 0 && sides.in == 0)
            return;
        m_lines.insert(l.id, l);
        const double n = std::abs(l.base);
        double cost = 0;
        if (sides.out != 0)
            cost = goOut(m_rows[sides.out], n, l.id);
        m_cost[l.id] = cost;  // a transfer's is final here; a line going out may be filled later
        if (sides.in != 0) {
            Row &r = m_rows[sides.in];
            const double a = sides.out != 0 ? cost : RefOwnAmount(l.djlb) ? std::abs(Round2(l.own)) : fromBooks(r, l, n);
            if (sides.out == 0)
                m_cost[l.id] = a;
            comeIn(r, n, a, l.id);
            if ((sides.receiving || RefSign(l.djlb) > 0) && l.base > 0 && n > 0) {
                r.latest = Latest{l.id, a / n};
                m_latestAnywhere = r.latest;
            }
        }
    }

    // What is stored: costs signed like their lines, the rows as they end.
    void finish(qint64 hpid)
    {
        for (auto it = m_cost.cbegin(); it != m_cost.cend(); ++it) {
            const double s = m_lines.value(it.key()).base < 0 ? -1 : 1;
            // + 0.0: no "-0" where a line of negative quantity costs nothing
            m_out.costs.insert(it.key(), RefCost{s * Round2(it.value()) + 0.0, s * Round2(m_variance.value(it.key())) + 0.0});
        }
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            m_out.rows.insert(RowKey(it.key(), hpid), RefRow{it->q, it->v, it->latest ? it->latest->id : 0});
    }

private:
    // The unit cost beyond the stock: the row's latest incoming, else the latest anywhere, else 0.
    double fallback(const Row &r) const
    {
        return r.latest ? r.latest->unit : m_latestAnywhere ? m_latestAnywhere->unit : 0;
    }

    double goOut(Row &r, double n, qint64 line)
    {
        const double qr = Round4(r.q), nr = Round4(n);
        double cost = 0, s = 0, pv = 0;
        if (qr > 0 && nr < qr) {
            cost = Round2(r.v * n / r.q);
        } else if (qr > 0 && nr == qr) {
            cost = r.v;  // the last units take what is left
        } else {
            s = qr > 0 ? Round4(n - qr) : nr;
            pv = Round2(s * fallback(r));
            cost = Round2((qr > 0 ? r.v : 0) + pv);
        }
        r.q = Round4(r.q - n);
        r.v = Round2(r.v - cost);
        if (s > 0)
            r.waiting.push_back(Part{line, s, pv});
        return cost;
    }

    // A sales return (or a line of negative quantity of a category costed from the stock)
    // coming in: at the row's average while it holds goods, else at what its sale costs now,
    // else at the unit cost beyond the stock.
    double fromBooks(const Row &r, const RefLine &l, double n) const
    {
        double u = 0;
        const auto sale = m_lines.constFind(l.ydid);
        if (Round4(r.q) > 0)
            u = r.v / r.q;
        else if (l.djlb == 6 && l.ydid != 0 && sale != m_lines.cend() && sale->djlb == 5 && sale->place < l.place
                 && sale->base > 0)
            u = m_cost.value(l.ydid) / sale->base;
        else
            u = fallback(r);
        return Round2(u * n);
    }

    void comeIn(Row &r, double n, double a, qint64 line)
    {
        double filled = 0, allocated = 0, shares = 0;
        while (Round4(n - filled) > 0 && !r.waiting.empty()) {
            Part &p = r.waiting.front();
            const double k = std::min(p.open, Round4(n - filled));
            const double share = k == p.open ? p.pv : Round2(p.pv * k / p.open);
            filled = Round4(filled + k);
            const double alloc = filled == Round4(n) ? Round2(a - allocated) : Round2(Round2(filled * a / n) - allocated);
            allocated = Round2(allocated + alloc);
            const double delta = Round2(alloc - share);
            if (m_lines.value(p.line).djlb == 9)
                m_variance[line] = Round2(m_variance.value(line) + delta);  // carried: the filler's variance
            else
                m_cost[p.line] = Round2(m_cost.value(p.line) + delta);  // costed again at its fill
            p.open = Round4(p.open - k);
            p.pv = Round2(p.pv - share);
            shares = Round2(shares + share);
            if (p.open <= 0)
                r.waiting.pop_front();
        }
        r.q = Round4(r.q + n);
        r.v = Round2(r.v + shares + (a - allocated));
    }

    void adjust(const RefLine &l)
    {
        if (l.ckid == 0)
            return;
        RefAdjust &out = m_out.adjustments[l.id];
        const auto it = m_rows.find(l.ckid);
        if (it == m_rows.end() || Round4(it->q) <= 0) {
            out = RefAdjust{false, l.sl, 0, Round2(l.zhje), Round2(l.zhje)};
            return;
        }
        Row &r = *it;
        out.applied = true;
        out.je = r.v;
        out.zhje = l.zhdj && Round2(l.sl) != Round2(r.q) ? Round2(*l.zhdj * r.q) : Round2(l.zhje);
        out.sl = Round2(r.q);
        out.dj = Round4(r.v / r.q);
        r.v = out.zhje;
    }

    RefBooks &m_out;
    QMap<qint64, Row> m_rows;  // by warehouse
    std::optional<Latest> m_latestAnywhere;
    QHash<qint64, RefLine> m_lines;  // the lines that moved goods so far, by ID
    QHash<qint64, double> m_cost, m_variance;  // magnitudes, by line ID
};

}  // namespace

RefBooks PostReference(QList<RefLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const RefLine &a, const RefLine &b) {
        return std::tie(a.hpid, a.place, a.id) < std::tie(b.hpid, b.place, b.id);
    });
    RefBooks books;
    for (qsizetype i = 0; i < lines.size();) {
        const qint64 hpid = lines[i].hpid;
        GoodsBook book(books);
        for (; i < lines.size() && lines[i].hpid == hpid; ++i)
            book.post(lines[i]);
        book.finish(hpid);
    }
    return books;
}

}  // namespace kalmor::test
