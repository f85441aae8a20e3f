// Several reads as one statement (ReadTogether): each read gets the rows it would get alone, its
// own order and limit kept, whether the reads share one statement (on PostgreSQL then run once
// per row of values) or not (joined as a union), and beyond the reads one statement takes.
#include "TestDb.h"

#include "core/db/ReadTogether.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Fills a table with small groups of rows, asks a list of reads through ReadTogether in one call,
// then runs each of them alone with SqlRowsOf and compares the two answers position by position.
// The rows come from plain arithmetic on the group number, so a failing row of test data fails the
// same way again. The table is made once and then only read, so the test rows don't depend on each
// other.
class TestReadTogether : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    static QString latest() { return u"SELECT ID, P FROM RT WHERE G=? AND W=? AND P<? ORDER BY P DESC, ID DESC LIMIT 1"_s; }
    static QString all() { return u"SELECT ID, P FROM RT WHERE G=? ORDER BY ID"_s; }

    // Sorted, so two results match when they hold the same rows, in whatever order those came.
    static QList<qint64> ids(const SqlRows &rows)
    {
        QList<qint64> out;
        for (const SqlRows::Row r : rows)
            out << r.value(0).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(db.create());
        QVERIFY(ExecSQLText(u"CREATE TABLE RT (ID INTEGER PRIMARY KEY, G INTEGER NOT NULL, W TEXT, P INTEGER)"_s));
        qint64 id = 0;
        // A group has g % 7 rows, so groups 7, 14 and so on have none and their reads must come
        // back empty. Group 1 has a single row, W "B" and P (0 * 37 + 1) % 11 = 1, which the first
        // read (G 1, W "B", P below 5) finds.
        for (int g = 1; g <= 80; ++g)
            for (int p = 0; p < g % 7; ++p)
                QVERIFY(ExecSQLText(u"INSERT INTO RT (ID, G, W, P) VALUES (?, ?, ?, ?)"_s,
                                    {++id, g, p % 2 ? u"A"_s : u"B"_s, (p * 37 + g) % 11}));
    }
    void cleanupTestCase() { db.drop(); }

    void eachReadAsAlone_data()
    {
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("one read") << 1 << false;
        QTest::newRow("reads of one statement") << 20 << false;
        QTest::newRow("more than one statement takes") << 80 << false;
        QTest::newRow("reads of two statements") << 20 << true;
    }
    void eachReadAsAlone()
    {
        QFETCH(int, reads);
        QFETCH(bool, mixed);
        QList<OneRead> asks;
        for (int i = 0; i < reads; ++i) {
            const int g = i + 1;
            // Reads 0, 3, 6 and so on take the other statement, which has one value instead of
            // three.
            if (mixed && i % 3 == 0)
                asks << OneRead{all(), {g}};
            else
                asks << OneRead{latest(), {g, i % 2 ? u"A"_s : u"B"_s, 5 + i % 6}};
        }
        QList<SqlRows> rows;
        QVERIFY(ReadTogether(asks, rows));
        QCOMPARE(rows.size(), asks.size());
        int found = 0;
        for (qsizetype i = 0; i < asks.size(); ++i) {
            bool ok = false;
            const SqlRows alone = SqlRowsOf(asks.at(i).sql, asks.at(i).params, &ok);
            QVERIFY(ok);
            QCOMPARE(ids(rows.at(i)), ids(alone));
            if (alone.size() == 1)
                QCOMPARE(rows.at(i).first().value(1).toInt(), alone.first().value(1).toInt());
            found += int(alone.size());
        }
        // Without this, answers that are all empty would agree and prove nothing.
        QVERIFY(found > 0);
    }
};

QTEST_GUILESS_MAIN(TestReadTogether)
#include "tst_readtogether.moc"
