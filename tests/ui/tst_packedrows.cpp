// A report's rows read straight from the engine into packed columns hold exactly what the same
// statement gives through a plain query: every kind of cell, columns mixing kinds, numbers that
// need eight bytes, columns of repeated and of mostly different texts, bound values of each kind.
#include "TestDb.h"

#include "core/db/BulkInsert.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "ui/PackedRows.h"

#include <QDate>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// n employees: distinct numbers, a few repeated sexes and remarks, a department on most.
bool fillEmployees(int n)
{
    Transaction tx;
    BulkInsert ins(u"ZY"_s, {u"ZYBH"_s, u"ZYXM"_s, u"XB"_s, u"BMID"_s, u"CSRQ"_s, u"BZ"_s, u"ZT"_s});
    for (int i = 1; i <= n; ++i) {
        const QString remark = i % 4 == 0 ? QString() : i % 4 == 1 ? u"长期\t合作"_s : u"备注%1"_s.arg(i % 4);
        if (!ins.add({u"E%1"_s.arg(i, 6, 10, QLatin1Char('0')), u"职员%1号"_s.arg(i), i % 2 ? u"男"_s : u"女"_s,
                      i % 5 ? QVariant(i % 13) : QVariant(), QDate(1970, 1, 1).addDays(i * 3),
                      remark.isNull() ? QVariant() : QVariant(remark), i % 2}))
            return false;
    }
    return ins.finish() && tx.commit();
}

// A cell as a plain query gives it, in the kinds packed rows keep: whole numbers as signed 64-bit
// (Qt's PostgreSQL driver gives a positive BIGINT unsigned).
QVariant plain(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool: return QVariant(v.toLongLong());
    case QMetaType::Float: return QVariant(v.toDouble());
    default: return v;
    }
}

const QString kStatement =
    u"SELECT ID, ZYBH, ZYXM, XB, BMID, CSRQ, BZ, ID*1.5 AS HALF, ID+5000000000 AS BIG, "
    "CASE WHEN ID-3*(ID/3)=0 THEN NULL ELSE ZYBH END AS SOME, ZT "
    "FROM ZY WHERE CSRQ>=? AND XB<>? AND ID>? ORDER BY ID"_s;

}  // namespace

class TestPackedRows : public QObject {
    Q_OBJECT
    test::TestDatabase db;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void engineReadHoldsWhatAQueryGives_data()
    {
        QTest::addColumn<int>("employees");
        QTest::addColumn<Params>("params");
        QTest::addColumn<int>("rows");
        QTest::newRow("a few") << 12 << Params{QDate(1970, 1, 1), u"无"_s, 0} << 12;
        QTest::newRow("bound values choose") << 12 << Params{QDate(1970, 1, 10), u"女"_s, 4} << 4;
        QTest::newRow("no row") << 12 << Params{QDate(2100, 1, 1), u"无"_s, 0} << 0;
        // Beyond a few thousand distinct numbers and names their texts are kept one after another.
        QTest::newRow("many distinct texts") << 9000 << Params{QDate(1970, 1, 1), u"无"_s, 0} << 9000;
    }
    void engineReadHoldsWhatAQueryGives()
    {
        QFETCH(int, employees);
        QFETCH(Params, params);
        QFETCH(int, rows);
        QVERIFY(fillEmployees(employees));

        PackedRows packed;
        QString error;
        QVERIFY2(PackedRows::read(kStatement, params, &packed, &error), qPrintable(error));
        QSqlQuery q;
        QVERIFY(OpenSQL(q, kStatement, params));
        QStringList names;
        for (int f = 0; f < q.record().count(); ++f)
            names << q.record().fieldName(f).toUpper();
        QCOMPARE(packed.fields(), names);
        QCOMPARE(packed.rows(), rows);

        QVector<double> sums(names.size());
        int r = 0;
        while (q.next()) {
            for (int f = 0; f < names.size(); ++f) {
                const QVariant want = plain(q.value(f));
                const QVariant got = packed.value(r, f);
                if (got != want || got.typeId() != want.typeId())
                    QFAIL(qPrintable(u"row %1, %2: %3 (%4) instead of %5 (%6)"_s.arg(r).arg(names.at(f), got.toString(),
                                     QString::fromLatin1(got.typeName()), want.toString(), QString::fromLatin1(want.typeName()))));
                sums[f] += want.toDouble();
            }
            ++r;
        }
        QCOMPARE(r, rows);
        for (int f = 0; f < names.size(); ++f)
            QCOMPARE(packed.sum(f), sums.at(f));

        // Not two readers wrong the same way: the values themselves.
        if (rows > 0) {
            const qint64 id = packed.value(0, 0).toLongLong();
            QCOMPARE(packed.value(0, names.indexOf(u"BIG"_s)).toLongLong(), id + 5000000000LL);
            QCOMPARE(packed.value(0, names.indexOf(u"HALF"_s)).toDouble(), id * 1.5);
            QCOMPARE(packed.value(0, names.indexOf(u"ZYXM"_s)).toString(), u"职员%1号"_s.arg(id));
            const int last = rows - 1;
            const qint64 lastId = packed.value(last, 0).toLongLong();
            QCOMPARE(packed.value(last, names.indexOf(u"SOME"_s)).isNull(), lastId % 3 == 0);
            QCOMPARE(packed.value(last, names.indexOf(u"ZYBH"_s)).toString(), u"E%1"_s.arg(lastId, 6, 10, QLatin1Char('0')));
        }
    }

    void failedStatementSaysWhy()
    {
        PackedRows packed;
        QString error;
        QVERIFY(!PackedRows::read(u"SELECT NOSUCHCOLUMN FROM ZY WHERE ID>?"_s, {0}, &packed, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(packed.rows(), 0);
    }

    void statementFailingMidwayLeavesTheConnectionUsable()
    {
        // PostgreSQL refuses the division by zero at the fifth row, after handing on four;
        // SQLite gives it as null.
        QVERIFY(fillEmployees(10));
        PackedRows packed;
        QString error;
        const bool ok = PackedRows::read(u"SELECT ID, 100/(ID-5) AS Q FROM ZY ORDER BY ID"_s, {}, &packed, &error);
        QCOMPARE(ok, !test::TestDatabase::isPostgres());
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(packed.rows(), ok ? 10 : 0);
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM ZY"_s).toInt(), 10);
    }
};

QTEST_MAIN(TestPackedRows)
#include "tst_packedrows.moc"
