// Workstations on the same goods and partners at once never wait on each other in a circle: every
// action claims what it writes in one order, so the server never has a deadlock to break (on
// PostgreSQL its counter for the test's database stays where it was). Two corrections that write
// the same rows the other way round are held one in the middle of the other. Worker processes
// play seeded random work on one database at the same instant: orders, receipts, sales, returns,
// stock in and out, transfers, price adjustments, assembly, loss and surplus, money received and
// paid settling them, other income and expenses, opening balances, and corrections of any of
// them (saved again, un-audited, audited, deleted); the books come out as the reference of the
// costing rule says, whatever the order the server let them through.
//
// KALMOR_RACE_STEPS sets the steps of each worker (default below), for a longer run by hand.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "PriceAdjustTyping.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/access/Settings.h"
#include "core/books/OpeningBalances.h"
#include "core/books/Settlement.h"
#include "core/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <functional>
#include <random>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWorkers = 8;
constexpr int kDefaultSteps = 12;

// The master rows the workers share, passed to them as arguments.
struct Shared {
    QList<qint64> goods, warehouses;
    qint64 unit = 0, supplier = 0, customer = 0;

    QStringList args() const
    {
        QStringList a{QString::number(unit), QString::number(supplier), QString::number(customer)};
        for (const qint64 id : goods)
            a << u"g"_s + QString::number(id);
        for (const qint64 id : warehouses)
            a << u"w"_s + QString::number(id);
        return a;
    }
    static Shared from(const QStringList &a)
    {
        Shared s;
        s.unit = a.value(0).toLongLong(), s.supplier = a.value(1).toLongLong(), s.customer = a.value(2).toLongLong();
        for (const QString &x : a.mid(3))
            (x.startsWith(u'g') ? s.goods : s.warehouses) << x.mid(1).toLongLong();
        return s;
    }
};

// One workstation's seeded work.
class Work {
public:
    Work(const Shared &s, unsigned seed) : m_s(s), m_rng(seed) {}

    // The action's steps one after the other; what failed is told on stderr. `tell`: how many
    // actions ran again after a clash and the longest step, told on stderr too (a run by hand).
    QString run(int steps, bool tell)
    {
        QElapsedTimer t;
        qint64 longest = 0;
        for (int i = 0; i < steps; ++i) {
            QString what;
            t.start();
            const StoreResult r = step(what);
            longest = std::max(longest, t.elapsed());
            if (r.status == StoreResult::Failed) {
                qWarning().noquote() << "step" << i << what << "failed:" << r.refusal.messages.join(u' ');
                return u"failed"_s;
            }
        }
        if (tell)
            qInfo().noquote() << u"%1 steps, %2 run again, longest %3 ms"_s.arg(steps).arg(ActionRetries()).arg(longest);
        return u"done"_s;
    }

private:
    Shared m_s;
    std::mt19937 m_rng;

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    template <typename T>
    T pick(const QList<T> &list) { return list[rnd(0, int(list.size()) - 1)]; }

    DocLine line(int djlb)
    {
        const qint64 wh = pick(m_s.warehouses);
        DocLine l = goodsLine(djlb, pick(m_s.goods), wh, rnd(1, 6), rnd(500, 1500) / 100.0, m_s.unit);
        if (djlb == DJLB::Transfer)
            l.CKID2 = m_s.warehouses[(m_s.warehouses.indexOf(wh) + rnd(1, int(m_s.warehouses.size()) - 1)) % m_s.warehouses.size()];
        return l;
    }

    static StoreResult save(Document &d, bool audited)
    {
        if (d.header.DJBH.isEmpty()) {
            const QString prefix = DocPrefix(d.header.DJLB);
            d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
            d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
        }
        return DocumentStore::save(d, audited);
    }

    // A random stored document of the categories, 0 when there is none.
    qint64 anyStored(const QString &categories, const QString &also = QString())
    {
        const QList<QSqlRecord> rows =
            SqlRecords(u"SELECT ID FROM DJ WHERE DJLB IN (%1)%2 ORDER BY ID"_s.arg(categories, also));
        return rows.isEmpty() ? 0 : rows[rnd(0, int(rows.size()) - 1)].value(0).toLongLong();
    }

