// Statements kept prepared: they run over libpq on PostgreSQL and through the SQLite library on
// SQLite, beside Qt's driver on the same connection. What they give must not depend on which way they ran: the same value types and
// values as Qt's driver, the same errors, and neither way may lose the other's results.
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/PgWire.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QSqlField>
#include <QSqlRecord>
#include <QRandomGenerator>
#include <QtTest>

#include <charconv>
#include <cmath>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestKeptStatements : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QStringList messages;

    // The row a statement gives through Qt's driver, prepared anew (not kept).
    static QSqlRecord throughQt(const QString &sql, const Params &params)
    {
        QSqlQuery q;
        if (!OpenSQL(q, sql, params) || !q.next())
            return QSqlRecord();
        return q.record();
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        QVERIFY(db.create());
        messages.clear();
    }
    void cleanup() { db.drop(); }

    void valuesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << u"CAST(? AS INTEGER)"_s << QVariant(42);
        QTest::newRow("small integer") << u"CAST(? AS SMALLINT)"_s << QVariant(-7);
        QTest::newRow("big integer") << u"CAST(? AS BIGINT)"_s << QVariant(qint64(1) << 40);
        QTest::newRow("money") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(1234.5678);
        QTest::newRow("money rounded") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(0.1 + 0.2);
        QTest::newRow("negative money") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(-0.0001);
        // Numbers go out as their shortest text, some of which has an exponent.
        QTest::newRow("a million") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(1e6);
        QTest::newRow("large money") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(123456789012.3456);
        QTest::newRow("tiny real") << u"CAST(? AS DOUBLE PRECISION)"_s << QVariant(1.5e-7);
        QTest::newRow("negative zero") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(-0.0);
        QTest::newRow("text") << u"CAST(? AS VARCHAR(255))"_s << QVariant(u"甲'乙\"丙\\ 丁?"_s);
        QTest::newRow("empty text") << u"CAST(? AS VARCHAR(255))"_s << QVariant(QString(u""_s));
        QTest::newRow("text never set") << u"CAST(? AS VARCHAR(255))"_s << QVariant(QString());
        QTest::newRow("date") << u"CAST(? AS DATE)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("early date") << u"CAST(? AS DATE)"_s << QVariant(QDate(99, 1, 1));
        QTest::newRow("null integer") << u"CAST(? AS INTEGER)"_s << QVariant(QMetaType(QMetaType::Int));
        QTest::newRow("null money") << u"CAST(? AS NUMERIC(19,4))"_s << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("null text") << u"CAST(? AS VARCHAR(255))"_s << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null date") << u"CAST(? AS DATE)"_s << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("comparison") << u"(CAST(? AS INTEGER) > 0)"_s << QVariant(3);
        QTest::newRow("moment") << u"CAST(? AS TIMESTAMP)"_s << QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15)));
        QTest::newRow("moment with milliseconds") << u"CAST(? AS TIMESTAMP)"_s
                                                  << QVariant(QDateTime(QDate(2024, 7, 31), QTime(23, 59, 59, 120)));
        QTest::newRow("midnight") << u"CAST(? AS TIMESTAMP)"_s << QVariant(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        QTest::newRow("null moment") << u"CAST(? AS TIMESTAMP)"_s << QVariant(QMetaType(QMetaType::QDateTime));
    }

    // Read twice through the kept statement (the second run is the kept one) and once through
    // Qt's driver: the same field name, value type, nullness and value.
    void valuesReadAsQtReadsThem()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, value);
        const QString sql = u"SELECT %1 AS V, 1 AS K WHERE 1=1"_s.arg(expr);
        const QSqlRecord qt = throughQt(sql, {value});
        QCOMPARE(qt.count(), 2);
        for (int pass = 0; pass < 2; ++pass) {
            bool ok = false;
            const QSqlRecord kept = SqlRecord(sql, {value}, &ok);
            QVERIFY(ok);
            QCOMPARE(kept.count(), 2);
            QCOMPARE(kept.fieldName(0).toUpper(), qt.fieldName(0).toUpper());
            QCOMPARE(kept.value(0).metaType().name(), qt.value(0).metaType().name());
            QCOMPARE(kept.isNull(0), qt.isNull(0));
            QCOMPARE(kept.value(0), qt.value(0));
            if (qt.value(0).typeId() == QMetaType::QDateTime)
                QCOMPARE(kept.value(0).toDateTime().toString(Qt::ISODateWithMs), qt.value(0).toDateTime().toString(Qt::ISODateWithMs));
            QCOMPARE(kept.value(u"K"_s).toInt(), 1);
        }
        QVERIFY(messages.isEmpty());
    }

    // A statement with a result Qt's driver reads (a moment) is read to its first row only; the
    // next statement, whichever way it runs, still gets its own rows, and so does the one after.
    void restOfAResultLeftUnreadIsDropped()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (ZDBH,DJLB,ZDSJ,BZ) VALUES (?,?,?,?)"_s,
                                {u"Z%1"_s.arg(i), 2, QDateTime(QDate(2024, 1, 1 + i), QTime(8, 0)), u"b%1"_s.arg(i)}));
        for (int round = 0; round < 2; ++round) {
            const QSqlRecord first = SqlRecord(u"SELECT ZDBH, ZDSJ FROM DJ WHERE DJLB=? ORDER BY ZDBH"_s, {2});
            QCOMPARE(first.value(0).toString(), u"Z0"_s);
            QCOMPARE(first.value(1).toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
            const QList<QSqlRecord> all = SqlRecords(u"SELECT BZ FROM DJ WHERE DJLB=? ORDER BY ZDBH"_s, {2});
            QCOMPARE(all.size(), 3);
            QCOMPARE(all.last().value(0).toString(), u"b2"_s);
            QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=? AND ZDSJ IS NOT NULL"_s, {2}).toInt(), 3);
        }
        QVERIFY(messages.isEmpty());
    }

    // A moment is written as Qt's driver writes it, whichever way the statement runs, also in a
    // session whose time zone is not the machine's; null or not, a value of that kind keeps the
    // statement on the kept way, and a statement taking a moment in one place and a text in
    // another is kept apart for each.
    void momentsWrittenAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("machine's zone") << QString();
        QTest::newRow("another zone") << u"Asia/Shanghai"_s;
        QTest::newRow("zone with summer time") << u"America/New_York"_s;
    }
    void momentsWrittenAsQtWritesThem()
    {
        QFETCH(QString, zone);
        if (!zone.isEmpty()) {
            if (!test::TestDatabase::isPostgres())
                QSKIP("SQLite keeps no session time zone");
            QVERIFY(ExecSQLText(u"SET TimeZone = '%1'"_s.arg(zone)));
        }
        const QList<QVariant> moments{QVariant(QDateTime(QDate(2024, 7, 1), QTime(23, 30, 15, 250))),
                                      QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)),
                                      QVariant(QMetaType(QMetaType::QDateTime))};
        const QString insert = u"INSERT INTO DJ (ZDBH,DJLB,ZDSJ,BZ) VALUES (?,?,?,?)"_s;
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const Params kept{u"K%1"_s.arg(i), 2, moments.at(i), u"x"_s}, byQt{u"Q%1"_s.arg(i), 2, moments.at(i), u"x"_s};
            KeptResult r;
            QVERIFY(RunKeptStatement(insert, kept, 0, r));
            QVERIFY2(r.ran, qPrintable(r.error.text()));
            QSqlQuery q;
            QVERIFY(OpenSQL(q, insert, byQt));
            const QString read = u"SELECT ZDSJ FROM DJ WHERE ZDBH=?"_s;
            QCOMPARE(SqlScalar(read, {u"K%1"_s.arg(i)}), SqlScalar(read, {u"Q%1"_s.arg(i)}));
        }
        // The moment in the place of the text (written as its text), none in the moment's.
        KeptResult r;
        QVERIFY(RunKeptStatement(insert, {u"K9"_s, 2, QVariant(QMetaType(QMetaType::QString)), moments.first()}, 0, r));
        QVERIFY2(r.ran, qPrintable(r.error.text()));
        QSqlQuery q;
        QVERIFY(OpenSQL(q, insert, {u"Q9"_s, 2, QVariant(QMetaType(QMetaType::QString)), moments.first()}));
        const QString read = u"SELECT BZ FROM DJ WHERE ZDBH=?"_s;
        QCOMPARE(SqlScalar(read, {u"K9"_s}), SqlScalar(read, {u"Q9"_s}));
        if (!zone.isEmpty())
            QVERIFY(ExecSQLText(u"SET TimeZone = DEFAULT"_s));
        QVERIFY(messages.isEmpty());
    }

    // A refused statement says why in the engine's own code (a unique key taken is what a
    // concurrent save is run again for), and the action's transaction is rolled back whole.
    void refusalKeepsItsCode()
    {
        const QString insert = u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?)"_s;
        QVERIFY(ExecSQLText(insert, {u"00002"_s, u"a"_s}));
        KeptResult r;
        QVERIFY(RunKeptStatement(insert, {u"00002"_s, u"b"_s}, 0, r));
        QVERIFY(!r.ran);
        QVERIFY2(IsUniqueViolation(r.error), qPrintable(r.error.text()));
        {
            Transaction t;
            QVERIFY(ExecSQLText(insert, {u"00003"_s, u"c"_s}));
            QCOMPARE(ExecSQLCount(insert, {u"00002"_s, u"d"_s}), -1);
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().startsWith(u"ExecSQL出错"_s));
        }
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM CK WHERE CKBH IN (?,?)"_s, {u"00002"_s, u"00003"_s}).toInt(), 1);
        // The connection takes the next statement as before.
        QCOMPARE(ExecSQLCount(u"UPDATE CK SET CKMC=? WHERE CKBH=?"_s, {u"e"_s, u"00002"_s}), 1);
        QCOMPARE(InsertReturningId(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?) RETURNING ID"_s, {u"00004"_s, u"f"_s}) > 0, true);
    }

    // A kept statement's fields are those of each run's first row: a column whose value type
    // depends on the row (an expression) follows it from one run to the next, as through Qt's
    // driver.
    void fieldsFollowEachRunsFirstRow_data()
    {
        QTest::addColumn<QList<int>>("runs");
        QTest::newRow("whole number, then decimal") << QList<int>{1, 2, 1};
        QTest::newRow("null, then number") << QList<int>{3, 1, 3};
    }
    void fieldsFollowEachRunsFirstRow()
    {
        QFETCH(QList<int>, runs);
        const QString sql = u"SELECT CASE WHEN ?=1 THEN 5 WHEN ?=2 THEN 2.5 END AS V, 1 AS K WHERE 1=1"_s;
        for (const int run : std::as_const(runs)) {
            const QSqlRecord qt = throughQt(sql, {run, run});
            bool ok = false;
            const QSqlRecord kept = SqlRecord(sql, {run, run}, &ok);
            QVERIFY(ok);
            QCOMPARE(kept.count(), qt.count());
            QCOMPARE(kept.field(0).metaType().name(), qt.field(0).metaType().name());
            QCOMPARE(kept.value(0).metaType().name(), qt.value(0).metaType().name());
            QCOMPARE(kept.value(0), qt.value(0));
        }
        QVERIFY(messages.isEmpty());
    }

    // Rows read whole as SqlRows give the values their records give; rows picked out of them,
    // and copies, share those values until one of them takes more.
    void rowsPickedAndCopied()
    {
        for (int i = 0; i < 5; ++i)
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?)"_s, {u"R%1"_s.arg(i), u"名%1"_s.arg(i)}));
        const QString sql = u"SELECT CKBH, CKMC, ID FROM CK WHERE CKBH LIKE ? ORDER BY CKBH"_s;
        bool ok = false;
        const SqlRows rows = SqlRowsOf(sql, {u"R%"_s}, &ok);
        QVERIFY(ok);
        const QList<QSqlRecord> records = SqlRecords(sql, {u"R%"_s});
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.records().size(), records.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).record(), records.at(i));
            QCOMPARE(rows.at(i).value(1).toString(), u"名%1"_s.arg(i));
        }
        QVERIFY(!rows.at(0).value(3).isValid());  // past the last column, as a record
        QVERIFY(rows.value(5).isEmpty());

        const SqlRows picked = rows.pick({4, 0, 2});
        QCOMPARE(picked.size(), 3);
        QCOMPARE(picked.at(0).value(0).toString(), u"R4"_s);
        const SqlRows again = picked.pick({2, 1});
        QCOMPARE(again.first().value(0).toString(), u"R2"_s);
        QCOMPARE(again.at(1).value(0).toString(), u"R0"_s);
        // A row taken by a copy is its own: the rows it was copied or picked from stay as they were.
        SqlRows more = again;
        for (int c = 0; c < more.columns(); ++c)
            more.append(rows.at(3).value(c));
        QCOMPARE(more.size(), 3);
        QCOMPARE(more.at(2).value(0).toString(), u"R3"_s);
        QCOMPARE(again.size(), 2);
        QCOMPARE(picked.size(), 3);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(3).value(0).toString(), u"R3"_s);
    }

    // More statements than are kept: the least used make room, and every statement, an
    // early one again too, still gives its own answer. Reopened, the connection prepares anew.
    void manyStatementsAndAReopenedConnection()
    {
        const auto check = [](int k) {
            return SqlScalar(u"SELECT CAST(? AS INTEGER) + %1"_s.arg(k), {k}).toInt() == 2 * k;
        };
        for (int k = 0; k < 300; ++k)
            QVERIFY2(check(k), qPrintable(QString::number(k)));
        {
            Transaction t;
            for (int k = 300; k < 560; ++k)
                QVERIFY2(check(k), qPrintable(QString::number(k)));
            QVERIFY(t.commit());
        }
        QVERIFY(check(0));
        QVERIFY(check(559));
        CloseDatabase();
        QVERIFY(OpenDatabase());
        QVERIFY(check(559));
        QVERIFY(check(1));
        QVERIFY(messages.isEmpty());
    }

    // Long statement texts of one length that differ in a few characters only, anywhere in them:
    // each is kept as its own statement and gives its own answer, run after run.
    void longTextsAlikeButForAFewCharacters()
    {
        const QString filler(3000, u'x');
        const auto sql = [&](int k, int at) {
            QString text = u"SELECT CAST(? AS INTEGER) + %1 AS V WHERE '%2' <> ''"_s.arg(k, 4, 10, QChar(u'0')).arg(filler);
            // The same number written again inside the filler, somewhere along it.
            text.replace(60 + at * 37, 4, u"%1"_s.arg(k, 4, 10, QChar(u'0')));
            return text;
        };
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 40; ++k) {
                for (int at = 0; at < 3; ++at) {
                    const QVariant v = SqlScalar(sql(k, at * 25), {k});
                    QCOMPARE(v.toInt(), 2 * k);
                }
            }
        }
        QVERIFY(messages.isEmpty());
    }

    // A number goes out as the shortest text that reads back as it (std::to_chars'), however it was
    // found: a value of four decimals or fewer, as amounts, quantities and prices are, is written
    // from its count of ten-thousandths; any other by the general search.
    void numbersWrittenAsTheirShortestText()
    {
        QList<double> values{0.0, -0.0, 1, -1, 0.1, 0.2, 0.3, 0.1 + 0.2, 1.005, 2.675, 10000, 100000, 120000, 1e6,
                             1234567.8901, -99999.9999, 0.0001, 0.0009, 0.001, -0.0015, 999999999.9999, 1e9, 1e15,
                             123456789012.3456, 1.5e-7, 1e-5, 33.33, 5e-324};
        QRandomGenerator random(20240229);
        static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000};
        for (int i = 0; i < 200000; ++i) {
            const double magnitude = std::pow(10.0, random.bounded(-5, 12));
            const double x = (random.generateDouble() - 0.5) * magnitude;
            const double scale = kScales[random.bounded(6)];
            values << x << std::round(x * scale) / scale;
        }
        for (const double d : std::as_const(values)) {
            pgwire::ParamTexts texts;
            QVERIFY(texts.set({QVariant(d)}));
            char buf[64];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
            QCOMPARE(QByteArray(texts.values()[0]), QByteArray(buf, end - buf));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeptStatements)
#include "tst_keptstatements.moc"
