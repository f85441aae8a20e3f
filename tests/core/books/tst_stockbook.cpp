// The book of one goods item on its own, without a database: rounds of transfers filling each
// other's shortages, as the random histories found them, costed afresh from the first line. What
// must hold of any books: a warehouse holding nothing is worth nothing, one holding goods is worth
// them at a unit cost within those of the lines that came into it, and no line goes out below
// nothing.
#include "core/books/StockBook.h"
#include "core/db/DocTypes.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestStockBook : public QObject {
    Q_OBJECT

    // "ID place category out in base-units cost; ..." (in 0 where the line has no second
    // warehouse), every line as audited in that order and not costed yet.
    static StockBook bookOf(const QString &text)
    {
        StockBook b;
        for (const QString &one : text.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = one.simplified().split(u' ');
            BookLine l;
            l.id = w[0].toLongLong();
            l.place = l.doc = w[1].toLongLong();
            l.djlb = w[2].toInt();
            l.ckid = w[3].toLongLong();
            l.ckid2 = w[4].toLongLong();
            l.sl = l.base = l.typedBase = w[5].toDouble();
            l.cost = w[6].toDouble();
            l.posted = false;
            b.lines << l;
            for (const qint64 ckid : {l.ckid, l.ckid2})
                if (ckid != 0)
                    b.starts.insert(ckid, 0);
        }
        return b;
    }

    // Goods 3 of a random history: a round no cents settle and transfers hanging on it.
    static QString hangingOnARound()
    {
        return
            u"58 20 2 4 0 2 38.12; 59 20 2 2 0 2 12.13; 75 28 3 2 0 1 6.07; 118 54 5 3 0 8 0; 71 55 2 3 0 108 92.88;"
             "72 55 2 3 0 99 58.3; 309 73 19 4 0 153 150.45; 191 76 5 4 0 36 0; 192 76 5 2 0 7 0; 239 85 2 3 0 99 26.73;"
             "249 87 9 2 4 4 0; 250 88 3 3 0 45 25.83; 262 89 14 4 0 144 48.32; 121 91 2 3 0 1.5 22.75;"
             "266 92 3 3 0 99 65.33; 134 93 9 4 2 54 0; 205 100 19 3 0 108 95.16; 293 101 5 4 0 9 0;"
             "303 104 1101 4 0 4 0; 278 105 5 4 0 9 0; 141 107 9 2 3 108 0; 142 107 9 4 2 1.5 0;"
             "143 107 9 2 4 54 0; 288 108 19 2 0 90 50.75; 317 111 5 4 0 4 0; 157 113 2 3 0 6 72.66;"
             "284 117 1102 3 0 6 31.54; 341 119 5 2 0 7 0; 291 121 7 2 0 144 111.6"_s;
    }

