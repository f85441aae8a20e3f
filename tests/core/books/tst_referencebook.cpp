// The reference of the costing rule on its own, no database: worked examples computed by hand,
// one line per document in the order given (place and ID its position), warehouses A, B, C.
//   "2 A 10 =100"     receipt of 10 into A costing 100 (own amount)
//   "9 A 15 ->B"      transfer of 15 from A to B
//   "6 A 2 of 4"      sales return of 2 into A from the sale of line 4
//   "~2 A 10 =120"    a receipt not audited (taken back): left out of the books
// Each line's expected cost is "cost" or "cost/variance" ("-" where it moves nothing); each row
// "A 5 60 3": warehouse, quantity, value, latest incoming line.
#include "ReferenceBook.h"

#include "core/db/Money.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

qint64 warehouse(const QString &name) { return name == u"A"_s ? 1 : name == u"B"_s ? 2 : 3; }
QString warehouseName(qint64 id) { return id == 1 ? u"A"_s : id == 2 ? u"B"_s : u"C"_s; }

// The lines the texts describe, those not audited left out.
QList<RefLine> parse(const QStringList &texts)
{
    QList<RefLine> out;
    for (int i = 0; i < texts.size(); ++i) {
        QStringList w = texts[i].split(u' ');
        if (w[0].startsWith(u'~'))
            continue;
        RefLine l;
        l.place = l.id = i + 1;
        l.hpid = 7;
        l.djlb = w[0].toInt();
        l.ckid = warehouse(w[1]);
        l.base = w[2].toDouble();
        for (int k = 3; k < w.size(); ++k) {
            if (w[k].startsWith(u'='))
                l.own = w[k].mid(1).toDouble();
            else if (w[k].startsWith(u"->"_s))
                l.ckid2 = warehouse(w[k].mid(2));
            else if (w[k] == u"of"_s)
                l.ydid = w[++k].toLongLong();
        }
        out << l;
    }
    return out;
}

// Every row equals its lines: a line coming in moves it by its cost less its variance, one going
// out by its cost.
void rowsEqualTheirLines(const QList<RefLine> &lines, const RefBooks &books)
{
    QMap<RowKey, QPair<double, double>> moved;
    for (const RefLine &l : lines) {
        const RefSides sides = RefSidesOf(l);
        const RefCost c = books.costs.value(l.id);
        const double s = l.base < 0 ? -1 : 1, n = std::abs(l.base);
        if (sides.out) {
            moved[RowKey(sides.out, l.hpid)].first -= n;
            moved[RowKey(sides.out, l.hpid)].second -= s * c.cost;
        }
        if (sides.in) {
            moved[RowKey(sides.in, l.hpid)].first += n;
            moved[RowKey(sides.in, l.hpid)].second += s * (c.cost - c.variance);
        }
    }
    for (auto it = books.rows.cbegin(); it != books.rows.cend(); ++it) {
        QCOMPARE(it->q, moved.value(it.key()).first);
        QCOMPARE(Round2(it->v), Round2(moved.value(it.key()).second));
    }
}

}  // namespace

