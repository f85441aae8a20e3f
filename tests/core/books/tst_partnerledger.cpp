// Partner balances: trade documents, other income and expenses, order deposits, opening values.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/books/PartnerLedger.h"
#include "core/masters/MasterRecords.h"
#include "core/access/Rights.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

// Checks how saved documents move a partner's two balances, ysyf for what is owed and yusyf for
// advances. Most tests save a document, compare both figures with the expected ones, then un-audit
// or remove it and expect zero again. ysyf is positive when a customer owes or a supplier is owed,
// so the same kind of document can change sign with the partner. Opening values take another path:
// they are stored on the partner in WLDW and posted from there by the partner's ID.
class TestPartnerLedger : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 unit = 0, goods = 0, wh = 0, customer = 0, supplier = 0;

    // A document of one line of quantity 1 at the given price (tax 0) with the given money rows.
    qint64 post(int djlb, qint64 partner, double amount, const QList<MoneyRow> &m, const QString &yy = QString(),
                double shl = 0, double zk = 1)
    {
        // With quantity 1, no tax and discount 1, the document total equals the amount passed in.
        Document d = makeDoc(djlb, partner, {goodsLine(djlb, goods, wh, 1, amount, unit, shl, zk)}, m, yy);
        return saveNew(d);
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        const Basics b = addBasics();
        unit = b.unit, goods = b.goods, wh = b.wh, supplier = b.supplier, customer = b.customer;
        CurCZYID = 1;
    }
    void cleanup() { db.drop(); }

    void tradeDocuments_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("paid");  // money rows; an amount below 0 is a row on the advance subject
        QTest::addColumn<QString>("yy");
        QTest::addColumn<double>("ysyf");
        QTest::addColumn<double>("yusyf");
        QTest::newRow("receipt 1000 paid 300") << 2 << 1000.0 << QList<double>{300} << u"应付"_s << 700.0 << 0.0;
        // With 应付 the surplus stays in the debt: 1000 - 1200 = -200.
        QTest::newRow("receipt 1000 paid 1200 应付") << 2 << 1000.0 << QList<double>{1200} << u"应付"_s << -200.0 << 0.0;
        // With 预付 the same surplus of 200 becomes an advance and the debt closes at 0.
        QTest::newRow("receipt 1000 paid 1200 预付") << 2 << 1000.0 << QList<double>{1200} << u"预付"_s << 0.0 << 200.0;
        // Without either word the debt closes at 0 and the surplus of 200 goes to neither balance.
        QTest::newRow("receipt 1000 paid 1200 other") << 2 << 1000.0 << QList<double>{1200} << QString() << 0.0 << 0.0;
        // Both rows pay the sale, 400 - 100 - 50 = 250, but the 100 taken from the advance also
        // lowers yusyf, here below zero.
        QTest::newRow("sale 400, 100 from advance, 50 cash") << 5 << 400.0 << QList<double>{-100, 50} << u"应收"_s << 250.0 << -100.0;
        QTest::newRow("sales return 80") << 6 << 80.0 << QList<double>{} << u"应收"_s << -80.0 << 0.0;
        // A return runs the other way: it takes 200 off the debt and the 50 of money puts 50 back,
        // giving -150.
        QTest::newRow("purchase return 200 paid 50") << 3 << 200.0 << QList<double>{50} << u"应付"_s << -150.0 << 0.0;
        // Paid back as an advance, the 50 has the same effect on the debt and also raises yusyf,
        // the reverse of what a sale does with its advance row.
        QTest::newRow("purchase return 200, 50 back as advance") << 3 << 200.0 << QList<double>{-50} << u"应付"_s << -150.0 << 50.0;
        QTest::newRow("sales return 80, 30 back as advance") << 6 << 80.0 << QList<double>{-30} << u"应收"_s << -50.0 << 30.0;
    }
    void tradeDocuments()
    {
        QFETCH(int, djlb);
        QFETCH(double, amount);
        QFETCH(QList<double>, paid);
        QFETCH(QString, yy);
        QFETCH(double, ysyf);
        QFETCH(double, yusyf);
        const qint64 partner = (djlb == 5 || djlb == 6) ? customer : supplier;
        QList<MoneyRow> rows;
        // The sign merely picks the subject; the row itself gets a positive amount. For the sale,
        // -100 becomes 100 on subject 3, while receipts and purchase returns use 2.
        for (double p : paid)
            rows << (p < 0 ? money(-p, djlb >= 4 ? 3 : 2) : money(p));
        const qint64 id = post(djlb, partner, amount, rows, yy);
        QVERIFY(id > 0);
        QCOMPARE(balance(partner).ysyf, ysyf);
        QCOMPARE(balance(partner).yusyf, yusyf);
        // The reversal must undo both balances exactly, including an advance that had gone
        // negative.
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(balance(partner).ysyf, 0.0);
        QCOMPARE(balance(partner).yusyf, 0.0);
    }

    // What a partner owes rests on the document total with discount and tax: a line of
    // 10 x 10 with discount 0.9 and tax 13 charges 101.7, the header's JE.
    void discountAndTaxArePartOfTheCharge()
    {
        // 10 x 10 x 0.9 = 90, and 13 percent tax adds 11.7.
        Document d = makeDoc(5, customer, {goodsLine(5, goods, wh, 10, 10, unit, 13, 0.9)}, {}, u"应收"_s);
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(d.header.JE, 101.7);
        QCOMPARE(balance(customer).ysyf, 101.7);
    }

    void otherIncomeAndExpense_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("ysyf");
        // Each row charges 600 and settles 100 at once, so 500 stays open. Income raises what a
        // customer owes and lowers what is owed to a supplier; expenses do the opposite.
        QTest::newRow("income from a customer") << 17 << 1 << 500.0;
        QTest::newRow("income from a supplier") << 17 << 2 << -500.0;
        QTest::newRow("expense owed to a supplier") << 18 << 2 << 500.0;
        QTest::newRow("expense of a customer") << 18 << 1 << -500.0;
    }
    void otherIncomeAndExpense()
    {
        QFETCH(int, djlb);
        QFETCH(int, kind);
        QFETCH(double, ysyf);
        // These lines carry no goods, just an account and an amount, with a different account for
        // income and for expense.
        DocLine l;
        l.KMID = djlb == 17 ? 5 : 7;
        l.JE = 600;
        // The kind is used here to choose the partner and is not passed to the document, so the
        // ledger has to find the sign from the partner itself.
        const qint64 partner = kind == 1 ? customer : supplier;
        Document d = makeDoc(djlb, partner, {l}, {money(100)});
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QCOMPARE(balance(partner).ysyf, ysyf);
        QCOMPARE(balance(partner).yusyf, 0.0);
        // The document is removed while still audited, so the removal itself must take the posting
        // back.
        QVERIFY(DocumentStore::remove(id).ok());
        QCOMPARE(balance(partner).ysyf, 0.0);
    }

    void orderDeposit()
    {
        Document d = makeDoc(4, customer, {goodsLine(4, goods, wh, 1, 50, unit)}, {money(300)});
        const qint64 id = saveNew(d);
        // The whole 300 counts as an advance although the order is worth 50, and the order's value
        // creates no debt.
        QCOMPARE(balance(customer).yusyf, 300.0);
        QCOMPARE(balance(customer).ysyf, 0.0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(balance(customer).yusyf, 0.0);
    }

    void reversalWithoutRowCreatesNone()
    {
        Document d = makeDoc(2, supplier, {goodsLine(2, goods, wh, 1, 50, unit)}, {}, u"应付"_s);
        const qint64 id = saveNew(d, false);
        // The receipt was saved unaudited, so the supplier has no balance row yet. Posting with 0
        // must still succeed.
        QVERIFY(PostPartnerLedger(LoadHeader(id).value(), 0));
        // Tests for the row itself, since a row of zeros would give the same figures as no row.
        QVERIFY(!balance(supplier).exists);
    }

    // Whoever saves it (not only a window), a receipt without supplier is refused: nothing posts.
    void documentWithoutPartnerPostsNothing()
    {
        Document d = makeDoc(2, 0, {goodsLine(2, goods, wh, 1, 50, unit)}, {}, u"应付"_s);
        // Calls the store directly instead of the fixture's saving helper, because the status and
        // the refusal are examined.
        const StoreResult r = DocumentStore::save(d, true);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{u"供应商不能为空值"_s});
        QCOMPARE(num(u"SELECT COUNT(*) FROM WLDWZ"_s), 0.0);
        // The refusal comes before anything is written: neither a balance row nor the document
        // remains.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ"_s), 0.0);
    }

    void openingBalance()
    {
        QVERIFY(ExecSQLText(u"UPDATE WLDW SET QCYSYF=100, QCYUSYF=20 WHERE ID=?"_s, {customer}));
        QVERIFY(PostOpeningBalance(customer));
        QCOMPARE(balance(customer).ysyf, 100.0);
        QCOMPARE(balance(customer).yusyf, 20.0);
        // Editing: unpost with the old values, store the new ones, post again.
        QVERIFY(UnpostOpeningBalance(customer));
        QVERIFY(ExecSQLText(u"UPDATE WLDW SET QCYSYF=150 WHERE ID=?"_s, {customer}));
        QVERIFY(PostOpeningBalance(customer));
        QCOMPARE(balance(customer).ysyf, 150.0);
        // Posting twice must leave a single opening document of this category, carrying the new
        // amount.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=20 AND DWID=?"_s, {customer}), 1.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=20 AND DWID=?"_s, {customer}), 150.0);
        QCOMPARE(num(u"SELECT SH FROM DJ WHERE DJLB=21 AND DWID=?"_s, {customer}), 1.0);
        QCOMPARE(SqlScalar(u"SELECT DJRQ FROM DJ WHERE DJLB=20 AND DWID=?"_s, {customer}).toDate(), QDate::currentDate());
        // The number ends in 0001 even after the second posting, so replacing the document does
        // not use up a further number.
        QCOMPARE(SqlScalar(u"SELECT DJBH FROM DJ WHERE DJLB=20"_s).toString(),
                 u"QCYS_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"0001"_s);
        // The text shows ysyf without the advance of 20, and a partner that has never been posted
        // shows 0.
        QCOMPARE(ShowPartnerBalance(customer), u"150"_s);
        QCOMPARE(ShowPartnerBalance(supplier), u"0"_s);
        QVERIFY(DeletePartnerBalance(customer));
        QVERIFY(!balance(customer).exists);
        // Deleting the balance also removes the partner's opening documents, of category 20 and 21
        // alike.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DWID=?"_s, {customer}), 0.0);
    }
};

// The moc file included below is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestPartnerLedger)
#include "tst_partnerledger.moc"
