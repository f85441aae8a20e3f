// The books of a database an earlier version costed (a transfer costed again by what filled its
// shortage later, no cost variance) costed afresh once: every line, variance and stock row as the
// reference of the rule gives them, the database marked so that the next start leaves it; a
// failure leaves every row as it was; two workstations starting at the same instant, or one
// posting while the other costs afresh, leave the books right; one starting while another costs
// waits for it, saying so; a right the login lacks is named in one line.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/access/Settings.h"
#include "core/books/BooksAfresh.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/OtherWork.h"
#include "core/db/Sql.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

void registerActions()
{
    RegisterRaceAction(u"afresh"_s, [](const QStringList &) {
        return [] { return CostBooksAfresh().isEmpty() ? u"done"_s : u"failed"_s; };
    });
    // start: what the program does as it starts: opens the database and brings the books up to
    // this version's rule. "done", or why not, and what it waited for as the program shows it:
    // "done after waiting: 另一个工作站正在…".
    RegisterRaceAction(u"start"_s, [](const QStringList &) {
        return [] {
            auto waited = std::make_shared<QStringList>();
            SetWaitHook([waited](OtherWork w, qint64 ms) {
                if (ms >= 0 && !waited->contains(WaitingText(w)))
                    *waited << WaitingText(w);
                return ms < 30000;
            });
            QString outcome;
            if (!DatabaseIsOpen() && !OpenDatabase()) {
                outcome = u"failed to open: "_s + DatabaseOpenRefusal();
            } else {
                bool gaveUp = false;
                const QString why = BringBooksUpToDate({}, &gaveUp);
                outcome = why.isEmpty() ? u"done"_s : (gaveUp ? u"gave up: "_s : u"failed: "_s) + why;
            }
            SetWaitHook({});
            return waited->isEmpty() ? outcome : outcome + u" after waiting: "_s + waited->join(u'|');
        };
    });
    // stockin: goods, warehouse, unit, quantity, price; an other stock-in saved by an auditor
    RegisterRaceAction(u"stockin"_s, [](const QStringList &a) {
        Document d = makeDoc(DJLB::OtherIn, 0, {goodsLine(DJLB::OtherIn, arg(a, 0), arg(a, 1), a.value(3).toDouble(),
                                                          a.value(4).toDouble(), arg(a, 2))});
        d.header.CKID = arg(a, 1);
        return [d]() mutable { return StoreOutcome(DocumentStore::save(d, true)); };
    });
}

}  // namespace

