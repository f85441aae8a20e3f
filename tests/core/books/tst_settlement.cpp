// Settlement: header totals, tracking rows, payments and receipts settling documents, the
// amount check and the settled test.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/books/DocChecks.h"
#include "core/books/Settlement.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

// Posts small trade documents into a throwaway database, settles them with payments and receipts,
// and compares the header, tracking row, partner balance and refusal messages with figures worked
// out by hand. trade() and payment() build the documents; head() and track() read back what the
// store wrote, so most checks look at stored values and not at the Document in memory. Qt Test
// calls init() and cleanup() around every test function and data row, so each starts from an empty
// database with fresh basic records, and the member IDs hold only for that run.
class TestSettlement : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 unit = 0, goods = 0, wh = 0, supplier = 0, customer = 0;

    // A trade document of one line 10 x price with tax rate shl.
    qint64 trade(int djlb, double price, double shl, const QList<MoneyRow> &m = {}, bool audited = true)
    {
        // Categories from 4 up are traded with the customer and settle as 应收, those below with the
        // supplier as 应付. With price 100 and rate 13 the document totals 10 x 100 x 1.13 = 1130.
        const qint64 partner = djlb >= 4 ? customer : supplier;
        Document d = makeDoc(djlb, partner, {goodsLine(djlb, goods, wh, 10, price, unit, shl)}, m,
                             djlb >= 4 ? u"应收"_s : u"应付"_s);
        return saveNew(d, audited);
    }
    // Filled by position in track(), so the fields must keep the order of the columns in its
    // SELECT.
    struct Track {
        double je, yjsje, wjsje, bcjsje, ye;
    };
    // Reads the document's own tracking row, the one with no ZDBH; the lines of payments settling
    // it carry theirs. A missing row comes back as all -1, which keeps it apart from a row whose
    // amounts are 0.
    Track track(qint64 doc)
    {
        QSqlQuery q;
        OpenSQL(q, u"SELECT JE,YJSJE,WJSJE,BCJSJE,YE FROM DJL WHERE YDID=? AND ZDBH IS NULL"_s, {doc});
        if (!q.next())
            return {-1, -1, -1, -1, -1};
        return {Num(q.value(0)), Num(q.value(1)), Num(q.value(2)), Num(q.value(3)), Num(q.value(4))};
    }
    // The column name is put into the SQL text because a placeholder can stand only for a value.
    double head(qint64 doc, const char *col) { return num(u"SELECT %1 FROM DJ WHERE ID=?"_s.arg(QLatin1String(col)), {doc}); }
    // A payment (15) or receipt (16) settling the documents with the given amounts.
    Document payment(int djlb, const QList<QPair<qint64, double>> &settle, double paid, const QString &yy)
    {
        // The document starts without lines; AddSettlementSourceDocs makes them from the joined
        // IDs.
        Document p = makeDoc(djlb, djlb == 15 ? supplier : customer, {}, {money(paid)}, yy);
        QStringList ids;
        for (const auto &s : settle)
            ids << QString::number(s.first);
        AddSettlementSourceDocs(p, true, ids.join(u'|'));
        // Amounts are matched to lines by index. That needs distinct IDs in settle: a repeated ID
        // gets only one line, and the index would then run past the end.
        for (int i = 0; i < settle.size(); ++i)
            p.lines[i].BCJSJE = settle[i].second;
        return p;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        const Basics b = addBasics();
        unit = b.unit, goods = b.goods, wh = b.wh, supplier = b.supplier, customer = b.customer;
    }
    void cleanup() { db.drop(); }

    void totalsAndTrackingRow_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QList<double>>("header");  // JE, YJSJE, WJSJE, BCJSJE
        QTest::addColumn<QList<double>>("tracking");  // JE, YJSJE, WJSJE, BCJSJE, YE
        // The header counts the 300 paid on the document as settled. The tracking row leaves it
        // out of YJSJE and holds it in BCJSJE, so YE is 1130 - 300 = 830.
        QTest::newRow("1130 paid 300") << 2 << 300.0 << QList<double>{1130, 300, 830, 300}
                                       << QList<double>{1130, 0, 1130, 300, 830};
        // Paying 1500 on 1130 settles no more than the total: 1130 is settled and nothing stays
        // open.
        QTest::newRow("1130 paid 1500") << 2 << 1500.0 << QList<double>{1130, 1130, 0, 1130}
                                        << QList<double>{1130, 0, 1130, 1130, 0};
        // A return keeps positive amounts in its header, while its tracking row is negative.
        QTest::newRow("return 1130") << 3 << 0.0 << QList<double>{1130, 0, 1130, 0}
                                     << QList<double>{-1130, 0, -1130, 0, -1130};
        QTest::newRow("sale paid 130") << 5 << 130.0 << QList<double>{1130, 130, 1000, 130}
                                       << QList<double>{1130, 0, 1130, 130, 1000};
    }
    void totalsAndTrackingRow()
    {
        QFETCH(int, djlb);
        QFETCH(double, paid);
        QFETCH(QList<double>, header);
        QFETCH(QList<double>, tracking);
        // With nothing paid the document gets no money row at all, rather than one of 0.
        const qint64 id = trade(djlb, 100, 13, paid ? QList<MoneyRow>{money(paid)} : QList<MoneyRow>{});
        QVERIFY(id > 0);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<double>{head(id, "JE"), head(id, "YJSJE"), head(id, "WJSJE"), head(id, "BCJSJE")}), header);
        const Track t = track(id);
        QCOMPARE((QList<double>{t.je, t.yjsje, t.wjsje, t.bcjsje, t.ye}), tracking);
        QVERIFY(DocumentStore::unaudit(id).ok());
        const Track z = track(id);
        // Zeros, not the -1 of a missing row: un-auditing clears the tracking row but leaves it in
        // place.
        QCOMPARE((QList<double>{z.je, z.yjsje, z.wjsje, z.bcjsje, z.ye}), (QList<double>{0, 0, 0, 0, 0}));
        QVERIFY(DocumentStore::audit(id).ok());
        // Auditing again must fill that same row; a second one would count the document twice.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE YDID=? AND ZDBH IS NULL"_s, {id}), 1.0);
        QCOMPARE(track(id).je, tracking[0]);
    }

    void noPaymentTotals()
    {
        // 2 x 5 with 10% tax is 11. A document of this category without money counts as settled in
        // full, with nothing settled by itself.
        Document d = makeDoc(7, 0, {goodsLine(7, goods, wh, 2, 5, unit, 10)});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(d.header.JE, 11.0);
        QCOMPARE(d.header.YJSJE, 11.0);
        QCOMPARE(d.header.BCJSJE, 0.0);
    }

    // A payment settling 500 of a receipt and -50 of a return, paying 600 with 应付.
    void paymentSettlesReceiptAndReturn()
    {
        const qint64 rec = trade(2, 100, 0);            // 1000 open
        const qint64 ret = trade(3, 10, 0);             // 100 open
        const double before = balance(supplier).ysyf;  // 1000 - 100
        QCOMPARE(before, 900.0);
        Document p = payment(15, {{rec, 500}, {ret, -50}}, 600, u"应付"_s);
        QCOMPARE(p.lines[1].JE, -100.0);
        QCOMPARE(p.lines[1].WJSJE, -100.0);
        QVERIFY(!CheckSettlementAmounts(p).refused());
        const qint64 pid = saveNew(p);
        QVERIFY(pid > 0);
        // The header takes the 600 paid, not the 450 that the lines settle (500 - 50).
        QCOMPARE(p.header.JE, 600.0);
        QCOMPARE(head(rec, "YJSJE"), 500.0);
        QCOMPARE(head(rec, "WJSJE"), 500.0);
        QCOMPARE(head(ret, "YJSJE"), 50.0);
        QCOMPARE(head(ret, "WJSJE"), 50.0);
        QCOMPARE(track(rec).yjsje, 500.0);
        QCOMPARE(track(rec).ye, 500.0);
        QCOMPARE(track(ret).yjsje, -50.0);
        // Under 应付 the whole 600 comes off the payable, the 150 beyond the settled 450 included:
        // 900 becomes 300.
        QCOMPARE(balance(supplier).ysyf, before - 600);
        QVERIFY(DocHasSettlement(rec));
        QVERIFY(DocHasSettlement(ret));
        QVERIFY(DocumentStore::unaudit(pid).ok());
        QCOMPARE(head(rec, "WJSJE"), 1000.0);
        QCOMPARE(balance(supplier).ysyf, before);
        QVERIFY(DocHasSettlement(rec));  // the stored, unaudited payment still settles it
        QVERIFY(DocumentStore::remove(pid).ok());
        QVERIFY(!DocHasSettlement(rec));
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=?"_s, {p.header.ZDBH}), 0.0);
    }

    void advanceAndReceiptSide()
    {
        const qint64 sale = trade(5, 100, 0);  // customer owes 1000
        // Under 预收 only the 450 settled comes off what the customer owes, leaving 550; the other
        // 150 of the 600 goes to the advance balance.
        Document p = payment(16, {{sale, 450}}, 600, u"预收"_s);
        QVERIFY(saveNew(p) > 0);
        QCOMPARE(balance(customer).ysyf, 550.0);
        QCOMPARE(balance(customer).yusyf, 150.0);
        QVERIFY(DocHasSettlement(sale));
        // The other receipt's line of the same sale shows the sale's settled amount.
        Document q = payment(16, {{sale, 100}}, 100, u"应收"_s);
        QCOMPARE(q.lines[0].WJSJE, 550.0);
        QVERIFY(saveNew(q, false) > 0);
        QVERIFY(DocumentStore::audit(q.header.ID).ok());
        // The first receipt's line now shows the 100 settled by the other receipt, without its own
        // 450.
        QCOMPARE(num(u"SELECT YJSJE FROM DJL WHERE ZDBH=? AND YDID=?"_s, {p.header.ZDBH, sale}), 100.0);
    }

    // Lines of one payment on the same receipt (830 open) share its open amount.
    void amountCheck_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("message");
        QTest::newRow("within") << QList<double>{830} << QString();
        QTest::newRow("above the open amount") << QList<double>{900} << u"第1行本次结算金额[900]大于未结算金额[830]，不能继续。"_s;
        QTest::newRow("wrong sign") << QList<double>{-100} << u"第1行本次结算金额[-100]与未结算金额[830]的方向不一致，不能继续。"_s;
        QTest::newRow("two lines within") << QList<double>{600, 230} << QString();
        QTest::newRow("two lines above") << QList<double>{600, 600} << u"第2行本次结算金额[600]大于未结算金额[230]，不能继续。"_s;
    }
    void amountCheck()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QString, message);
        // 1130 less the 300 paid on the receipt leaves 830 open.
        const qint64 rec = trade(2, 100, 13, {money(300)});
        Document p = payment(15, {{rec, amounts[0]}}, 1000, u"预付"_s);
        for (double b : amounts.mid(1)) {
            // Copied by hand because AddSettlementSourceDocs would not add the same receipt twice.
            // For 600 and 600 the first line leaves 830 - 600 = 230, so the second is refused
            // against 230 and not 830.
            DocLine again = p.lines[0];
            again.BCJSJE = b;
            p.lines << again;
        }
        const Refusal r = CheckSettlementAmounts(p);
        QCOMPARE(r.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!r.asList);
    }

    void lineWithoutSourceIsRefused()
    {
        Document p = makeDoc(15, supplier, {DocLine()}, {money(10)}, u"应付"_s);
        QCOMPARE(CheckSettlementAmounts(p).messages, QStringList{u"第1行没有选择结算的单据，不能继续。"_s});
    }

    // Re-saving an audited payment may settle its own amount again; an unaudited one may not
    // count its stored amount back.
    void storedAmountCountsBackOnlyWhileAudited()
    {
        const qint64 rec = trade(2, 100, 0);  // 1000 open
        Document p = payment(15, {{rec, 1000}}, 1000, u"应付"_s);
        // Saved without audit, so the receipt stays open at 1000 and the next payment can still
        // settle 600 of it.
        QVERIFY(saveNew(p, false) > 0);
        Document other = payment(15, {{rec, 600}}, 600, u"应付"_s);
        QVERIFY(saveNew(other, true) > 0);  // 400 left open
        // The line was filled while 1000 was open; the refusal naming 400 shows that the check
        // goes by the present open amount, not by the one on the line.
        QVERIFY(CheckSettlementAmounts(p).refused());
        QCOMPARE(CheckSettlementAmounts(p).messages.first(), u"第1行本次结算金额[1000]大于未结算金额[400]，不能继续。"_s);
        other.lines[0].BCJSJE = 1000;
        QVERIFY(!CheckSettlementAmounts(other).refused());  // 400 + its own 600
    }

    void sourcesAreAddedOnce()
    {
        const qint64 a = trade(2, 1, 0), b = trade(2, 2, 0), c = trade(3, 1, 0);
        Document p = makeDoc(15, supplier, {});
        // The first ID stands twice in the text but yields one line.
        QVERIFY(AddSettlementSourceDocs(p, true, u"%1|%2|%1"_s.arg(a).arg(b)));
        QCOMPARE(p.lines.size(), 2);
        // With true the lines already there stay, and only the ID not yet among them is added; the
        // return comes in negative, 10 x 1 as -10.
        QVERIFY(AddSettlementSourceDocs(p, true, u"%1|%2"_s.arg(b).arg(c)));
        QCOMPARE(p.lines.size(), 3);
        QCOMPARE(p.lines[2].JE, -10.0);
        QCOMPARE(p.lines[2].SKLB, 2);
        // With false the earlier three lines are replaced, so just this one is left.
        QVERIFY(AddSettlementSourceDocs(p, false, QString::number(c)));
        QCOMPARE(p.lines.size(), 1);
        QCOMPARE(p.lines[0].YDID, c);
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
