// Master data from several workstations at the same instant: the same code saved or imported
// twice leaves one record and the dialog's own refusal; two edits of one partner's opening take
// turns; a stock alarm limit saved at once leaves one row; a master record deleted while a
// document naming it is saved leaves either the record or no document, never a document of a
// record that is gone.
#include "AcctFixture.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/masters/CategoryTree.h"
#include "core/books/DocRefusals.h"
#include "core/masters/GoodsRecord.h"
#include "core/exchange/MasterExchange.h"
#include "core/masters/MasterRecords.h"
#include "core/books/OpeningBalances.h"
#include "core/db/RecordResult.h"
#include "core/access/Rights.h"
#include "core/books/StockAlarms.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

// The four-way races give one command to each worker; the import and delete races need only two.
constexpr int kWorkers = 4;

// A missing or unreadable argument reads as 0, since value() gives an empty string past the end of
// the list.
qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

// An outcome is plain text. The tests compare the part after "refused:" with the message the store
// gave.
QString outcome(const RecordResult &r) { return r.ok ? u"done"_s : u"refused:"_s + r.message; }

// A goods sheet row: code, name, base unit "001", category "00000" (the root).
ExchangeRow goodsRow(const QString &code)
{
    // The row has one cell for each column of the sheet. Columns not named in the map below stay
    // empty, so the sheet may gain columns without a change here.
    const ExchangeSheet &s = ExchangeSheetOf(ExchangeEntity::HP);
    ExchangeRow r(s.columns.size());
    const QVariantMap v{{u"HPBH"_s, code}, {u"HPMC"_s, u"货品"_s + code}, {u"DWBH_JB"_s, u"001"_s}, {u"FLBH"_s, u"00000"_s}};
    // A number cell takes the value as it is, so a missing one stays an invalid QVariant. Other
    // cells become text, so a missing one is an empty string.
    for (int c = 0; c < s.columns.size(); ++c)
        r[c] = s.columns.at(c).kind == ExchangeCellKind::Number ? v.value(s.columns.at(c).field)
                                                                 : QVariant(v.value(s.columns.at(c).field).toString());
    return r;
}