    // A return of one unit of an audited line of the source category, 0 lines when none.
    Document returnOf(int djlb, int source)
    {
        Document d = makeDoc(djlb, djlb == 3 ? m_s.supplier : m_s.customer, {}, {}, djlb == 3 ? u"应付"_s : u"应收"_s);
        const QList<QSqlRecord> open = SqlRecords(
            u"SELECT L.ID, L.HPID, L.CKID, L.DJ FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB=? WHERE H.SH<>0 "
            "AND L.HPID IS NOT NULL AND COALESCE(L.SL,0)-COALESCE(L.THSL,0)>=1 ORDER BY L.ID"_s,
            {source});
        if (!open.isEmpty()) {
            const QSqlRecord &r = open[rnd(0, int(open.size()) - 1)];
            DocLine l = goodsLine(djlb, r.value(1).toLongLong(), r.value(2).toLongLong(), 1, Num(r.value(3)), m_s.unit);
            l.YDID = r.value(0).toLongLong();
            d.lines << l;
        }
        return d;
    }

    // Money received for (paid on) an audited sale (receipt) still open.
    Document settling(int djlb)
    {
        const bool in = djlb == DJLB::Receipt;
        Document d = makeDoc(djlb, in ? m_s.customer : m_s.supplier, {}, {}, in ? u"应收"_s : u"应付"_s);
        const qint64 source = anyStored(in ? u"5"_s : u"2"_s, u" AND SH<>0 AND WJSJE>=1"_s);
        if (source == 0)
            return d;
        const double amount = std::min(Num(SqlScalar(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {source})), double(rnd(1, 20)));
        d.moneyRows << money(amount);
        AddSettlementSourceDocs(d, true, QString::number(source));
        if (!d.lines.isEmpty())
            d.lines[0].BCJSJE = amount;
        return d;
    }

    Document otherMoney(int djlb)
    {
        DocLine l;
        l.KMID = djlb == DJLB::OtherIncome ? 5 : 7;
        l.JE = rnd(1, 30);
        return makeDoc(djlb, chance(0.5) ? m_s.customer : m_s.supplier, {l}, {money(rnd(0, 10))});
    }

    // A line of one unit from an audited order of the category still open, if there is one.
    std::optional<DocLine> fromOrder(int djlb, int order)
    {
        const QList<QSqlRecord> open = SqlRecords(
            u"SELECT L.ID, L.HPID, L.CKID, L.DJ FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB=? WHERE H.SH<>0 "
            "AND L.HPID IS NOT NULL AND COALESCE(L.SL,0)-COALESCE(L.SHSL,0)>=1 ORDER BY L.ID"_s,
            {order});
        if (open.isEmpty())
            return std::nullopt;
        const QSqlRecord &r = open[rnd(0, int(open.size()) - 1)];
        DocLine l = goodsLine(djlb, r.value(1).toLongLong(), r.value(2).toLongLong(), 1, Num(r.value(3)), m_s.unit);
        l.YDID = r.value(0).toLongLong();
        return l;
    }

