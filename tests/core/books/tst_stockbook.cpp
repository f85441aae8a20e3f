// The pass over one goods item's lines on its own, without a database, against the reference of
// the costing rule (ReferenceBook.h): the whole book from the first line, and the pass as the
// posting runs it for one document, at the end of the order or corrected in the middle of it,
// starting where the rows it fills last stood at or above 0 with the stored books before that.
#include "ReferenceBook.h"

#include "core/books/StockBook.h"
#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/db/StockKinds.h"

#include <QtTest>

#include <random>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kGoods = 1;

RefLine refOf(const BookLine &l)
{
    RefLine r;
    r.place = l.place, r.id = l.id, r.djlb = l.djlb, r.hpid = kGoods, r.ckid = l.ckid, r.ckid2 = l.ckid2;
    r.base = l.base, r.own = l.cost, r.ydid = l.ydid, r.zhdj = l.newUnit, r.zhje = l.newValue, r.sl = l.sl;
    return r;
}

RefBooks referenceOf(const QList<BookLine> &lines)
{
    QList<RefLine> in;
    for (const BookLine &l : lines)
        in << refOf(l);
    return PostReference(in);
}

// The lines as the store holds them once the reference posted them: costs, variances and the
// price adjustments' values written back.
QList<BookLine> storedAs(QList<BookLine> lines, const RefBooks &books)
{
    for (BookLine &l : lines) {
        l.posted = true;
        if (const auto a = books.adjustments.constFind(l.id); a != books.adjustments.cend()) {
            l.oldValue = a->je, l.newValue = a->zhje;
            l.sl = l.base = l.typedBase = a->sl;
            continue;
        }
        const RefCost c = books.costs.value(l.id);
        l.variance = c.variance;
        if (StockKindOf(l.djlb).cost != StockCost::OwnAmount || !SidesOf(l).in)
            l.cost = c.cost;  // one coming in at its own amount keeps it
    }
    return lines;
}

// "ID place category out in base-units cost; ..." (in 0 where the line has no second warehouse).
QList<BookLine> linesOf(const QString &text)
{
    QList<BookLine> out;
    for (const QString &one : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = one.simplified().split(u' ');
        BookLine l;
        l.id = w[0].toLongLong();
        l.place = w[1].toLongLong();
        l.djlb = w[2].toInt();
        l.ckid = w[3].toLongLong();
        l.ckid2 = w[4].toLongLong();
        l.sl = l.base = l.typedBase = w[5].toDouble();
        l.cost = w[6].toDouble();
        l.posted = false;
        out << l;
    }
    std::stable_sort(out.begin(), out.end(), [](const BookLine &a, const BookLine &b) {
        return a.place != b.place ? a.place < b.place : a.id < b.id;
    });
    return out;
}

