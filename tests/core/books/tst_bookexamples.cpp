// Worked examples of the costing through the store, with negative stock allowed: each stored
// cost, variance and stock row asserted as a number, and after every action the books against
// the reference of the rule (BookCheck.h) and what must hold of any books. Then a round of
// transfers beyond the stock among three warehouses: every audit goes through, the receipt
// filling it too, and so does taking back the receipt that started it.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "core/access/Settings.h"
#include "core/db/Database.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestBookExamples : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, goods = 0, supplier = 0, customer = 0;
    QHash<QString, qint64> warehouses;  // A, B, C
    QList<Document> posted;             // the documents of a sequence, in the order given

    // One document of one line: "category warehouse quantity [@price | =amount] [->warehouse]
    // [of n]" (n: the line of the n-th document of the sequence, counted from 0, returned).
    qint64 post(const QString &text)
    {
        const QStringList w = text.split(u' ');
        const int djlb = w[0].toInt();
        const double sl = w[2].toDouble();
        double price = 20;
        std::optional<double> amount;
        qint64 to = 0, from = 0;
        for (int k = 3; k < w.size(); ++k) {
            if (w[k].startsWith(u"->"_s))
                to = warehouses.value(w[k].mid(2));
            else if (w[k].startsWith(u'@'))
                price = w[k].mid(1).toDouble();
            else if (w[k].startsWith(u'='))
                amount = w[k].mid(1).toDouble();
            else if (w[k] == u"of"_s)
                from = posted.value(w[++k].toInt()).lines.value(0).ID;
        }
        DocLine l = goodsLine(djlb, goods, warehouses.value(w[1]), sl, amount ? Round4(*amount / sl) : price, piece);
        if (amount)
            l.JE = l.ZHJE = l.JSHJ = l.CBJE = *amount;
        l.CKID2 = to;
        l.YDID = from;
        Document d = makeDoc(djlb, djlb <= 3 ? supplier : djlb <= 6 ? customer : 0, {l});
        const qint64 id = saveNew(d);
        posted << d;
        return id;
    }

    // "cost" or "cost/variance" of the document's line.
    static QString costOf(qint64 id)
    {
        const QSqlRecord r = SqlRecord(u"SELECT CBJE, CBCY FROM DJL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {id});
        return r.value(1).isNull() ? QString::number(Num(r.value(0))) : u"%1/%2"_s.arg(Num(r.value(0))).arg(Num(r.value(1)));
    }
    // "A 5 60": the warehouse's quantity and value.
    QString stockOf(const QString &name)
    {
        const Stock s = kc(warehouses.value(name), goods);
        return u"%1 %2 %3"_s.arg(name).arg(s.sl).arg(s.je);
    }
    QStringList stockOf(const QStringList &expected)
    {
        QStringList out;
        for (const QString &e : expected)
            out << stockOf(e.section(u' ', 0, 0));
        return out;
    }

    // The books are the reference's, and what must hold of any books holds.
    static void booksHold(const QString &when)
    {
        const QStringList differ = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(differ.isEmpty(), qPrintable(when + u": "_s + differ.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(when + u": "_s + broken.join(u"; "_s)));
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        QVERIFY(SaveSetting(u"FKC"_s, u"-1"_s));  // negative stock allowed
        piece = addUnit(u"个"_s);
        goods = addGoods(u"笔"_s, piece);
        supplier = addPartner(u"供应商"_s, 2);
        customer = addPartner(u"客户"_s, 1);
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
            warehouses.insert(name, addWarehouse(name));
        QVERIFY(goods > 0 && supplier > 0 && customer > 0);
    }
    void cleanup()
    {
        posted.clear();
        warehouses.clear();
        db.drop();
    }

    // Documents of one line each, audited in turn, the books checked after each; every line's
    // cost and the stock rows with all of them posted. Then one of them taken back (un-audited):
    // the books as though it had never been audited. "*": not asserted (the cost of a line
    // going out while its document is not audited is only an estimate).
    void sequences_data()
    {
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<QStringList>("costs");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<int>("takeBack");  // -1: none
        QTest::addColumn<QStringList>("costsAfter");
        QTest::addColumn<QStringList>("stockAfter");
        // 5 sold beyond the stock at the latest unit cost 10 (provisional 50), filled at 12 by
        // the next receipt: the sale costs 100 + 5 x 12. Taken back, the sale is provisional again.
        QTest::newRow("sale beyond the stock, costed again at its fill")
            << QStringList{u"2 A 10 @10"_s, u"5 A 15"_s, u"2 A 10 @12"_s} << QStringList{u"100"_s, u"160"_s, u"120"_s}
            << QStringList{u"A 5 60"_s} << 2 << QStringList{u"100"_s, u"150"_s, u"120"_s} << QStringList{u"A -5 -50"_s};
        // The transfer carried 150 into B at its place; the receipt fills A's 5 short units at 12
        // where the transfer took them at 10: its variance 10, B unchanged. Taken back: no variance.
        QTest::newRow("transfer beyond the stock filled later")
            << QStringList{u"2 A 10 @10"_s, u"9 A 15 ->B"_s, u"2 A 10 @12"_s}
            << QStringList{u"100"_s, u"150"_s, u"120/10"_s} << QStringList{u"A 5 60"_s, u"B 15 150"_s} << 2
            << QStringList{u"100"_s, u"150"_s, u"120"_s} << QStringList{u"A -5 -50"_s, u"B 15 150"_s};
        // B sends 5 it does not hold at C's 10, A sends 10 of its 7 to B at 80 + 3 x 10, filling
        // B's 5 at 11 where they went at 10 (variance 5); the receipt fills A's 3 at 12 (variance
        // 6). Taken back, A is short its 3 at their provisional 10.
        QTest::newRow("two warehouses sending beyond the stock to each other")
            << QStringList{u"2 A 2 @15"_s, u"2 C 1 @10"_s, u"9 B 5 ->A"_s, u"9 A 10 ->B"_s, u"2 A 3 @12"_s}
            << QStringList{u"30"_s, u"10"_s, u"50"_s, u"110/5"_s, u"36/6"_s} << QStringList{u"A 0 0"_s, u"B 5 55"_s, u"C 1 10"_s}
            << 4 << QStringList{u"30"_s, u"10"_s, u"50"_s, u"110/5"_s, u"36"_s}
            << QStringList{u"A -3 -30"_s, u"B 5 55"_s, u"C 1 10"_s};
        // 3 of 4 short units filled at 12, the fourth at 10 still, the next sale short at 12, the
        // last receipt (at 14) fills both. Without the receipt at 12, the last one fills the
        // first sale's 4 and one of the second's 2.
        QTest::newRow("a partial fill")
            << QStringList{u"2 A 2 @10"_s, u"5 A 6"_s, u"2 A 3 @12"_s, u"5 A 2"_s, u"2 A 5 @14"_s}
            << QStringList{u"20"_s, u"70"_s, u"36"_s, u"28"_s, u"70"_s} << QStringList{u"A 2 28"_s} << 2
            << QStringList{u"20"_s, u"76"_s, u"36"_s, u"24"_s, u"70"_s} << QStringList{u"A -1 -10"_s};
        // Three parts of 3.33 filled by 7 units for 10: 1.43 each of the 4.29 they take, 5.71 left
        // for the 4 units left; the transfer's difference is the receipt's variance.
        QTest::newRow("one fill split over several parts")
            << QStringList{u"2 A 3 =10"_s, u"5 A 4"_s, u"5 A 1"_s, u"9 A 1 ->B"_s, u"2 A 7 =10"_s}
            << QStringList{u"10"_s, u"11.43"_s, u"1.43"_s, u"3.33"_s, u"10/-1.9"_s}
            << QStringList{u"A 4 5.71"_s, u"B 1 3.33"_s} << -1 << QStringList() << QStringList();
        // One part of 10 for 3 units filled a unit at a time at 4: shares 3.33, 3.34, 3.33; the
        // sale ends at 10 + 3 x 4. Without the second receipt one unit stays short at 3.33.
        QTest::newRow("one part filled over several receipts")
            << QStringList{u"2 A 3 =10"_s, u"5 A 6"_s, u"2 A 1 @4"_s, u"2 A 1 @4"_s, u"2 A 1 @4"_s}
            << QStringList{u"10"_s, u"22"_s, u"4"_s, u"4"_s, u"4"_s} << QStringList{u"A 0 0"_s} << 3
            << QStringList{u"10"_s, u"21.33"_s, u"4"_s, u"4"_s, u"4"_s} << QStringList{u"A -1 -3.33"_s};
        // The return comes into A while it is short, at what its sale costs then (46 for 4),
        // filling the sale's last short unit; nothing after changes it.
        QTest::newRow("sales return at its sale's cost as it stands")
            << QStringList{u"2 A 2 @10"_s, u"5 A 4"_s, u"2 A 1 @16"_s, u"6 A 2 of 1"_s, u"2 A 1 @30"_s}
            << QStringList{u"20"_s, u"47.5"_s, u"16"_s, u"23"_s, u"30"_s} << QStringList{u"A 2 41.5"_s} << -1
            << QStringList() << QStringList();
    }
    void sequences()
    {
        QFETCH(QStringList, docs);
        QFETCH(QStringList, costs);
        QFETCH(QStringList, stock);
        QFETCH(int, takeBack);
        QFETCH(QStringList, costsAfter);
        QFETCH(QStringList, stockAfter);
        QList<qint64> ids;
        for (const QString &text : std::as_const(docs)) {
            ids << post(text);
            QVERIFY2(ids.last() > 0, qPrintable(text));
            booksHold(text);
        }
        for (int i = 0; i < docs.size(); ++i)
            QCOMPARE(costOf(ids[i]), costs[i]);
        QCOMPARE(stockOf(stock), stock);
        if (takeBack < 0)
            return;
        QVERIFY(DocumentStore::unaudit(ids[takeBack]).ok());
        booksHold(u"taken back"_s);
        for (int i = 0; i < docs.size(); ++i)
            if (costsAfter[i] != u"*"_s)
                QCOMPARE(costOf(ids[i]), costsAfter[i]);
        QCOMPARE(stockOf(stockAfter), stockAfter);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL AND SHXH IS NULL"_s), 0.0);
    }

    // A receipt of 5 at 10 into A, then transfers rotating B->C, C->A, A->B, each 10 beyond what
    // its source holds: each leaves its source short 10 at the latest unit cost, 10, and fills its
    // destination's shortage. Every audit goes through; so does the receipt filling B's shortage
    // at 12 (its variance 20), and taking back the first receipt: everything goes then at 0.
    void roundOfTransfers()
    {
        const qint64 first = post(u"2 A 5 @10"_s);
        QVERIFY(first > 0);
        const QStringList route{u"B"_s, u"C"_s, u"A"_s};
        for (int i = 0; i < 32; ++i) {
            const QString from = route[i % 3], to = route[(i + 1) % 3];
            const double held = std::max(0.0, kc(warehouses.value(from), goods).sl);
            const QString text = u"9 %1 %2 ->%3"_s.arg(from).arg(held + 10).arg(to);
            QVERIFY2(post(text) > 0, qPrintable(u"transfer %1: %2"_s.arg(i + 1).arg(text)));
            booksHold(text);
        }
        // The last went C->A: A holds 25, B and C are short 10 each, all at 10 a unit.
        QCOMPARE(stockOf(QStringList{u"A"_s, u"B"_s, u"C"_s}), (QStringList{u"A 25 250"_s, u"B -10 -100"_s, u"C -10 -100"_s}));
        const qint64 filling = post(u"2 B 20 @12"_s);
        QVERIFY(filling > 0);
        booksHold(u"the filling receipt"_s);
        QCOMPARE(costOf(filling), u"240/20"_s);
        QCOMPARE(stockOf(QStringList{u"B"_s}), QStringList{u"B 10 120"_s});
        QVERIFY(DocumentStore::unaudit(first).ok());
        booksHold(u"the first receipt taken back"_s);
        // Nothing came in before the round: it went at 0, and the receipt fills B's 10 at 12.
        QCOMPARE(stockOf(QStringList{u"A"_s, u"B"_s, u"C"_s}), (QStringList{u"A 20 0"_s, u"B 10 120"_s, u"C -10 0"_s}));
        QCOMPARE(costOf(filling), u"240/120"_s);
    }
};

QTEST_GUILESS_MAIN(TestBookExamples)
#include "tst_bookexamples.moc"
