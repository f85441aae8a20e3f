// Several workstations on one database: separate processes (this executable started again as a
// worker) save and audit documents on the same goods, partner and order line at once. Totals
// must come out exact, every document must get its own numbers, and a document audited from
// several workstations at once must be posted once.
#include "AcctFixture.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWorkers = 4;
constexpr int kDocsPerWorker = 12;

qint64 envId(const char *name) { return qEnvironmentVariable(name).toLongLong(); }

// One workstation: receipts of 2 from the shared order line, sales of 1 from the same goods,
// each numbered as a window does when it starts a document, then an attempt to audit the shared
// document. Prints how many of each went through.
int runWorker()
{
    SetCoreMessageHandler([](const QString &t) { qWarning().noquote() << t; });
    if (!OpenDatabase())
        return 2;
    const qint64 goods = envId("KALMOR_W_GOODS"), wh = envId("KALMOR_W_WH"), supplier = envId("KALMOR_W_SUPPLIER"),
                 customer = envId("KALMOR_W_CUSTOMER"), unit = envId("KALMOR_W_UNIT"), orderLine = envId("KALMOR_W_LINE"),
                 shared = envId("KALMOR_W_SHARED");
    int receipts = 0, sales = 0, audits = 0;
    for (int i = 0; i < kDocsPerWorker; ++i) {
        DocLine in = goodsLine(2, goods, wh, 2, 10, unit);
        in.YDID = orderLine;
        Document r = makeDoc(2, supplier, {in}, {money(5)}, u"应付"_s);
        if (r.header.DJBH.isEmpty()) {
            r.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
            r.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
        }
        const StoreResult rr = DocumentStore::save(r, true);
        if (!rr.ok())
            qWarning() << "receipt" << rr.status << rr.refusal.messages;
        receipts += rr.ok();
        Document s = makeDoc(5, customer, {goodsLine(5, goods, wh, 1, 30, unit)}, {}, u"应收"_s);
        s.lines[0].CBJE = 10;
        sales += saveNew(s) > 0;
    }
    audits += DocumentStore::audit(shared).ok();
    QTextStream(stdout) << receipts << ' ' << sales << ' ' << audits << '\n';
    CloseDatabase();
    return 0;
}

}  // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
    TestDatabase db;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void workstationsPostAtOnce()
    {
        const qint64 unit = addUnit(u"个"_s), goods = addGoods(u"G"_s, unit), wh = addWarehouse(u"W"_s);
        const qint64 supplier = addPartner(u"S"_s, 2), customer = addPartner(u"C"_s, 1);
        Document order = makeDoc(1, supplier, {goodsLine(1, goods, wh, 1000, 10, unit)});
        QVERIFY(saveNew(order) > 0);
        Document shared = makeDoc(7, 0, {goodsLine(7, goods, wh, 100, 10, unit)});
        QVERIFY(saveNew(shared, false) > 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KALMOR_CONCURRENCY_WORKER"_s, u"1"_s);
        env.insert(u"KALMOR_HOME"_s, db.home());
        const QList<QPair<QString, qint64>> ids{{u"GOODS"_s, goods}, {u"WH"_s, wh}, {u"SUPPLIER"_s, supplier},
                                                 {u"CUSTOMER"_s, customer}, {u"UNIT"_s, unit},
                                                 {u"LINE"_s, order.lines[0].ID}, {u"SHARED"_s, shared.header.ID}};
        for (const auto &id : ids)
            env.insert(u"KALMOR_W_"_s + id.first, QString::number(id.second));
        const qint64 deadlocks = ServerDeadlocks();
        QList<QProcess *> workers;
        for (int i = 0; i < kWorkers; ++i) {
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(), {});
            workers << p;
        }
        int receipts = 0, sales = 0, audits = 0;
        for (QProcess *p : workers) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitCode(), 0);
            const QStringList counts = QString::fromUtf8(p->readAllStandardOutput()).split(u' ');
            QCOMPARE(counts.size(), 3);
            receipts += counts[0].toInt();
            sales += counts[1].toInt();
            audits += counts[2].trimmed().toInt();
            const QString err = QString::fromUtf8(p->readAllStandardError());
            if (!err.isEmpty())
                qInfo().noquote() << err.left(2000);
        }
        // Nobody waited on anybody in a circle: the server broke no deadlock.
        QCOMPARE(ServerDeadlocks() - deadlocks, 0);
        // Every action went through, and the shared document was posted exactly once.
        QCOMPARE(receipts, kWorkers * kDocsPerWorker);
        QCOMPARE(sales, kWorkers * kDocsPerWorker);
        QCOMPARE(audits, 1);
        const Stock s = kc(wh, goods);
        QCOMPARE(s.sl, 2.0 * receipts - sales + 100);
        QCOMPARE(s.je, 20.0 * receipts - 10.0 * sales + 1000);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC"_s), 1.0);
        QCOMPARE(balance(supplier).ysyf, 15.0 * receipts);
        QCOMPARE(balance(customer).ysyf, 30.0 * sales);
        QCOMPARE(num(u"SELECT SHSL FROM DJL WHERE ID=?"_s, {order.lines[0].ID}), 2.0 * receipts);
        const double docs = 2 + receipts + sales;
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB BETWEEN 1 AND 19"_s), docs);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB BETWEEN 1 AND 19"_s), docs);
        QCOMPARE(num(u"SELECT COUNT(DISTINCT ZDBH) FROM DJ WHERE DJLB BETWEEN 1 AND 19"_s), docs);
        // Each document kept its own lines and money rows.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ H WHERE H.DJLB=2 AND (SELECT COUNT(*) FROM DJL L WHERE L.ZDBH=H.ZDBH)<>1"_s), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ H WHERE H.DJLB=2 AND (SELECT COUNT(*) FROM DJ M WHERE M.ZDBH=H.ZDBH AND M.DJLB=1501)<>1"_s), 0.0);
    }

    // Another workstation commits the same numbers between our check and our insert: the
    // header insert clashes on the unique number and the store retries with fresh numbers
    // instead of merging two documents under one key.
    void numberTakenAtTheLastMoment()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer at a time: nobody can commit inside our save");
        const qint64 unit = addUnit(u"个"_s), goods = addGoods(u"G"_s, unit), wh = addWarehouse(u"W"_s);
        Document d = makeDoc(7, 0, {goodsLine(7, goods, wh, 1, 1, unit)});
        d.header.DJBH = d.header.ZDBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"QR"_s);
        const QString number = d.header.DJBH;
        {
            QSqlDatabase other = OpenExtraConnection(u"other_workstation"_s, CurrentConnection());
            QVERIFY(other.isOpen());
            bool once = false;
            SetFailureInjector([&](const QString &sql) {
                if (!once && sql.startsWith(u"INSERT INTO DJ (GUID,DJBH"_s)) {
                    once = true;
                    QSqlQuery q(other);
                    q.prepare(u"INSERT INTO DJ (DJBH,ZDBH,DJLB) VALUES (?,?,7)"_s);
                    q.addBindValue(number);
                    q.addBindValue(number);
                    if (!q.exec())
                        qWarning() << "the other workstation could not insert";
                }
                return false;
            });
            const StoreResult r = DocumentStore::save(d, true);
            SetFailureInjector({});
            QVERIFY(once);
            QVERIFY(r.ok());
            QCOMPARE(r.notices.size(), 1);
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other_workstation"_s);
        QVERIFY(d.header.DJBH != number);
        QVERIFY(d.header.ZDBH != number);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {number}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH}), 1.0);
        QCOMPARE(kc(wh, goods).sl, 1.0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KALMOR_CONCURRENCY_WORKER"))
        return runWorker();
    TestConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_concurrency.moc"