// A random book of one goods item over four warehouses: receipts, sales (beyond the stock now and
// then) and returns of them, stock-in and -out, loss and surplus, assembly, opening stock, price
// adjustments and many transfers beyond the stock; now and then two lines to a document.
QList<BookLine> randomBook(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    const auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const QList<int> kinds{2, 2, 5, 5, 5, 6, 7, 8, 9, 9, 9, 9, 10, 13, 14, 19, 1101, 1102};
    QList<BookLine> out;
    QList<qint64> sales;
    qint64 place = 0;
    for (int i = 0; i < count; ++i) {
        BookLine l;
        l.id = 1000 + rnd(0, 5) * 1000 + i;  // IDs not in the order of posting
        if (i == 0 || rnd(0, 3) > 0)
            ++place;
        l.place = place;
        l.djlb = kinds[rnd(0, int(kinds.size()) - 1)];
        l.ckid = rnd(1, 4);
        l.sl = rnd(1, 40) + (rnd(0, 4) == 0 ? 0.5 : 0);
        if (l.djlb == DJLB::Transfer)
            l.ckid2 = 1 + (l.ckid + rnd(0, 2)) % 4;
        if (l.djlb == DJLB::SalesReturn) {
            if (sales.isEmpty())
                l.djlb = DJLB::PurchaseReceipt;
            else
                l.ydid = sales[rnd(0, int(sales.size()) - 1)], l.sl = rnd(1, 5);
        }
        if (l.djlb == DJLB::PriceAdjust) {
            // Typed as its window takes it: a new unit value and the value it makes, or a new value.
            l.sl = rnd(0, 30);
            l.newValue = Round2(rnd(0, 3000) / 10.0);
            if (rnd(0, 1)) {
                l.newUnit = Round4(rnd(50, 2000) / 100.0);
                l.newValue = Round2(*l.newUnit * l.sl);
            }
        }
        if (rnd(0, 19) == 0 && l.djlb != DJLB::PriceAdjust && l.djlb != DJLB::SalesReturn)
            l.sl = -l.sl;  // a line of negative quantity goes the other way
        l.base = l.typedBase = l.sl;
        if (StockKindOf(l.djlb).cost == StockCost::OwnAmount)
            l.cost = Round2(std::abs(l.sl) * rnd(50, 3000) / 100.0) * (l.sl < 0 ? -1 : 1);
        l.posted = false;
        out << l;
        if (l.djlb == DJLB::Sale && l.sl > 0)
            sales << l.id;
    }
    std::stable_sort(out.begin(), out.end(), [](const BookLine &a, const BookLine &b) {
        return a.place != b.place ? a.place < b.place : a.id < b.id;
    });
    return out;
}