    std::optional<Document> newDocument()
    {
        static const QList<int> kinds{1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 9, 9, 10, 11, 13, 14, 15, 16, 16, 17, 18};
        const int djlb = pick(kinds);
        switch (djlb) {
        case 3: case 6: {
            Document d = returnOf(djlb, djlb == 3 ? 2 : 5);
            return d.lines.isEmpty() ? std::nullopt : std::optional<Document>(d);
        }
        case 10:
            return makeDoc(djlb, 0, {TypedPriceAdjustLine(pick(m_s.goods), pick(m_s.warehouses), m_s.unit, m_rng)});
        case 11: {
            QList<DocLine> lines;
            for (int i = rnd(1, 2); i > 0; --i)
                lines << line(DJLB::AssemblyOut);
            return makeDoc(djlb, 0, lines << line(DJLB::AssemblyIn));
        }
        case 15: case 16: {
            Document d = settling(djlb);
            return d.lines.isEmpty() ? std::nullopt : std::optional<Document>(d);
        }
        case 17: case 18:
            return otherMoney(djlb);
        default: {
            const bool purchase = djlb <= 3, trade = djlb <= 6;
            const qint64 partner = !trade ? 0 : purchase ? m_s.supplier : m_s.customer;
            QList<DocLine> lines;
            for (int i = rnd(1, 3); i > 0; --i)
                lines << line(djlb);
            // Receipts and sales partly execute an order.
            if ((djlb == 2 || djlb == 5) && chance(0.3))
                if (const std::optional<DocLine> l = fromOrder(djlb, djlb - 1))
                    lines.first() = *l;
            return makeDoc(djlb, partner, lines, chance(0.3) && trade ? QList<MoneyRow>{money(rnd(1, 20))} : QList<MoneyRow>{},
                           !trade ? QString() : purchase ? u"应付"_s : u"应收"_s);
        }
        }
    }

    StoreResult step(QString &what)
    {
        const int op = rnd(0, 99);
        if (op < 3) {
            // A partner's opening balance typed again.
            const qint64 partner = chance(0.5) ? m_s.customer : m_s.supplier;
            what = u"opening of %1"_s.arg(partner);
            OpeningValues v;
            v.QCYSYF = rnd(0, 50);
            const OpeningSave saved = SaveOpeningBalance(partner, v);
            return StoreResult{saved == OpeningSave::Failed ? StoreResult::Failed : StoreResult::Done};
        }
        if (op < 40) {
            std::optional<Document> d = newDocument();
            if (!d)
                return StoreResult{StoreResult::Refused};
            const bool audited = chance(0.85);
            what = u"new %1%2"_s.arg(d->header.DJLB).arg(audited ? u" audited"_s : QString());
            return save(*d, audited);
        }
        // Mostly receipts and sales: a correction of one costs again what came after it, and
        // moves its partner's balance.
        const qint64 id = anyStored(chance(0.6) ? u"2,5"_s : u"1,2,3,4,5,6,7,8,9,10,11,13,14,15,16,17,18"_s);
        if (id == 0)
            return StoreResult{StoreResult::Refused};
        std::optional<Document> d = DocumentStore::load(id);
        if (!d)
            return StoreResult{StoreResult::Conflict};
        what = u"document %1 (%2): "_s.arg(id).arg(d->header.DJLB);
        if (op < 75) {
            // Saved again with one line's quantity changed (a line of goods) or as it is.
            for (DocLine &l : d->lines) {
                if (l.HPID != 0 && l.YDID == 0 && l.DJLB != DJLB::PriceAdjust) {
                    const double sl = std::max(1.0, l.sl() + rnd(-2, 2));
                    DocLine again = goodsLine(l.DJLB, l.HPID, l.CKID, sl, l.DJ, l.DWID, l.SHL, l.zk());
                    again.CKID2 = l.CKID2, again.ID = l.ID, again.GUID = l.GUID;
                    l = again;
                    break;
                }
            }
            what += u"saved again"_s;
            return DocumentStore::save(*d, chance(0.85), true);
        }
        if (op < 95) {
            what += d->header.SH ? u"un-audited"_s : u"audited"_s;
            return d->header.SH ? DocumentStore::unaudit(id) : DocumentStore::audit(id);
        }
        what += u"deleted"_s;
        return DocumentStore::remove(id);
    }
};

// The store's outcome, with " again" when the action had to run again after a clash.
QString outcomeOf(const std::function<StoreResult()> &act)
{
    const quint64 before = ActionRetries();
    const QString outcome = StoreOutcome(act());
    return ActionRetries() > before ? outcome + u" again"_s : outcome;
}

