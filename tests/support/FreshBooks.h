#pragma once
// The books as they would stand had every audited document been posted afresh, in the order of
// posting, from nothing: every goods item's posted lines read in that order and costed by one book
// from the start, against what the store holds (line costs, revalued price adjustments, stock
// rows with their latest incoming line). And what must hold of any books: a stock at 0 worth 0,
// one above 0 worth a unit cost within what came into it, no line going out at a negative cost.
#include "core/books/BookPosting.h"
#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QMap>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>

namespace kalmor::test {

inline bool nearCent(double a, double b) { return std::abs(a - b) < 0.005 + 1e-9; }

// What differs from the books posted afresh; empty when they agree. With `only`, of those goods;
// with `slack`, differences up to that much left aside (costs carried round that cannot settle
// to the cent).
inline QStringList FreshBooksDiffer(const QList<qint64> &only = {}, double slack = 0)
{
    QStringList wrong;
    bool ok = false;
    QMap<qint64, QList<books::PostedLine>> byGoods;
    for (const QSqlRecord &r : SqlRecords(u"SELECT %1 FROM DJL L WHERE L.SHXH IS NOT NULL ORDER BY L.SHXH, L.ID"_qs.arg(
                                              books::LineColumnsSql(u"L"_qs)),
                                          {}, &ok)) {
        const books::PostedLine l = books::ReadPostedLine(r);
        if (l.hpid != 0)
            byGoods[l.hpid] << l;
    }
    if (!ok)
        return {u"reading the lines failed"_qs};
    QMap<qint64, QHash<qint64, QSqlRecord>> stock;
    for (const QSqlRecord &r : SqlRecords(u"SELECT HPID, CKID, SL, JE, ZJLID FROM KC"_qs))
        stock[r.value(0).toLongLong()].insert(r.value(1).toLongLong(), r);
    QList<qint64> goods = byGoods.keys();
    for (const qint64 g : stock.keys())
        if (!goods.contains(g))
            goods << g;
    for (const qint64 g : std::as_const(goods)) {
        if (!only.isEmpty() && !only.contains(g))
            continue;
        QList<BookLine> lines;
        QHash<qint64, const books::PostedLine *> byId;
        const QList<books::PostedLine> &posted = byGoods[g];
        for (const books::PostedLine &l : posted) {
            lines << l.book;
            byId.insert(l.book.id, &l);
        }
        BookStart start;
        for (const QSqlRecord &r : stock.value(g)) {
            const qint64 ckid = r.value(1).toLongLong();
            start.rows.insert(ckid, BookRow{});
            // Before the first posting every row held nothing: the rows hold exactly what the
            // posted lines moved.
            const BookRow at = RowBefore(BookRow{Num(r.value(2)), Num(r.value(3))}, ckid, lines);
            if (!nearCent(at.q, 0) || std::abs(at.v) > slack + 1e-6)
                wrong << u"goods %1 warehouse %2: the row holds %3 worth %4 beyond what its lines moved"_qs.arg(g)
                             .arg(ckid).arg(at.q).arg(at.v);
        }
        const BookOutcome o = RunBook(lines, start);
        for (auto it = o.costs.cbegin(); it != o.costs.cend(); ++it)
            if (Round2(it.value()) != Round2(byId.value(it.key())->book.cost) && (slack == 0 || std::abs(byId.value(it.key())->book.cost - it.value()) > slack + 0.005 + 1e-9))
                wrong << u"goods %1 line %2: cost %3, posted afresh %4"_qs.arg(g).arg(it.key())
                             .arg(byId.value(it.key())->book.cost).arg(it.value());
        if (!wrong.isEmpty() && qEnvironmentVariableIsSet("KALMOR_TRACE"))  // TRACE
            for (const BookLine &l : std::as_const(lines))
                qWarning().noquote() << u"  p%1 #%2 c%3 w%4>%5 n%6 cost%7 fresh%8 var%9"_qs.arg(l.place).arg(l.id).arg(l.djlb).arg(l.ckid).arg(l.ckid2).arg(l.base).arg(l.cost).arg(o.costs.value(l.id, l.cost)).arg(l.variance);
        if (!wrong.isEmpty() && qEnvironmentVariableIsSet("KALMOR_TRACE"))  // TRACE
            for (const QSqlRecord &r : stock.value(g))
                qWarning() << "  KC" << r.value(1) << r.value(2) << r.value(3) << r.value(4);
        for (auto it = o.adjustments.cbegin(); it != o.adjustments.cend(); ++it) {
            const BookLine &l = byId.value(it.key())->book;
            if (!nearCent(l.oldValue, it->je) || !nearCent(l.newValue, it->zhje))
                wrong << u"goods %1 price adjustment line %2: %3 -> %4, posted afresh %5 -> %6"_qs.arg(g).arg(it.key())
                             .arg(l.oldValue).arg(l.newValue).arg(it->je).arg(it->zhje);
        }
        for (auto it = o.variances.cbegin(); it != o.variances.cend(); ++it)
            if (Round2(it.value()) != Round2(byId.value(it.key())->book.variance))
                wrong << u"goods %1 line %2: variance %3, posted afresh %4"_qs.arg(g).arg(it.key())
                             .arg(byId.value(it.key())->book.variance).arg(it.value());
        for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it) {
            const QSqlRecord r = stock.value(g).value(it.key());
            const double q = Num(r.value(2)), v = Num(r.value(3));
            if (std::abs(q - it->q) > 1e-6 || std::abs(v - it->v) > slack + 1e-6)
                wrong << u"goods %1 warehouse %2: %3 worth %4, posted afresh %5 worth %6"_qs.arg(g).arg(it.key()).arg(q)
                             .arg(v).arg(it->q).arg(it->v);
            const std::optional<BookLatest> latest = o.latest.value(it.key());
            if (r.value(4).toLongLong() != (latest ? latest->line : 0))
                wrong << u"goods %1 warehouse %2: latest incoming line %3, posted afresh %4"_qs.arg(g).arg(it.key())
                             .arg(r.value(4).toLongLong()).arg(latest ? latest->line : 0);
        }
        if (!wrong.isEmpty() && qEnvironmentVariableIsSet("KALMOR_TRACE"))  // TRACE
            for (const BookLine &l : std::as_const(lines))
                qWarning().noquote() << u"  p%1 #%2 c%3 w%4>%5 n%6 cost%7"_qs.arg(l.place).arg(l.id).arg(l.djlb).arg(l.ckid).arg(l.ckid2).arg(l.base).arg(l.cost);
    }
    return wrong;
}

