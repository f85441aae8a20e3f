// What an action locks before it reads, and what happens when that is not enough. Worker
// processes on one database; one is held at a chosen statement while another acts:
//  - a transfer holds its receiving warehouse as well as the issuing one, so a sale from the
//    receiving warehouse cannot cost its goods from a stock the transfer is about to change;
//  - an action whose document changed between its first reading and its locks (another
//    workstation moved the lines to another warehouse) runs again and locks what the document
//    now holds, instead of posting to stock rows it never locked;
//  - a deadlock the server breaks is a clash like any other: the action runs again;
//  - a stock-in filling a shortage that a transfer carried into another warehouse costs the
//    transfer again, and what it moved there: it takes that warehouse's row as it goes when no
//    other workstation holds it, and otherwise runs again and waits for it.
// Negative stock is allowed throughout: the stock rows in question are below zero, where what a
// line moves depends most on what the row holds.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/db/Action.h"
#include "core/db/Database.h"
#include "core/access/Settings.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

// The store's outcome, with " again" when the action had to run again after a clash.
template <class Fn>
QString outcomeOf(Fn &&act)
{
    const quint64 before = ActionRetries();
    const QString outcome = StoreOutcome(act());
    return ActionRetries() > before ? outcome + u" again"_s : outcome;
}

void registerActions()
{
    RegisterRaceAction(u"audit"_s, [](const QStringList &a) {
        return [id = arg(a, 0)] { return outcomeOf([id] { return DocumentStore::audit(id); }); };
    });
    // transfer: goods, from, to, unit, quantity; saved by an auditor
    RegisterRaceAction(u"transfer"_s, [](const QStringList &a) {
        DocLine l = goodsLine(DJLB::Transfer, arg(a, 0), arg(a, 1), a.value(4).toDouble(), 0, arg(a, 3));
        l.CKID2 = arg(a, 2);
        Document d = makeDoc(DJLB::Transfer, 0, {l});
        d.header.CKID = arg(a, 1);
        d.header.CKID2 = arg(a, 2);
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true); }); };
    });
    // sale: customer, goods, warehouse, unit, quantity; at 30 each, saved by an auditor
    RegisterRaceAction(u"sale"_s, [](const QStringList &a) {
        Document d = makeDoc(DJLB::Sale, arg(a, 0), {goodsLine(DJLB::Sale, arg(a, 1), arg(a, 2), a.value(4).toDouble(), 30, arg(a, 3))},
                             {}, u"应收"_s);
        d.header.CKID = arg(a, 2);
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true); }); };
    });
    // stockin: goods, warehouse, unit, quantity, price; an other stock-in saved by an auditor
    RegisterRaceAction(u"stockin"_s, [](const QStringList &a) {
        Document d = makeDoc(DJLB::OtherIn, 0, {goodsLine(DJLB::OtherIn, arg(a, 0), arg(a, 1), a.value(3).toDouble(),
                                                          a.value(4).toDouble(), arg(a, 2))});
        d.header.CKID = arg(a, 1);
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true); }); };
    });
    // move: document, warehouse, audited: the document as stored now with its lines in that
    // warehouse, saved as audited or not (what another workstation's window saves)
    RegisterRaceAction(u"move"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(arg(a, 0)).value_or(Document());
        for (DocLine &l : d.lines)
            l.CKID = arg(a, 1);
        d.header.CKID = arg(a, 1);
        return [d, audited = arg(a, 2) != 0]() mutable {
            return outcomeOf([&d, audited] { return DocumentStore::save(d, audited); });
        };
    });
    // resave: document: the document as it is stored now, saved again by an auditor unchanged
    // (a window that loaded it before another workstation changed it)
    RegisterRaceAction(u"resave"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(arg(a, 0)).value_or(Document());
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true); }); };
    });
    // addline: document, goods, warehouse, unit, quantity, price: the document as stored now with
    // a line of the goods brought into the warehouse, saved again by an auditor at its place
    RegisterRaceAction(u"addline"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(arg(a, 0)).value_or(Document());
        d.lines << goodsLine(DJLB::OtherIn, arg(a, 1), arg(a, 2), a.value(4).toDouble(), a.value(5).toDouble(), arg(a, 3));
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true); }); };
    });
    // crossed: first, second: two warehouses renamed in that order in one action, the second
    // rename by a statement of its own text (where a held worker stops)
    RegisterRaceAction(u"crossed"_s, [](const QStringList &a) {
        return [first = arg(a, 0), second = arg(a, 1)] {
            const quint64 before = ActionRetries();
            const bool done = RunAction(
                [&](Action &act) {
                    return act.begin() && ExecSQLText(u"UPDATE CK SET BZ='first' WHERE ID=?"_s, {first})
                        && ExecSQLText(u"UPDATE CK SET BZ='second' WHERE ID=?"_s, {second}) && act.commit();
                },
                [] { return false; });
            return (done ? u"done"_s : u"failed"_s) + (ActionRetries() > before ? u" again"_s : QString());
        };
    });
}

}  // namespace