void registerActions()
{
    // reprice: document, price: the document as stored now with every line at that price, saved
    // again audited over the version loaded
    RegisterRaceAction(u"reprice"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(a.value(0).toLongLong()).value_or(Document());
        for (DocLine &l : d.lines) {
            DocLine again = goodsLine(l.DJLB, l.HPID, l.CKID, l.sl(), a.value(1).toDouble(), l.DWID);
            again.ID = l.ID, again.GUID = l.GUID, again.ZDBH = l.ZDBH;
            l = again;
        }
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true, true); }); };
    });
    RegisterRaceAction(u"unaudit"_s, [](const QStringList &a) {
        return [id = a.value(0).toLongLong()] { return outcomeOf([id] { return DocumentStore::unaudit(id); }); };
    });
    // repartner: document, partner: the document as stored now, saved again audited for another
    // partner
    RegisterRaceAction(u"repartner"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(a.value(0).toLongLong()).value_or(Document());
        d.header.DWID = a.value(1).toLongLong();
        return [d]() mutable { return outcomeOf([&d] { return DocumentStore::save(d, true, true); }); };
    });
    // work: seed, steps, then the shared master rows (Shared::args)
    RegisterRaceAction(u"work"_s, [](const QStringList &a) {
        return [seed = a.value(0).toUInt(), steps = a.value(1).toInt(), shared = Shared::from(a.mid(2))] {
            return Work(shared, seed).run(steps, qEnvironmentVariableIsSet("KALMOR_RACE_STEPS"));
        };
    });
}

}  // namespace

