// A document held open in one window while another window deletes a record it names (allowed:
// nothing stored used the record yet): saving the document is refused with the row and the
// record named, and nothing of it is written: no lines of goods that are gone, no stock row of
// them, no balance of a deleted customer.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/masters/GoodsRecord.h"
#include "core/masters/MasterRecords.h"
#include "core/db/MessageHook.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

// Each row builds a sale in memory on a fresh database, deletes one of the records it names
// through the masters routines, and only then saves it. What comes back from the save is checked
// down to the row and field, and the store must still hold no document, line, stock or balance
// row. A second test saves a like sale with nothing deleted, which shows that the refusals come
// from the deletion and not from the way the sale is built.
class TestMasterRefs : public QObject {
    Q_OBJECT
    TestDatabase db;
    // What the core message hook was given during one test. It must stay empty: a refusal comes
    // back in the save's result for the caller to show.
    QStringList messages;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // Installed once and kept for the whole run. It captures this object, so only the list is
        // emptied between tests, not the handler.
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        // Emptied before the database is created, so a message raised while setting up counts
        // against the test too.
        messages.clear();
        QVERIFY(db.create());
    }
    void cleanup() { db.drop(); }

    // The refusal's row counts from 0 while its text counts from 1, so row 0 goes with 第1行. A
    // field of the header has row -1.
    void deletedRecordRefusesTheSave_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::newRow("goods") << u"goods"_s << u"第1行的货品不存在，可能已被其他用户删除，不能继续。"_s << 0 << u"HPID"_s;
        QTest::newRow("warehouse") << u"warehouse"_s << u"第1行的仓库不存在，可能已被其他用户删除，不能继续。"_s << 0
                                   << u"CKID"_s;
        QTest::newRow("customer") << u"customer"_s << u"往来单位不存在，可能已被其他用户删除，不能继续。"_s << -1
                                  << u"DWID"_s;
        QTest::newRow("employee") << u"employee"_s << u"经办人不存在，可能已被其他用户删除，不能继续。"_s << -1
                                  << u"JBRID"_s;
        QTest::newRow("department") << u"department"_s << u"部门不存在，可能已被其他用户删除，不能继续。"_s << -1
                                    << u"BMID"_s;
        // Row 0 here is the first money row, not the first goods line; the refusal's moneyRow flag
        // tells the two apart.
        QTest::newRow("money account") << u"account"_s << u"第1行的会计科目不存在，可能已被其他用户删除，不能继续。"_s << 0
                                       << u"KMID"_s;
    }
    void deletedRecordRefusesTheSave()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, refusal);
        QFETCH(int, row);
        QFETCH(QString, field);
        const Basics b = addBasics();
        const qint64 dept = addRow(u"INSERT INTO BM (BMBH,BMMC) VALUES ('B1','门店') RETURNING ID"_s, {});
        const qint64 clerk = addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('Z1','王平') RETURNING ID"_s, {});
        const qint64 account = addRow(u"INSERT INTO KJKM (PID,KMBH,KMMC,LB,XTKM) VALUES (0,'00009','工行',1,0) RETURNING ID"_s, {});
        // The sale as its window holds it, numbered when it was started.
        Document sale = makeDoc(5, b.customer, {goodsLine(5, b.goods, b.wh, 2, 30, b.unit)}, {money(10, account)}, u"应收"_s);
        sale.header.JBRID = clerk;
        sale.header.BMID = dept;
        sale.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"XS"_s);
        sale.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, u"XS"_s);

        // Another window deletes the record.
        RecordResult gone;
        // The last branch takes whatever word is left, so a new data row needs its own branch here
        // or it deletes the account.
        if (deleted == u"goods"_s)
            gone = DeleteGoods(b.goods);
        else if (deleted == u"warehouse"_s)
            gone = DeleteMasterRecord(MasterKind::CK, b.wh);
        else if (deleted == u"customer"_s)
            gone = DeleteMasterRecord(MasterKind::KH, b.customer);
        else if (deleted == u"employee"_s)
            gone = DeleteMasterRecord(MasterKind::ZY, clerk);
        else if (deleted == u"department"_s)
            gone = DeleteMasterRecord(MasterKind::BM, dept);
        else
            gone = DeleteMasterRecord(MasterKind::YHZH, account);
        // Were the deletion itself turned down, the record would still be there and the save would
        // have nothing to refuse.
        QVERIFY2(gone.ok, qPrintable(gone.message));

        const Document before = sale;
        const StoreResult r = DocumentStore::save(sale, true);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{refusal});
        QCOMPARE(r.refusal.row, row);
        QCOMPARE(r.refusal.field, field);
        QCOMPARE(r.refusal.moneyRow, deleted == u"account"_s);
        QVERIFY(messages.isEmpty());
        // The save takes the document by reference and could change it; a refused one must keep
        // the ID it had.
        QCOMPARE(sale.header.ID, before.header.ID);
        // The database is new for each row and the setup stores no document, so plain zero counts
        // are enough here.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ"_s), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL"_s), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC"_s), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM WLDWZ"_s), 0.0);
    }

    // With every record still there the same sale goes through.
    void recordsThereSaveGoesThrough()
    {
        const Basics b = addBasics();
        Document sale = makeDoc(5, b.customer, {goodsLine(5, b.goods, b.wh, 2, 30, b.unit)}, {money(10)}, u"应收"_s);
        QVERIFY(saveNew(sale) > 0);
        // Nothing was brought in, so selling 2 leaves -2. The customer owes 2 x 30 less the 10
        // paid, 50.
        QCOMPARE(kc(b.wh, b.goods).sl, -2.0);
        QCOMPARE(balance(b.customer).ysyf, 50.0);
    }
};

QTEST_GUILESS_MAIN(TestMasterRefs)
#include "tst_masterrefs.moc"