// Posts the lines at `place` as the store does, the stored books holding `stored` (every line
// before and after the place; those after it when `place` is corrected in the middle) and the
// stock rows `rows`; `removed`, the document's lines as they stood, already taken out of them.
// Returns the lines as they end and the rows.
struct Posted {
    QHash<qint64, double> costs, variances;
    ByWarehouse<BookRow> rows;
    bool asksEnough = true;  // the pass given only what it asks for (AsksOf) ends the same
};
Posted postAt(qint64 place, const QList<BookLine> &stored, ByWarehouse<BookRow> rows, const QList<BookLine> &added,
              const QList<BookLine> &removed)
{
    for (const BookLine &l : removed) {  // taken out
        const BookSides s = SidesOf(l);
        const double sign = l.base < 0 ? -1 : 1;
        if (StockKindOf(l.djlb).move == StockMove::Revalue)
            rows[l.ckid].v -= l.newValue - l.oldValue;
        if (s.out)
            rows[s.out].q += s.n, rows[s.out].v += sign * l.cost;
        if (s.in)
            rows[s.in].q -= s.n, rows[s.in].v -= sign * (l.cost - l.variance);
    }
    QList<BookLine> before, from;
    for (const BookLine &l : stored)
        (l.place < place ? before : from) << l;
    from += added;
    std::stable_sort(from.begin(), from.end(), [](const BookLine &a, const BookLine &b) {
        return a.place != b.place ? a.place < b.place : a.id < b.id;
    });
    // The rows below 0 at the place that a line from there on (or as it stood) comes into are
    // taken from where they last stood at or above 0.
    QSet<qint64> into;
    for (const QList<BookLine> *set : std::initializer_list<const QList<BookLine> *>{&from, &removed})
        for (const BookLine &l : *set)
            if (const qint64 in = SidesOf(l).in)
                into.insert(in);
    qint64 first = place;
    for (const qint64 ckid : into) {
        double q = RowBefore(rows.value(ckid), ckid, from).q;
        qint64 at = place;
        // Back a document at a time, each row as it stood before the document.
        for (qsizetype i = before.size() - 1; i >= 0 && Round4(q) < 0;) {
            at = before[i].place;
            for (; i >= 0 && before[i].place == at; --i) {
                const BookSides s = SidesOf(before[i]);
                q = Round4(q + (s.out == ckid ? s.n : 0) - (s.in == ckid ? s.n : 0));
            }
        }
        first = std::min(first, at);
    }
    QList<BookLine> lines, earlier;
    for (const BookLine &l : std::as_const(before))
        (l.place >= first ? lines : earlier) << l;
    lines += from;
    BookStart start;
    start.from = first;
    start.changedFrom = place;
    for (qint64 ckid = 1; ckid <= 4; ++ckid)
        start.rows.insert(ckid, RowBefore(rows.value(ckid), ckid, lines));
    // What came before the pass: the latest incoming line of every warehouse and of any, and the
    // unit cost of every sale.
    BookStart all = start;
    for (qint64 ckid = 0; ckid <= 4; ++ckid) {
        all.latestBefore.insert(ckid, std::nullopt);
        for (auto it = earlier.crbegin(); it != earlier.crend(); ++it) {
            const BookSides s = SidesOf(*it);
            if (CountsAsLatest(*it, s) && (ckid == 0 || s.in == ckid)) {
                all.latestBefore.insert(ckid, BookLatest::of(it->place, it->id, it->cost, s.n));
                break;
            }
        }
    }
    for (const BookLine &l : earlier)
        if (l.djlb == DJLB::Sale && l.base > 0)
            all.saleUnits.insert(l.id, l.cost / l.base);
    // Only what the pass asks for, as the posting reads it.
    const BookAsks asks = AsksOf(lines, start);
    bool any = false;
    for (auto it = asks.latest.cbegin(); it != asks.latest.cend(); ++it) {
        start.latestBefore.insert(it.key(), all.latestBefore.value(it.key()));
        any = any || (it.value() && !all.latestBefore.value(it.key()));
    }
    if (any)
        start.latestBefore.insert(0, all.latestBefore.value(0));
    for (const qint64 sale : asks.saleLines)
        if (all.saleUnits.contains(sale))
            start.saleUnits.insert(sale, all.saleUnits.value(sale));
    const BookOutcome given = RunBook(lines, all);
    const BookOutcome o = RunBook(lines, start);
    Posted p;
    for (const BookLine &l : stored)
        p.costs.insert(l.id, l.cost), p.variances.insert(l.id, l.variance);
    for (auto it = o.costs.cbegin(); it != o.costs.cend(); ++it)
        p.costs.insert(it.key(), it.value());
    for (auto it = o.variances.cbegin(); it != o.variances.cend(); ++it)
        p.variances.insert(it.key(), it.value());
    p.asksEnough = o.costs == given.costs && o.variances == given.variances && o.rows.keys() == given.rows.keys();
    for (auto it = o.rows.cbegin(); it != o.rows.cend() && p.asksEnough; ++it)
        p.asksEnough = it->q == given.rows.value(it.key()).q && it->v == given.rows.value(it.key()).v;
    // The rows move by what the lines move now beyond what they moved as stored.
    p.rows = rows;
    for (const BookLine &l : std::as_const(lines)) {
        const double sign = l.base < 0 ? -1 : 1;
        if (StockKindOf(l.djlb).move == StockMove::Revalue) {
            if (const auto a = o.adjustments.constFind(l.id); a != o.adjustments.cend())
                p.rows[l.ckid].v += (a->zhje - a->je) - (l.posted ? l.newValue - l.oldValue : 0);
            continue;
        }
        const BookSides s = SidesOf(l);
        const double c = p.costs.value(l.id, l.cost), v = p.variances.value(l.id, l.variance);
        if (s.out)
            p.rows[s.out].q -= l.posted ? 0 : s.n, p.rows[s.out].v -= sign * c - (l.posted ? sign * l.cost : 0);
        if (s.in)
            p.rows[s.in].q += l.posted ? 0 : s.n, p.rows[s.in].v += sign * (c - v) - (l.posted ? sign * (l.cost - l.variance) : 0);
    }
    return p;
}

ByWarehouse<BookRow> rowsOf(const RefBooks &books)
{
    ByWarehouse<BookRow> out;
    for (auto it = books.rows.cbegin(); it != books.rows.cend(); ++it)
        out.insert(it.key().first, BookRow{it->q, it->v});
    return out;
}

