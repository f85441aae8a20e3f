// Rows written many at a time (the master-data imports): every value comes back exactly as it
// went in, awkward texts included, the returned IDs are the rows' own, a later single insert
// takes a fresh ID, and a failed write leaves nothing behind with "ExecSQL出错".
#include "TestDb.h"

#include "core/db/BulkInsert.h"
#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

const QStringList kColumns = {u"ZYBH"_s, u"ZYXM"_s, u"BMID"_s, u"CSRQ"_s, u"BZ"_s, u"ZT"_s};

using Rows = QVector<Params>;

// n plain employees, numbered from 1.
Rows plainRows(int n)
{
    Rows rows;
    for (int i = 1; i <= n; ++i)
        rows << Params{u"E%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"职员%1"_s.arg(i), i % 7,
                       QDate(1980, 1, 1).addDays(i), u"备注 %1"_s.arg(i % 3), i % 2};
    return rows;
}

// A stored cell as the comparison wants it: dates as their ISO text (SQLite keeps text), whole
// numbers as numbers, null as null.
QVariant normal(const QVariant &v, int column)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    if (column == 3)
        return v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : v.toString();
    if (column == 2 || column == 5)
        return v.toLongLong();
    return v.toString();
}

}  // namespace

Q_DECLARE_METATYPE(Rows)

class TestBulkInsert : public QObject {
    Q_OBJECT
    test::TestDatabase db;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup()
    {
        SetFailureInjector({});
        SetCoreMessageHandler({});
        db.drop();
    }

    void engineHandleIsReached()
    {
        // The bulk paths (COPY, rows read on the engine's handle) need the driver's own handle.
        if (test::TestDatabase::isPostgres())
            QVERIFY(PgHandle() && !SqliteHandle());
        else
            QVERIFY(SqliteHandle() && !PgHandle());
    }

