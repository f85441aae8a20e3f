// Payments, receipts, other income and general expenses as the store checks them, the
// settlement picker's rows, and opening balances changed through the opening dialogs' routine.
#include "AcctFixture.h"
#include "DateRangeRows.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/books/DocRefusals.h"
#include "core/db/MessageHook.h"
#include "core/books/MoneyDocChecks.h"
#include "core/books/OpeningBalances.h"
#include "core/masters/Pickers.h"
#include "core/access/Rights.h"
#include "core/books/Settlement.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

// Before each test a new database gets a receipt, a return against it, another supplier's receipt
// and an unaudited one, and the tests settle, audit or list these. Payments are built in memory by
// payment() and saved through refusal(), which gives back the messages or an empty list. Where a
// save must be refused or fail, the whole store is often compared with a snapshot taken before it.
// The amounts expected in the tests follow from the documents init() saves, so a change there
// shifts them all.
class TestMoneyDocs : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 unit = 0, goods = 0, wh = 0, supplier = 0, customer = 0, supplier2 = 0;
    qint64 receipt = 0, ret = 0, other = 0, unaudited = 0;

    // The quantity is fixed at 10, so a price of 100 makes a document of 1000. Types from 4 up are
    // booked as 应收, those below as 应付.
    qint64 trade(int djlb, qint64 partner, double price, bool audited = true)
    {
        Document d = makeDoc(djlb, partner, {goodsLine(djlb, goods, wh, 10, price, unit)}, {},
                             djlb >= 4 ? u"应收"_s : u"应付"_s);
        return saveNew(d, audited);
    }
    // A payment of the supplier settling the documents with the given amounts.
    Document payment(const QList<QPair<qint64, double>> &settle, double paid, const QString &yy = u"应付"_s)
    {
        // With nothing paid the document gets no money row at all, rather than a row of 0.
        Document p = makeDoc(15, supplier, {}, paid ? QList<MoneyRow>{money(paid)} : QList<MoneyRow>{}, yy);
        QStringList ids;
        for (const auto &s : settle)
            ids << QString::number(s.first);
        AddSettlementSourceDocs(p, true, ids.join(u'|'));
        // The amounts are matched to the lines by position. This relies on the lines being added
        // one for each document, in the order of the IDs given.
        for (int i = 0; i < settle.size(); ++i)
            p.lines[i].BCJSJE = settle[i].second;
        return p;
    }
    // Saves the document for real when nothing stands against it, and the caller can then read its
    // new ID from the header. An empty list means it was accepted.
    QStringList refusal(Document &d, bool asAuditor = true)
    {
        const StoreResult r = DocumentStore::save(d, asAuditor);
        return r.ok() ? QStringList() : r.refusal.messages;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
    }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        const Basics b = addBasics();
        unit = b.unit, goods = b.goods, wh = b.wh, supplier = b.supplier, customer = b.customer;
        supplier2 = addPartner(u"S2"_s, 2);
        receipt = trade(2, supplier, 100);            // 1000 open
        Document r = makeDoc(3, supplier, {}, {}, u"应付"_s);
        DocLine l = goodsLine(3, goods, wh, 2, 100, unit);
        // The return line must name the receipt line it takes back. Only the receipt has been
        // saved by now, so the lowest line ID is the receipt's. Two of its ten at 100 go back,
        // which makes the 200.
        l.YDID = num(u"SELECT MIN(ID) FROM DJL WHERE ZDBH IS NOT NULL"_s);
        r.lines << l;
        ret = saveNew(r);                             // 200 open, settled negative
        other = trade(2, supplier2, 50);              // another supplier's 500
        unaudited = trade(2, supplier, 30, false);    // 300, not audited
        QVERIFY(receipt > 0 && ret > 0 && other > 0 && unaudited > 0);
    }
    void cleanup()
    {
        // A failed compare leaves a test at once, maybe with an injector still set. It is taken
        // off first, so that it cannot fail the statements of the drop or of the next test.
        SetFailureInjector(nullptr);
        db.drop();
    }

    // The save refuses in the order the window states them, each before anything is written.
    void settlementSaveOrder_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("yy");
        QTest::addColumn<double>("settle");
        QTest::addColumn<double>("paid");
        QTest::addColumn<qint64>("kmid");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << false << u"应付"_s << 100.0 << 100.0 << qint64(1) << u"供应商不能为空值"_s;
        QTest::newRow("no YY") << true << QString() << 100.0 << 100.0 << qint64(1) << u"未分配金额转入不能为空值"_s;
        QTest::newRow("settles beyond the money") << true << u"应付"_s << 300.0 << 200.0 << qint64(1)
                                                  << u"结算金额超过了可分配的总金额！"_s;
        QTest::newRow("no money row") << true << u"预付"_s << 300.0 << 0.0 << qint64(1) << u"表身必须录入数据,请检查!"_s;
        QTest::newRow("money row without subject") << true << u"应付"_s << 100.0 << 100.0 << qint64(0)
                                                   << u"第1行：会计科目不能为空值!"_s;
        QTest::newRow("beyond the open amount") << true << u"预付"_s << 1200.0 << 100.0 << qint64(1)
                                                << u"第1行本次结算金额[1200]大于未结算金额[1000]，不能继续。"_s;
        QTest::newRow("advance draws the difference") << true << u"预付"_s << 300.0 << 200.0 << qint64(1) << QString();
    }
    void settlementSaveOrder()
    {
        QFETCH(bool, partner);
        QFETCH(QString, yy);
        QFETCH(double, settle);
        QFETCH(double, paid);
        QFETCH(qint64, kmid);
        QFETCH(QString, message);
        Document p = payment({{receipt, settle}}, paid, yy);
        // Without a money row there is no subject to set, as in the row that pays 0.
        if (!p.moneyRows.isEmpty())
            p.moneyRows[0].KMID = kmid;
        // Taken away only after the settlement lines were added, so the payment differs from a
        // good one in its partner alone.
        if (!partner)
            p.header.DWID = 0;
        // Taken after the payment is built and before it is saved, so any difference comes from
        // the save.
        const QString before = snapshot();
        QCOMPARE(refusal(p), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(snapshot(), before);
        else  // 预付: the advance takes what the money rows leave open (200 - 300)
            QCOMPARE(balance(supplier).yusyf, -100.0);
    }

    void settlementSources_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("another supplier's document") << 0 << u"请选择与同一单位关联的单据。"_s;
        QTest::newRow("an unaudited document") << 1 << u"第1行原单[%1]未审核，不能结算。"_s;
        QTest::newRow("a sale on a payment") << 2 << u"第1行没有选择结算的单据，不能继续。"_s;
    }
    // Settled and paid are both 10, well within each source's open amount, so only the choice of
    // source can be refused.
    void settlementSources()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        const qint64 sale = trade(5, customer, 10);
        const qint64 source = which == 0 ? other : which == 1 ? unaudited : sale;
        Document p = payment({{source, 10}}, 10);
        // The number is given to the document when it is saved, so the expected text is completed
        // here and not in the data row.
        if (message.contains(u"%1"_s))
            message = message.arg(SqlScalar(u"SELECT DJBH FROM DJ WHERE ID=?"_s, {source}).toString());
        QCOMPARE(refusal(p), QStringList{message});
        // The check is also called by itself on the refused payment and must say the same as the
        // save did.
        QCOMPARE(CheckSettlementSources(p).messages, QStringList{message});
    }

    // A payment saved unaudited is checked again when audited: another payment may have taken
    // the open amount meanwhile.
    void auditChecksTheAmountsAgain()
    {
        // Saved unaudited, this takes nothing from the receipt's open 1000. The second payment can
        // therefore settle 600 of it, though 800 and 600 together are more than there is, and 400
        // stays open.
        Document first = payment({{receipt, 800}}, 800);
        QCOMPARE(refusal(first, false), QStringList());
        Document second = payment({{receipt, 600}}, 600);
        QCOMPARE(refusal(second), QStringList());
        QCOMPARE(num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {receipt}), 400.0);
        const QString before = snapshot();
        // The 800 fitted when it was saved, but only 400 is open now. The refused audit must leave
        // the store as it was.
        const StoreResult r = DocumentStore::audit(first.header.ID);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{u"第1行本次结算金额[800]大于未结算金额[400]，不能继续。"_s});
        QCOMPARE(snapshot(), before);
        // The return settled with a negative amount, then what is left of the receipt.
        Document third = payment({{ret, -200}, {receipt, 400}}, 200);
        QCOMPARE(refusal(third), QStringList());
        QCOMPARE(num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {ret}), 0.0);
        QCOMPARE(num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {receipt}), 0.0);
        QCOMPARE(num(u"SELECT YYJE FROM DJ WHERE ID=?"_s, {third.header.ID}), 0.0);  // S = P = 200
    }

    // The first line is complete in every row and the second lacks what the row says, so the
    // refusals name 第2行.
    void incomeAndExpense_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<bool>("subject");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("income") << 17 << true << true << QString();
        QTest::newRow("expense") << 18 << true << true << QString();
        QTest::newRow("income without amount") << 17 << true << false << u"第2行：金额不能为空值!"_s;
        QTest::newRow("expense without subject") << 18 << false << true << u"第2行：会计科目不能为空值!"_s;
        QTest::newRow("expense without amount") << 18 << true << false << u"第2行：金额不能为空值!"_s;
    }
    void incomeAndExpense()
    {
        QFETCH(int, djlb);
        QFETCH(bool, subject);
        QFETCH(bool, amount);
        QFETCH(QString, message);
        DocLine a, b;
        a.KMID = djlb == 17 ? 5 : 7;
        a.JE = 60;
        // The two lines get different subjects, 5 and 6 for an income or 7 and 8 for an expense; 0
        // stands for none chosen.
        b.KMID = subject ? a.KMID + 1 : 0;
        if (amount)
            b.JE = 40.5;
        Document d = makeDoc(djlb, supplier, {a, b}, {money(30)});
        const QStringList got = refusal(d);
        QCOMPARE(got, message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            return;
        // The header carries the income or expense, the rest what was paid at once.
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE ID=?"_s, {d.header.ID}), 100.5);
        // The lines make 60 + 40.5 = 100.5 and 30 is paid at once, so 70.5 moves the balance. The
        // supplier stood at 1000 - 200 = 800, the unaudited 300 not counting, and ends at 729.5
        // after an income or 870.5 after an expense.
        QCOMPARE(balance(supplier).ysyf, 1000 - 200 + (djlb == 17 ? -70.5 : 70.5));
    }

    // Partner 0 asks for all partners, and -1 is replaced by the supplier's ID in the test. The
    // expected rows are in the order the picker gives them, so a change of its sorting shows here
    // too.
    void pickerRows_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<qint64>("partner");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");  // DJLB_C:JE:WJSJE of each row
        QTest::newRow("all suppliers") << 15 << qint64(0) << QString() << u"进货单:1000:1000 进货退货单:-200:-200 进货单:500:500"_s;
        QTest::newRow("one supplier") << 15 << qint64(-1) << QString() << u"进货单:1000:1000 进货退货单:-200:-200"_s;
        QTest::newRow("number literally") << 15 << qint64(0) << u"JT"_s << u"进货退货单:-200:-200"_s;
        // The number is matched as plain text: a % is looked for as a character, and no document
        // number holds one.
        QTest::newRow("a wildcard finds nothing") << 15 << qint64(0) << u"%"_s << QString();
        QTest::newRow("receipt side") << 16 << qint64(0) << QString() << u"销售单:70:70"_s;
    }
    void pickerRows()
    {
        QFETCH(int, djlb);
        QFETCH(qint64, partner);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        // Made for every row, so the payment rows also show that sales are not offered there. 10
        // at 7 gives the 70 expected on the receipt side.
        trade(5, customer, 7);
        trade(5, customer, 8, false);  // unaudited: not offered
        SettlementFilter f;
        f.partner = partner < 0 ? supplier : partner;
        f.number = number;
        const BoundSql s = SettlementPickerSQL(djlb, f);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, s.sql, s.params));
        QStringList rows;
        while (q.next())
            rows << u"%1:%2:%3"_s.arg(q.value(u"DJLB_C"_s).toString()).arg(Num(q.value(u"JE"_s))).arg(Num(q.value(u"WJSJE"_s)));
        QCOMPARE(rows.join(u' '), expected);
    }

    void pickerDateRange()
    {
        // Only the receipt is moved into March 2024, so a count of 1 means the range left the
        // other documents out.
        ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE ID=?"_s, {QDate(2024, 3, 5), receipt});
        SettlementFilter f;
        f.byDate = true;
        f.begin = QDate(2024, 3, 1);
        f.end = QDate(2024, 3, 31);
        BoundSql s = SettlementPickerSQL(15, f);
        QCOMPARE(GetSQLRecordCount(s.sql, s.params), 1);
        f.begin = QDate(2024, 4, 1);  // begins after it ends: nothing
        s = SettlementPickerSQL(15, f);
        QCOMPARE(GetSQLRecordCount(s.sql, s.params), 0);
    }

    // The range holds its first and its last day: the receipt is offered by a range of its day
    // alone, by one beginning on it and by one ending on it, and by none a day short of it.
    void pickerDateRangeHoldsBothEnds_data()
    {
        addDateRangeColumns();  // days from the receipt's day
        addDateRangeRows();
    }
    void pickerDateRangeHoldsBothEnds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        // A leap day: the day before is still in February and the day after is 1 March, so the
        // ranges also cross the end of a month.
        const QDate day(2024, 2, 29);
        QVERIFY(ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE ID=?"_s, {day, receipt}));
        SettlementFilter f;
        f.byDate = true;
        f.begin = day.addDays(from);
        f.end = day.addDays(to);
        // Keeps the other supplier's receipt out of the count, so it can only be the one receipt
        // or nothing.
        f.partner = supplier;
        const BoundSql s = SettlementPickerSQL(15, f);
        QCOMPARE(GetSQLRecordCount(s.sql, s.params), found ? 1 : 0);
    }

    // The opening dialogs' routine: the balance moves by the difference, the opening rows keep
    // their date, a confirm without change writes nothing, a failure leaves nothing.
    void openingBalance()
    {
        const qint64 c = customer;
        // The first amount goes to ysyf and the second to yusyf. They are stored as two documents,
        // of types 20 and 21.
        QCOMPARE(SaveOpeningBalance(c, {100.0, 20.0}), OpeningSave::Saved);
        QCOMPARE(balance(c).ysyf, 100.0);
        QCOMPARE(balance(c).yusyf, 20.0);
        QCOMPARE(num(u"SELECT SH FROM DJ WHERE DJLB=20 AND DWID=?"_s, {c}), 1.0);
        QCOMPARE(SqlScalar(u"SELECT DJRQ FROM DJ WHERE DJLB=21 AND DWID=?"_s, {c}).toDate(), QDate::currentDate());
        const QDate earlier(2023, 1, 1);
        // Moved back from today, so that the next save can show that it keeps the date and does
        // not write today's again.
        ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE DJLB IN (20,21) AND DWID=?"_s, {earlier, c});
        trade(5, c, 10);  // the customer's business goes on meanwhile: 100 more
        // The balance stands at 100 + 100 = 200 and the opening amount goes from 100 to 150, so it
        // moves by 50 to 250 and the sale is not lost. An amount not given counts as 0: the 20
        // goes, but its row stays with 0, so there are still two.
        QCOMPARE(SaveOpeningBalance(c, {150.0, std::nullopt}), OpeningSave::Saved);
        QCOMPARE(balance(c).ysyf, 250.0);
        QCOMPARE(balance(c).yusyf, 0.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=20 AND DWID=?"_s, {c}), 150.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=21 AND DWID=?"_s, {c}), 0.0);
        QCOMPARE(SqlScalar(u"SELECT DJRQ FROM DJ WHERE DJLB=20 AND DWID=?"_s, {c}).toDate(), earlier);
        QCOMPARE(GetSQLRecordCount(u"SELECT ID FROM DJ WHERE DJLB IN (20,21) AND DWID=?"_s, {c}), 2);

        SetCoreMessageHandler([](const QString &) {});
        // Any statement that does not begin with SELECT fails from here. A save that tried to
        // write would not come back as Unchanged. The missing amount equals the 0 stored, so it is
        // no change either.
        SetFailureInjector([](const QString &sql) { return !sql.startsWith(u"SELECT"_s); });
        QCOMPARE(SaveOpeningBalance(c, {150.0, std::nullopt}), OpeningSave::Unchanged);
        const QString before = snapshot();
        // Now only writes to the documents fail. The space after UPDATE DJ keeps updates of DJL
        // out, while the INSERT test matches both tables. Whatever else the save wrote before the
        // failure must be undone, which the snapshot shows.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"INSERT INTO DJ"_s) || sql.contains(u"UPDATE DJ "_s); });
        QCOMPARE(SaveOpeningBalance(c, {90.0, 5.0}), OpeningSave::Failed);
        SetFailureInjector(nullptr);
        SetCoreMessageHandler(nullptr);
        QCOMPARE(snapshot(), before);
        // The partner's own record keeps the opening amount as well, and it too must still be 150
        // and not the 90 that failed.
        QCOMPARE(num(u"SELECT QCYSYF FROM WLDW WHERE ID=?"_s, {c}), 150.0);
    }
};

QTEST_GUILESS_MAIN(TestMoneyDocs)
#include "tst_moneydocs.moc"
