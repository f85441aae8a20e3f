// The document store: one transaction per action, no double posting, the windows' checks,
// and failures at any statement leaving every table as it was.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/StatementBatch.h"
#include "core/books/DocChecks.h"
#include "core/db/MessageHook.h"
#include "core/access/Settings.h"
#include "core/books/Settlement.h"
#include "core/books/NewLineCosts.h"
#include "core/books/StockPosting.h"

#include "core/db/EngineHandle.h"

#include <QSqlQuery>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestDocumentStore : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 unit = 0, box = 0, goods = 0, wh = 0, wh2 = 0, supplier = 0, customer = 0;

    Document receipt(double qty, const QList<MoneyRow> &m = {})
    {
        return makeDoc(2, supplier, {goodsLine(2, goods, wh, qty, 10, unit, 13), goodsLine(2, goods, wh, 1, 30, box)}, m,
                       u"应付"_s);
    }

    // Runs the action with the n-th statement failing, for n = 1, 2, ... until it succeeds; after
    // every failed run every table must be exactly as before.
    void failAtEveryStatement(const std::function<bool()> &action, const std::function<void()> &reset = {})
    {
        int n = 0;
        for (;;) {
            ++n;
            const QString before = snapshot();
            int seen = 0;
            SetFailureInjector([&seen, n](const QString &) { return ++seen == n; });
            const bool done = action();
            SetFailureInjector({});
            if (done)
                break;
            QCOMPARE(snapshot(), before);
            if (reset)
                reset();
            QVERIFY2(n < 500, "the action never succeeds");
        }
        QVERIFY(n > 3);
    }

    // A transfer of the goods from W to W2.
    Document transfer(qint64 g, double quantity) const
    {
        DocLine move = goodsLine(9, g, wh, quantity, 0, unit);
        move.CKID2 = wh2;
        Document d = makeDoc(9, 0, {move});
        d.header.CKID = wh;
        d.header.CKID2 = wh2;
        return d;
    }

    // The round trips an action makes on the program's PostgreSQL connection, as libpq traces its
    // messages: each run of messages the client sends after it read an answer is one.
    static int tripsOf(const std::function<void()> &action)
    {
        PGconn *conn = PgHandle();
        char *text = nullptr;
        size_t size = 0;
        FILE *trace = open_memstream(&text, &size);
        PQtrace(conn, trace);
        PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
        action();
        PQuntrace(conn);
        std::fclose(trace);
        int trips = 0;
        bool sending = false;
        for (const QByteArray &line : QByteArray(text, qsizetype(size)).split('\n')) {
            const bool fromClient = line.startsWith("F\t");
            trips += fromClient && !sending;
            if (fromClient || line.startsWith("B\t"))
                sending = fromClient;
        }
        if (qEnvironmentVariableIsSet("KALMOR_TRACE_TRIPS"))
            std::fwrite(text, 1, size, stderr);
        std::free(text);
        return trips;
    }

    // The statements an action runs, one after the other as the store hands them to the driver.
    static QStringList statementsOf(const std::function<void()> &action)
    {
        QStringList seen;
        SetFailureInjector([&seen](const QString &sql) {
            seen << sql;
            return false;
        });
        action();
        SetFailureInjector({});
        return seen;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
    }
    void init()
    {
        QVERIFY(db.create());
        unit = addUnit(u"个"_s);
        box = addUnit(u"盒"_s);
        goods = addGoods(u"G"_s, unit, box, 6);
        wh = addWarehouse(u"W"_s);
        wh2 = addWarehouse(u"W2"_s);
        supplier = addPartner(u"S"_s, 2);
        customer = addPartner(u"C"_s, 1);
    }
    void cleanup()
    {
        DocumentStore::clearChecks();
        db.drop();
    }

    // On PostgreSQL every action of the store sends the statements it groups together in one trip:
    // none of its values or results (the header's making time among them) holds a batch back to
    // one statement after the other.
    void everyActionSendsItsBatchesTogether()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite runs every statement where it is");
        const quint64 before = BatchesSentOneByOne();
        Document r = receipt(5, {money(20)});
        const qint64 id = saveNew(r);
        QVERIFY(id > 0);
        QVERIFY(LoadHeader(id).value_or(DocHeader()).ZDSJ.isValid());
        Document sale = makeDoc(5, customer, {goodsLine(5, goods, wh, 2, 30, unit)}, {money(10)}, u"应收"_s);
        QVERIFY(saveNew(sale) > 0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QVERIFY(DocumentStore::audit(id).ok());
        Document again = DocumentStore::load(id).value_or(Document());
        again.lines[0].SL = 6;
        QVERIFY(DocumentStore::save(again, true).ok());
        Document moved = transfer(goods, 1);
        QVERIFY(saveNew(moved) > 0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QVERIFY(DocumentStore::remove(id).ok());
        QCOMPARE(BatchesSentOneByOne(), before);
    }

    // A new 20-line document saved audited on PostgreSQL goes in two round trips on the program's
    // connection: its locks, its checks' reads and what its posting reads; its rows with the
    // posting's writes and the COMMIT. Its numbers come meanwhile, on the numbering connection.
    void newDocumentInTwoTrips_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<bool>("received");  // the stock came by receipts, else with no line (an older database)
        QTest::newRow("receipt") << 2 << true;
        QTest::newRow("sale") << 5 << true;
        QTest::newRow("sale, stock rows naming no receipt") << 5 << false;
    }
    void newDocumentInTwoTrips()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite makes no round trips");
        QFETCH(int, djlb);
        QFETCH(bool, received);
        const qint64 partner = djlb == 2 ? supplier : customer;
        QList<qint64> many;
        for (int i = 0; i < 20; ++i)
            many << addGoods(u"M%1"_s.arg(i), unit);
        const auto twenty = [&](int kind) {
            QList<DocLine> lines;
            for (const qint64 g : std::as_const(many))
                lines << goodsLine(kind, g, wh, 1, 10, unit);
            return makeDoc(kind, kind == 2 ? supplier : partner, lines, {money(5)}, kind == 2 ? u"应付"_s : u"应收"_s);
        };
        // The goods in stock, and the statements prepared once, by a first document of each kind.
        if (!received)
            for (const qint64 g : std::as_const(many))
                QVERIFY(UpdateKC({wh, g}, 1, 100, 1000, 0));
        for (const int kind : received ? QList<int>{2, 2, djlb} : QList<int>{djlb}) {
            Document d = twenty(kind);
            QVERIFY(saveNew(d) > 0);
        }
        Document second = twenty(djlb);
        StoreResult r;
        const int trips = tripsOf([&] { r = DocumentStore::save(second, true); });
        QVERIFY(r.ok());
        QCOMPARE(trips, 2);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=? AND CBJE<>0"_s, {second.header.ZDBH}), 20.0);
    }

    // The first documents saved on a new PostgreSQL connection take no more round trips than the
    // ones after them: the statements not prepared on it yet are prepared in the trips that run
    // them, not one at a time before.
    void firstSavesOfAConnectionInAsManyTrips()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite makes no round trips");
        QList<qint64> many;
        for (int i = 0; i < 20; ++i)
            many << addGoods(u"F%1"_s.arg(i), unit);
        const auto twenty = [&](int kind) {
            QList<DocLine> lines;
            for (const qint64 g : std::as_const(many))
                lines << goodsLine(kind, g, wh, 1, 10, unit);
            return makeDoc(kind, kind == 2 ? supplier : customer, lines, {money(5)}, kind == 2 ? u"应付"_s : u"应收"_s);
        };
        for (int i = 0; i < 3; ++i) {
            Document d = twenty(2);
            QVERIFY(saveNew(d) > 0);
        }
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase());
        for (const int kind : {2, 5}) {
            Document first = twenty(kind), next = twenty(kind);
            StoreResult r1, r2;
            const int firstTrips = tripsOf([&] { r1 = DocumentStore::save(first, true); });
            const int nextTrips = tripsOf([&] { r2 = DocumentStore::save(next, true); });
            QVERIFY(r1.ok() && r2.ok());
            QCOMPARE(firstTrips, nextTrips);
        }
    }

    // A new receipt filling the shortages of twenty goods on PostgreSQL goes in three round trips
    // on the program's connection: the locks and the checks' reads (the goods' unit slots among
    // them); its rows, with what the walks back read first (every stock row of those goods and
    // the first page of lines before it of each, which holds the latest receipts before the walks
    // too); the posting's writes with the COMMIT. The shortages are costed at the receipt's price.
    void receiptFillingShortagesInThreeTrips()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite makes no round trips");
        // Each goods item ends 3 short, its history crossing zero three times; a receipt of 9 at 16
        // fills that. The first round prepares the statements (and lists them), the second's trips
        // are counted.
        for (int round = 0; round < 2; ++round) {
            QList<qint64> many;
            for (int i = 0; i < 20; ++i)
                many << addGoods(u"M%1_%2"_s.arg(round).arg(i), unit);
            const auto twenty = [&](int kind, double quantity, double price) {
                QList<DocLine> lines;
                for (const qint64 g : std::as_const(many))
                    lines << goodsLine(kind, g, wh, quantity, price, unit);
                return makeDoc(kind, kind == 2 ? supplier : customer, lines, {money(5)}, kind == 2 ? u"应付"_s : u"应收"_s);
            };
            for (const auto &[kind, quantity] : QList<std::pair<int, double>>{{2, 1}, {5, 3}, {5, 1}, {2, 1}, {5, 2}, {2, 1}}) {
                Document d = twenty(kind, quantity, 10);
                QVERIFY(saveNew(d) > 0);
            }
            QCOMPARE(kc(wh, many.first()).sl, -3.0);
            Document fill = twenty(2, 9, 16);
            StoreResult r;
            if (round == 0) {
                // The goods' unit slots, read for the costs worked out ahead, serve the walks too.
                const QStringList seen = statementsOf([&] { r = DocumentStore::save(fill, true); });
                QCOMPARE(seen.filter(u"FROM DDW D WHERE D.XM BETWEEN 0 AND 2"_s).size(), 1);
            } else {
                QCOMPARE(tripsOf([&] { r = DocumentStore::save(fill, true); }), 3);
            }
            QVERIFY(r.ok());
            for (const qint64 g : std::as_const(many)) {
                QCOMPARE(kc(wh, g).sl, 6.0);
                QCOMPARE(kc(wh, g).je, 96.0);
            }
        }
    }

    // A receipt filling a shortage a transfer left leaves the transfer as it went out and keeps
    // the difference as its variance: nothing of the other warehouse changes, and the receipt
    // goes in three round trips.
    void shortageCarriedByTransferFilledInThreeTrips()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite makes no round trips");
        // The first round prepares the statements, the second's trips are counted.
        for (int round = 0; round < 2; ++round) {
            const qint64 g = addGoods(u"T%1"_s.arg(round), unit);
            Document first = makeDoc(2, supplier, {goodsLine(2, g, wh, 1, 10, unit)}, {money(0)}, u"应付"_s);
            QVERIFY(saveNew(first) > 0);
            Document moved = transfer(g, 3);
            QVERIFY(saveNew(moved) > 0);
            Document sale = makeDoc(5, customer, {goodsLine(5, g, wh2, 1, 30, unit)}, {money(0)}, u"应收"_s);
            QVERIFY(saveNew(sale) > 0);
            QCOMPARE(kc(wh, g).sl, -2.0);
            QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), 10.0);
            Document fill = makeDoc(2, supplier, {goodsLine(2, g, wh, 5, 16, unit)}, {money(0)}, u"应付"_s);
            StoreResult r;
            if (round == 0)
                r = DocumentStore::save(fill, true);
            else
                QCOMPARE(tripsOf([&] { r = DocumentStore::save(fill, true); }), 3);
            QVERIFY(r.ok());
            // The two units the transfer took beyond the stock at 10 came in at 16: 12 of variance.
            QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {moved.header.ZDBH}), 30.0);
            QCOMPARE(num(u"SELECT CBCY FROM DJL WHERE ZDBH=?"_s, {fill.header.ZDBH}), 12.0);
            QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), 10.0);
            QCOMPARE(kc(wh, g).sl, 3.0);
            QCOMPARE(kc(wh, g).je, 48.0);
            QCOMPARE(kc(wh2, g).sl, 2.0);
            QCOMPARE(kc(wh2, g).je, 20.0);
        }
    }

    // A walk back longer than a page of lines goes on where the page ended, inside one document,
    // and takes the latest receipt before the shortage from the lines it read, or asks for it when
    // they end before one (a full page of an earlier sale); the stock row cannot tell it, a later
    // receipt having filled part. Of the 599 units a 600-line sale took beyond stock, a receipt of
    // 100 at 12 filled the first; one of 300 at 16 fills the next, and the rest stay at the latest
    // receipt's 10, as posting afresh gives.
    void walkBackOverPages_data()
    {
        QTest::addColumn<int>("earlier");  // lines of a sale within the stock before the shortage
        QTest::newRow("the receipt on the last page") << 0;
        QTest::newRow("a page of an earlier sale after it") << 600;
    }
    void walkBackOverPages()
    {
        QFETCH(int, earlier);
        const qint64 g = addGoods(u"P"_s, unit);
        Document first = makeDoc(2, supplier, {goodsLine(2, g, wh, 1 + earlier, 10, unit)}, {money(0)}, u"应付"_s);
        QVERIFY(saveNew(first) > 0);
        const auto sale = [&](int lines) {
            QList<DocLine> out;
            for (int i = 0; i < lines; ++i)
                out << goodsLine(5, g, wh, 1, 30, unit);
            return makeDoc(5, customer, out, {money(0)}, u"应收"_s);
        };
        if (earlier > 0) {
            Document within = sale(earlier);
            QVERIFY(saveNew(within) > 0);
        }
        Document beyond = sale(600);
        QVERIFY(saveNew(beyond) > 0);
        QCOMPARE(kc(wh, g).sl, -599.0);
        Document part = makeDoc(2, supplier, {goodsLine(2, g, wh, 100, 12, unit)}, {money(0)}, u"应付"_s);
        QVERIFY(saveNew(part) > 0);
        Document fill = makeDoc(2, supplier, {goodsLine(2, g, wh, 300, 16, unit)}, {money(0)}, u"应付"_s);
        QVERIFY(saveNew(fill) > 0);
        QCOMPARE(num(u"SELECT SUM(CBJE) FROM DJL WHERE ZDBH=?"_s, {beyond.header.ZDBH}), 10.0 + 100 * 12 + 300 * 16 + 199 * 10);
        QCOMPARE(kc(wh, g).sl, -199.0);
        QCOMPARE(kc(wh, g).je, -1990.0);
        const QStringList fresh = StoreDiffersFromReference({g});
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
    }

    // A new sale saved audited writes its lines with the costs its posting gives them, and the
    // posting has none to write back; where the costs cannot be told before the lines go in (the
    // stock row names no receipt, and the line goes beyond it), the posting writes them as before.
    void newSaleGoesInWithItsCosts_data()
    {
        QTest::addColumn<double>("received");  // by a receipt at 10 a unit; else on the row with no line
        QTest::addColumn<bool>("byReceipt");
        QTest::addColumn<double>("sold");
        QTest::addColumn<bool>("inBoxes");  // 6 units a box
        QTest::addColumn<double>("cost");
        QTest::addColumn<bool>("writtenBack");
        QTest::newRow("within the stock") << 10.0 << true << 3.0 << false << 30.0 << false;
        QTest::newRow("in boxes") << 30.0 << true << 2.0 << true << 120.0 << false;
        QTest::newRow("beyond the stock, at the latest receipt") << 2.0 << true << 5.0 << false << 50.0 << false;
        QTest::newRow("nothing in stock") << 0.0 << true << 1.0 << true << 60.0 << false;
        QTest::newRow("within a stock no receipt brought") << 10.0 << false << 4.0 << false << 40.0 << false;
        QTest::newRow("beyond a stock no receipt brought") << 2.0 << false << 3.0 << false << 20.0 << true;
    }
    void newSaleGoesInWithItsCosts()
    {
        QFETCH(double, received);
        QFETCH(bool, byReceipt);
        QFETCH(double, sold);
        QFETCH(bool, inBoxes);
        QFETCH(double, cost);
        QFETCH(bool, writtenBack);
        if (byReceipt) {
            Document in = makeDoc(2, supplier, {goodsLine(2, goods, wh, std::max(received, 1.0), 10, unit)}, {}, u"应付"_s);
            QVERIFY(saveNew(in) > 0);
            if (received == 0) {
                Document out = makeDoc(5, customer, {goodsLine(5, goods, wh, 1, 30, unit)}, {}, u"应收"_s);
                QVERIFY(saveNew(out) > 0);
            }
        } else {
            QVERIFY(UpdateKC({wh, goods}, 1, received, received * 10, 0));
        }
        Document sale = makeDoc(5, customer, {goodsLine(5, goods, wh, sold, 30, inBoxes ? box : unit)}, {money(10)}, u"应收"_s);
        StoreResult r;
        const QStringList seen = statementsOf([&] { r = DocumentStore::save(sale, true); });
        QVERIFY(r.ok());
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=? AND HPID=?"_s, {sale.header.ZDBH, goods}), cost);
        QCOMPARE(sale.lines.at(0).CBJE, cost);
        const bool wrote = std::any_of(seen.cbegin(), seen.cend(), [](const QString &s) { return s.startsWith(u"UPDATE DJL SET CBJE"_s); });
        QCOMPARE(wrote, writtenBack);
    }

    // The lines a new document's posting works from before they are stored are, value for value,
    // the lines it would have read back: the typed values at the scales their columns keep, the
    // unit ratios as the goods' slots give them.
    void linesWorkedOutAsStored_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<int>("unitKind");  // 0 the base unit, 1 boxes, 2 none, 3 a unit the goods do not have
        QTest::newRow("receipt in units") << 2 << 0;
        QTest::newRow("receipt in boxes") << 2 << 1;
        QTest::newRow("sale without a unit") << 5 << 2;
        QTest::newRow("sale in a foreign unit") << 5 << 3;
        QTest::newRow("purchase return in boxes") << 3 << 1;
    }
    void linesWorkedOutAsStored()
    {
        QFETCH(int, djlb);
        QFETCH(int, unitKind);
        const qint64 foreign = addUnit(u"箱"_s);
        const qint64 dwid = QList<qint64>{unit, box, 0, foreign}.at(unitKind);
        QVERIFY(UpdateKC({wh, goods}, 1, 1000, 10000, 0));
        QList<DocLine> lines;
        for (int i = 0; i < 3; ++i) {
            DocLine l = goodsLine(djlb, goods, wh, 1.23456 + i, 7.77777, dwid, 13, 0.9333);
            l.FSL = 2.345678 + i;
            l.ZHDJ = 1.234567;
            l.CBJE = 3.14159;
            lines << l;
        }
        Document d = makeDoc(djlb, djlb <= 3 ? supplier : customer, lines, {}, djlb <= 3 ? u"应付"_s : u"应收"_s);
        QVERIFY(DocumentStore::save(d, true).ok());
        books::PostingReads reads;
        Trip idle;  // no action: everything is read when needed
        NewLineCosts worked(d, reads, idle);
        const std::optional<QList<books::PostedLine>> ahead = worked.storedLines(d);
        QVERIFY(ahead);
        QList<books::PostedLine> stored;
        QVERIFY(books::ReadDocumentLines(d.header.ZDBH, stored));
        QCOMPARE(ahead->size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const books::PostedLine &a = ahead->at(i), &s = stored.at(i);
            QCOMPARE(a.book.id, s.book.id);
            QCOMPARE(a.book.djlb, s.book.djlb);
            QCOMPARE(a.hpid, s.hpid);
            QCOMPARE(a.book.ckid, s.book.ckid);
            QCOMPARE(a.book.place, s.book.place);
            QCOMPARE(a.zdbh, s.zdbh);
            QCOMPARE(a.book.ydid, s.book.ydid);
            // Exactly: the posting's sums must not drift by a last place.
            for (const auto &[x, y] : {std::pair(a.book.sl, s.book.sl), std::pair(a.book.base, s.book.base),
                                       std::pair(a.book.cost, s.book.cost), std::pair(a.fsl, s.fsl),
                                       std::pair(a.book.variance, s.book.variance),
                                       std::pair(a.book.newValue, s.book.newValue),
                                       std::pair(a.book.oldValue, s.book.oldValue),
                                       std::pair(a.book.typedBase, s.book.typedBase),
                                       std::pair(a.book.newUnit.value_or(-1), s.book.newUnit.value_or(-1))})
                QVERIFY2(x == y, qPrintable(u"line %1: %2 against %3 as stored"_s.arg(i).arg(x, 0, 'g', 17).arg(y, 0, 'g', 17)));
        }
    }

    // A new trade document saved audited moves its partner's balance by the sums of the rows it
    // wrote, added up without reading them back: exactly what un-auditing it (which reads them)
    // takes out again.
    void newTradeDocumentAddsUpItsOwnSums_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::newRow("receipt") << 2;
        QTest::newRow("sale") << 5;
        QTest::newRow("sales return") << 6;
    }
    void newTradeDocumentAddsUpItsOwnSums()
    {
        QFETCH(int, djlb);
        const qint64 partner = djlb <= 3 ? supplier : customer;
        QVERIFY(UpdateKC({wh, goods}, 1, 1000, 10000, 0));
        QList<DocLine> lines;
        // Prices and taxes whose amounts carry four decimals, which the sums keep.
        for (int i = 0; i < 17; ++i)
            lines << goodsLine(djlb, goods, wh, 1 + i % 3, 3.3333 + i * 0.0107, i % 2 ? box : unit, 13, 0.97);
        Document d = makeDoc(djlb, partner, lines, {money(12.3456), money(7.0001, 2), money(0.3333, 3)},
                             djlb == 2 ? u"应付"_s : u"应收"_s);
        StoreResult r;
        const QStringList seen = statementsOf([&] { r = DocumentStore::save(d, true); });
        QVERIFY(r.ok());
        QVERIFY(std::none_of(seen.cbegin(), seen.cend(), [](const QString &s) { return s.contains(u"SUM(JSHJ)"_s); }));
        QVERIFY(num(u"SELECT ABS(YSYF) + ABS(YUSYF) FROM WLDWZ WHERE DWID=?"_s, {partner}) > 0);
        QVERIFY(DocumentStore::unaudit(d.header.ID).ok());
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {partner}), 0.0);
        QCOMPARE(num(u"SELECT YUSYF FROM WLDWZ WHERE DWID=?"_s, {partner}), 0.0);
    }

    // A line another document took (a return, audited or not; a receipt from an order) stays:
    // whoever saves the document without it is refused by the store, nothing changed. Lines
    // nothing took may go.
    void takenLineCannotBeDropped_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("taker");
        QTest::addColumn<bool>("takerAudited");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt, unaudited return") << 2 << 3 << false << u"该行货品已经被退货单选用，不能删除。"_s;
        QTest::newRow("receipt, audited return") << 2 << 3 << true << u"该行货品已经被退货单选用，不能删除。"_s;
        QTest::newRow("sale, unaudited return") << 5 << 6 << false << u"该行货品已经被退货单选用，不能删除。"_s;
        QTest::newRow("purchase order, unaudited receipt") << 1 << 2 << false << u"该行货品已经被进货单选用，不能删除。"_s;
        QTest::newRow("sales order, unaudited sale") << 4 << 5 << false << u"该行货品已经被销售单选用，不能删除。"_s;
    }
    void takenLineCannotBeDropped()
    {
        QFETCH(int, source);
        QFETCH(int, taker);
        QFETCH(bool, takerAudited);
        QFETCH(QString, message);
        const qint64 partner = source <= 3 ? supplier : customer;
        QVERIFY(UpdateKC({wh, goods}, 1, 100, 1000, 0));
        Document src = makeDoc(source, partner, {goodsLine(source, goods, wh, 5, 10, unit), goodsLine(source, goods, wh, 2, 10, unit)});
        QVERIFY(saveNew(src) > 0);
        DocLine l = goodsLine(taker, goods, wh, 1, 10, unit);
        l.YDID = src.lines[0].ID;
        Document t = makeDoc(taker, partner, {l});
        QVERIFY(saveNew(t, takerAudited) > 0);
        const QString before = snapshot();
        Document without = src;
        without.lines.removeFirst();
        const StoreResult r = DocumentStore::save(without, true);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{message});
        QCOMPARE(snapshot(), before);
        Document untaken = src;
        untaken.lines.removeLast();
        QVERIFY(DocumentStore::save(untaken, true).ok());
    }

    void loadGivesWhatWasSaved()
    {
        Document d = receipt(3, {money(20, 4)});
        d.header.BZ = u"备注'引号"_s;
        d.header.JZRQ = QDate(2024, 3, 1);
        QVERIFY(saveNew(d) > 0);
        const std::optional<Document> byId = DocumentStore::load(d.header.ID);
        QVERIFY(byId);
        QCOMPARE(byId->header.BZ, d.header.BZ);
        QCOMPARE(byId->header.JZRQ, QDate(2024, 3, 1));
        QVERIFY(byId->header.SH);
        QCOMPARE(byId->header.JE, 63.9);
        QCOMPARE(byId->lines.size(), 2);
        QCOMPARE(byId->lines[1].DWID, box);
        QCOMPARE(byId->lines[0].GUID.size(), 38);
        QCOMPARE(byId->moneyRows.size(), 1);
        QCOMPARE(byId->moneyRows[0].KMID, qint64(4));
        const std::optional<Document> byNumber = DocumentStore::load(2, d.header.DJBH);
        QVERIFY(byNumber);
        QCOMPARE(byNumber->header.ID, d.header.ID);
        QVERIFY(!DocumentStore::load(3, d.header.DJBH));
    }

    // Every text of a document fits its column, or the save is refused naming it, the same on
    // both engines, whoever saves: 255 characters (one beyond the basic plane counting one, as
    // both engines count) go in whole; one more, or a control character (PostgreSQL would keep a
    // NUL's text cut), is refused, the first offender named with its row and field, and nothing
    // is written. A stored document edited so is refused as well.
    void textsFitTheirColumns_data()
    {
        QTest::addColumn<QString>("where");  // header, line, money, edit
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        const QString longest = u"备"_s.repeated(253) + u"😀x"_s;
        const QString shown = u"['"_s + u"备"_s.repeated(30) + u"…']"_s;
        QTest::newRow("the longest remark") << u"header"_s << longest << QString() << -1;
        QTest::newRow("the longest line remark") << u"line"_s << longest << QString() << -1;
        QTest::newRow("a remark too long") << u"header"_s << longest + u"x"_s << u"备注"_s + shown + u"超过255个字符"_s << -1;
        QTest::newRow("a line remark too long")
            << u"line"_s << longest + u"x"_s << u"第2行，备注"_s + shown + u"超过255个字符"_s << 1;
        QTest::newRow("a money row's remark too long")
            << u"money"_s << longest + u"x"_s << u"第1行，备注"_s + shown + u"超过255个字符"_s << 0;
        QTest::newRow("a NUL in the remark") << u"header"_s << u"甲\0乙"_s << u"备注['甲␀乙']含有控制字符"_s << -1;
        QTest::newRow("a NUL in a line remark") << u"line"_s << u"甲\0乙"_s << u"第2行，备注['甲␀乙']含有控制字符"_s << 1;
        QTest::newRow("a stored document's remark made too long")
            << u"edit"_s << longest + u"x"_s << u"备注"_s + shown + u"超过255个字符"_s << -1;
    }
    void textsFitTheirColumns()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, row);
        Document d = receipt(3, {money(20, 4)});
        if (where == u"edit"_s)
            QVERIFY(saveNew(d) > 0);
        (where == u"line"_s ? d.lines[1].BZ : where == u"money"_s ? d.moneyRows[0].BZ : d.header.BZ) = text;
        if (d.header.ID == 0) {
            d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
            d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
        }
        const QString before = snapshot();
        const StoreResult r = DocumentStore::save(d, true);
        if (message.isEmpty()) {
            QVERIFY(r.ok());
            const std::optional<Document> stored = DocumentStore::load(r.id);
            QVERIFY(stored);
            QCOMPARE(where == u"line"_s ? stored->lines[1].BZ : stored->header.BZ, text);
            return;
        }
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{message});
        QCOMPARE(r.refusal.row, row);
        QCOMPARE(r.refusal.field, u"BZ"_s);
        QCOMPARE(r.refusal.moneyRow, where == u"money"_s);
        QCOMPARE(snapshot(), before);
    }

    void nonAuditorSavesUnposted()
    {
        Document d = receipt(3);
        QVERIFY(saveNew(d, false) > 0);
        QVERIFY(!kc(wh, goods).exists);
        QVERIFY(!DocumentStore::load(d.header.ID)->header.SH);
        QVERIFY(DocumentStore::audit(d.header.ID).ok());
        QCOMPARE(kc(wh, goods).sl, 9.0);
    }

    // An auditor edits an audited receipt: stock and balance change by the difference; a
    // non-auditor's save of it reverses it and leaves it unaudited.
    void editingAnAuditedDocument()
    {
        Document d = receipt(3);
        QVERIFY(saveNew(d) > 0);
        const double owed = balance(supplier).ysyf;
        d.lines[0].SL = 5;
        d.lines[0].JE = 50;
        d.lines[0].ZHJE = 50;  // the store costs the line at its discounted amount
        d.lines[0].CBJE = 1;
        d.lines[0].JSHJ = 56.5;
        d.lines.removeAt(1);
        QVERIFY(DocumentStore::save(d, true).ok());
        QCOMPARE(kc(wh, goods).sl, 5.0);
        QCOMPARE(kc(wh, goods).je, 50.0);
        QCOMPARE(balance(supplier).ysyf, 56.5);
        QVERIFY(owed != 56.5);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH}), 1.0);
        QVERIFY(DocumentStore::save(d, false).ok());
        QCOMPARE(kc(wh, goods).sl, 0.0);
        QCOMPARE(balance(supplier).ysyf, 0.0);
        QVERIFY(!DocumentStore::load(d.header.ID)->header.SH);
    }

    // Goods leaving stock go at what the stock is worth, whatever they were priced at: 10 of a
    // stock of 10 worth 100, priced 12 each, cost 100. The document the save hands back (what the
    // window then shows) carries the cost as the stored line does.
    void savedDocumentCarriesThePostedCost_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::newRow("purchase return") << int(DJLB::PurchaseReturn);
        QTest::newRow("sale") << int(DJLB::Sale);
        QTest::newRow("other stock-out") << int(DJLB::OtherOut);
        QTest::newRow("loss") << int(DJLB::Loss);
    }
    void savedDocumentCarriesThePostedCost()
    {
        QFETCH(int, djlb);
        QVERIFY(UpdateKC({wh, goods}, 1, 10, 100, 0));
        const bool sale = djlb == DJLB::Sale;
        Document d = makeDoc(djlb, sale ? customer : supplier, {goodsLine(djlb, goods, wh, 10, 12, unit)}, {},
                             sale ? u"应收"_s : u"应付"_s);
        QVERIFY(DocumentStore::save(d, true).ok());
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH}), 100.0);
        QCOMPARE(d.lines.size(), 1);
        QCOMPARE(d.lines[0].CBJE, 100.0);
        QCOMPARE(kc(wh, goods).je, 0.0);
    }

    // Two windows on one document cannot post it twice.
    void noDoublePosting()
    {
        Document d = receipt(3);
        QVERIFY(saveNew(d, false) > 0);
        QVERIFY(DocumentStore::audit(d.header.ID).ok());
        const StoreResult again = DocumentStore::audit(d.header.ID);
        QCOMPARE(again.status, StoreResult::Conflict);
        QCOMPARE(again.refusal.messages, QStringList{DocChangedMessage()});
        QCOMPARE(kc(wh, goods).sl, 9.0);
        QVERIFY(DocumentStore::unaudit(d.header.ID).ok());
        QCOMPARE(DocumentStore::unaudit(d.header.ID).status, StoreResult::Conflict);
        QCOMPARE(kc(wh, goods).sl, 0.0);
        QVERIFY(DocumentStore::remove(d.header.ID).ok());
        QCOMPARE(DocumentStore::remove(d.header.ID).status, StoreResult::Conflict);
        QCOMPARE(DocumentStore::save(d, true).status, StoreResult::Conflict);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ"_s), 0.0);
    }

    // A line or money row naming the ID of another document's row is never written over that
    // row, whether the document saved is stored or new.
    void foreignLineIsAConflict_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("moneyRow");
        QTest::newRow("stored document, line") << true << false;
        QTest::newRow("stored document, money row") << true << true;
        QTest::newRow("new document, line") << false << false;
        QTest::newRow("new document, money row") << false << true;
    }
    void foreignLineIsAConflict()
    {
        QFETCH(bool, stored);
        QFETCH(bool, moneyRow);
        Document a = receipt(1, {money(1)}), b = receipt(2, {money(2)});
        if (stored)
            QVERIFY(saveNew(a) > 0);
        QVERIFY(saveNew(b) > 0);
        const QString before = snapshot();
        if (moneyRow)
            a.moneyRows[0].ID = b.moneyRows[0].ID;
        else
            a.lines[0].ID = b.lines[0].ID;
        QCOMPARE(DocumentStore::save(a, true).status, StoreResult::Conflict);
        QCOMPARE(snapshot(), before);
    }

    // A check runs after the stored postings were reversed; its refusal undoes everything.
    void checksRunInsideTheAction()
    {
        Document d = receipt(3);
        QVERIFY(saveNew(d) > 0);
        double seenStock = -1;
        bool seenWasAudited = false;
        DocumentStore::addCheck(2, StoreAction::Save, [&](const StoreContext &c) {
            seenStock = kc(wh, goods).sl;
            seenWasAudited = c.wasAudited;
            return Refusal::list({u"第1行不行"_s, u"第2行不行"_s});
        });
        const QString before = snapshot();
        const StoreResult r = DocumentStore::save(d, true);
        QCOMPARE(r.status, StoreResult::Refused);
        QVERIFY(r.refusal.asList);
        QCOMPARE(r.refusal.messages.size(), 2);
        QCOMPARE(seenStock, 0.0);
        QVERIFY(seenWasAudited);
        QCOMPARE(snapshot(), before);
        DocumentStore::clearChecks();
        DocumentStore::addCheck(2, StoreAction::Unaudit, [](const StoreContext &c) {
            return DocHasSettlement(c.doc.header.ID) ? Refusal::message(u"此单已付过款，不能进行反审。"_s) : Refusal();
        });
        Document pay = makeDoc(15, supplier, {}, {money(10)}, u"应付"_s);
        QVERIFY(AddSettlementSourceDocs(pay, true, QString::number(d.header.ID)));
        pay.lines[0].BCJSJE = 10;
        QVERIFY(saveNew(pay, false) > 0);
        const StoreResult un = DocumentStore::unaudit(d.header.ID);
        QCOMPARE(un.status, StoreResult::Refused);
        QCOMPARE(un.refusal.messages, QStringList{u"此单已付过款，不能进行反审。"_s});
        QCOMPARE(kc(wh, goods).sl, 9.0);
    }

    // Another workstation re-saves the unaudited document between this audit's read and its
    // claim of the audited flag: the checks must judge the lines that are then posted.
    void auditChecksTheLinesItPosts()
    {
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({wh, goods}, 1, 2, 20, 0));
        Document sale = makeDoc(5, customer, {goodsLine(5, goods, wh, 1, 30, unit)}, {}, u"应收"_s);
        QVERIFY(saveNew(sale, false) > 0);
        DocumentStore::addCheck(5, StoreAction::Audit, [](const StoreContext &c) { return CheckStockEnough(c.doc); });
        const qint64 line = sale.lines[0].ID;
        bool changed = false;
        SetFailureInjector([&](const QString &sql) {
            if (!changed && sql.startsWith(u"UPDATE DJ SET SH="_s)) {
                changed = true;
                QSqlQuery q(Db());
                q.prepare(u"UPDATE DJL SET SL=100 WHERE ID=?"_s);
                q.addBindValue(line);
                q.exec();
            }
            return false;
        });
        const StoreResult r = DocumentStore::audit(sale.header.ID);
        SetFailureInjector({});
        QVERIFY(changed);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(kc(wh, goods).sl, 2.0);
    }

    // A line handed over without its own category takes the document's when stored; the
    // checks see it as such, so a sale line so given is held against the stock like any other.
    void checksSeeLinesWithTheirCategory()
    {
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({wh, goods}, 1, 2, 20, 0));
        DocLine l = goodsLine(5, goods, wh, 3, 30, unit);
        l.DJLB = 0;
        Document sale = makeDoc(5, customer, {l}, {}, u"应收"_s);
        DocumentStore::addCheck(5, StoreAction::Save, [](const StoreContext &c) { return CheckStockEnough(c.doc); });
        QCOMPARE(saveNew(sale), qint64(-1));
        QCOMPARE(kc(wh, goods).sl, 2.0);
    }

    void failureInANewAuditedSave()
    {
        Document order = makeDoc(1, supplier, {goodsLine(1, goods, wh, 10, 1, unit)}, {money(5)});
        QVERIFY(saveNew(order) > 0);
        Document r = receipt(3, {money(10), money(5, 2)});
        r.lines[0].YDID = order.lines[0].ID;
        r.header.DJBH = r.header.ZDBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
        failAtEveryStatement([&] {
            Document copy = r;
            return DocumentStore::save(copy, true).ok();
        });
        QCOMPARE(num(u"SELECT SHSL FROM DJL WHERE ID=?"_s, {order.lines[0].ID}), 3.0);
    }

    void failureInAnAuditedEdit()
    {
        QVERIFY(UpdateKC({wh, goods}, 1, 100, 100, 0));
        Document sale = makeDoc(5, customer, {goodsLine(5, goods, wh, 8, 3, unit)}, {money(4)}, u"应收"_s);
        QVERIFY(saveNew(sale) > 0);
        sale.lines[0].SL = 9;
        sale.lines << goodsLine(5, goods, wh2, 1, 2, box);
        failAtEveryStatement([&] {
            Document copy = sale;
            return DocumentStore::save(copy, true).ok();
        });
        QCOMPARE(kc(wh, goods).sl, 91.0);
        QCOMPARE(kc(wh2, goods).sl, -6.0);
    }

    void failureInAuditAndRemove()
    {
        Document rec = receipt(3);
        QVERIFY(saveNew(rec) > 0);
        Document pay = makeDoc(15, supplier, {}, {money(30), money(5, 2)}, u"预付"_s);
        QVERIFY(AddSettlementSourceDocs(pay, true, QString::number(rec.header.ID)));
        pay.lines[0].BCJSJE = 20;
        QVERIFY(saveNew(pay, false) > 0);
        failAtEveryStatement([&] { return DocumentStore::audit(pay.header.ID).ok(); });
        QCOMPARE(num(u"SELECT YJSJE FROM DJ WHERE ID=?"_s, {rec.header.ID}), 20.0);
        failAtEveryStatement([&] { return DocumentStore::remove(pay.header.ID).ok(); });
        failAtEveryStatement([&] { return DocumentStore::remove(rec.header.ID).ok(); });
        QCOMPARE(snapshot(true), QString());
    }
};

QTEST_GUILESS_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