// What must hold of any books, whatever was posted, corrected or taken back. With `only`, of those
// goods.
inline QStringList BookPropertiesBroken(const QList<qint64> &only = {})
{
    QStringList wrong;
    // With KALMOR_TRACE, the posted lines of goods found wrong.
    const auto traceGoods = [](qint64 hpid) {
        if (!qEnvironmentVariableIsSet("KALMOR_TRACE"))
            return;
        for (const QSqlRecord &r : SqlRecords(u"SELECT %1 FROM DJL L WHERE L.SHXH IS NOT NULL AND L.HPID=? ORDER BY L.SHXH, L.ID"_qs.arg(books::LineColumnsSql(u"L"_qs)), {hpid})) {
            const books::PostedLine l = books::ReadPostedLine(r);
            qWarning().noquote() << u"  p%1 #%2 c%3 w%4>%5 n%6 cost%7 zhje%8 je%9"_qs.arg(l.book.place).arg(l.book.id).arg(l.book.djlb).arg(l.book.ckid).arg(l.book.ckid2).arg(l.book.base).arg(l.book.cost).arg(l.book.newValue).arg(l.book.oldValue);
        }
    };
    // Unit costs each row took in: its incoming lines' and the values its adjustments set.
    QHash<QPair<qint64, qint64>, QPair<double, double>> range;
    // Lines that took a share of each row, each rounded to the cent: what is left drifts from the
    // average by up to half a cent a line.
    QHash<QPair<qint64, qint64>, int> shares;
    const auto widen = [&](qint64 ckid, qint64 hpid, double unit) {
        const auto k = qMakePair(ckid, hpid);
        auto it = range.find(k);
        if (it == range.end())
            range.insert(k, qMakePair(unit, unit));
        else
            *it = qMakePair(std::min(it->first, unit), std::max(it->second, unit));
    };
    for (const QSqlRecord &r : SqlRecords(u"SELECT %1 FROM DJL L WHERE L.SHXH IS NOT NULL"_qs.arg(books::LineColumnsSql(u"L"_qs)))) {
        const books::PostedLine l = books::ReadPostedLine(r);
        const BookLine &b = l.book;
        if (!only.isEmpty() && !only.contains(l.hpid))
            continue;
        if (b.djlb == DJLB::PriceAdjust) {
            if (b.sl > 0)
                widen(b.ckid, l.hpid, b.newValue / b.sl);
            continue;
        }
        const BookSides s = SidesOf(b);
        if (s.in && s.n > 0)
            widen(s.in, l.hpid, std::abs(b.cost) / s.n);
        if (s.out)
            ++shares[qMakePair(s.out, l.hpid)];
        // Nothing goes out at a negative cost.
        if (s.out && b.base > 0 && b.cost < 0) {
            wrong << u"line %1 went out at %2"_qs.arg(b.id).arg(b.cost);
            traceGoods(l.hpid);
        }
    }
    for (const QSqlRecord &r : SqlRecords(u"SELECT CKID, HPID, SL, JE FROM KC"_qs)) {
        const qint64 ckid = r.value(0).toLongLong(), hpid = r.value(1).toLongLong();
        if (!only.isEmpty() && !only.contains(hpid))
            continue;
        const double q = Num(r.value(2)), v = Num(r.value(3));
        if (std::abs(q) < 1e-9 && std::abs(v) > 0.005 + 1e-9)
            wrong << u"goods %1 warehouse %2 holds nothing worth %3"_qs.arg(hpid).arg(ckid).arg(v);
        if (q > 1e-9) {
            const auto it = range.constFind(qMakePair(ckid, hpid));
            const double unit = v / q;
            const double drift = 0.01 + 0.005 * shares.value(qMakePair(ckid, hpid));
            if (it == range.constEnd() || v < q * it->first - drift || v > q * it->second + drift) {
                wrong << u"goods %1 warehouse %2: %3 worth %4 (%5 each), outside what came in"_qs.arg(hpid).arg(ckid).arg(q)
                             .arg(v).arg(unit);
                traceGoods(hpid);
            }
        }
    }
    return wrong;
}

}  // namespace kalmor::test
