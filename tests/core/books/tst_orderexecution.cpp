// Order execution and returns: SHSL/THSL, the quantity checks, the "built on" tests and the
// removal of a document's rows.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/books/DocChecks.h"
#include "core/books/OrderExecution.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

// Checks how received and returned quantities are booked back onto the lines they came from, and
// when a document is refused because of them. Each test starts in a fresh database holding one
// saved order line of quantity 10. Receipts and returns point at a source line through YDID;
// saving or auditing them moves SHSL or THSL, which the tests read straight from DJL. The quantity
// checks are then called on documents changed or built in memory, so a refused quantity is never
// stored. The last tests cover what a removal deletes and which blank fields make document lines
// invalid.
class TestOrderExecution : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 unit = 0, goods = 0, wh = 0, supplier = 0;
    Document order;

    // The column name is put into the text because SQL cannot bind an identifier as a parameter;
    // the ID is bound.
    double line(qint64 id, const char *col) { return num(u"SELECT %1 FROM DJL WHERE ID=?"_s.arg(QLatin1String(col)), {id}); }
    // YDID takes the ID of the source line, not of the source document, so the source must have
    // been saved first.
    DocLine from(int djlb, qint64 source, double qty)
    {
        DocLine l = goodsLine(djlb, goods, wh, qty, 1, unit);
        l.YDID = source;
        return l;
    }
    Document receipt(const QList<DocLine> &lines, bool audited = true)
    {
        Document d = makeDoc(2, supplier, lines, {}, u"应付"_s);
        // QVERIFY contains a plain return and does not compile in a function that returns a value.
        // qFail records the failure but does not stop the calling test.
        if (saveNew(d, audited) <= 0)
            QTest::qFail("the receipt could not be saved", __FILE__, __LINE__);
        return d;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        const Basics b = addBasics();
        unit = b.unit, goods = b.goods, wh = b.wh, supplier = b.supplier;
        order = makeDoc(1, supplier, {goodsLine(1, goods, wh, 10, 1, unit)});
        QVERIFY(saveNew(order) > 0);
    }
    void cleanup()
    {
        // Qt Test runs cleanup after a failed test as well, so the database is dropped either way.
        DocumentStore::clearChecks();
        db.drop();
    }

    void receiptExecutesTheOrder()
    {
        const qint64 src = order.lines[0].ID;
        Document r = receipt({from(2, src, 4)});
        QCOMPARE(line(src, "SHSL"), 4.0);
        QVERIFY(OrderHasReceipts(order.header.ID));
        // Un-auditing takes the 4 received back off the order line but leaves the receipt and its
        // YDID in place.
        QVERIFY(DocumentStore::unaudit(r.header.ID).ok());
        QCOMPARE(line(src, "SHSL"), 0.0);
        QVERIFY(OrderHasReceipts(order.header.ID));  // the unaudited receipt still points at it
    }

    void quantityAgainstOrder()
    {
        const qint64 src = order.lines[0].ID;
        Document r = receipt({from(2, src, 4)});
        r.lines[0].SL = 6;  // re-saving the audited receipt: open 10 - 4 + 4
        QVERIFY(!CheckQtyAgainstOrder(r).refused());
        // This document was never saved, so it has nothing of its own to count back. The 6 set
        // above exists in memory alone, so 10 - 4 = 6 is open and 7 is refused.
        Document second = makeDoc(2, supplier, {from(2, src, 7)});
        const Refusal refusal = CheckQtyAgainstOrder(second);
        QVERIFY(refusal.asList);
        QCOMPARE(refusal.messages, QStringList{u"第1行本次数量[7]大于可收货数量[6]，不能继续。"_s});
        // Two lines of one document on the same order line are added up.
        Document split = makeDoc(2, supplier, {from(2, src, 4), from(2, src, 3)});
        // The first line uses 4 of the open 6 and leaves 2, so the second line's 3 is refused
        // although it would fit by itself.
        QCOMPARE(CheckQtyAgainstOrder(split).messages, QStringList{u"第2行本次数量[3]大于可收货数量[2]，不能继续。"_s});
    }

    // The own stored quantity counts back only while the receipt is stored as audited.
    void unauditedReceiptCountsNothingBack()
    {
        const qint64 src = order.lines[0].ID;
        Document other = receipt({from(2, src, 6)});
        Document r = receipt({from(2, src, 4)}, false);
        r.lines[0].SL = 5;
        // The audited receipt of 6 leaves 10 - 6 = 4 open. If the unaudited 4 counted back, 8
        // would be open and 5 would pass.
        QCOMPARE(CheckQtyAgainstOrder(r).messages, QStringList{u"第1行本次数量[5]大于可收货数量[4]，不能继续。"_s});
        Q_UNUSED(other);
    }

    void orderNotBelowReceived()
    {
        const qint64 src = order.lines[0].ID;
        receipt({from(2, src, 4)});
        // Loaded again because the order kept by the fixture was filled before the receipt was
        // posted.
        Document o = *DocumentStore::load(order.header.ID);
        o.lines[0].SL = 3;
        QCOMPARE(CheckOrderQtyNotBelowReceived(o).messages, QStringList{u"第1行本次数量[3]小于收货数量[4]，不能继续。"_s});
        // The limit is inclusive: an order may be cut down to exactly the 4 received.
        o.lines[0].SL = 4;
        QVERIFY(!CheckOrderQtyNotBelowReceived(o).refused());
    }

    void returnsAndTheirChecks()
    {
        // This receipt is built on no order; its own line becomes the source of the returns.
        Document r = receipt({goodsLine(2, goods, wh, 5, 1, unit)});
        const qint64 src = r.lines[0].ID;
        Document ret = makeDoc(3, supplier, {from(3, src, 2)}, {}, u"应付"_s);
        QVERIFY(saveNew(ret, false) > 0);
        QVERIFY(DocHasReturns(r.header.ID));  // unaudited returns count too
        // The stored return already blocks as a document, yet its quantity reaches THSL with the
        // audit and not before.
        QCOMPARE(line(src, "THSL"), 0.0);
        QVERIFY(DocumentStore::audit(ret.header.ID).ok());
        QCOMPARE(line(src, "THSL"), 2.0);
        Document again = makeDoc(3, supplier, {from(3, src, 4)});
        const Refusal over = CheckReturnQtyAgainstSource(again);
        // A return over the limit is refused with asList off, where the order check above sets it.
        QVERIFY(!over.asList);
        // Of the 5 received 2 are returned, so 3 can still go back.
        QCOMPARE(over.messages, QStringList{u"第1行本次数量[4]大于可退数量[3]，不能继续。"_s});
        r.lines[0].SL = 1;
        QCOMPARE(CheckQtyNotBelowReturned(r).messages, QStringList{u"第1行本次数量[1]小于退货数量[2]，不能继续。"_s});
    }

    void deleteRemovesOnlyTheDocumentsRows()
    {
        Document sale = makeDoc(5, supplier, {goodsLine(5, goods, wh, 1, 1, unit)}, {money(1)}, u"应收"_s);
        QVERIFY(saveNew(sale) > 0);
        // A line of another document whose YDID happens to equal the sale's ID stays.
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH,DJLB,YDID) VALUES ('OTHER',2,?)"_s, {sale.header.ID}));
        QVERIFY(DocumentStore::remove(sale.header.ID).ok());
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=?"_s, {sale.header.ZDBH}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), 0.0);
        // Looks for rows of the sale left behind without a ZDBH. The OTHER row shares the YDID but
        // has its own ZDBH, so a removal going by YDID alone would wrongly take it.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE YDID=? AND ZDBH IS NULL"_s, {sale.header.ID}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH='OTHER'"_s), 1.0);
    }

    void validateDocLines_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("blank");  // 0 goods, 1 warehouse, 2 second warehouse, 3 quantity, 4 account, 5 amount, -1 none
        QTest::addColumn<QString>("message");  // named by the line, the second here
        QTest::newRow("receipt without quantity") << 2 << 3 << u"第2行：数量不能为空值!"_s;
        QTest::newRow("receipt without goods") << 2 << 0 << u"第2行：货品不能为空值!"_s;
        QTest::newRow("transfer without receiving warehouse") << 9 << 2 << u"第2行：调入仓库不能为空值!"_s;
        QTest::newRow("transfer without issuing warehouse") << 9 << 1 << u"第2行：调出仓库不能为空值!"_s;
        // An empty message means the lines must be accepted: category 10 may leave the quantity
        // blank.
        QTest::newRow("price adjustment without quantity") << 10 << 3 << QString();
        // Categories 1101 and 1102 blank the same field, CKID, but the message names it as the
        // issuing or the receiving warehouse.
        QTest::newRow("assembly out without warehouse") << 1101 << 1 << u"第2行：出库仓库不能为空值!"_s;
        QTest::newRow("assembly in without warehouse") << 1102 << 1 << u"第2行：入库仓库不能为空值!"_s;
        QTest::newRow("income without amount") << 17 << 5 << u"第2行：金额不能为空值!"_s;
        QTest::newRow("income without account") << 17 << 4 << u"第2行：会计科目不能为空值!"_s;
        QTest::newRow("expense without account") << 18 << 4 << u"第2行：会计科目不能为空值!"_s;
    }
    void validateDocLines()
    {
        QFETCH(int, category);
        QFETCH(int, blank);
        QFETCH(QString, message);
        // The valid line is given a second warehouse and an account in every category, so the
        // field blanked below is the sole reason for a refusal.
        DocLine good = goodsLine(category, goods, wh, 1, 1, unit);
        good.CKID2 = addWarehouse(u"W2"_s);  // a transfer moves between two warehouses
        good.KMID = 5;
        DocLine bad = good;
        switch (blank) {
        case 0: bad.HPID = 0; break;
        case 1: bad.CKID = 0; break;
        case 2: bad.CKID2 = 0; break;
        // Quantity and amount are blank when they hold no value at all, whereas an ID is blank at
        // 0.
        case 3: bad.SL.reset(); break;
        case 4: bad.KMID = 0; break;
        case 5: bad.JE.reset(); break;
        }
        // The valid line comes first and two faulty ones follow, which shows that checking passes
        // over good lines and stops at the first bad one.
        const Refusal r = ValidateDocLines({good, bad, bad}, category);
        QCOMPARE(r.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // The row counts from 0 and the message from 1, so row 1 is the line the message calls the
        // second.
        if (!message.isEmpty())
            QCOMPARE(r.row, 1);  // the first offending line only
        DocLine zero = good;
        zero.JE = 0;
        zero.SL = 0;
        QVERIFY(!ValidateDocLines({zero}, category).refused());  // a stored 0 passes
        // A document without lines is refused in every category of the table, including the one
        // that may omit the quantity.
        QCOMPARE(ValidateDocLines({}, category).messages, QStringList{u"表身必须录入数据,请检查!"_s});
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOrderExecution)
#include "tst_orderexecution.moc"
