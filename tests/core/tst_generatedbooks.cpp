// The history the benchmarks generate, small: every action it takes through the store (saves,
// re-saves, audits, un-audits, deletes of every kind, sales beyond stock, payments over several
// documents) is replayed step by step on the moving average, and every line's cost, every stock
// row and the latest incoming line of every row must come out exactly as stored.
#include "AcctFixture.h"
#include "CostReplay.h"
#include "TestDb.h"

#include "../../bench/BookGenerator.h"

#include "core/MessageHook.h"
#include "core/StockPosting.h"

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
        CostReplay replay;
        QStringList wrong;
        int actions = 0, reversals = 0;
        replay.ratio = [&gen](qint64 hpid, qint64 dwid) { return gen.ratioOf(hpid, dwid); };
        replay.audited = [&docs] {
            QList<Document> out;
            for (const Document &d : std::as_const(docs))
                if (d.header.SH)
                    out << d;
            return out;
        };
        gen.observe = [&](const std::optional<Document> &before, const std::optional<Document> &after, bool resaved) {
            ++actions;
            if (before)
                docs.remove(before->header.ID);
            if (before && before->header.SH) {
                replay.reverse(*before);
                ++reversals;
            }
            if (after) {
                docs.insert(after->header.ID, *after);
                if (after->header.SH)
                    wrong += replay.apply(*after, resaved && before && before->header.SH ? before->lines : QList<DocLine>());
            }
        };
        QVERIFY(gen.history(false));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u"; "_s)));
        for (auto it = replay.rows.cbegin(); it != replay.rows.cend(); ++it) {
            const QSqlRecord k = SqlRecord(u"SELECT SL, JE FROM KC WHERE CKID=? AND HPID=?"_s, {it.key().first, it.key().second});
            QVERIFY2(std::abs(Num(k.value(0)) - it->q) < 5e-5 && std::abs(Num(k.value(1)) - it->v) < 5e-5,
                     qPrintable(u"KC %1/%2: %3 %4, the replay says %5 %6"_s.arg(it.key().first).arg(it.key().second)
                                    .arg(Num(k.value(0))).arg(Num(k.value(1))).arg(it->q).arg(it->v)));
        }
        // Every stock row names its latest incoming line as the audited documents say.
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC WHERE COALESCE(ZJLID,0) <> COALESCE(%1,0)"_s.arg(LatestIncomingLineSql())), 0.0);
        // The history went where the costing is hard: below zero and back, and back again.
        QVERIFY(num(u"SELECT COUNT(*) FROM DJL WHERE CBCY IS NOT NULL AND CBCY<>0"_s) > 0);
        QVERIFY(reversals > 5);
        qInfo() << "actions" << actions << "reversals" << reversals << "documents" << docs.size();
    }
};

QTEST_GUILESS_MAIN(TestGeneratedBooks)
#include "tst_generatedbooks.moc"
