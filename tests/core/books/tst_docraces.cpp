// Documents of several workstations at the same instant. Worker processes on one database are
// released together (or one is held just before a chosen statement while another acts), and the
// books must come out as if the actions had run one after another: stock never below 0 when
// negative stock is off, a sale settled or returned at most once, an order never over-received,
// a source never un-audited under the document built on it, a document posted exactly as its
// audited flag says, every document with its own number and no save failing without a word.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocRefusals.h"
#include "core/access/Settings.h"
#include "core/books/Settlement.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWorkers = 4;

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

// A one-line document of goods as a window hands it over, numbered when it was started.
Document oneLine(int djlb, qint64 partner, qint64 goods, qint64 wh, qint64 unit, double qty, double price, qint64 ydid)
{
    DocLine l = goodsLine(djlb, goods, wh, qty, price, unit);
    l.YDID = ydid;
    Document d = makeDoc(djlb, partner, {l}, {}, djlb >= 4 && djlb <= 6 ? u"应收"_s : u"应付"_s);
    const QString prefix = DocPrefix(djlb);
    d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    return d;
}

void registerActions()
{
    RegisterRaceAction(u"audit"_s, [](const QStringList &a) {
        return [id = arg(a, 0)] { return StoreOutcome(DocumentStore::audit(id)); };
    });
    RegisterRaceAction(u"unaudit"_s, [](const QStringList &a) {
        return [id = arg(a, 0)] { return StoreOutcome(DocumentStore::unaudit(id)); };
    });
    RegisterRaceAction(u"remove"_s, [](const QStringList &a) {
        return [id = arg(a, 0)] { return StoreOutcome(DocumentStore::remove(id)); };
    });
    // save: category, partner, goods, warehouse, unit, quantity, price, source line, audited
    RegisterRaceAction(u"save"_s, [](const QStringList &a) {
        Document d = oneLine(int(arg(a, 0)), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), a.value(5).toDouble(),
                             a.value(6).toDouble(), arg(a, 7));
        d.header.CKID = arg(a, 3);
        d.header.YDID = arg(a, 9);  // the count of a loss report
        return [d, audited = arg(a, 8) != 0]() mutable { return StoreOutcome(DocumentStore::save(d, audited)); };
    });
    // saveas: number, then as save: the document shown under that number when it was started
    RegisterRaceAction(u"saveas"_s, [](const QStringList &a) {
        const QStringList rest = a.mid(1);
        Document d = oneLine(int(arg(rest, 0)), arg(rest, 1), arg(rest, 2), arg(rest, 3), arg(rest, 4),
                             rest.value(5).toDouble(), rest.value(6).toDouble(), arg(rest, 7));
        d.header.DJBH = d.header.ZDBH = a.value(0);
        return [d, audited = arg(rest, 8) != 0]() mutable { return StoreOutcome(DocumentStore::save(d, audited)); };
    });
    // settle: customer, sale, amount: a receipt of the amount settling the sale, audited
    RegisterRaceAction(u"settle"_s, [](const QStringList &a) {
        Document d = makeDoc(16, arg(a, 0), {}, {money(a.value(2).toDouble())}, u"应收"_s);
        AddSettlementSourceDocs(d, true, QString::number(arg(a, 1)));
        d.lines[0].BCJSJE = a.value(2).toDouble();
        return [d]() mutable { return StoreOutcome(DocumentStore::save(d, true)); };
    });
    // adjust: goods, warehouse, unit, quantity typed, new unit value
    RegisterRaceAction(u"adjust"_s, [](const QStringList &a) {
        DocLine l = goodsLine(10, arg(a, 0), arg(a, 1), a.value(3).toDouble(), 0, arg(a, 2));
        l.ZHDJ = a.value(4).toDouble();
        l.ZHJE = Round4(l.sl() * l.ZHDJ);
        Document d = makeDoc(10, 0, {l});
        return [d]() mutable { return StoreOutcome(DocumentStore::save(d, true)); };
    });
    // draw: count: numbers for that many new receipts, one after the other
    RegisterRaceAction(u"draw"_s, [](const QStringList &a) {
        return [n = int(arg(a, 0))] {
            for (int i = 0; i < n; ++i) {
                Document d;
                d.header.DJLB = 2;
                bool exhausted = false;
                if (!DrawDocNumbers(d, nullptr, QDate::currentDate(), &exhausted))
                    return u"failed"_s;
            }
            return u"done"_s;
        };
    });
    // ahead: rounds: numbers asked for as a save begins; every other round keeps them (a header
    // stored under them), the others let them go back, as a refused save does
    RegisterRaceAction(u"ahead"_s, [](const QStringList &a) {
        return [n = int(arg(a, 0))] {
            for (int i = 0; i < n; ++i) {
                Document d;
                d.header.DJLB = 2;
                NumbersAhead ahead(d);
                if (i % 2)
                    continue;
                bool exhausted = false;
                if (!DrawDocNumbers(d, nullptr, QDate::currentDate(), &exhausted, true, &ahead)
                    || !ExecSQLText(u"INSERT INTO DJ (DJBH,ZDBH,DJLB,DJRQ) VALUES (?,?,2,?)"_s,
                                    {d.header.DJBH, d.header.ZDBH, QDate::currentDate()}))
                    return u"failed"_s;
            }
            return u"done"_s;
        };
    });
    // reopen: the database closed and opened again, as a workstation starting the program
    RegisterRaceAction(u"reopen"_s, [](const QStringList &) {
        return [] {
            CloseDatabase();
            return OpenDatabase() ? u"done"_s : u"failed"_s;
        };
    });
    // receipts: goods A, goods B, warehouse, unit, supplier, documents, B first: receipts of two
    // lines each, numbered when started, the lines in the order asked
    RegisterRaceAction(u"receipts"_s, [](const QStringList &a) {
        return [a] {
            int done = 0;
            for (int i = 0; i < int(arg(a, 5)); ++i) {
                QList<DocLine> lines{goodsLine(2, arg(a, 0), arg(a, 2), 1, 10, arg(a, 3)),
                                     goodsLine(2, arg(a, 1), arg(a, 2), 1, 10, arg(a, 3))};
                if (arg(a, 6) != 0)
                    std::swap(lines[0], lines[1]);
                Document d = makeDoc(2, arg(a, 4), lines, {money(5)}, u"应付"_s);
                done += saveNew(d) > 0;
            }
            return done == int(arg(a, 5)) ? u"done"_s : u"saved %1"_s.arg(done);
        };
    });
}

}  // namespace