class TestReferenceBook : public QObject {
    Q_OBJECT

private slots:
    void examples_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("costs");
        QTest::addColumn<QStringList>("rows");
        // 5 sold beyond the stock at the latest unit cost 10 (provisional 50); the next receipt
        // at 12 fills them: the sale costs again 100 + 5 x 12. The rest of the receipt stays.
        QTest::newRow("sale beyond the stock, costed again at its fill")
            << QStringList{u"2 A 10 =100"_s, u"5 A 15"_s, u"2 A 10 =120"_s, u"5 A 5"_s}
            << QStringList{u"100"_s, u"160"_s, u"120"_s, u"60"_s} << QStringList{u"A 0 0 3"_s};
        QTest::newRow("the filling receipt taken back: the sale provisional again")
            << QStringList{u"2 A 10 =100"_s, u"5 A 15"_s, u"~2 A 10 =120"_s}
            << QStringList{u"100"_s, u"150"_s, u"-"_s} << QStringList{u"A -5 -50 1"_s};
        // The transfer carried 150 into B; the receipt filling A's 5 short units at 12 where the
        // transfer took them at 10 has a variance of 10, and B keeps what it got.
        QTest::newRow("transfer beyond the stock filled later")
            << QStringList{u"2 A 10 =100"_s, u"9 A 15 ->B"_s, u"2 A 10 =120"_s}
            << QStringList{u"100"_s, u"150"_s, u"120/10"_s} << QStringList{u"A 5 60 3"_s, u"B 15 150 2"_s};
        QTest::newRow("the receipt filling the transfer taken back: no variance")
            << QStringList{u"2 A 10 =100"_s, u"9 A 15 ->B"_s, u"~2 A 10 =120"_s}
            << QStringList{u"100"_s, u"150"_s, u"-"_s} << QStringList{u"A -5 -50 1"_s, u"B 15 150 2"_s};
        // B sends 5 it does not hold at the latest unit cost anywhere (C's 10); A sends 10 of its
        // 7 to B at 80 + 3 x 10, filling B's 5 at 11 where they went at 10 (variance 5); the
        // receipt at 12 fills A's 3 (variance 6). A back at 0 is worth 0.
        QTest::newRow("two warehouses sending beyond the stock to each other")
            << QStringList{u"2 A 2 =30"_s, u"2 C 1 =10"_s, u"9 B 5 ->A"_s, u"9 A 10 ->B"_s, u"2 A 3 =36"_s}
            << QStringList{u"30"_s, u"10"_s, u"50"_s, u"110/5"_s, u"36/6"_s}
            << QStringList{u"A 0 0 5"_s, u"B 5 55 4"_s, u"C 1 10 2"_s};
        // 3 of the 4 short units filled at 12 (the sale 20 + 30 + 6), the fourth still at 10;
        // the next sale short at 12; the receipt at 14 fills both.
        QTest::newRow("a partial fill")
            << QStringList{u"2 A 2 =20"_s, u"5 A 6"_s, u"2 A 3 =36"_s, u"5 A 2"_s, u"2 A 5 =70"_s}
            << QStringList{u"20"_s, u"70"_s, u"36"_s, u"28"_s, u"70"_s} << QStringList{u"A 2 28 5"_s};
        QTest::newRow("a partial fill, the last receipt not audited")
            << QStringList{u"2 A 2 =20"_s, u"5 A 6"_s, u"2 A 3 =36"_s, u"5 A 2"_s, u"~2 A 5 =70"_s}
            << QStringList{u"20"_s, u"66"_s, u"36"_s, u"24"_s, u"-"_s} << QStringList{u"A -3 -34 3"_s};
        // Three parts of 3.33 filled by 7 units at 10: their shares of it rounded so that they add
        // up (1.43, 1.43, 1.43 of 4.29), the rest 5.71 for the 4 units left.
        QTest::newRow("one fill split over several parts")
            << QStringList{u"2 A 3 =10"_s, u"5 A 4"_s, u"5 A 1"_s, u"9 A 1 ->B"_s, u"2 A 7 =10"_s}
            << QStringList{u"10"_s, u"11.43"_s, u"1.43"_s, u"3.33"_s, u"10/-1.9"_s}
            << QStringList{u"A 4 5.71 5"_s, u"B 1 3.33 4"_s};
        // One part of 10 for 3 units filled a unit at a time: 3.33, 3.34 (3.335 away from zero)
        // and what is left, 3.33; the sale ends at 10 + 3 x 4 exactly.
        QTest::newRow("one part filled over several receipts")
            << QStringList{u"2 A 3 =10"_s, u"5 A 6"_s, u"2 A 1 =4"_s, u"2 A 1 =4"_s, u"2 A 1 =4"_s}
            << QStringList{u"10"_s, u"22"_s, u"4"_s, u"4"_s, u"4"_s} << QStringList{u"A 0 0 5"_s};
        // The return comes into A while it is short: at what its sale costs at that moment
        // (46 for 4: 11.5), filling the sale's last short unit (the sale again 47.5). The
        // receipt after it changes neither.
        QTest::newRow("sales return at its sale's cost as it stands")
            << QStringList{u"2 A 2 =20"_s, u"5 A 4"_s, u"2 A 1 =16"_s, u"6 A 2 of 2"_s, u"2 A 1 =30"_s}
            << QStringList{u"20"_s, u"47.5"_s, u"16"_s, u"23"_s, u"30"_s} << QStringList{u"A 2 41.5 5"_s};
        // Goods sent on before any came in go at 0; a warehouse that never received the goods
        // takes the latest unit cost anywhere (C's 9). The receipt into A fills the transfer's 4
        // at 10 where it took them at 0 (variance 40) and the sale's unit at 10 where it took it
        // at 9.
        QTest::newRow("out before anything came in")
            << QStringList{u"9 A 4 ->B"_s, u"2 C 2 =18"_s, u"5 A 1"_s, u"2 A 5 =50"_s}
            << QStringList{u"0"_s, u"18"_s, u"10"_s, u"50/40"_s}
            << QStringList{u"A 0 0 4"_s, u"B 4 0 1"_s, u"C 2 18 2"_s};
        // Negative quantities: a receipt of -2 goes out at the average, a sale of -1 comes back
        // in at the average (from the books), both signed like their lines.
        QTest::newRow("negative quantities")
            << QStringList{u"2 A 4 =40"_s, u"2 A -2 =-30"_s, u"5 A -1"_s, u"9 B -1 ->A"_s}
            << QStringList{u"40"_s, u"-20"_s, u"-10"_s, u"-10"_s} << QStringList{u"A 2 20 1"_s, u"B 1 10 0"_s};
    }
    void examples()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, costs);
        QFETCH(QStringList, rows);
        const QList<RefLine> in = parse(lines);
        const RefBooks books = PostReference(in);
        for (int i = 0; i < costs.size(); ++i) {
            const qint64 id = i + 1;
            if (costs[i] == u"-"_s) {
                QVERIFY2(!books.costs.contains(id), qPrintable(u"line %1 moved goods"_s.arg(id)));
                continue;
            }
            const QStringList cv = costs[i].split(u'/');
            const RefCost c = books.costs.value(id);
            QVERIFY2(books.costs.contains(id), qPrintable(u"line %1 moved nothing"_s.arg(id)));
            QCOMPARE(u"%1/%2"_s.arg(c.cost).arg(c.variance), u"%1/%2"_s.arg(cv[0].toDouble()).arg(cv.value(1).toDouble()));
        }
        QStringList got;
        for (auto it = books.rows.cbegin(); it != books.rows.cend(); ++it)
            got << u"%1 %2 %3 %4"_s.arg(warehouseName(it.key().first)).arg(it->q).arg(it->v).arg(it->latest);
        QCOMPARE(got, rows);
        rowsEqualTheirLines(in, books);
    }

    // A price adjustment revalues what its warehouse holds at its place: the typed unit value
    // times what is held where the quantity changed since it was typed, the typed value
    // otherwise; nothing where the warehouse holds nothing or is short.
    void priceAdjustment_data()
    {
        QTest::addColumn<double>("held");  // what A holds at the adjustment's place
        QTest::addColumn<double>("zhdj");  // < 0: null
        QTest::addColumn<double>("zhje");
        QTest::addColumn<double>("sl");
        QTest::addColumn<QString>("stored");  // applied SL DJ JE ZHJE
        QTest::addColumn<double>("saleCost");  // of 1 unit after it, beyond the stock at 0
        QTest::newRow("as typed") << 4.0 << 12.0 << 48.0 << 4.0 << u"1 4 10 40 48"_s << 12.0;
        QTest::newRow("quantity changed since: the unit value") << 4.0 << 12.0 << 60.0 << 5.0 << u"1 4 10 40 48"_s << 12.0;
        QTest::newRow("quantity changed, no unit value: the value") << 4.0 << -1.0 << 50.0 << 5.0 << u"1 4 10 40 50"_s << 12.5;
        QTest::newRow("nothing held") << 0.0 << 12.0 << 48.0 << 4.0 << u"0 4 0 48 48"_s << 10.0;
        QTest::newRow("short") << -2.0 << 12.0 << 48.0 << 4.0 << u"0 4 0 48 48"_s << 10.0;
    }
    void priceAdjustment()
    {
        QFETCH(double, held);
        QFETCH(double, zhdj);
        QFETCH(double, zhje);
        QFETCH(double, sl);
        QFETCH(QString, stored);
        QFETCH(double, saleCost);
        QStringList texts{u"2 A 4 =40"_s};
        if (held != 4)
            texts << u"5 A %1"_s.arg(4 - held);
        QList<RefLine> lines = parse(texts);
        RefLine adj;
        adj.place = adj.id = 10;
        adj.hpid = 7;
        adj.djlb = 10;
        adj.ckid = 1;
        adj.zhje = zhje;
        adj.sl = sl;
        if (zhdj >= 0)
            adj.zhdj = zhdj;
        lines << adj;
        RefLine sale = parse({u"5 A 1"_s}).first();
        sale.place = sale.id = 11;
        lines << sale;
        const RefBooks books = PostReference(lines);
        const RefAdjust a = books.adjustments.value(10);
        QCOMPARE(u"%1 %2 %3 %4 %5"_s.arg(int(a.applied)).arg(a.sl).arg(a.dj).arg(a.je).arg(a.zhje), stored);
        QCOMPARE(books.costs.value(11).cost, saleCost);
    }
};

QTEST_GUILESS_MAIN(TestReferenceBook)
#include "tst_referencebook.moc"
