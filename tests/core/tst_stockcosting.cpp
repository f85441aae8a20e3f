// The moving average through the store, on fixed data: sales beyond stock, receipts into negative
// stock, transfers between them, purchase returns at another price, re-saves of audited
// documents, and un-audits in any order restoring the stock exactly.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/Database.h"
#include "core/Settings.h"
#include "core/StockPosting.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestStockCosting : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, box = 0, goods = 0, whA = 0, whB = 0, supplier = 0, customer = 0;

    qint64 wh(const QString &name) const { return name == u"B"_s ? whB : whA; }

    // "stock A": quantity and value of the warehouse's row, as text ("-5 -50").
    QString stockOf(qint64 ckid)
    {
        const Stock s = kc(ckid, goods);
        return u"%1 %2"_s.arg(s.sl).arg(s.je);
    }

    // The stock's value is what the audited lines moved: each line's cost with its direction,
    // less its variance where it came in.
    double movedBy(qint64 ckid)
    {
        return num(u"SELECT COALESCE(SUM(CASE WHEN L.DJLB IN (2,6,7,14,19,1102) THEN L.CBJE - COALESCE(L.CBCY,0) "
                   "WHEN L.DJLB=9 AND L.CKID2=? THEN L.CBJE - COALESCE(L.CBCY,0) ELSE -L.CBJE END),0) "
                   "FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB BETWEEN 1 AND 19 "
                   "WHERE H.SH<>0 AND L.HPID=? AND (L.CKID=? OR (L.DJLB=9 AND L.CKID2=?)) AND L.DJLB NOT IN (1,4,10,12)"_s,
                   {ckid, goods, ckid, ckid});
    }

    // One document of one line: "category warehouse quantity unit @price [->warehouse]".
    qint64 post(const QString &text, Document *out = nullptr)
    {
        const QStringList w = text.split(u' ');
        const int djlb = w[0].toInt();
        double price = 0;
        qint64 to = 0;
        for (const QString &more : w.mid(4)) {
            if (more.startsWith(u"->"_s))
                to = wh(more.mid(2));
            else if (more.startsWith(u'@'))
                price = more.mid(1).toDouble();
        }
        DocLine l = goodsLine(djlb, goods, wh(w[1]), w[2].toDouble(), price, w[3] == u"box"_s ? box : piece);
        l.CKID2 = to;
        const qint64 partner = djlb <= 3 ? supplier : djlb <= 6 ? customer : 0;
        Document d = makeDoc(djlb, partner, {l});
        const qint64 id = saveNew(d);
        if (out)
            *out = d;
        return id;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        piece = addUnit(u"个"_s);
        box = addUnit(u"盒"_s);
        goods = addGoods(u"笔"_s, piece, box, 12);
        whA = addWarehouse(u"A"_s);
        whB = addWarehouse(u"B"_s);
        supplier = addPartner(u"供应商"_s, 2);
        customer = addPartner(u"客户"_s, 1);
    }
    void cleanup() { db.drop(); }

    // Documents of one line each, applied in turn; after each the line's cost and variance and
    // the stock of A and B. Then they are un-audited in the order given, the stock always the
    // sum of what the audited lines moved, and back at nothing in the end.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<QStringList>("expected");  // "cost variance | stock A | stock B"
        QTest::addColumn<QList<int>>("unauditOrder");
        QTest::newRow("sale beyond stock, then a receipt at another price")
            << QStringList{u"2 A 10 piece @10"_s, u"5 A 15 piece @20"_s, u"2 A 10 piece @12"_s, u"5 A 5 piece @20"_s}
            << QStringList{u"100 0 | 10 100 | 0 0"_s, u"150 0 | -5 -50 | 0 0"_s, u"120 10 | 5 60 | 0 0"_s,
                           u"60 0 | 0 0 | 0 0"_s}
            << QList<int>{0, 2, 1, 3};
        // Sold before anything came in: at nothing; the receipts fill the shortage at their own
        // unit cost and the next sale beyond stock takes the latest of them.
        QTest::newRow("sold before any receipt")
            << QStringList{u"5 A 55 piece @90"_s, u"2 A 28 piece @63"_s, u"2 A 29 piece @62"_s, u"5 A 31 piece @90"_s}
            << QStringList{u"0 0 | -55 0 | 0 0"_s, u"1764 3465 | -27 -1701 | 0 0"_s, u"1798 -27 | 2 124 | 0 0"_s,
                           u"1922 0 | -29 -1798 | 0 0"_s}
            << QList<int>{3, 2, 1, 0};
        // A warehouse that never received the goods takes the latest receipt of another one.
        QTest::newRow("beyond stock where nothing came in: another warehouse's cost")
            << QStringList{u"2 B 10 piece @7"_s, u"5 A 2 piece @20"_s, u"13 A 1 box"_s}
            << QStringList{u"70 0 | 0 0 | 10 70"_s, u"14 0 | -2 -14 | 10 70"_s, u"84 0 | -14 -98 | 10 70"_s}
            << QList<int>{0, 1, 2};
        // The transfer leaves A at its average and fills B's shortage at that unit cost.
        QTest::newRow("transfer into negative stock")
            << QStringList{u"2 A 10 piece @10"_s, u"5 B 4 piece @20"_s, u"2 A 10 piece @13"_s, u"9 A 10 piece ->B"_s}
            << QStringList{u"100 0 | 10 100 | 0 0"_s, u"40 0 | 10 100 | -4 -40"_s, u"130 0 | 20 230 | -4 -40"_s,
                           u"115 6 | 10 115 | 6 69"_s}
            << QList<int>{2, 0, 3, 1};
        // Lines at their own price into a stock below zero: the value follows the quantity at
        // their unit cost, the rest is their variance.
        QTest::newRow("other stock-out and stock-in across zero")
            << QStringList{u"7 A 4 piece @5"_s, u"8 A 6 piece"_s, u"14 A 1 piece @8"_s, u"7 A 3 piece @6"_s}
            << QStringList{u"20 0 | 4 20 | 0 0"_s, u"30 0 | -2 -10 | 0 0"_s, u"8 6 | -1 -8 | 0 0"_s,
                           u"18 -2 | 2 12 | 0 0"_s}
            << QList<int>{1, 3, 0, 2};
    }
    void sequences()
    {
        QFETCH(QStringList, docs);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, unauditOrder);
        QList<qint64> ids;
        for (int i = 0; i < docs.size(); ++i) {
            Document d;
            const qint64 id = post(docs[i], &d);
            QVERIFY2(id > 0, qPrintable(docs[i]));
            ids << id;
            const QSqlRecord line = SqlRecord(u"SELECT CBJE, COALESCE(CBCY,0) FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH});
            const QString got = u"%1 %2 | %3 | %4"_s.arg(Num(line.value(0))).arg(Num(line.value(1)))
                                    .arg(stockOf(whA), stockOf(whB));
            QCOMPARE(got, expected[i]);
            QCOMPARE(d.lines[0].CBJE, Num(line.value(0)));  // the saved document shows the stored cost
            QCOMPARE(kc(whA, goods).je, Round4(movedBy(whA)));
            QCOMPARE(kc(whB, goods).je, Round4(movedBy(whB)));
        }
        for (int i : unauditOrder) {
            QVERIFY(DocumentStore::unaudit(ids[i]).ok());
            QCOMPARE(kc(whA, goods).je, Round4(movedBy(whA)));
            QCOMPARE(kc(whB, goods).je, Round4(movedBy(whB)));
        }
        QCOMPARE(stockOf(whA), u"0 0"_s);
        QCOMPARE(stockOf(whB), u"0 0"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL AND CBCY<>0"_s), 0.0);
    }

    // Whatever a document of any category moved, its un-audit takes back exactly: here from a
    // warehouse below zero (so that lines coming in carry a variance) into one above it, every
    // stock row (quantity, value, secondary quantity, latest incoming line) as it was before.
    void unauditRestoresEveryCategory_data()
    {
        QTest::addColumn<int>("djlb");
        for (int djlb : {2, 3, 5, 6, 7, 8, 9, 11, 13, 14, 19})
            QTest::newRow(qPrintable(QString::number(djlb))) << djlb;
    }
    void unauditRestoresEveryCategory()
    {
        QFETCH(int, djlb);
        QVERIFY(post(u"2 B 4 piece @7"_s) > 0);   // B: 4 worth 28, the latest incoming at 7
        QVERIFY(post(u"5 A 5 piece @9"_s) > 0);   // A: -5 worth -35, beyond stock at B's 7
        QVERIFY(post(u"2 B 3 piece @11"_s) > 0);  // B: 7 worth 61
        auto rows = [] {
            QStringList out;
            for (const QSqlRecord &r : SqlRecords(u"SELECT CKID, HPID, SL, JE, FSL, ZJRQ, ZJLID FROM KC ORDER BY CKID, HPID"_s))
                out << u"%1/%2 %3 %4 %5 %6 %7"_s.arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()).arg(Num(r.value(2)))
                           .arg(Num(r.value(3))).arg(Num(r.value(4))).arg(r.value(5).toDate().toString(Qt::ISODate))
                           .arg(r.value(6).toLongLong());
            return out;
        };
        const QStringList before = rows();
        const qint64 set = addGoods(u"套装"_s, piece);
        const int lineDjlb = djlb == DJLB::Assembly ? int(DJLB::AssemblyOut) : djlb;
        // Into A (below zero) for lines coming in, out of B (above it) for lines going out, a
        // transfer from B into A.
        const bool in = StockSign(lineDjlb) > 0;
        DocLine l = goodsLine(lineDjlb, goods, in ? whA : whB, 8, 6, piece);
        l.FSL = 2;
        QList<DocLine> lines{l, goodsLine(lineDjlb, goods, in ? whA : whB, 1, 6, box)};
        for (DocLine &t : lines)
            t.CKID2 = djlb == DJLB::Transfer ? whA : 0;
        if (djlb == DJLB::Assembly)
            lines << goodsLine(DJLB::AssemblyIn, set, whA, 1, 50, piece);
        Document d = makeDoc(djlb, djlb <= 3 ? supplier : djlb <= 6 ? customer : 0, lines);
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QVERIFY(rows() != before);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QStringList after = rows();
        after.removeIf([&](const QString &r) { return r.startsWith(u"%1/%2 "_s.arg(whA).arg(set)); });  // emptied again
        QCOMPARE(after, before);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL AND ZDBH=?"_s, {d.header.ZDBH}), 0.0);
    }

    // The latest receipt is the fallback beyond stock; un-auditing it makes the one before it the
    // latest again, and auditing it anew makes it the latest once more.
    void unauditedReceiptIsNoLongerTheLatest()
    {
        QVERIFY(post(u"2 A 1 piece @10"_s) > 0);
        const qint64 later = post(u"2 A 1 piece @30"_s);
        QVERIFY(later > 0);
        QCOMPARE(GetLatestInCost(goods, whA), 30.0);
        QVERIFY(DocumentStore::unaudit(later).ok());
        QCOMPARE(GetLatestInCost(goods, whA), 10.0);
        QCOMPARE(post(u"5 A 3 piece @50"_s) > 0, true);
        QCOMPARE(stockOf(whA), u"-2 -20"_s);  // 1 at 10, 2 beyond at 10
        QVERIFY(DocumentStore::audit(later).ok());
        QCOMPARE(GetLatestInCost(goods, whA), 30.0);
        QCOMPARE(stockOf(whA), u"-1 -30"_s);  // the shortage of 2 filled at 30, 1 still short
    }

    // A purchase return leaves at what the stock is worth, whatever price it was typed at; the
    // payable falls by the return's total.
    void purchaseReturnAtAnotherPrice_data()
    {
        QTest::addColumn<double>("typed");
        QTest::newRow("typed above the cost") << 12.0;
        QTest::newRow("typed below the cost") << 8.0;
    }
    void purchaseReturnAtAnotherPrice()
    {
        QFETCH(double, typed);
        Document receipt;
        QVERIFY(post(u"2 A 10 piece @10"_s, &receipt) > 0);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 100.0);
        DocLine l = goodsLine(3, goods, whA, 10, typed, piece);
        l.YDID = receipt.lines[0].ID;
        Document ret = makeDoc(3, supplier, {l});
        const qint64 id = saveNew(ret);
        QVERIFY(id > 0);
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {ret.header.ZDBH}), 100.0);
        QCOMPARE(stockOf(whA), u"0 0"_s);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), Round4(100 - 10 * typed));
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(stockOf(whA), u"10 100"_s);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 100.0);
    }

    // Sale of 5 audited at the average 10, then 5 more bought at 20: saving the sale again
    // unchanged keeps its cost and the stock's value; a changed line is costed anew.
    void resaveKeepsUnchangedCosts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("stock");
        QTest::newRow("unchanged") << 5.0 << 50.0 << u"10 150"_s;
        // Taken back first: 15 worth 200, 6 of them 80.
        QTest::newRow("quantity changed") << 6.0 << 80.0 << u"9 120"_s;
    }
    void resaveKeepsUnchangedCosts()
    {
        QFETCH(double, quantity);
        QFETCH(double, cost);
        QFETCH(QString, stock);
        QVERIFY(post(u"2 A 10 piece @10"_s) > 0);
        Document sale;
        QVERIFY(post(u"5 A 5 piece @30"_s, &sale) > 0);
        QCOMPARE(sale.lines[0].CBJE, 50.0);
        QVERIFY(post(u"2 A 5 piece @20"_s) > 0);
        QCOMPARE(stockOf(whA), u"10 150"_s);
        sale.lines[0].SL = quantity;
        sale.lines[0].CBJE = 999;  // what a window sends does not count
        QVERIFY(DocumentStore::save(sale, true).ok());
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ID=?"_s, {sale.lines[0].ID}), cost);
        QCOMPARE(stockOf(whA), stock);
    }

    // Lines coming in at their price cost their discounted amount, whatever the caller sends.
    void incomingCostIsTheLinesOwn()
    {
        DocLine l = goodsLine(2, goods, whA, 10, 10, piece, 13, 0.9);
        l.CBJE = 1;
        Document d = makeDoc(2, supplier, {l});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(d.lines[0].CBJE, 90.0);
        QCOMPARE(stockOf(whA), u"10 90"_s);
    }

    // A database of the previous version keys its stock rows by goods and latest incoming date,
    // which every posting rewrote: opened now, it has the goods-only key in its place, and the
    // cost beyond stock still comes from another warehouse's latest receipt.
    void olderIndexIsReplaced()
    {
        QVERIFY(post(u"2 B 1 piece @40"_s) > 0);
        QVERIFY(ExecSQLText(u"DROP INDEX IX_KC_HPID"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX IX_KC_HPID_ZJRQ ON KC (HPID,ZJRQ,ZJLID)"_s));
        QVERIFY(OpenDatabase(CurrentConnection()));
        const QStringList names = TestDatabase::indexNames(u"KC"_s);
        QVERIFY2(names.contains(u"ix_kc_hpid"_s) && !names.contains(u"ix_kc_hpid_zjrq"_s), qPrintable(names.join(u' ')));
        QVERIFY(post(u"5 A 2 piece @50"_s) > 0);
        QCOMPARE(stockOf(whA), u"-2 -80"_s);
    }

    // An older database gets the new columns at start-up, the latest incoming line of each stock
    // row found from the audited documents.
    void olderDatabaseGetsTheColumns()
    {
        QVERIFY(post(u"2 A 1 piece @10"_s) > 0);
        QVERIFY(post(u"2 A 1 piece @30"_s) > 0);
        QVERIFY(post(u"9 A 1 piece ->B"_s) > 0);
        const QVariant latestA = SqlScalar(u"SELECT ZJLID FROM KC WHERE CKID=?"_s, {whA});
        const QVariant latestB = SqlScalar(u"SELECT ZJLID FROM KC WHERE CKID=?"_s, {whB});
        QVERIFY(!latestA.isNull() && !latestB.isNull());
        for (const QString &sql : {u"ALTER TABLE KC DROP COLUMN ZJLID"_s, u"ALTER TABLE KC DROP COLUMN ZJRQ"_s,
                                   u"ALTER TABLE DJL DROP COLUMN CBCY"_s})
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
        const ConnectionSettings cs = CurrentConnection();
        QVERIFY(OpenDatabase(cs));
        QCOMPARE(SqlScalar(u"SELECT ZJLID FROM KC WHERE CKID=?"_s, {whA}).toLongLong(), latestA.toLongLong());
        QCOMPARE(SqlScalar(u"SELECT ZJLID FROM KC WHERE CKID=?"_s, {whB}).toLongLong(), latestB.toLongLong());
        QCOMPARE(GetLatestInCost(goods, whA), 30.0);
        QVERIFY(post(u"5 A 3 piece @50"_s) > 0);
        QCOMPARE(stockOf(whA), u"-2 -60"_s);  // 1 worth 30 left after the average went, 2 beyond at 30
    }
};

QTEST_GUILESS_MAIN(TestStockCosting)
#include "tst_stockcosting.moc"