class TestLockOrder : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Shared shared;
    int steps = kDefaultSteps;

    // Some stock and open documents to start from: each goods item received into every warehouse
    // and sold from it, the sales and receipts left open; then transfers and stock-outs of both
    // goods together, which a correction of an earlier receipt or sale costs again.
    void startingBooks()
    {
        const QList<qint64> &wh = shared.warehouses;
        for (const qint64 w : wh) {
            for (const qint64 g : std::as_const(shared.goods)) {
                Document in = makeDoc(2, shared.supplier, {goodsLine(2, g, w, 20, 10, shared.unit)}, {}, u"应付"_s);
                QVERIFY(saveNew(in) > 0);
                Document out = makeDoc(5, shared.customer, {goodsLine(5, g, w, 5, 30, shared.unit)}, {}, u"应收"_s);
                QVERIFY(saveNew(out) > 0);
            }
        }
        for (qsizetype i = 0; i < wh.size(); ++i) {
            QList<DocLine> across, out;
            for (const qint64 g : std::as_const(shared.goods)) {
                DocLine l = goodsLine(9, g, wh[i], 3, 0, shared.unit);
                l.CKID2 = wh[(i + 1) % wh.size()];
                across << l;
                out << goodsLine(8, g, wh[i], 2, 0, shared.unit);
            }
            Document t = makeDoc(9, 0, across);
            QVERIFY(saveNew(t) > 0);
            Document o = makeDoc(8, 0, out);
            QVERIFY(saveNew(o) > 0);
        }
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        if (const int n = qEnvironmentVariableIntValue("KALMOR_RACE_STEPS"); n > 0)
            steps = n;
        QVERIFY(workers.start(kWorkers));
    }
    void init()
    {
        QVERIFY(db.create());
        shared = Shared();
        shared.unit = addUnit(u"个"_s);
        shared.goods = {addGoods(u"G1"_s, shared.unit), addGoods(u"G2"_s, shared.unit)};
        shared.warehouses = {addWarehouse(u"W1"_s), addWarehouse(u"W2"_s), addWarehouse(u"W3"_s)};
        shared.supplier = addPartner(u"S"_s, 2);
        shared.customer = addPartner(u"C"_s, 1);
        QVERIFY(SaveSetting(u"FKC"_s, u"-1"_s));  // negative stock allowed: corrections go through
    }
    void cleanup()
    {
        workers.close();
        db.drop();
    }

    // Worker 0 runs `held` and stops before its first statement holding `at`; worker 1 runs
    // `other` meanwhile, then worker 0 goes on. Both go through, neither runs again, and the
    // server broke no deadlock.
    void heldWhileOtherRuns(const QStringList &held, const QString &at, const QStringList &other)
    {
        const qint64 before = ServerDeadlocks();
        QVERIFY(workers.open(db.home()));
        workers.holdAt(0, at);
        QVERIFY(workers.arm(0, held));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        QVERIFY(workers.arm(1, other));
        workers.go(1);
        workers.settle(1);
        workers.release(0);
        const QList<RaceResult> results{workers.result(0), workers.result(1)};
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(results[0].outcome, u"done"_s);
        QCOMPARE(results[1].outcome, u"done"_s);
        workers.close();
        QCOMPARE(ServerDeadlocks() - before, 0);
        const QStringList differ = StoreDiffersFromReference();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 8).join(u"; "_s)));
    }

    // A transfer moves two goods together out of what two receipts of one supplier brought in.
    // One workstation saves the first receipt again at another price, another takes the second
    // back: each costs the transfer's line of its goods again, so each writes the transfer's
    // total, and each moves the supplier's balance. The first stops just before it writes the
    // total.
    void twoGoodsOfOneTransferAndOnePartner()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: no deadlock");
        qint64 receipts[2] = {0, 0};
        QList<DocLine> across;
        for (int i = 0; i < 2; ++i) {
            Document in = makeDoc(2, shared.supplier, {goodsLine(2, shared.goods[i], shared.warehouses[0], 10, 10, shared.unit)},
                                  {}, u"应付"_s);
            receipts[i] = saveNew(in);
            QVERIFY(receipts[i] > 0);
            DocLine l = goodsLine(9, shared.goods[i], shared.warehouses[0], 4, 0, shared.unit);
            l.CKID2 = shared.warehouses[1];
            across << l;
        }
        Document t = makeDoc(9, 0, across);
        QVERIFY(saveNew(t) > 0);
        heldWhileOtherRuns({u"reprice"_s, QString::number(receipts[0]), u"20"_s}, u"UPDATE DJ SET JE=(SELECT"_s,
                           {u"unaudit"_s, QString::number(receipts[1])});
        QCOMPARE(kalmor::test::balance(shared.supplier).ysyf, 10.0 * 20);
    }

    // Two sales, of other goods in other warehouses, each saved again for the other's customer:
    // each takes its amount off its customer's balance and puts it on the other's. The first
    // stops after it wrote one balance, before the other.
    void twoCustomersSwapped()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: no deadlock");
        const qint64 other = addPartner(u"C2"_s, 1);
        const qint64 customers[2] = {shared.customer, other};
        qint64 sales[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            Document d = makeDoc(5, customers[i], {goodsLine(5, shared.goods[i], shared.warehouses[i], 1, 30 + i, shared.unit)},
                                 {}, u"应收"_s);
            sales[i] = saveNew(d);
            QVERIFY(sales[i] > 0);
        }
        const double first = kalmor::test::balance(customers[0]).ysyf, second = kalmor::test::balance(customers[1]).ysyf;
        heldWhileOtherRuns({u"repartner"_s, QString::number(sales[0]), QString::number(customers[1])}, u"INSERT INTO WLDWZ"_s,
                           {u"repartner"_s, QString::number(sales[1]), QString::number(customers[0])});
        QCOMPARE(kalmor::test::balance(customers[0]).ysyf, first - 30 + 31);
        QCOMPARE(kalmor::test::balance(customers[1]).ysyf, second - 31 + 30);
    }

    void workAtOnce_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2") << 2u;
    }
    void workAtOnce()
    {
        QFETCH(unsigned, seed);
        startingBooks();
        const qint64 before = ServerDeadlocks();
        QVERIFY(workers.open(db.home()));
        QList<QStringList> commands;
        for (int i = 0; i < kWorkers; ++i)
            commands << (QStringList{u"work"_s, QString::number(seed * 100 + i), QString::number(steps)} + shared.args());
        const QList<RaceResult> results = workers.race(commands);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        workers.close();
        QCOMPARE(ServerDeadlocks() - before, 0);
        const QStringList differ = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 8).join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 8).join(u"; "_s)));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestLockOrder tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lockorder.moc"