class TestBooksAfresh : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    qint64 goods = 0, piece = 0, whA = 0, whB = 0, transferDoc = 0, fillDoc = 0;

    QString lineOf(qint64 doc, const QString &column)
    {
        return QString::number(num(u"SELECT COALESCE(L.%1,0) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=?"_s.arg(column), {doc}));
    }
    bool marked() { return BooksFollowThisRule(); }

    // A receipt of 2 at 10 into A, a transfer of 3 to B (one beyond A's stock, at 10), a receipt of
    // 5 at 16 filling it; then the books as an earlier version left them: the transfer costed
    // again at 36 and B worth it, no variance on the receipt, no mark.
    void olderBooks()
    {
        QVERIFY(single(2, whA, 2, 10) > 0);
        DocLine t = goodsLine(DJLB::Transfer, goods, whA, 3, 0, piece);
        t.CKID2 = whB;
        Document d = makeDoc(DJLB::Transfer, 0, {t});
        d.header.CKID = whA, d.header.CKID2 = whB;
        QVERIFY((transferDoc = saveNew(d)) > 0);
        QVERIFY((fillDoc = single(2, whA, 5, 16)) > 0);
        QCOMPARE(lineOf(fillDoc, u"CBCY"_s), u"6"_s);
        for (const QString &sql : {u"UPDATE DJL SET CBJE=36, JE=36, ZHJE=36, JSHJ=36, DJ=12, ZHDJ=12, HSDJ=12 WHERE DJLB=9"_s,
                                   u"UPDATE DJ SET JE=36, YJSJE=36, WJSJE=36 WHERE DJLB=9"_s, u"UPDATE DJL SET CBCY=NULL"_s,
                                   u"UPDATE KC SET JE=36 WHERE CKID=%1"_s.arg(whB), u"DELETE FROM STSZ WHERE SNAME='CBGZ'"_s})
            QVERIFY(ExecSQLText(sql));
        QVERIFY(!marked());
    }
    qint64 single(int djlb, qint64 wh, double qty, double price)
    {
        Document d = makeDoc(djlb, djlb == 2 ? supplier : 0, {goodsLine(djlb, goods, wh, qty, price, piece)}, {},
                             djlb == 2 ? u"应付"_s : QString());
        d.header.CKID = wh;
        return saveNew(d);
    }
    void costedAsTheRuleSays()
    {
        QCOMPARE(lineOf(transferDoc, u"CBJE"_s), u"30"_s);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE ID=?"_s, {transferDoc}), 30.0);
        QCOMPARE(lineOf(fillDoc, u"CBCY"_s), u"6"_s);
        QCOMPARE(kc(whB, goods).je, 30.0);
        QCOMPARE(kc(whA, goods).je, 64.0);
        const QStringList wrong = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"; "_s)));
        QVERIFY(marked());
    }
    qint64 supplier = 0;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
        QVERIFY(workers.start(2));
    }
    void init()
    {
        QVERIFY(db.create());
        piece = addUnit(u"个"_s);
        goods = addGoods(u"笔"_s, piece);
        whA = addWarehouse(u"A"_s);
        whB = addWarehouse(u"B"_s);
        supplier = addPartner(u"供应商"_s, 2);
        QVERIFY(SaveSetting(u"FKC"_s, u"-1"_s));
    }
    void cleanup()
    {
        workers.close();
        db.drop();
    }

    void olderBooksCostedOnce()
    {
        olderBooks();
        QList<int> told;
        QVERIFY(CostBooksAfresh([&](int done, int total) {
            told << done;
            QVERIFY(done >= 0 && done <= total);
            if (done == total)
                told << -total;
        }).isEmpty());
        // At once (nothing counted yet), once counted, then as its lines are costed: the goods'
        // one batch.
        QCOMPARE(told, (QList<int>{0, 0, 0, 10000, -10000}));
        int calls = 0;
        costedAsTheRuleSays();
        // Marked: the next start costs nothing again.
        QVERIFY(ExecSQLText(u"UPDATE KC SET JE=99 WHERE CKID=?"_s, {whB}));
        QVERIFY(CostBooksAfresh([&](int, int) { ++calls; }).isEmpty());
        QCOMPARE(calls, 0);
        QCOMPARE(kc(whB, goods).je, 99.0);
    }

    // A goods item of more lines than a batch holds is read and written in pages, the progress
    // told after each and never going back, and its books come out as in one piece; a second
    // goods item makes a batch of its own after it.
    void goodsOfMoreLinesThanABatch()
    {
        olderBooks();
        const qint64 other = addGoods(u"纸"_s, piece);
        Document d = makeDoc(DJLB::OtherIn, 0, {goodsLine(DJLB::OtherIn, other, whA, 4, 3, piece)});
        d.header.CKID = whA;
        QVERIFY(saveNew(d) > 0);
        QVERIFY(ExecSQLText(u"DELETE FROM STSZ WHERE SNAME='CBGZ'"_s));
        SetCostingBatchLines(1);
        QList<int> told;
        const QString why = CostBooksAfresh([&](int done, int total) {
            if (!told.isEmpty())
                QCOMPARE(total, 10000);
            told << done;
        });
        SetCostingBatchLines(0);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(told.size() >= 6, qPrintable(QString::number(told.size())));
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
        QCOMPARE(told.first(), 0);
        QCOMPARE(told.last(), 10000);
        costedAsTheRuleSays();
        QCOMPARE(kc(whA, other).je, 12.0);
    }

    // A statement refused half-way (here by a trigger on the lines): nothing of it stays, and the
    // books are not marked.
    void failureChangesNothing()
    {
        olderBooks();
        const bool pg = TestDatabase::isPostgres();
        QVERIFY(ExecSQLText(pg ? u"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                                 "LANGUAGE plpgsql"_s
                               : u"CREATE TRIGGER refuse BEFORE UPDATE OF CBCY ON DJL BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        if (pg)
            QVERIFY(ExecSQLText(u"CREATE TRIGGER refuse BEFORE UPDATE OF CBCY ON DJL FOR EACH ROW EXECUTE FUNCTION refuse()"_s));
        QVERIFY(!CostBooksAfresh().isEmpty());
        QCOMPARE(lineOf(transferDoc, u"CBJE"_s), u"36"_s);
        QCOMPARE(kc(whB, goods).je, 36.0);
        QVERIFY(!marked());
    }

    // Two workstations starting at the same instant cost the books once between them; one posting
    // while another costs afresh waits for it, or goes first and is costed with the rest.
    void twoWorkstationsAtOnce_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("both costing") << u"afresh"_s;
        QTest::newRow("one posting") << u"stockin"_s;
        QTest::newRow("both starting the program") << u"start"_s;
    }
    void twoWorkstationsAtOnce()
    {
        QFETCH(QString, other);
        olderBooks();
        QVERIFY(workers.open(db.home()));
        const bool starting = other == u"start"_s;
        const QStringList second = other != u"stockin"_s
            ? QStringList{other}
            : QStringList{u"stockin"_s, QString::number(goods), QString::number(whB), QString::number(piece), u"4"_s, u"20"_s};
        // Starting, each holds the file alone while it costs: this process is away meanwhile.
        if (starting)
            CloseDatabase();
        const QList<RaceResult> results = workers.race({starting ? second : QStringList{u"afresh"_s}, second});
        if (starting)
            QVERIFY(OpenDatabase());
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        for (const RaceResult &r : results)  // the one that started second may have waited
            QVERIFY2(r.outcome == u"done"_s || r.outcome.startsWith(u"done after waiting"_s), qPrintable(r.outcome));
        const QStringList wrong = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"; "_s)));
        QVERIFY(marked());
    }

    // A workstation starting while another costs a large book afresh waits for it, saying so,
    // however long the costing takes (here held at its read of the lines), and then finds the
    // books costed and goes on.
    void secondStartWaitsForTheCosting()
    {
        olderBooks();
        CloseDatabase();  // the first to start is alone on the database
        QVERIFY(workers.open(db.home()));
        workers.close();
        workers.holdAt(0, u"GROUP BY HPID"_s);
        QVERIFY(workers.arm(0, {u"start"_s}));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, {u"start"_s}));
        workers.go(1);
        QThread::msleep(1500);
        QVERIFY(!workers.done(1));
        workers.release(0);
        const RaceResult first = workers.result(0), second = workers.result(1);
        QCOMPARE(first.outcome, u"done"_s);
        QCOMPARE(second.outcome, u"done after waiting: "_s + WaitingText(OtherWork::Recosting));
        QVERIFY(OpenDatabase());
        costedAsTheRuleSays();
    }

    // A PostgreSQL login that may read the lines but not change them: the start says so in one
    // line naming the table and the right, and shows no statement.
    void missingRightIsNamedInOneLine()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("rights of a login on the server");
        olderBooks();
        const QString role = u"kalmor_clerk%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(TestDatabase::pgAdmin(u"DROP ROLE IF EXISTS %1"_s.arg(role)));
        QVERIFY(TestDatabase::pgAdmin(u"CREATE ROLE %1 LOGIN"_s.arg(role)));
        for (const QString &sql : {u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"_s,
                                   u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1"_s,
                                   u"REVOKE UPDATE ON DJL FROM %1"_s})
            QVERIFY(ExecSQLText(sql.arg(role)));
        ConnectionSettings clerk = CurrentConnection();
        clerk.user = role;
        QVERIFY(OpenDatabase(clerk));
        QStringList shown;
        SetCoreMessageHandler([&shown](const QString &t) { shown << t; });
        bool gaveUp = true;
        const QString why = BringBooksUpToDate({}, &gaveUp);
        SetCoreMessageHandler([](const QString &) {});
        QCOMPARE(why, u"数据库登录%1没有表DJL的UPDATE权限，请数据库管理员授予（GRANT UPDATE ON DJL TO %1）。"_s.arg(role));
        QVERIFY(!gaveUp);
        QCOMPARE(shown, QStringList());
        CloseDatabase();
        QVERIFY(OpenDatabase());
        QVERIFY(!marked());
        QVERIFY(ExecSQLText(u"DROP OWNED BY %1"_s.arg(role)));
        QVERIFY(TestDatabase::pgAdmin(u"DROP ROLE %1"_s.arg(role)));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestBooksAfresh tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_booksafresh.moc"
