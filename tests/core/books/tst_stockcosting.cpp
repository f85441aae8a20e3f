// The moving average through the store, on fixed data: sales beyond stock costed at what filled
// them, transfers into negative stock, purchase returns at another price, re-saves of audited
// documents at their place, corrections of earlier documents (the cases the shop found wrong),
// and un-audits in any order leaving the books as posted afresh and every row at nothing.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/access/Settings.h"
#include "core/books/StockPosting.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestStockCosting : public QObject, TwoWarehouses {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, box = 0, goods = 0;

    // "stock A": quantity and value of the warehouse's row, as text ("-5 -50").
    QString stockOf(qint64 ckid)
    {
        const Stock s = kc(ckid, goods);
        return u"%1 %2"_s.arg(s.sl).arg(s.je);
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
        Document d = makeDoc(djlb, partner(djlb), {l});
        const qint64 id = saveNew(d);
        if (out)
            *out = d;
        return id;
    }

    // The books agree with the books posted afresh, and what must hold of any books holds.
    void booksHold(const QString &when)
    {
        const QStringList fresh = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(fresh.isEmpty(), qPrintable(when + u": "_s + fresh.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(when + u": "_s + broken.join(u"; "_s)));
    }
    double costOf(qint64 docId) { return num(u"SELECT L.CBJE FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=?"_s, {docId}); }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        piece = addUnit(u"个"_s);
        box = addUnit(u"盒"_s);
        goods = addGoods(u"笔"_s, piece, box, 12);
        makeParties();
    }
    void cleanup() { db.drop(); }

    // Documents of one line each, applied in turn, the stock of A and B after each; then every
    // line's cost with all of them posted (a short part filled later is costed at what filled
    // it). Then they are un-audited in the order given, the books those of the documents left,
    // and back at nothing in the end.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<QStringList>("stock");  // "stock A | stock B" after each
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<QList<int>>("unauditOrder");
        // 5 sold beyond the stock at the latest receipt's 10, filled by the next receipt at 12.
        QTest::newRow("sale beyond stock, then a receipt at another price")
            << QStringList{u"2 A 10 piece @10"_s, u"5 A 15 piece @20"_s, u"2 A 10 piece @12"_s, u"5 A 5 piece @20"_s}
            << QStringList{u"10 100 | 0 0"_s, u"-5 -50 | 0 0"_s, u"5 60 | 0 0"_s, u"0 0 | 0 0"_s}
            << QList<double>{100, 160, 120, 60} << QList<int>{0, 2, 1, 3};
        // Sold before anything came in: at nothing, until the receipts fill it at their own cost
        // (28 at 63, 27 at 62); the next sale beyond stock takes the latest of them.
        QTest::newRow("sold before any receipt")
            << QStringList{u"5 A 55 piece @90"_s, u"2 A 28 piece @63"_s, u"2 A 29 piece @62"_s, u"5 A 31 piece @90"_s}
            << QStringList{u"-55 0 | 0 0"_s, u"-27 0 | 0 0"_s, u"2 124 | 0 0"_s, u"-29 -1798 | 0 0"_s}
            << QList<double>{3438, 1764, 1798, 1922} << QList<int>{3, 2, 1, 0};
        // A warehouse that never received the goods takes the latest receipt of another one.
        QTest::newRow("beyond stock where nothing came in: another warehouse's cost")
            << QStringList{u"2 B 10 piece @7"_s, u"5 A 2 piece @20"_s, u"13 A 1 box"_s}
            << QStringList{u"0 0 | 10 70"_s, u"-2 -14 | 10 70"_s, u"-14 -98 | 10 70"_s}
            << QList<double>{70, 14, 84} << QList<int>{0, 1, 2};
        // The transfer leaves A at its average 11.5 and fills B's shortage at that unit cost.
        QTest::newRow("transfer into negative stock")
            << QStringList{u"2 A 10 piece @10"_s, u"5 B 4 piece @20"_s, u"2 A 10 piece @13"_s, u"9 A 10 piece ->B"_s}
            << QStringList{u"10 100 | 0 0"_s, u"10 100 | -4 -40"_s, u"20 230 | -4 -40"_s, u"10 115 | 6 69"_s}
            << QList<double>{100, 46, 130, 115} << QList<int>{2, 0, 3, 1};
        // Lines at their own price into a stock below zero fill it, earliest units first: the
        // stock-out's 2 short units at 8 and at 6.
        QTest::newRow("other stock-out and stock-in across zero")
            << QStringList{u"7 A 4 piece @5"_s, u"8 A 6 piece"_s, u"14 A 1 piece @8"_s, u"7 A 3 piece @6"_s}
            << QStringList{u"4 20 | 0 0"_s, u"-2 -10 | 0 0"_s, u"-1 -5 | 0 0"_s, u"2 12 | 0 0"_s}
            << QList<double>{20, 34, 8, 18} << QList<int>{1, 3, 0, 2};
    }
    void sequences()
    {
        QFETCH(QStringList, docs);
        QFETCH(QStringList, stock);
        QFETCH(QList<double>, costs);
        QFETCH(QList<int>, unauditOrder);
        QList<qint64> ids;
        for (int i = 0; i < docs.size(); ++i) {
            const qint64 id = post(docs[i]);
            QVERIFY2(id > 0, qPrintable(docs[i]));
            ids << id;
            QCOMPARE(u"%1 | %2"_s.arg(stockOf(whA), stockOf(whB)), stock[i]);
            booksHold(docs[i]);
        }
        for (int i = 0; i < docs.size(); ++i)
            QCOMPARE(costOf(ids[i]), costs[i]);
        for (int i : unauditOrder) {
            QVERIFY(DocumentStore::unaudit(ids[i]).ok());
            booksHold(u"un-audited %1"_s.arg(i));
        }
        QCOMPARE(stockOf(whA), u"0 0"_s);
        QCOMPARE(stockOf(whB), u"0 0"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL AND CBCY<>0"_s), 0.0);
    }

    // The corrections a shop makes after later documents were audited, as it found them wrong.
    // Sold 100 before anything came in, then 1 received at 100: the sale costs 100 (the rest is
    // still short, at nothing). Taking the sale back leaves 1 worth 100, sold at 100.
    void saleBeforeItsGoodsTakenBack_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("un-audited") << false;
        QTest::newRow("deleted") << true;
    }
    void saleBeforeItsGoodsTakenBack()
    {
        QFETCH(bool, deleted);
        const qint64 sale = post(u"5 A 100 piece @150"_s);
        QCOMPARE(costOf(sale), 0.0);
        QVERIFY(post(u"2 A 1 piece @100"_s) > 0);
        QCOMPARE(costOf(sale), 100.0);
        QCOMPARE(stockOf(whA), u"-99 0"_s);
        QVERIFY((deleted ? DocumentStore::remove(sale) : DocumentStore::unaudit(sale)).ok());
        QCOMPARE(stockOf(whA), u"1 100"_s);
        QCOMPARE(costOf(post(u"5 A 1 piece @150"_s)), 100.0);
        booksHold(u"corrected"_s);
    }

    // Received 1 at 1, sold 101, received 1 at 100; the sale saved again with 10: it keeps its
    // place, 1 unit at 1 and the one unit filled at 100, the 8 still short at 1: 109.
    void saleSavedAgainBetweenReceipts()
    {
        QVERIFY(post(u"2 A 1 piece @1"_s) > 0);
        Document sale;
        const qint64 id = post(u"5 A 101 piece @30"_s, &sale);
        QVERIFY(post(u"2 A 1 piece @100"_s) > 0);
        QCOMPARE(costOf(id), 200.0);
        QCOMPARE(stockOf(whA), u"-99 -99"_s);
        std::optional<Document> stored = DocumentStore::load(id);
        QVERIFY(stored);
        stored->lines[0].SL = 10;
        stored->lines[0].JE = stored->lines[0].ZHJE = stored->lines[0].JSHJ = 300;
        QVERIFY(DocumentStore::save(*stored, true).ok());
        QCOMPARE(costOf(id), 109.0);
        QCOMPARE(stockOf(whA), u"-8 -8"_s);
        booksHold(u"saved again"_s);
    }

    // Received 10 at 10 and 10 at 20, sold 5, received 10 at 30; the first two taken back in
    // either order: the sale had nothing to come from but the last receipt, and costs 150; the
    // 5 left are worth 30 each.
    void earlierReceiptsTakenBack_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("first, then second") << QList<int>{0, 1};
        QTest::newRow("second, then first") << QList<int>{1, 0};
    }
    void earlierReceiptsTakenBack()
    {
        QFETCH(QList<int>, order);
        const QList<qint64> receipts{post(u"2 A 10 piece @10"_s), post(u"2 A 10 piece @20"_s)};
        const qint64 sale = post(u"5 A 5 piece @40"_s);
        QVERIFY(post(u"2 A 10 piece @30"_s) > 0);
        QCOMPARE(costOf(sale), 75.0);
        for (int i : order) {
            QVERIFY(DocumentStore::unaudit(receipts[i]).ok());
            booksHold(u"receipt %1 taken back"_s.arg(i));
        }
        QCOMPARE(costOf(sale), 150.0);
        QCOMPARE(stockOf(whA), u"5 150"_s);
    }

    // The order is that of audit, not of the document date: a receipt dated yesterday but audited
    // after a sale beyond stock fills it at its own cost, and is the latest incoming cost after.
    void dateIsNoOrder()
    {
        QVERIFY(post(u"2 A 1 piece @10"_s) > 0);
        const qint64 sale = post(u"5 A 3 piece @40"_s);
        QCOMPARE(costOf(sale), 30.0);
        DocLine l = goodsLine(2, goods, whA, 1, 50, piece);
        Document late = makeDoc(2, supplier, {l});
        late.header.DJRQ = QDate::currentDate().addDays(-1);
        QVERIFY(saveNew(late) > 0);
        QCOMPARE(costOf(sale), 70.0);
        QCOMPARE(GetLatestInCost(goods, whA), 50.0);
        QCOMPARE(costOf(post(u"5 A 1 piece @40"_s)), 50.0);
        booksHold(u"posted"_s);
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
            for (const QSqlRecord &r : SqlRecords(u"SELECT CKID, HPID, SL, JE, FSL, ZJLID FROM KC ORDER BY CKID, HPID"_s))
                out << u"%1/%2 %3 %4 %5 %6"_s.arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()).arg(Num(r.value(2)))
                           .arg(Num(r.value(3))).arg(Num(r.value(4))).arg(r.value(5).toLongLong());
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
        booksHold(u"un-audited"_s);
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
        // One of the 2 short units filled at 30 (the sale now 10 + 30 + 10), 1 still short at 10.
        QCOMPARE(stockOf(whA), u"-1 -10"_s);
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

    // Sale of 5 audited at the average 10, then 5 more bought at 20: saving the sale again keeps
    // its place before the second receipt, unchanged or not.
    void resaveKeepsUnchangedCosts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("stock");
        QTest::newRow("unchanged") << 5.0 << 50.0 << u"10 150"_s;
        // Costed at its place, before the second receipt: 6 of 10 worth 100.
        QTest::newRow("quantity changed") << 6.0 << 60.0 << u"9 140"_s;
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
        QVERIFY(ExecSQLText(u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX IX_KC_HPID_ZJRQ ON KC (HPID,ZJRQ,ZJLID)"_s));
        QVERIFY(OpenDatabase(CurrentConnection()));
        const QStringList names = TestDatabase::indexNames(u"KC"_s);
        QVERIFY2(names.contains(u"ix_kc_hpid"_s) && !names.contains(u"ix_kc_hpid_zjrq"_s), qPrintable(names.join(u' ')));
        QVERIFY(post(u"5 A 2 piece @50"_s) > 0);
        QCOMPARE(stockOf(whA), u"-2 -80"_s);
    }

    // A database of an older version kept, on a receipt that filled a shortage, the difference
    // between its amount and what the stock moved by (CBCY), and the sale beyond stock at its
    // provisional cost. Correcting the sale costs the receipt afresh: it brings its whole amount,
    // and the difference is gone.
    void olderVarianceTakenOnce()
    {
        QVERIFY(post(u"2 A 1 piece @10"_s) > 0);
        const qint64 sale = post(u"5 A 3 piece @50"_s);
        Document receipt;
        QVERIFY(post(u"2 A 2 piece @40"_s, &receipt) > 0);
        QCOMPARE(costOf(sale), 90.0);  // 10, then the 2 short filled at 40
        QCOMPARE(stockOf(whA), u"0 0"_s);
        // As the older version left it: the sale at 30, the receipt moving 20 of its 80.
        QVERIFY(ExecSQLText(u"UPDATE DJL SET CBJE=30 WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {sale}));
        QVERIFY(ExecSQLText(u"UPDATE DJL SET CBCY=60 WHERE ID=?"_s, {receipt.lines[0].ID}));
        QVERIFY(DocumentStore::unaudit(sale).ok());
        QCOMPARE(stockOf(whA), u"3 90"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL"_s), 0.0);
        booksHold(u"the sale un-audited"_s);
    }
};

QTEST_GUILESS_MAIN(TestStockCosting)
#include "tst_stockcosting.moc"