class TestDocRaces : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;
    qint64 deadlocksBefore = 0;

    // Where a held worker stops: after it read the document and before it locks (PostgreSQL),
    // or at its claim of the audited flag (SQLite, where its transaction already holds the file).
    static QString beforeLocks() { return TestDatabase::isPostgres() ? u"pg_advisory_xact_lock"_s : u"UPDATE DJ SET SH"_s; }
    // At the end of the action: everything checked and written, the commit next.
    static QString atCommit() { return u"COMMIT"_s; }

    qint64 stockIn(qint64 goods, double qty, double price, bool audited = true)
    {
        Document d = makeDoc(7, 0, {goodsLine(7, goods, b.wh, qty, price, b.unit)});
        return saveNew(d, audited);
    }
    static QStringList save(int djlb, qint64 partner, qint64 goods, qint64 wh, qint64 unit, double qty, double price,
                            qint64 ydid = 0, bool audited = true, qint64 headerSource = 0)
    {
        return {u"save"_s, QString::number(djlb), QString::number(partner), QString::number(goods), QString::number(wh),
                QString::number(unit), QString::number(qty), QString::number(price), QString::number(ydid),
                audited ? u"1"_s : u"0"_s, QString::number(headerSource)};
    }
    // Each worker's `docs` receipts of the basic goods and `other`, every second worker naming
    // the two the other way round.
    QList<QStringList> crossedReceipts(qint64 other, int docs) const
    {
        QList<QStringList> commands;
        for (int i = 0; i < kWorkers; ++i)
            commands << QStringList{u"receipts"_s, QString::number(b.goods), QString::number(other), QString::number(b.wh),
                                    QString::number(b.unit), QString::number(b.supplier), QString::number(docs),
                                    QString::number(i % 2)};
        return commands;
    }
    // Stock and audited flag agree: an other stock-in of qty is posted exactly while audited.
    void postedAsFlagged(qint64 doc, qint64 goods, double qty)
    {
        const bool audited = num(u"SELECT SH FROM DJ WHERE ID=?"_s, {doc}) != 0;
        QCOMPARE(kc(b.wh, goods).sl, audited ? qty : 0.0);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(workers.start(kWorkers));
    }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));  // no negative stock
        deadlocksBefore = ServerDeadlocks();
        QVERIFY(workers.open(db.home()));
    }
    void cleanup()
    {
        workers.close();
        // Nobody waited on anybody in a circle: the server broke no deadlock.
        const qint64 deadlocks = ServerDeadlocks() - deadlocksBefore;
        db.drop();
        QCOMPARE(deadlocks, 0);
    }

    // One workstation reads the document, another changes its audited flag, then the first goes
    // on: what it reverses or posts follows the flag it claims, not what it read.
    void auditAndUnauditHeld_data()
    {
        QTest::addColumn<bool>("startAudited");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("other");
        QTest::newRow("un-audit held while an audit commits") << false << u"unaudit"_s << u"audit"_s;
        QTest::newRow("audit held while an un-audit commits") << true << u"audit"_s << u"unaudit"_s;
    }
    void auditAndUnauditHeld()
    {
        QFETCH(bool, startAudited);
        QFETCH(QString, held);
        QFETCH(QString, other);
        const qint64 doc = stockIn(b.goods, 10, 10, startAudited);
        QVERIFY(doc > 0);
        workers.holdAt(0, beforeLocks());
        QVERIFY(workers.arm(0, {held, QString::number(doc)}));
        workers.go(0);
        const bool stopped = workers.waitHeld(0);
        QVERIFY(workers.arm(1, {other, QString::number(doc)}));
        workers.go(1);
        workers.settle(1);
        if (stopped)
            workers.release(0);
        const QList<RaceResult> results{workers.result(0), workers.result(1)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QVERIFY(results[1].ok());
        postedAsFlagged(doc, b.goods, 10);
        // Auditing and un-auditing once more keeps stock and flag together.
        const bool audited = num(u"SELECT SH FROM DJ WHERE ID=?"_s, {doc}) != 0;
        QVERIFY((audited ? DocumentStore::unaudit(doc) : DocumentStore::audit(doc)).ok());
        postedAsFlagged(doc, b.goods, 10);
    }

    // Every workstation audits or un-audits the same document at once, a few rounds.
    void auditAndUnauditAtOnce()
    {
        const qint64 doc = stockIn(b.goods, 10, 10, false);
        QVERIFY(doc > 0);
        for (int round = 0; round < 3; ++round) {
            QList<QStringList> commands;
            for (int i = 0; i < kWorkers; ++i)
                commands << QStringList{(i + round) % 2 ? u"audit"_s : u"unaudit"_s, QString::number(doc)};
            const QList<RaceResult> results = workers.race(commands);
            QCOMPARE(results.size(), kWorkers);
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            postedAsFlagged(doc, b.goods, 10);
        }
    }

    // One unit in stock, negative stock off: every workstation sells it at once.
    void lastUnitSoldOnce()
    {
        QVERIFY(stockIn(b.goods, 1, 10) > 0);
        QList<QStringList> commands;
        for (int i = 0; i < kWorkers; ++i)
            commands << save(5, b.customer, b.goods, b.wh, b.unit, 1, 30);
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 1);
        QCOMPARE(kc(b.wh, b.goods).sl, 0.0);
        QCOMPARE(balance(b.customer).ysyf, 30.0);
    }

    // Negative stock off, one unit in stock: taking back the document that brought it in (an
    // other stock-in, a purchase receipt; un-audited or deleted) while a sale of it is audited, or
    // a purchase return of it audited at the same instant as the sale: one of them gives way with
    // the stock documents' list of the short line, and the stock never falls below 0.
    void takenBackUnderASale_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("action");
        QTest::newRow("other stock-in un-audited") << 7 << u"unaudit"_s;
        QTest::newRow("purchase receipt un-audited") << 2 << u"unaudit"_s;
        QTest::newRow("purchase receipt deleted") << 2 << u"delete"_s;
        QTest::newRow("purchase return audited") << 3 << u"audit"_s;
    }
    void takenBackUnderASale()
    {
        QFETCH(int, djlb);
        QFETCH(QString, action);
        for (int round = 0; round < 3; ++round) {
            const qint64 g = addGoods(u"T%1"_s.arg(round), b.unit);
            Document in = oneLine(djlb == 7 ? 7 : 2, djlb == 7 ? 0 : b.supplier, g, b.wh, b.unit, 1, 10, 0);
            QVERIFY(saveNew(in) > 0);
            qint64 first = in.header.ID;
            const QString firstAction = action == u"delete"_s ? u"remove"_s : action;
            if (djlb == 3) {
                Document ret = oneLine(3, b.supplier, g, b.wh, b.unit, 1, 10, in.lines[0].ID);
                first = saveNew(ret, false);
            }
            Document sale = oneLine(5, b.customer, g, b.wh, b.unit, 1, 30, 0);
            const qint64 out = saveNew(sale, false);
            QVERIFY(first > 0 && out > 0);
            const QList<RaceResult> results =
                workers.race({{firstAction, QString::number(first)}, {u"audit"_s, QString::number(out)}});
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), 1);
            for (const RaceResult &r : results)
                if (!r.ok())
                    QCOMPARE(r.outcome, u"refused:第1行,货品(T%1),仓库(W),库存数量为(0)小于单据数量(1)"_s.arg(round));
            QCOMPARE(kc(b.wh, g).sl, 0.0);
            const QStringList fresh = StoreDiffersFromReference({g});
            QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
        }
    }

    // Negative stock allowed, the stock 4 short at a value of -60: receipts of 3 units at 10 and
    // at 20. The first posted fills the shortage at its own cost (stock -1 worth -10 or -20), the
    // second comes into that (stock 2 worth 40 or 20). One held after it read the row and before
    // it wrote it must not let the other post from the same reading.
    void receiptsFillOneShortage_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("one held between its reading and its writing") << true;
        QTest::newRow("both at once") << false;
    }
    void receiptsFillOneShortage()
    {
        QFETCH(bool, held);
        QVERIFY(SaveSetting(u"FKC"_s, u"1"_s));
        QVERIFY(stockIn(b.goods, 1, 15) > 0);
        Document sale = oneLine(5, b.customer, b.goods, b.wh, b.unit, 5, 30, 0);
        QVERIFY(saveNew(sale) > 0);
        QCOMPARE(kc(b.wh, b.goods).sl, -4.0);
        QCOMPARE(kc(b.wh, b.goods).je, -60.0);
        const QStringList first = save(2, b.supplier, b.goods, b.wh, b.unit, 3, 10);
        const QStringList second = save(2, b.supplier, b.goods, b.wh, b.unit, 3, 20);
        QList<RaceResult> results;
        if (held) {
            workers.holdAt(0, u"INSERT INTO KC"_s);
            QVERIFY(workers.arm(0, first));
            workers.go(0);
            const bool stopped = workers.waitHeld(0);
            QVERIFY(stopped);
            QVERIFY(workers.arm(1, second));
            workers.go(1);
            workers.settle(1);
            workers.release(0);
            results = {workers.result(0), workers.result(1)};
        } else {
            results = workers.race({first, second});
        }
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 2);
        QCOMPARE(num(u"SELECT SUM(CBJE) FROM DJL WHERE DJLB=2"_s), 90.0);
        QCOMPARE(kc(b.wh, b.goods).sl, 2.0);
        const double je = kc(b.wh, b.goods).je;
        QVERIFY2(je == 40.0 || (!held && je == 20.0), qPrintable(QString::number(je)));
        // The row is worth what the audited lines moved it by, and the books are those of the
        // documents posted afresh in their order.
        QCOMPARE(num(u"SELECT SUM(CASE WHEN DJLB IN (2,7) THEN CBJE ELSE -CBJE END) FROM DJL WHERE HPID=?"_s, {b.goods}), je);
        const QStringList fresh = StoreDiffersFromReference();
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
    }

    // Negative stock allowed: an early receipt un-audited while another workstation audits a sale
    // of the same goods. The un-audit costs again every line after the receipt (an audited sale
    // among them), the new sale is costed at the end of the order; whichever goes first, the books
    // are those of the documents still audited posted afresh in their order. Released together,
    // and with the un-audit held before its commit while the sale comes.
    void earlyReceiptTakenBackUnderASale_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("at once") << false;
        QTest::newRow("un-audit held at its commit") << true;
    }
    void earlyReceiptTakenBackUnderASale()
    {
        QFETCH(bool, held);
        QVERIFY(SaveSetting(u"FKC"_s, u"1"_s));
        for (int round = 0; round < 3; ++round) {
            const qint64 g = addGoods(u"R%1"_s.arg(round), b.unit);
            const qint64 early = stockIn(g, 5, 10);
            QVERIFY(early > 0 && stockIn(g, 5, 20) > 0);
            Document sold = oneLine(5, b.customer, g, b.wh, b.unit, 6, 30, 0);
            QVERIFY(saveNew(sold) > 0);
            Document sale = oneLine(5, b.customer, g, b.wh, b.unit, 3, 30, 0);
            const qint64 s = saveNew(sale, false);
            QVERIFY(s > 0);
            const QStringList unaudit{u"unaudit"_s, QString::number(early)}, audit{u"audit"_s, QString::number(s)};
            QList<RaceResult> results;
            if (held) {
                workers.holdAt(0, atCommit());
                QVERIFY(workers.arm(0, unaudit));
                workers.go(0);
                const bool stopped = workers.waitHeld(0);
                QVERIFY(workers.arm(1, audit));
                workers.go(1);
                workers.settle(1);
                if (stopped)
                    workers.release(0);
                results = {workers.result(0), workers.result(1)};
            } else {
                results = workers.race({unaudit, audit});
            }
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), 2);
            const QStringList fresh = StoreDiffersFromReference({g}), broken = BookPropertiesFailing({g});
            QVERIFY2(fresh.isEmpty(), qPrintable(u"round %1: "_s.arg(round) + fresh.join(u"; "_s)));
            QVERIFY2(broken.isEmpty(), qPrintable(u"round %1: "_s.arg(round) + broken.join(u"; "_s)));
            // 5 at 20 left for 9 sold: the first 5 sold at 20, the rest short at 20.
            QCOMPARE(kc(b.wh, g).sl, -4.0);
            QCOMPARE(kc(b.wh, g).je, -80.0);
        }
    }

    // Receipts of money each settling the whole open amount of one sale.
    void saleSettledOnce()
    {
        QVERIFY(stockIn(b.goods, 10, 5) > 0);
        Document sale = oneLine(5, b.customer, b.goods, b.wh, b.unit, 10, 10, 0);
        const qint64 s = saveNew(sale);
        QVERIFY(s > 0);
        QList<QStringList> commands;
        for (int i = 0; i < 3; ++i)
            commands << QStringList{u"settle"_s, QString::number(b.customer), QString::number(s), u"100"_s};
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 1);
        QCOMPARE(num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {s}), 0.0);
        QCOMPARE(num(u"SELECT YJSJE FROM DJ WHERE ID=?"_s, {s}), 100.0);
        QCOMPARE(balance(b.customer).ysyf, 0.0);
    }

    // Returns each of the whole sold line.
    void lineReturnedOnce()
    {
        QVERIFY(stockIn(b.goods, 10, 5) > 0);
        Document sale = oneLine(5, b.customer, b.goods, b.wh, b.unit, 10, 10, 0);
        QVERIFY(saveNew(sale) > 0);
        const qint64 line = sale.lines[0].ID;
        QList<QStringList> commands;
        for (int i = 0; i < 3; ++i)
            commands << save(6, b.customer, b.goods, b.wh, b.unit, 10, 10, line);
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 1);
        QCOMPARE(num(u"SELECT THSL FROM DJL WHERE ID=?"_s, {line}), 10.0);
        QCOMPARE(kc(b.wh, b.goods).sl, 10.0);
    }

    // An order line of 10 with over-receipt refused: receipts each of the whole line.
    void orderReceivedOnce()
    {
        QVERIFY(SaveSetting(u"CLJDD"_s, u"-1"_s));
        Document order = oneLine(1, b.supplier, b.goods, b.wh, b.unit, 10, 10, 0);
        QVERIFY(saveNew(order) > 0);
        const qint64 line = order.lines[0].ID;
        QList<QStringList> commands;
        for (int i = 0; i < 3; ++i)
            commands << save(2, b.supplier, b.goods, b.wh, b.unit, 10, 10, line);
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 1);
        QCOMPARE(num(u"SELECT SHSL FROM DJL WHERE ID=?"_s, {line}), 10.0);
        QCOMPARE(kc(b.wh, b.goods).sl, 10.0);
    }

    // A source un-audited while a document built on it is saved audited: never both.
    void sourceKeptUnderItsFollowUp_data()
    {
        QTest::addColumn<QString>("followUp");
        QTest::newRow("return") << u"return"_s;
        QTest::newRow("receipt of money") << u"settle"_s;
    }
    void sourceKeptUnderItsFollowUp()
    {
        QFETCH(QString, followUp);
        QVERIFY(stockIn(b.goods, 10, 5) > 0);
        Document sale = oneLine(5, b.customer, b.goods, b.wh, b.unit, 10, 10, 0);
        const qint64 s = saveNew(sale);
        QVERIFY(s > 0);
        const QStringList second = followUp == u"return"_s
            ? save(6, b.customer, b.goods, b.wh, b.unit, 2, 10, sale.lines[0].ID)
            : QStringList{u"settle"_s, QString::number(b.customer), QString::number(s), u"100"_s};
        // Held: the un-audit has checked and written everything and stops before its commit; the
        // follow-up comes meanwhile.
        workers.holdAt(0, atCommit());
        QVERIFY(workers.arm(0, {u"unaudit"_s, QString::number(s)}));
        workers.go(0);
        const bool stopped = workers.waitHeld(0);
        QVERIFY(workers.arm(1, second));
        workers.go(1);
        workers.settle(1);
        if (stopped)
            workers.release(0);
        QList<RaceResult> results{workers.result(0), workers.result(1)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        const auto sourceStands = [s] {
            const double followUps = num(u"SELECT COUNT(*) FROM DJ WHERE DJLB IN (6,16) AND SH<>0"_s);
            return num(u"SELECT SH FROM DJ WHERE ID=?"_s, {s}) != 0 || followUps == 0;
        };
        QVERIFY(sourceStands());
        // And released together.
        if (num(u"SELECT SH FROM DJ WHERE ID=?"_s, {s}) == 0)
            QVERIFY(DocumentStore::audit(s).ok());
        results = workers.race({{u"unaudit"_s, QString::number(s)}, second});
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QVERIFY(sourceStands());
        // Whatever stands is posted as it stands.
        QCOMPARE(num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {s}) + num(u"SELECT COALESCE(SUM(BCJSJE),0) FROM DJL WHERE DJLB=16"_s),
                 100.0);
    }

    // A count's loss report saved from several workstations: one is stored, the others get the
    // system's own refusal.
    void secondLossReportRefused()
    {
        QVERIFY(stockIn(b.goods, 10, 5) > 0);
        const qint64 clerk = addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('001','张盘') RETURNING ID"_s, {});
        Document stockCount = makeDoc(12, 0, {goodsLine(12, b.goods, b.wh, 8, 0, b.unit)});
        stockCount.header.JBRID = clerk;
        stockCount.header.CKID = b.wh;
        const qint64 c = saveNew(stockCount);
        QVERIFY(c > 0);
        QList<QStringList> commands;
        for (int i = 0; i < 3; ++i)
            commands << save(13, 0, b.goods, b.wh, b.unit, 2, 0, stockCount.lines[0].ID, true, c);
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), 1);
        for (const RaceResult &r : results)
            if (!r.ok())
                QCOMPARE(r.outcome, u"refused:该盘点单已经生成过报损单，不能重复保存。"_s);
        QCOMPARE(kc(b.wh, b.goods).sl, 8.0);
    }

    // A price adjustment audited while a sale takes from the same stock: the stock's value is
    // what either order gives (9 left at the new unit value 12).
    void priceAdjustmentAgainstASale()
    {
        for (int round = 0; round < 2; ++round) {
            const qint64 g = addGoods(u"调价%1"_s.arg(round), b.unit);
            QVERIFY(stockIn(g, 10, 10) > 0);
            const QList<RaceResult> results = workers.race(
                {{u"adjust"_s, QString::number(g), QString::number(b.wh), QString::number(b.unit), u"10"_s, u"12"_s},
                 save(5, b.customer, g, b.wh, b.unit, 1, 30)});
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), 2);
            QCOMPARE(kc(b.wh, g).sl, 9.0);
            QCOMPARE(kc(b.wh, g).je, 108.0);
        }
    }

    // Workstations drawing numbers at the same instant, the day's counter started by whichever
    // comes first: none waits on another in a circle, and each draw steps the counter once.
    void numbersDrawnAtOnce()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite numbers inside the single writer's transaction");
        constexpr int kDraws = 150;
        // Counters of earlier days, as a database in use has them: the server then finds the
        // day's two counter rows through the key, not by reading the table in its stored order.
        QSqlQuery q(Db());
        QVERIFY(q.exec(u"INSERT INTO BHJS (ZD,QZ,XH) SELECT Z.ZD, 'JH_' || CAST(19000101 + G.N AS VARCHAR(8)), 1 "
                       "FROM generate_series(1, 5000) AS G(N) CROSS JOIN (SELECT 'ZDBH' AS ZD UNION ALL SELECT 'DJBH') Z"_s));
        QVERIFY(q.exec(u"ANALYZE BHJS"_s));
        const QList<QStringList> commands(kWorkers, QStringList{u"draw"_s, QString::number(kDraws)});
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        const QString stem = DocPrefix(2) + u'_' + QDate::currentDate().toString(u"yyyyMMdd"_s);
        for (const QString &field : {u"ZDBH"_s, u"DJBH"_s})
            QCOMPARE(num(u"SELECT XH FROM BHJS WHERE ZD=? AND QZ=?"_s, {field, stem}), double(kWorkers * kDraws));
    }

    // Workstations asking for numbers as their saves begin, half of them giving theirs back as a
    // refused save does, all at the same instant: a number goes back only while no one drew after
    // it, so none is kept twice and the counter never falls behind a number kept.
    void numbersGivenBackAtOnce()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite numbers inside the single writer's transaction");
        constexpr int kRounds = 120;
        const QList<RaceResult> results =
            workers.race(QList<QStringList>(kWorkers, QStringList{u"ahead"_s, QString::number(kRounds)}));
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        const double kept = kWorkers * kRounds / 2;
        QCOMPARE(num(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB=2"_s), kept);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT ZDBH) FROM DJ WHERE DJLB=2"_s), kept);
        const QString stem = DocPrefix(2) + u'_' + QDate::currentDate().toString(u"yyyyMMdd"_s);
        for (const QString &field : {u"ZDBH"_s, u"DJBH"_s}) {
            const double counter = num(u"SELECT XH FROM BHJS WHERE ZD=? AND QZ=?"_s, {field, stem});
            const double highest = num(u"SELECT MAX(CAST(SUBSTR(%1,12,4) AS INTEGER)) FROM DJ WHERE DJLB=2"_s.arg(field));
            QVERIFY2(counter >= highest, qPrintable(u"%1: counter %2, highest kept %3"_s.arg(field).arg(counter).arg(highest)));
            QVERIFY(counter <= kWorkers * kRounds);
        }
    }

    // Workstations saving new receipts at the same instant while the day's next numbers are
    // already stored (by an older program): each first insert meets a taken number, and each
    // workstation runs its save again under a number of its own; no row stays under another
    // header and the stock counts every receipt once.
    void newDocumentsPastTakenNumbersAtOnce()
    {
        const QString stem = DocPrefix(2) + u'_' + QDate::currentDate().toString(u"yyyyMMdd"_s);
        // The day's counter started by a first receipt; the numbers after it stored behind its back.
        Document first = oneLine(2, b.supplier, b.goods, b.wh, b.unit, 1, 10, 0);
        QVERIFY(saveNew(first) > 0);
        constexpr int kTaken = kWorkers + 2;
        QStringList taken;
        for (int i = 2; i <= kTaken + 1; ++i) {
            taken << stem + QString::number(i).rightJustified(4, u'0');
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJBH,ZDBH,DJLB,DJRQ) VALUES (?,?,2,?)"_s,
                                {taken.last(), taken.last(), QDate::currentDate()}));
        }
        // Each started before the numbers were stored, under the first of them.
        QStringList command = save(2, b.supplier, b.goods, b.wh, b.unit, 1, 10);
        command[0] = taken.first();
        command.prepend(u"saveas"_s);
        const QList<RaceResult> results = workers.race(QList<QStringList>(kWorkers, command));
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB=2"_s), double(1 + kTaken + kWorkers));
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2 AND SH=1"_s), double(1 + kWorkers));
        for (const QString &zdbh : std::as_const(taken))
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {zdbh}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.DJLB=2 AND H.SH=1"_s),
                 double(1 + kWorkers));
        QCOMPARE(kc(b.wh, b.goods).sl, double(1 + kWorkers));
        QCOMPARE(kc(b.wh, b.goods).je, 10.0 * (1 + kWorkers));
    }

    // Workstations starting at the same instant on a database of the previous version, whose
    // stock rows still have the old key: every one opens, the key is replaced, and they post.
    void olderDatabaseOpenedAtOnce()
    {
        QVERIFY(ExecSQLText(u"DROP INDEX IX_KC_HPID"_s));
        QVERIFY(ExecSQLText(u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX IX_KC_HPID_ZJRQ ON KC (HPID,ZJRQ,ZJLID)"_s));
        const QList<RaceResult> opened = workers.race(QList<QStringList>(kWorkers, QStringList{u"reopen"_s}));
        QVERIFY2(FailureShown(opened).isEmpty(), qPrintable(FailureShown(opened)));
        QCOMPARE(DoneCount(opened), kWorkers);
        const QStringList names = TestDatabase::indexNames(u"KC"_s);
        QVERIFY2(names.contains(u"ix_kc_hpid"_s) && !names.contains(u"ix_kc_hpid_zjrq"_s), qPrintable(names.join(u' ')));
        const qint64 other = addGoods(u"G2"_s, b.unit);
        const QList<RaceResult> posted = workers.race(crossedReceipts(other, 2));
        QVERIFY2(FailureShown(posted).isEmpty(), qPrintable(FailureShown(posted)));
        QCOMPARE(DoneCount(posted), kWorkers);
        QCOMPARE(kc(b.wh, b.goods).sl, 2.0 * kWorkers);
    }

    // Receipts whose lines name the same two stock rows in opposite orders, posted at once:
    // nobody waits on anybody in a circle, and nothing reaches the user.
    void crossedLinesPostWithoutDeadlock()
    {
        const qint64 other = addGoods(u"G2"_s, b.unit);
        const QList<RaceResult> results = workers.race(crossedReceipts(other, 8));
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        QCOMPARE(kc(b.wh, b.goods).sl, 8.0 * kWorkers);
        QCOMPARE(kc(b.wh, other).sl, 8.0 * kWorkers);
        const double docs = num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s);
        QCOMPARE(docs, 8.0 * kWorkers);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB=2"_s), docs);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT ZDBH) FROM DJ WHERE DJLB=2"_s), docs);
        QCOMPARE(balance(b.supplier).ysyf, 15.0 * docs);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestDocRaces tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_docraces.moc"