// Each action has two stages. The outer lambda takes the arguments, and the function it returns
// makes the call that is to race and gives the outcome as text. main() has to register the actions
// before RaceWorkerMain() runs.
void registerActions()
{
    // code: what, code
    RegisterRaceAction(u"code"_s, [](const QStringList &a) {
        // The arguments are captured by value: the outer lambda holds only a reference to them and
        // has returned by the time this function runs.
        return [a]() -> QString {
            const QString what = a.value(0), code = a.value(1);
            const QVariantMap named{{u"HPBH"_s, code}, {u"HPMC"_s, u"货品"_s}, {u"FLID"_s, 1}};
            if (what == u"goods"_s) {
                UnitSlotInputs grid;
                // A lookup picks a unit that exists. Slot 0 with factor 1 makes it the base unit,
                // so the goods are complete and only the code can be refused.
                grid[0].DWID = SqlScalar(u"SELECT MIN(ID) FROM DW"_s);
                grid[0].DWGX = 1;
                // Id 0 means a new record, here and in the saves below.
                return outcome(SaveGoods(0, named, grid));
            }
            if (what == u"warehouse"_s)
                return outcome(SaveMasterRecord(MasterKind::CK, 0, {{u"CKBH"_s, code}, {u"CKMC"_s, u"仓库"_s}}));
            if (what == u"customer"_s)
                return outcome(SaveMasterRecord(MasterKind::KH, 0,
                                                {{u"DWBH"_s, code}, {u"DWMC"_s, u"客户"_s}, {u"FLID"_s, 1}, {u"DQID"_s, 1}}));
            if (what == u"region"_s)
                return outcome(SaveTreeNode(TreeKind::DQ, 0, 1, {{u"FLBH"_s, code}, {u"FLMC"_s, u"地区"_s}}));
            if (what == u"barcode"_s) {
                UnitSlotInputs grid;
                grid[0].DWID = SqlScalar(u"SELECT MIN(ID) FROM DW"_s);
                grid[0].DWGX = 1;
                grid[0].TM = code;
                QVariantMap own = named;
                // The process id makes the goods code differ from worker to worker, so the barcode
                // is the only value they share. With one common code the refusal could be about
                // the code instead.
                own[u"HPBH"_s] = code + QString::number(QCoreApplication::applicationPid());
                return outcome(SaveGoods(0, own, grid));
            }
            // This is neither "done" nor a refusal, so a mistyped name cannot pass for either one.
            return u"no such record"_s;
        };
    });
    // import: first code number, how many
    RegisterRaceAction(u"import"_s, [](const QStringList &a) {
        ExchangeRows rows;
        // The numbers are padded to four digits: arguments 1 and 40 give the codes I0001 to I0040.
        for (int i = 0; i < int(arg(a, 1)); ++i)
            rows << goodsRow(u"I%1"_s.arg(arg(a, 0) + i, 4, 10, QLatin1Char('0')));
        return [rows] {
            // The current operator is a global variable of the process, so the worker sets it
            // itself; a value set in the test process would not reach it.
            CurCZYID = 1;
            const ExchangeImport r = ImportExchangeRows(ExchangeEntity::HP, rows);
            // The refused lines are joined to the message, so that a test can look for the text of
            // one line.
            return r.ok ? u"done"_s : u"refused:"_s + r.message + r.lines.join(u"|"_s);
        };
    });
    // opening: partner, receivable
    RegisterRaceAction(u"opening"_s, [](const QStringList &a) {
        return [a] {
            // Only the receivable is given; the second amount of the opening is passed as absent
            // and not as 0.
            const OpeningSave r = SaveOpeningBalance(arg(a, 0), {a.value(1).toDouble(), std::nullopt});
            return r == OpeningSave::Saved ? u"done"_s : r == OpeningSave::Unchanged ? u"unchanged"_s : u"failed"_s;
        };
    });
    // alarm: goods, warehouse, lower, upper
    RegisterRaceAction(u"alarm"_s, [](const QStringList &a) {
        return [a] {
            CurCZYID = 1;
            // SaveAlarmLimit answers with the text of its refusal, and an empty text means the
            // limits were saved.
            const QString r = SaveAlarmLimit(6302, AlarmLimit::PerWarehouse, arg(a, 0), arg(a, 1), a.value(2).toDouble(),
                                             a.value(3).toDouble());
            return r.isEmpty() ? u"done"_s : u"refused:"_s + r;
        };
    });
    // delete: what, id
    RegisterRaceAction(u"delete"_s, [](const QStringList &a) {
        return [a] {
            const qint64 id = arg(a, 1);
            if (a.value(0) == u"goods"_s)
                return outcome(DeleteGoods(id));
            // Whatever is not goods or a warehouse is deleted as a customer.
            return outcome(DeleteMasterRecord(a.value(0) == u"warehouse"_s ? MasterKind::CK : MasterKind::KH, id));
        };
    });
    // document: category, partner, goods, warehouse, unit: a new one-line document, unaudited
    RegisterRaceAction(u"document"_s, [](const QStringList &a) {
        const int djlb = int(arg(a, 0));
        Document d = makeDoc(djlb, arg(a, 1), {goodsLine(djlb, arg(a, 2), arg(a, 3), 1, 10, arg(a, 4))}, {},
                             djlb == 4 ? u"应收"_s : QString());
        // Both numbers are drawn in the outer lambda, so the function that races holds nothing but
        // the save of a finished document.
        d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, DocPrefix(djlb));
        d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, DocPrefix(djlb));
        // The lambda is mutable, so that save() can work on the captured document itself.
        return [d]() mutable { return StoreOutcome(DocumentStore::save(d, false)); };
    });
}

}  // namespace

// Each test builds a command per worker, lets them race and then checks two things: the outcomes
// the workers report and what the tables hold afterwards. The worker processes live for the whole
// run, while the database is new for each data row.
class TestMasterRaces : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;
    // The server's count does not start again with a test, so cleanup() looks at the difference
    // from this value.
    qint64 deadlocksBefore = 0;