// What the pass gives that differs from the reference, over the lines the reference posted.
QStringList differences(const QList<BookLine> &lines, const Posted &p, const RefBooks &ref)
{
    QStringList out;
    for (const BookLine &l : lines) {
        if (StockKindOf(l.djlb).move == StockMove::Revalue || !SidesOf(l).any)
            continue;
        const RefCost c = ref.costs.value(l.id);
        if (Round2(p.costs.value(l.id)) != Round2(c.cost) || Round2(p.variances.value(l.id)) != Round2(c.variance))
            out << u"line %1 (place %2): %3/%4, the rule gives %5/%6"_s.arg(l.id).arg(l.place).arg(p.costs.value(l.id))
                       .arg(p.variances.value(l.id)).arg(c.cost).arg(c.variance);
    }
    for (auto it = ref.rows.cbegin(); it != ref.rows.cend(); ++it) {
        const BookRow r = p.rows.value(it.key().first);
        if (std::abs(r.q - it->q) > 1e-6 || std::abs(r.v - it->v) > 0.005)
            out << u"warehouse %1: %2 worth %3, the rule gives %4 worth %5"_s.arg(it.key().first).arg(r.q).arg(r.v)
                       .arg(it->q).arg(it->v);
    }
    return out;
}

QList<qint64> placesOf(const QList<BookLine> &lines)
{
    QList<qint64> out;
    for (const BookLine &l : lines)
        if (!out.contains(l.place))
            out << l.place;
    return out;
}

}  // namespace

class TestStockBook : public QObject {
    Q_OBJECT

