// The history the benchmarks generate, small: through every action it takes through the store
// (saves, re-saves, audits, un-audits, deletes of every kind, sales beyond stock, payments over
// several documents, stock counts with their loss and surplus reports) every line's cost, every
// stock row and the latest incoming line of every row stay those of the audited documents posted
// afresh in the order of posting, and what must hold of any books holds; every partner's balance
// must be its opening values and what its audited documents post.
#include "AcctFixture.h"
#include "BalanceModel.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "../../bench/BookGenerator.h"

#include "core/db/MessageHook.h"
#include "core/books/StockPosting.h"
#include "core/db/Schema.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::bench;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestGeneratedBooks : public QObject {
    Q_OBJECT
    TestDatabase db;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void historyRecomputes_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("seed 11") << 11u;
        QTest::newRow("seed 12") << 12u;
        // Histories where transfers fill shortages in each other's warehouses.
        QTest::newRow("seed 102") << 102u;
        QTest::newRow("seed 110") << 110u;
        // ... where a unit cost taken from a transfer of few units costs many units short.
        QTest::newRow("seed 215") << 215u;
        QTest::newRow("seed 220") << 220u;
        for (const unsigned s : ExtraSeeds())
            QTest::newRow(qPrintable(u"seed %1"_s.arg(s))) << s;
    }
    void historyRecomputes()
    {
        QFETCH(unsigned, seed);
        GenOptions o;
        o.goods = 12;  // few goods: they run out and are sold beyond stock
        o.partners = 9;
        o.documents = TestDatabase::isPostgres() ? 300 : 400;
        o.years = 1;
        o.seed = seed;
        BookGenerator gen(o);
        QVERIFY(gen.masterData());
        QMap<qint64, Document> docs;
        QStringList wrong;
        int actions = 0, reversals = 0, belowZero = 0;
        // The books are checked every few actions, and after the last.
        const auto check = [&] {
            if (!wrong.isEmpty())
                return;
            wrong += StoreDiffersFromReference();
            wrong += BookPropertiesFailing();
            if (!wrong.isEmpty())
                wrong.prepend(u"after action %1"_s.arg(actions));
            belowZero = std::max(belowZero, int(num(u"SELECT COUNT(*) FROM KC WHERE SL<0"_s)));
        };
        gen.observe = [&](const std::optional<Document> &before, const std::optional<Document> &after, bool) {
            ++actions;
            if (before)
                docs.remove(before->header.ID);
            if (before && before->header.SH)
                ++reversals;
            if (after)
                docs.insert(after->header.ID, *after);
            if (actions % 20 == 0)
                check();
        };
        QVERIFY(gen.history(false));
        check();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 6).join(u"; "_s)));
        // Every stock row names its latest incoming line as the audited documents say.
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC WHERE COALESCE(ZJLID,0) <> COALESCE(%1,0)"_s.arg(LatestIncomingLineSql())), 0.0);
        // Balances: the openings typed, and what the audited documents post.
        QHash<qint64, QPair<double, double>> owed = gen.openings;
        for (const Document &d : std::as_const(docs))
            if (d.header.SH && d.header.DWID != 0)
                AddToBalance(d, gen.customers.contains(d.header.DWID), owed[d.header.DWID].first, owed[d.header.DWID].second);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT DWID, YSYF, YUSYF FROM WLDWZ"_s));
        while (q.next()) {
            const QPair<double, double> e = owed.take(q.value(0).toLongLong());
            QVERIFY2(std::abs(Num(q.value(1)) - e.first) < 5e-5 && std::abs(Num(q.value(2)) - e.second) < 5e-5,
                     qPrintable(u"WLDWZ %1: %2 %3, expected %4 %5"_s.arg(q.value(0).toLongLong())
                                    .arg(Num(q.value(1)), 0, 'f', 4).arg(Num(q.value(2)), 0, 'f', 4)
                                    .arg(e.first, 0, 'f', 4).arg(e.second, 0, 'f', 4)));
        }
        for (const QPair<double, double> &e : std::as_const(owed))
            QVERIFY2(std::abs(e.first) < 5e-5 && std::abs(e.second) < 5e-5, "a posted balance row is missing");
        // Each opening shows as its partner's opening rows.
        for (auto it = gen.openings.cbegin(); it != gen.openings.cend(); ++it)
            QCOMPARE(num(u"SELECT COALESCE(SUM(JE),0) FROM DJ WHERE DWID=%1 AND DJLB IN (20,21)"_s.arg(it.key())),
                     Round4(it->first + it->second));
        // The history went where the costing is hard: below zero and back, corrections among it.
        QVERIFY(belowZero > 0);
        QVERIFY(reversals > 5);
        // A cost variance stands only on a posted line that brought goods in (and filled a transfer's
        // shortage).
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL L WHERE L.CBCY IS NOT NULL AND (L.SHXH IS NULL OR NOT %1)"_s.arg(
                         IncomingAnySql(u"L"_s))),
                 0.0);
        // ... and counted stock, with reports made from the counts, and opening balances.
        QVERIFY(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB IN (13,14) AND YDID IN (SELECT ID FROM DJ WHERE DJLB=12)"_s) > 0);
        QVERIFY(!gen.openings.isEmpty());
        qInfo() << "actions" << actions << "reversals" << reversals << "documents" << docs.size() << "counts"
                << num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=12"_s) << "their reports"
                << num(u"SELECT COUNT(*) FROM DJ WHERE DJLB IN (13,14) AND YDID IN (SELECT ID FROM DJ WHERE DJLB=12)"_s)
                << "openings" << gen.openings.size();
    }
};

QTEST_GUILESS_MAIN(TestGeneratedBooks)
#include "tst_generatedbooks.moc"