private slots:
    void roundsSettle_data()
    {
        QTest::addColumn<QString>("lines");
        // Whether a set of cents settles the round: the books must then find it.
        QTest::addColumn<bool>("settles");
        // Two transfers filling each other's shortages, giving back all but a thousandth of what
        // they take, worth what an opening stock of three units brought: slopes read through
        // cents swung Newton's steps to and fro, and warehouse 4 was left holding nothing worth
        // 3.16.
        QTest::newRow("round giving back all but a thousandth")
            << u"26 27 9 4 2 1680 8530.02; 69 30 8 3 0 240 983.27; 49 34 6 2 0 3 15.23; 79 35 9 2 3 168 853;"
               "80 35 9 2 4 1680 8533.18; 64 37 19 2 0 3 18.51; 87 38 5 3 0 6 30.46; 93 40 2 3 0 48 8.41"_s
            << true;
        // Four transfers round three warehouses that the sets of cents left a cent from settling:
        // a search that ended 1.25 off was kept, and warehouse 3 was worth 5 cents more than
        // anything that came into it.
        QTest::newRow("round a cent from settling")
            << u"49 26 14 2 0 7 75.95; 25 32 5 4 0 72 0; 28 33 9 3 4 8 0; 29 33 9 2 3 132 0; 99 38 5 4 0 144 0;"
               "100 38 5 2 0 720 0; 133 48 9 3 4 1 0; 161 54 9 4 2 480 0; 115 57 14 4 0 1440 14.58;"
               "142 59 7 4 0 48 39.6; 143 59 7 2 0 480 23.17; 172 62 5 2 0 96 0; 183 65 13 3 0 2 0;"
               "184 66 2 4 0 144 91.85; 189 67 5 3 0 1 0; 192 69 13 3 0 48 0"_s
            << false;
        // Five transfers round three warehouses that the passes did not settle, the cent they left
        // kept in warehouse 2, where the last of their shortages was filled: it came back to
        // nothing worth a cent. A set of cents does settle them, found as in the rows below.
        QTest::newRow("round leaving a cent where it comes back to nothing")
            << u"27 16 8 2 0 33 95.72; 28 16 8 3 0 4 13.2; 52 21 19 2 0 7 20.1; 53 21 19 3 0 6 19.8;"
               "78 28 5 3 0 24 67.08; 14 33 9 2 3 2 6.15; 15 33 9 3 2 6 14.16; 112 39 9 2 3 6 18.44;"
               "61 43 9 4 2 33 101.41; 62 43 9 2 3 4 12.29; 99 43 9 2 4 5 55.54; 117 45 7 4 0 36 58.98;"
               "84 46 1102 2 0 4 52.48; 144 49 5 4 0 18 29.49; 46 52 8 3 0 24 56.64; 47 52 8 3 0 18 49.61;"
               "137 54 2 3 0 48 113.28"_s
            << true;
        // Three transfers of one document beyond their stock, the first of 4.5 units pricing the
        // next (the latest goods to come in), so that a cent on it moves the one of 420 units by
        // 93 cents. Newton's step took up the gap with a fraction of a cent on the first, which
        // rounding lost; the passes went round without settling, and warehouse 3 was left worth
        // 12 cents more than anything that came into it.
        QTest::newRow("round priced by a transfer of a few units")
            << u"38 35 8 2 0 54 0; 99 38 1101 2 0 360 0; 123 52 9 3 4 4.5 0; 124 52 9 3 2 420 0;"
               "125 52 9 2 3 480 0; 127 53 14 4 0 780 51.22; 129 55 14 2 0 2 12.06; 142 60 1102 2 0 720 35.52"_s
            << true;
        // The same with a transfer of half a unit: the passes ended 3 cents off, and warehouse 3
        // was left worth 3 cents less than what came into it.
        QTest::newRow("round priced by a transfer of half a unit")
            << u"43 3 5 4 0 6 0; 51 12 9 3 4 0.5 0; 64 15 9 3 4 7 0; 66 15 9 4 3 99 0; 72 17 9 3 2 6 0;"
               "76 19 1101 2 0 99 0; 80 20 1102 4 0 144 71.44"_s
            << true;
    }
    // A transfer beyond its stock whose fill hangs, through thousands of units, on what another
    // transfer beyond its stock was taken at: a pin moved by 100 moved it by less than a cent, so
    // the first was settled before the other, where its fill ended 6 cents from what it was
    // taken at. Transfer #102 goes out at 720 x 56.15 / 1200 = 33.69; transfer #99 back fills 4
    // of its units at 8.31 / 120 each, 0.28 for units worth 0.19: it costs 33.78.
    void setsSettledInTheOrderTheirCostsHang()
    {
        StockBook b = bookOf(
            u"30 20 2 3 0 240 10.27; 96 44 5 3 0 8 0.34; 65 51 19 2 0 960 27.56; "
               "155 63 19 2 0 96 73.72; 82 65 14 2 0 1920 108.48; 171 66 5 4 0 120 63.15; "
               "197 81 3 3 0 240 10.06; 204 83 2 4 0 5 61.35; 170 85 9 4 3 132 2.07; "
               "193 96 14 4 0 1320 20.68; 244 98 7 3 0 1200 56.15; 254 106 8 3 0 1440 82.78; "
               "255 106 8 2 0 96 6.77; 266 108 5 2 0 2.5 0.18; 283 115 5 4 0 480 7.52; "
               "162 116 5 4 0 36 0.56; 218 121 7 4 0 3 12.21; 159 122 5 2 0 3 0.21; "
               "257 135 9 4 2 48 1.79; 311 136 1101 2 0 4 0.28; 77 143 14 2 0 3 22.98; "
               "315 146 1102 2 0 1560 99.51; 211 147 7 4 0 24 8.76; 102 148 9 3 2 720 33.78; "
               "219 149 5 4 0 144 7.5; 99 150 9 2 3 120 8.31"_s);
        const BookOutcome o = b.run();
        QVERIFY(o.earlier.isEmpty());
        QCOMPARE(o.costs.value(99), 8.31);
        QCOMPARE(o.costs.value(102), 33.78);
    }
    // Posted one document at a time, as the store posts each audited at the end of the order,
    // the books must stand after every document as the whole book costed afresh from the first
    // line does, whichever document the posting one at a time starts from (those before it as
    // the whole book left them). Here transfer #249 beyond its stock in warehouse 2, filled by #134 from
    // warehouse 4, which holds #249's units, is a round that no cents settle; #141, beyond its
    // stock in warehouse 2 as well, is filled in part by #142 from warehouse 4, so that its cost
    // hangs on the round. Sought together with the round, #141 ended where the whole book's
    // search stopped, 68.65, and a book starting after the round (filling warehouse 2 with #291)
    // costed it at what its fills come to, 68.64: warehouses 2 and 3 were left a cent apart from
    // the books posted afresh.
    void postedDocumentByDocumentAsTheWholeBook_data()
    {
        QTest::addColumn<qint64>("first");
        QList<qint64> places;
        for (const BookLine &l : bookOf(hangingOnARound()).lines)
            if (!places.contains(l.place))
                places << l.place;
        for (const qint64 place : std::as_const(places))
            QTest::newRow(qPrintable(u"one by one from place %1"_s.arg(place))) << place;
    }
    void postedDocumentByDocumentAsTheWholeBook()
    {
        QFETCH(qint64, first);
        const QString text = hangingOnARound();
        const QList<BookLine> all = bookOf(text).lines;
        QHash<qint64, double> entered;  // each line's cost as written above
        for (const BookLine &l : all)
            entered.insert(l.id, l.cost);
        QList<BookLine> posted;      // as the store holds them: costs written so far
        ByWarehouse<BookRow> stock;  // and the stock rows
        qsizetype next = 0;
        {
            StockBook before = bookOf(text);
            before.lines.erase(std::remove_if(before.lines.begin(), before.lines.end(),
                                              [&](const BookLine &l) { return l.place >= first; }),
                               before.lines.end());
            const BookOutcome o = before.run();
            for (BookLine l : std::as_const(before.lines)) {
                l.cost = o.costs.value(l.id, l.cost);
                l.posted = true;
                posted << l;
            }
            stock = o.rows;
            next = posted.size();
        }
        while (next < all.size()) {
            const qint64 place = all[next].place;
            QList<BookLine> doc;
            for (; next < all.size() && all[next].place == place; ++next)
                doc << all[next];
            // The document at the end: its rows costed from its place, and from further back
            // where the book asks for it.
            StockBook b;
            b.from = place;
            for (const BookLine &l : std::as_const(doc))
                for (const qint64 ckid : {l.ckid, l.ckid2})
                    if (ckid != 0)
                        b.starts.insert(ckid, place);
            BookOutcome o;
            for (int round = 0; round < 8; ++round) {
                b.stock = stock;
                b.lines.clear();
                for (const BookLine &l : std::as_const(posted))
                    if (l.place >= b.from)
                        b.lines << l;
                b.lines << doc;
                const qint64 from = b.from;
                b.latestBefore = [&posted, from](qint64 ckid) -> std::optional<BookLatest> {
                    std::optional<BookLatest> latest;
                    for (const BookLine &l : std::as_const(posted))
                        if (l.place < from && l.sl > 0
                            && (ckid == 0 ? IncomingAny(l.djlb) : IncomingInto(l.djlb, l.ckid, l.ckid2, ckid)))
                            latest = BookLatest::of(l.place, l.id, l.cost, l.base, l.djlb);
                    return latest;
                };
                o = b.run();
                if (o.earlier.isEmpty())
                    break;
                // Walked back, as the posting does, to where the row last stood at or above 0.
                for (auto it = o.earlier.cbegin(); it != o.earlier.cend(); ++it) {
                    qint64 at = 0;
                    for (const BookLine &l : std::as_const(posted)) {
                        if (l.place >= it.value() || l.place == at)
                            continue;
                        double q = 0;  // the row before the document at l.place
                        for (const BookLine &m : std::as_const(posted)) {
                            const StockBook::Sides sides = StockBook::sidesOf(m);
                            if (m.place < l.place)
                                q += (sides.in == it.key() ? sides.n : 0) - (sides.out == it.key() ? sides.n : 0);
                        }
                        if (q >= 0)
                            at = l.place;
                    }
                    b.starts.insert(it.key(), at);
                    b.from = std::min(b.from, at);
                }
            }
            QVERIFY(o.earlier.isEmpty());
            for (BookLine l : std::as_const(doc)) {
                l.posted = true;
                posted << l;
            }
            for (BookLine &l : posted)
                l.cost = o.costs.value(l.id, l.cost);
            for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it)
                stock.insert(it.key(), *it);

            StockBook whole = bookOf(text);
            whole.lines.erase(std::remove_if(whole.lines.begin(), whole.lines.end(),
                                             [&](const BookLine &l) { return l.place > place; }),
                              whole.lines.end());
            const BookOutcome w = whole.run();
            for (const BookLine &l : std::as_const(posted))
                QVERIFY2(std::abs(l.cost - w.costs.value(l.id, entered.value(l.id))) < 0.005,
                         qPrintable(u"after place %1: line %2 costs %3, the whole book %4"_s.arg(place).arg(l.id).arg(l.cost).arg(
                             w.costs.value(l.id))));
            for (auto it = w.rows.cbegin(); it != w.rows.cend(); ++it)
                QVERIFY2(std::abs(stock.value(it.key()).v - it->v) < 0.005 && stock.value(it.key()).q == it->q,
                         qPrintable(u"after place %1: warehouse %2 worth %3, the whole book %4"_s.arg(place).arg(it.key()).arg(
                             stock.value(it.key()).v).arg(it->v)));
        }
    }
    void roundsSettle()
    {
        QFETCH(QString, lines);
        QFETCH(bool, settles);
        if (settles)
            QTest::failOnWarning(QRegularExpression(u"did not settle"_s));
        StockBook b = bookOf(lines);
        const BookOutcome o = b.run();
        QVERIFY(o.earlier.isEmpty());
        const auto costOf = [&](const BookLine &l) { return o.costs.value(l.id, l.cost); };
        // Every row is worth what its lines brought in less what they took out, at the costs
        // written: a cent moved off one row lands on a line and in the row that line went into.
        QMap<qint64, double> moved;
        for (const BookLine &l : std::as_const(b.lines)) {
            QVERIFY2(costOf(l) >= 0, qPrintable(u"line %1 costs %2"_s.arg(l.id).arg(costOf(l))));
            const StockBook::Sides s = StockBook::sidesOf(l);
            if (s.out)
                moved[s.out] -= costOf(l);
            if (s.in)
                moved[s.in] += costOf(l);
        }
        for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it)
            QVERIFY2(std::abs(it->v - moved.value(it.key())) < 0.005,
                     qPrintable(u"warehouse %1 worth %2, its lines moved %3"_s.arg(it.key()).arg(it->v).arg(moved.value(it.key()))));
        for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it) {
            const qint64 ckid = it.key();
            const BookRow &row = it.value();
            const QString where = u"warehouse %1: %2 worth %3"_s.arg(ckid).arg(row.q).arg(row.v);
            if (row.q == 0) {
                QVERIFY2(std::abs(row.v) < 0.005, qPrintable(where));
                continue;
            }
            if (row.q < 0)
                continue;
            double low = std::numeric_limits<double>::infinity(), high = 0;
            for (const BookLine &l : std::as_const(b.lines)) {
                if (StockBook::sidesOf(l).in != ckid || l.base <= 0)
                    continue;
                low = std::min(low, costOf(l) / l.base);
                high = std::max(high, costOf(l) / l.base);
            }
            // Each line's cost is rounded to the cent: half a cent on each of a few.
            QVERIFY2(row.v >= row.q * low - 0.035 && row.v <= row.q * high + 0.035,
                     qPrintable(u"%1, came in at %2 to %3 each"_s.arg(where).arg(low).arg(high)));
        }
    }
};

QTEST_GUILESS_MAIN(TestStockBook)
#include "tst_stockbook.moc"