    void everyValueComesBack_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("expected");  // rows announced beforehand; 0 for none
        QTest::newRow("one row") << plainRows(1) << 0;
        QTest::newRow("awkward texts")
            << Rows{{u"T1"_s, u"tab\there"_s, 1, QDate(2024, 2, 29), u"line one\nline two"_s, 0},
                    {u"T2"_s, u"back\\slash"_s, 2, QDate(1999, 12, 31), u"\\N"_s, 1},
                    {u"T3"_s, u"\\."_s, 3, QDate(2000, 1, 1), u"carriage\r\nreturn"_s, 0},
                    {u"T4"_s, u"引号'与\"双引号"_s, 4, QDate(2024, 1, 1), u"；，。、《》"_s, 1},
                    {u"T5"_s, u"  spaces kept  "_s, 5, QDate(2024, 1, 2), u"|;,\u00a0"_s, 0},
                    {u"T6"_s, u"𠀀𝄞 outside the BMP"_s, 6, QDate(2024, 1, 3), u"é ß € ¥"_s, 1}}
            << 6;
        QTest::newRow("empty and missing values")
            << Rows{{u"N1"_s, u""_s, QVariant(), QVariant(), QVariant(), 0},
                    {u"N2"_s, QVariant(), QVariant(), QVariant(QMetaType(QMetaType::QDate)), u""_s, 1}}
            << 0;
        // Several statements' worth on SQLite; on PostgreSQL many pieces of one COPY, the IDs
        // drawn for all of them, for some of them (the others at the end) or for more.
        QTest::newRow("many rows") << plainRows(1500) << 0;
        QTest::newRow("many rows, all announced") << plainRows(1500) << 1500;
        QTest::newRow("many rows, some announced") << plainRows(1500) << 600;
        QTest::newRow("fewer rows than announced") << plainRows(1500) << 2000;
    }
    void everyValueComesBack()
    {
        QFETCH(Rows, rows);
        QFETCH(int, expected);
        Transaction tx;
        BulkInsert ins(u"ZY"_s, kColumns, {u"ID"_s, u"ZYBH"_s});
        if (expected > 0)
            ins.expectRows(expected);
        for (const Params &r : rows)
            QVERIFY(ins.add(r));
        QVERIFY(ins.finish());
        QVERIFY(tx.commit());

        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT ID,%1 FROM ZY ORDER BY ZYBH"_s.arg(kColumns.join(u','))));
        QHash<QString, qint64> ids;
        int n = 0;
        while (q.next()) {
            QVERIFY(n < rows.size());
            const Params &want = rows.at(n);
            for (int c = 0; c < kColumns.size(); ++c) {
                // An empty text is kept empty, a missing one stays null.
                QVariant expected = normal(want.at(c), c);
                QCOMPARE(normal(q.value(c + 1), c), expected);
            }
            ids.insert(q.value(1).toString(), q.value(0).toLongLong());
            ++n;
        }
        QCOMPARE(n, rows.size());

        // Every row returned once, with its own ID.
        QCOMPARE(ins.returned().size(), rows.size());
        QSet<qint64> seen;
        for (const QVector<QVariant> &r : ins.returned()) {
            QCOMPARE(r.size(), 2);
            QCOMPARE(r.at(0).toLongLong(), ids.value(r.at(1).toString(), -1));
            seen.insert(r.at(0).toLongLong());
        }
        QCOMPARE(seen.size(), rows.size());

        // The table's numbering moved past them: a single insert takes a fresh ID.
        const qint64 next = InsertReturningId(u"INSERT INTO ZY (ZYBH,ZYXM,ZT) VALUES (?,?,0) RETURNING ID"_s,
                                              {u"LATER"_s, u"后来"_s});
        QVERIFY(next > 0);
        QVERIFY(!seen.contains(next));
    }

    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("the only write") << 3;
        QTest::newRow("the last of several") << 1500;
    }
    void failedWriteLeavesNothing()
    {
        QFETCH(int, rows);
        QStringList messages;
        SetCoreMessageHandler([&messages](const QString &t) { messages << t; });
        bool failing = false;
        SetFailureInjector([&failing](const QString &sql) { return failing && sql.startsWith(u"INSERT INTO ZY"_s); });
        bool ok = true;
        {
            Transaction tx;
            BulkInsert ins(u"ZY"_s, kColumns);
            for (const Params &r : plainRows(rows))
                ok = ok && ins.add(r);
            // Whatever was written on the way went in; the rows still waiting do not.
            failing = true;
            ok = ok && ins.finish();
            if (ok)
                QVERIFY(tx.commit());
        }
        SetFailureInjector({});
        QVERIFY(!ok);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO ZY"_s), qPrintable(messages.first()));
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM ZY"_s).toInt(), 0);
    }

    // A row the database refuses on the way (its code taken by an earlier one): the write fails
    // with the one message, nothing stays, and the connection serves the next statement.
    void refusedRowLeavesNothing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected");
        QTest::newRow("few rows") << 3 << 0;
        QTest::newRow("many rows, with their IDs announced") << 3000 << 3000;
    }
    void refusedRowLeavesNothing()
    {
        QFETCH(int, rows);
        QFETCH(int, expected);
        QStringList messages;
        SetCoreMessageHandler([&messages](const QString &t) { messages << t; });
        Rows all = plainRows(rows);
        all.insert(1, all.last());  // the same code twice, the second far behind the first
        bool ok = true;
        {
            Transaction tx;
            BulkInsert ins(u"ZY"_s, kColumns, {u"ID"_s, u"ZYBH"_s});
            if (expected > 0)
                ins.expectRows(expected);
            for (const Params &r : all)
                if (!(ok = ins.add(r)))
                    break;
            ok = ok && ins.finish();
        }
        QVERIFY(!ok);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO ZY"_s), qPrintable(messages.first()));
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM ZY"_s).toInt(), 0);
        QVERIFY(ExecSQLText(u"INSERT INTO ZY (ZYBH,ZYXM,ZT) VALUES ('LATER','后来',0)"_s));
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM ZY"_s).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBulkInsert)
#include "tst_bulkinsert.moc"