class TestLockRaces : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;
    qint64 whB = 0, whC = 0;
    // The deadlocks the server breaks in a test: none, but where the test makes one on purpose.
    qint64 deadlocksBefore = 0, deadlocksMeant = 0;

    qint64 stockIn(qint64 wh, double qty, double price, bool audited = true)
    {
        Document d = makeDoc(DJLB::OtherIn, 0, {goodsLine(DJLB::OtherIn, b.goods, wh, qty, price, b.unit)});
        d.header.CKID = wh;
        return saveNew(d, audited);
    }
    qint64 sell(qint64 wh, double qty)
    {
        Document d = makeDoc(DJLB::Sale, b.customer, {goodsLine(DJLB::Sale, b.goods, wh, qty, 30, b.unit)}, {}, u"应收"_s);
        d.header.CKID = wh;
        return saveNew(d);
    }
    QStringList sale(qint64 wh, double qty) const
    {
        return {u"sale"_s, QString::number(b.customer), QString::number(b.goods), QString::number(wh),
                QString::number(b.unit), QString::number(qty)};
    }
    // Worker 0 runs `held` on the document and is held after its first reading, before its
    // locks; meanwhile worker 1 moves the document's lines to C, saved audited or not.
    void movedBeforeTheLocks(const QStringList &held, qint64 doc, bool audited)
    {
        workers.holdAt(0, u"pg_advisory_xact_lock"_s);
        QVERIFY(workers.arm(0, held));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, {u"move"_s, QString::number(doc), QString::number(whC), audited ? u"1"_s : u"0"_s}));
        workers.go(1);
        QCOMPARE(workers.result(1).outcome, u"done"_s);
    }
    QStringList stockIn16(qint64 wh, double qty) const
    {
        return {u"stockin"_s, QString::number(b.goods), QString::number(wh), QString::number(b.unit), QString::number(qty),
                u"16"_s};
    }
    // B holds 2 at 10; a transfer of 4 into A leaves B 2 short and brings 4 into A worth 40 (the
    // two short at the 10 B's goods last came in at).
    void carriedShortIntoA()
    {
        QVERIFY(stockIn(whB, 2, 10) > 0);
        DocLine l = goodsLine(DJLB::Transfer, b.goods, whB, 4, 0, b.unit);
        l.CKID2 = b.wh;
        Document d = makeDoc(DJLB::Transfer, 0, {l});
        d.header.CKID = whB;
        d.header.CKID2 = b.wh;
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(kc(whB, b.goods).sl, -2.0);
        QCOMPARE(kc(b.wh, b.goods).je, 40.0);
    }
    // What B's shortage filled at 16 and a sale of 1 from A leave, in whichever order: B 1 worth
    // 16, the stock-in keeping 2 x (16 - 10) as its variance; A 3 worth 30 (the transfer brought 4
    // at 10, the sale took one).
    void filledAtSixteen()
    {
        QCOMPARE(kc(whB, b.goods).sl, 1.0);
        QCOMPARE(kc(whB, b.goods).je, 16.0);
        QCOMPARE(kc(b.wh, b.goods).sl, 3.0);
        QCOMPARE(kc(b.wh, b.goods).je, 30.0);
        QCOMPARE(costOfLastSale(), u"10"_s);
        QCOMPARE(num(u"SELECT CBCY FROM DJL WHERE DJLB=7 ORDER BY ID DESC LIMIT 1"_s), 12.0);
        const QStringList fresh = StoreDiffersFromReference({b.goods});
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
    }
    static QString costOfLastSale()
    {
        return QString::number(num(u"SELECT CBJE FROM DJL WHERE DJLB=5 ORDER BY ID DESC LIMIT 1"_s));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(workers.start(3));
    }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
        whB = addWarehouse(u"B"_s);
        whC = addWarehouse(u"C"_s);
        QVERIFY(SaveSetting(u"FKC"_s, u"1"_s));
        deadlocksBefore = ServerDeadlocks();
        deadlocksMeant = 0;
        QVERIFY(workers.open(db.home()));
    }
    void cleanup()
    {
        workers.close();
        const qint64 deadlocks = ServerDeadlocks() - deadlocksBefore;
        db.drop();
        QCOMPARE(deadlocks, deadlocksMeant);
    }

    // B is 5 short, worth -50 (sold at the 10 the goods last came in at); A holds 20 worth 400
    // (the latest at 30). A transfer of 10 from A (200) into B fills the shortage at 20 each; a
    // sale of 5 from B comes meanwhile. Whichever goes first, B ends at 0 worth 0. Held after
    // it read B, the transfer must keep the sale waiting: the sale then takes 5 of the 5 the
    // transfer left, at 20 each.
    void transferHoldsItsReceivingWarehouse()
    {
        QVERIFY(stockIn(b.wh, 10, 10) > 0);
        QVERIFY(sell(whB, 5) > 0);
        QVERIFY(stockIn(b.wh, 10, 30) > 0);
        QCOMPARE(kc(whB, b.goods).je, -50.0);
        QCOMPARE(kc(b.wh, b.goods).je, 400.0);
        workers.holdAt(0, u"INSERT INTO KC"_s);
        QVERIFY(workers.arm(0, {u"transfer"_s, QString::number(b.goods), QString::number(b.wh), QString::number(whB),
                                QString::number(b.unit), u"10"_s}));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, sale(whB, 5)));
        workers.go(1);
        workers.settle(1);
        workers.release(0);
        const QList<RaceResult> results{workers.result(0), workers.result(1)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 2);
        QCOMPARE(kc(whB, b.goods).sl, 0.0);
        QCOMPARE(kc(whB, b.goods).je, 0.0);
        QCOMPARE(costOfLastSale(), u"100"_s);
        QCOMPARE(kc(b.wh, b.goods).sl, 10.0);
        QCOMPARE(kc(b.wh, b.goods).je, 200.0);
    }

    // An other stock-in of 10 at 20 into B, unaudited, is audited; before its locks another
    // workstation moves its line to C, which is 5 short worth -50, and a third sells 5 from C and
    // is held after it read C. The audit must run again, lock C and wait for the sale: C then
    // goes to 10 short and the stock-in fills it, C ending at 0 worth 0. Posting into C without
    // C's lock, it would fill the shortage the sale read as still there, and C would end at 0
    // units worth 50.
    void auditRunsAgainWhenItsLinesMoved()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: nothing changes between an action's reading and its locks");
        QVERIFY(stockIn(b.wh, 10, 10) > 0);
        QVERIFY(sell(whC, 5) > 0);
        const qint64 in = stockIn(whB, 10, 20, false);
        QVERIFY(in > 0);
        movedBeforeTheLocks({u"audit"_s, QString::number(in)}, in, false);
        if (QTest::currentTestFailed())
            return;
        workers.holdAt(2, u"INSERT INTO KC"_s);
        QVERIFY(workers.arm(2, sale(whC, 5)));
        workers.go(2);
        QVERIFY(workers.waitHeld(2));
        workers.release(0);
        workers.settle(0);
        workers.release(2);
        const QList<RaceResult> results{workers.result(0), workers.result(2)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QVERIFY(results[0].outcome.startsWith(u"done"_s) && results[1].ok());
        QCOMPARE(kc(whC, b.goods).sl, 0.0);
        QCOMPARE(kc(whC, b.goods).je, 0.0);
        QCOMPARE(kc(whB, b.goods).sl, 0.0);
        QCOMPARE(results[0].outcome, u"done again"_s);
    }

    // The same for a save: an auditor saves again an audited stock-in into B while another
    // workstation has just moved it to C. The save reverses what is stored (in C) and must hold
    // C's row for that: it runs again, and B ends with the stock-in, C without it.
    void saveRunsAgainWhenItsLinesMoved()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: nothing changes between an action's reading and its locks");
        const qint64 in = stockIn(whB, 10, 20);
        QVERIFY(in > 0);
        movedBeforeTheLocks({u"resave"_s, QString::number(in)}, in, true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(kc(whC, b.goods).sl, 10.0);
        workers.release(0);
        const RaceResult r = workers.result(0);
        QVERIFY2(FailureShown({r}).isEmpty(), qPrintable(FailureShown({r})));
        QCOMPARE(r.outcome, u"done again"_s);
        QCOMPARE(kc(whB, b.goods).sl, 10.0);
        QCOMPARE(kc(whB, b.goods).je, 200.0);
        QCOMPARE(kc(whC, b.goods).sl, 0.0);
        QCOMPARE(kc(whC, b.goods).je, 0.0);
    }

    // Two workstations each hold a row the other then wants: the server breaks the circle by
    // failing one of them (a deadlock), which runs again once the other is through. Neither
    // shows anything.
    void deadlockRunsAgain()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: no deadlock");
        deadlocksMeant = 1;
        workers.holdAt(0, u"BZ='second'"_s);
        QVERIFY(workers.arm(0, {u"crossed"_s, QString::number(b.wh), QString::number(whB)}));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, {u"crossed"_s, QString::number(whB), QString::number(b.wh)}));
        workers.go(1);
        workers.settle(1);  // it holds B and waits for A
        workers.release(0);
        const QList<RaceResult> results{workers.result(0), workers.result(1)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QStringList outcomes{results[0].outcome, results[1].outcome};
        outcomes.sort();
        QCOMPARE(outcomes, (QStringList{u"done"_s, u"done again"_s}));
        QVERIFY(results[0].messages.isEmpty() && results[1].messages.isEmpty());
    }

    // A stock-in into B fills the shortage the transfer left there; the transfer stays as it went
    // out, so nothing in A changes: it runs once.
    void fillingLeavesTheOtherWarehouse()
    {
        carriedShortIntoA();
        QVERIFY(sell(b.wh, 1) > 0);
        QVERIFY(workers.arm(0, stockIn16(whB, 3)));
        workers.go(0);
        const RaceResult r = workers.result(0);
        QVERIFY2(FailureShown({r}).isEmpty(), qPrintable(FailureShown({r})));
        QCOMPARE(r.outcome, u"done"_s);
        filledAtSixteen();
    }

    // A document saved again at its place gains a line of goods that A is short of later (costed
    // at B's receipt, the latest of any warehouse), while another workstation sells the goods
    // from A at the same instant: whichever goes first, the books are the audited documents
    // posted afresh.
    void lineAddedWhileShortageSold()
    {
        const qint64 other = addGoods(u"其他"_s, b.unit);
        QVERIFY(stockIn(whB, 10, 1) > 0);
        Document x = makeDoc(DJLB::OtherIn, 0, {goodsLine(DJLB::OtherIn, other, whB, 5, 2, b.unit)});
        x.header.CKID = whB;
        const qint64 doc = saveNew(x);
        QVERIFY(doc > 0);
        QVERIFY(sell(b.wh, 5) > 0);
        const QList<RaceResult> results = workers.race(
            {{u"addline"_s, QString::number(doc), QString::number(b.goods), QString::number(whB), QString::number(b.unit),
              u"10"_s, u"3"_s},
             sale(b.wh, 1)});
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        for (const RaceResult &r : results)
            QVERIFY2(r.outcome.startsWith(u"done"_s), qPrintable(r.outcome));
        const QStringList fresh = StoreDiffersFromReference({b.goods});
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
        // Both sales beyond A's stock take the added line's 3 a unit.
        QCOMPARE(kc(b.wh, b.goods).sl, -6.0);
        QCOMPARE(kc(b.wh, b.goods).je, -18.0);
    }
    // The same while a sale from A is held after it read A: the stock-in into B needs nothing of
    // A and goes through once, without waiting for the sale.
    void fillingDoesNotWaitForTheOtherWarehouse()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: no other workstation holds A meanwhile");
        carriedShortIntoA();
        workers.holdAt(0, u"INSERT INTO KC"_s);
        QVERIFY(workers.arm(0, sale(b.wh, 1)));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, stockIn16(whB, 3)));
        workers.go(1);
        const RaceResult filled = workers.result(1);
        workers.release(0);
        const QList<RaceResult> results{workers.result(0), filled};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(results[0].outcome, u"done"_s);
        QCOMPARE(results[1].outcome, u"done"_s);
        filledAtSixteen();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestLockRaces tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lockraces.moc"