private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // The workers are started once; init() and cleanup() only open and close the current
        // database in them.
        QVERIFY(workers.start(kWorkers));
    }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
        // goodsRow() names its base unit by the code 001, so the fixture's unit has to carry that
        // code or the import would not find it.
        QVERIFY(ExecSQLText(u"UPDATE DW SET DWBH='001' WHERE ID=?"_s, {b.unit}));
        // The count is read after the setup, just before the workers open the database, so the
        // setup's own statements do not enter into it.
        deadlocksBefore = ServerDeadlocks();
        QVERIFY(workers.open(db.home()));
    }
    void cleanup()
    {
        // The workers let go of the database first, since their open connections could keep it
        // from being dropped.
        workers.close();
        // Nobody waited on anybody in a circle: the server broke no deadlock.
        const qint64 deadlocks = ServerDeadlocks() - deadlocksBefore;
        // The drop comes before the check: a failing QCOMPARE returns at once and would leave the
        // database behind.
        db.drop();
        QCOMPARE(deadlocks, 0);
    }

    // The same code saved by every workstation at once: one record, and the others get the
    // dialog's own refusal.
    void sameCodeSavedOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("goods") << u"goods"_s << u"SELECT COUNT(*) FROM HP WHERE HPBH='X01'"_s << kDuplicateOrInvalid;
        QTest::newRow("warehouse") << u"warehouse"_s << u"SELECT COUNT(*) FROM CK WHERE CKBH='X01'"_s << kDuplicateOrInvalid;
        QTest::newRow("customer") << u"customer"_s << u"SELECT COUNT(*) FROM WLDW WHERE DWBH='X01'"_s << u"单位编号不能重复"_s;
        QTest::newRow("region") << u"region"_s << u"SELECT COUNT(*) FROM DQ WHERE FLBH='X01'"_s << u"分类编号不能重复"_s;
        QTest::newRow("barcode") << u"barcode"_s << u"SELECT COUNT(*) FROM DDW WHERE TM='X01'"_s
                                 << u"第1行，条码[X01]重复"_s;
    }
    void sameCodeSavedOnce()
    {
        QFETCH(QString, what);
        QFETCH(QString, count);
        QFETCH(QString, refusal);
        // The first round is the real race, with one winner. In the second the code already
        // exists, so all four must get the same refusal as the losers of the race did.
        for (int round = 0; round < 2; ++round) {
            QList<QStringList> commands;
            for (int i = 0; i < kWorkers; ++i)
                commands << QStringList{u"code"_s, what, u"X01"_s};
            const QList<RaceResult> results = workers.race(commands);
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), round == 0 ? 1 : 0);
            // A loser has to see the dialog's wording and not an error text from the database's
            // unique key.
            for (const RaceResult &r : results)
                if (!r.ok())
                    QCOMPARE(r.outcome, u"refused:"_s + refusal);
            QCOMPARE(num(count), 1.0);
        }
    }

    // Two workstations import the same sheet of goods at once: its goods once.
    void sameImportOnce()
    {
        const QList<RaceResult> results = workers.race({{u"import"_s, u"1"_s, u"40"_s}, {u"import"_s, u"1"_s, u"40"_s}});
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        // An import is taken whole or not at all: one worker stores its 40 goods, and the other is
        // refused at its first line because I0001 is there by then.
        QCOMPARE(DoneCount(results), 1);
        for (const RaceResult &r : results)
            if (!r.ok())
                QVERIFY2(r.outcome.contains(u"第1行，货品编号['I0001']重复"_s), qPrintable(r.outcome));
        // Two sheets stored in full would give 80 rows, and a sheet stored in part would give some
        // number in between.
        QCOMPARE(num(u"SELECT COUNT(*) FROM HP WHERE HPBH LIKE 'I%'"_s), 40.0);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT HPBH) FROM HP"_s), num(u"SELECT COUNT(*) FROM HP"_s));
    }

    // Every workstation changes one partner's opening receivable at once: the balance holds the
    // opening that was stored last, counted once.
    void openingEditsTakeTurns()
    {
        for (int round = 0; round < 2; ++round) {
            QList<QStringList> commands;
            // The amounts are 100, 200, 300 and 400 in the first round and 101, 201, 301 and 401
            // in the second. No two are alike, so each save has a different opening to store.
            for (int i = 0; i < kWorkers; ++i)
                commands << QStringList{u"opening"_s, QString::number(b.customer), QString::number(100 * (i + 1) + round)};
            const QList<RaceResult> results = workers.race(commands);
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            // Which save comes last is open, so the test takes the amount stored with the partner
            // and asks that the balance and the opening's row in DJ agree with it. Two edits that
            // both started from the same old amount would leave the balance off by the difference.
            const double opening = num(u"SELECT QCYSYF FROM WLDW WHERE ID=?"_s, {b.customer});
            QCOMPARE(balance(b.customer).ysyf, opening);
            QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=20 AND DWID=?"_s, {b.customer}), opening);
            // Repeated edits change the one opening row and do not add another.
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=20 AND DWID=?"_s, {b.customer}), 1.0);
        }
    }

    // One goods and warehouse's alarm limits saved at once: one row, nothing refused.
    void alarmLimitOnce()
    {
        QList<QStringList> commands;
        // The workers send limits of 0 to 3 and 100 to 103. Which pair stays is left open; only
        // the number of rows is checked.
        for (int i = 0; i < kWorkers; ++i)
            commands << QStringList{u"alarm"_s, QString::number(b.goods), QString::number(b.wh), QString::number(i),
                                    QString::number(100 + i)};
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        // Here nobody loses: a worker that finds the row already made must still finish its save.
        QCOMPARE(DoneCount(results), kWorkers);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KCBJ"_s), 1.0);
    }

    // A document naming a record is saved while the record is deleted: never both.
    void recordDeletedUnderADocument_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("djlb");
        QTest::newRow("goods") << u"goods"_s << 7;
        QTest::newRow("warehouse") << u"warehouse"_s << 7;
        QTest::newRow("customer") << u"customer"_s << 4;
    }
    void recordDeletedUnderADocument()
    {
        QFETCH(QString, what);
        QFETCH(int, djlb);
        for (int round = 0; round < 2; ++round) {
            // Each round adds records of its own, D0 and then D1, because the round before may
            // have deleted its target.
            const qint64 goods = addGoods(u"D%1"_s.arg(round), b.unit), wh = addWarehouse(u"D%1"_s.arg(round)),
                         customer = addPartner(u"D%1"_s.arg(round), 1);
            const qint64 target = what == u"goods"_s ? goods : what == u"warehouse"_s ? wh : customer;
            // The document is the first command and the delete the second, so results[0] below is
            // the outcome of the document. Only category 4 names the customer; the other documents
            // pass partner 0.
            const QList<RaceResult> results = workers.race(
                {{u"document"_s, QString::number(djlb), QString::number(djlb == 4 ? customer : 0), QString::number(goods),
                  QString::number(wh), QString::number(b.unit)},
                 {u"delete"_s, what, QString::number(target)}});
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            // Exactly one side wins. Two successes would leave a document of a deleted record, and
            // two refusals would mean that each had given way to the other.
            QCOMPARE(DoneCount(results), 1);
            const QString table = what == u"goods"_s ? u"HP"_s : what == u"warehouse"_s ? u"CK"_s : u"WLDW"_s;
            // Whether the record is gone is read from its table and not taken from the worker's
            // word.
            const bool gone = num(u"SELECT COUNT(*) FROM %1 WHERE ID=?"_s.arg(table), {target}) == 0;
            // Lines are counted by goods whichever record was the target. The goods are new in
            // this round, so a line found can only come from this document.
            const double lines = num(u"SELECT COUNT(*) FROM DJL WHERE HPID=?"_s, {goods});
            QCOMPARE(lines, gone ? 0.0 : results[0].ok() ? 1.0 : 0.0);
            // The document that lost must be refused because the record does not exist, and not
            // for some other reason.
            if (gone)
                QVERIFY2(results[0].outcome.contains(u"不存在"_s), qPrintable(results[0].outcome));
        }
    }
};

int main(int argc, char **argv)
{
    // A worker is this same program started again. For a worker RaceWorkerMain() returns its exit
    // code, 0 or more; a negative value means this is the test process, which goes on to run the
    // tests. QTEST_GUILESS_MAIN would leave no place for this step.
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestMasterRaces tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_masterraces.moc"