    static void addBooks()
    {
        QTest::addColumn<QString>("text");  // empty: a random book of the seed
        QTest::addColumn<unsigned>("seed");
        // Rounds of transfers filling each other's shortages, as the random histories found them.
        QTest::newRow("a round giving back all but a thousandth")
            << u"26 27 9 4 2 1680 0; 69 30 8 3 0 240 0; 49 34 6 2 0 3 0; 79 35 9 2 3 168 0; 80 35 9 2 4 1680 0;"
             "64 37 19 2 0 3 18.51; 87 38 5 3 0 6 0; 93 40 2 3 0 48 8.41"_s << 0u;
        QTest::newRow("four transfers round three warehouses")
            << u"49 26 14 2 0 7 75.95; 25 32 5 4 0 72 0; 28 33 9 3 4 8 0; 29 33 9 2 3 132 0; 99 38 5 4 0 144 0;"
             "100 38 5 2 0 720 0; 133 48 9 3 4 1 0; 161 54 9 4 2 480 0; 115 57 14 4 0 1440 14.58;"
             "142 59 7 4 0 48 39.6; 143 59 7 2 0 480 23.17; 172 62 5 2 0 96 0; 183 65 13 3 0 2 0;"
             "184 66 2 4 0 144 91.85; 189 67 5 3 0 1 0; 192 69 13 3 0 48 0"_s << 0u;
        QTest::newRow("three transfers of one document beyond their stock")
            << u"38 35 8 2 0 54 0; 99 38 1101 2 0 360 0; 123 52 9 3 4 4.5 0; 124 52 9 3 2 420 0;"
             "125 52 9 2 3 480 0; 127 53 14 4 0 780 51.22; 129 55 14 2 0 2 12.06; 142 60 1102 2 0 720 35.52"_s << 0u;
        QTest::newRow("transfers hanging on each other")
            << u"58 20 2 4 0 2 38.12; 59 20 2 2 0 2 12.13; 75 28 3 2 0 1 0; 118 54 5 3 0 8 0; 71 55 2 3 0 108 92.88;"
             "72 55 2 3 0 99 58.3; 309 73 19 4 0 153 150.45; 191 76 5 4 0 36 0; 192 76 5 2 0 7 0; 239 85 2 3 0 99 26.73;"
             "249 87 9 2 4 4 0; 250 88 3 3 0 45 0; 262 89 14 4 0 144 48.32; 121 91 2 3 0 1.5 22.75;"
             "266 92 3 3 0 99 0; 134 93 9 4 2 54 0; 205 100 19 3 0 108 95.16; 293 101 5 4 0 9 0;"
             "303 104 1101 4 0 4 0; 278 105 5 4 0 9 0; 141 107 9 2 3 108 0; 142 107 9 4 2 1.5 0;"
             "143 107 9 2 4 54 0; 288 108 19 2 0 90 50.75; 317 111 5 4 0 4 0; 157 113 2 3 0 6 72.66;"
             "284 117 1102 3 0 6 31.54; 341 119 5 2 0 7 0; 291 121 7 2 0 144 111.6"_s << 0u;
        for (unsigned seed = 1; seed <= 300; ++seed)
            QTest::newRow(qPrintable(u"random book %1"_s.arg(seed))) << QString() << seed;
    }

private slots:
    // The whole book from its first line.
    void wholeBook_data() { addBooks(); }
    void wholeBook()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, seed);
        const QList<BookLine> lines = text.isEmpty() ? randomBook(seed, 60) : linesOf(text);
        const RefBooks ref = referenceOf(lines);
        BookStart start;
        start.from = start.changedFrom = lines.value(0).place;
        const BookOutcome o = RunBook(lines, start);
        Posted p{o.costs, o.variances, o.rows};
        const QStringList wrong = differences(lines, p, ref);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u"; "_s)));
    }

    // Each document posted at the end of the order, the books before it as the rule left them.
    void documentByDocument_data() { addBooks(); }
    void documentByDocument()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, seed);
        const QList<BookLine> lines = text.isEmpty() ? randomBook(seed, 60) : linesOf(text);
        for (const qint64 place : placesOf(lines)) {
            QList<BookLine> before, doc;
            for (const BookLine &l : std::as_const(lines))
                (l.place < place ? before : doc) << l;
            doc.erase(std::remove_if(doc.begin(), doc.end(), [&](const BookLine &l) { return l.place != place; }), doc.end());
            const RefBooks then = referenceOf(before), now = referenceOf(before + doc);
            const Posted p = postAt(place, storedAs(before, then), rowsOf(then), doc, {});
            const QStringList wrong = differences(before + doc, p, now);
            QVERIFY2(wrong.isEmpty(), qPrintable(u"posting place %1: "_s.arg(place) + wrong.mid(0, 5).join(u"; "_s)));
            QVERIFY2(p.asksEnough, qPrintable(u"posting place %1: "_s.arg(place) + u"the pass looked up more than it asked for"_s));
        }
    }

    // Each document taken out of the middle of the order (un-audited), the books before as the
    // rule left them with it, those after it costed again without it.
    void takenOutOfTheMiddle_data() { addBooks(); }
    void takenOutOfTheMiddle()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, seed);
        const QList<BookLine> lines = text.isEmpty() ? randomBook(seed, 60) : linesOf(text);
        const RefBooks all = referenceOf(lines);
        const QList<BookLine> stored = storedAs(lines, all);
        for (const qint64 place : placesOf(lines)) {
            QList<BookLine> rest, doc, left;
            for (const BookLine &l : stored)
                (l.place == place ? doc : rest) << l;
            for (const BookLine &l : std::as_const(lines))
                if (l.place != place)
                    left << l;
            const Posted p = postAt(place, rest, rowsOf(all), {}, doc);
            const QStringList wrong = differences(left, p, referenceOf(left));
            QVERIFY2(wrong.isEmpty(), qPrintable(u"taking out place %1: "_s.arg(place) + wrong.mid(0, 5).join(u"; "_s)));
            QVERIFY2(p.asksEnough, qPrintable(u"taking out place %1: "_s.arg(place) + u"the pass looked up more than it asked for"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestStockBook)
#include "tst_stockbook.moc"
