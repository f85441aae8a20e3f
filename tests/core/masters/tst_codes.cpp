// Next master codes: only codes of exactly five ASCII digits count.
#include "TestDb.h"

#include "core/masters/Codes.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Checks the next free code against rows inserted straight into the tables, so odd codes can be
// stored without passing a save check. GetNextCode looks at a whole table and GetNextCodeWhere at
// the rows of one kind. A core message counts as a failure, so even refused names must come back
// quietly as an empty string.
class TestCodes : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    static void addBrands(const QStringList &codes)
    {
        // QVERIFY leaves only this helper when it fails; the failure is recorded, but the calling
        // test goes on.
        for (const QString &c : codes)
            QVERIFY(ExecSQLText(u"INSERT INTO PP (PPBH, PPMC) VALUES (?, ?)"_s, {c, u"品牌"_s + c}));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &t) { QFAIL(qPrintable(t)); });
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void nextCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty table") << QStringList() << u"00001"_s;
        // The highest code counts and gaps are not filled: 7 gives 8, not 2.
        QTest::newRow("gaps and a letter code") << QStringList{u"00001"_s, u"00007"_s, u"A0001"_s} << u"00008"_s;
        // All the odd codes here are five characters long, so length alone would not exclude them;
        // read as a number, 1.5e2 would be 150 and lead to 00151.
        QTest::newRow("numeric-looking codes are ignored")
            << QStringList{u"00003"_s, u"1.5e2"_s, u"1E+03"_s, u"-0001"_s, u" 0009"_s, u"0009 "_s} << u"00004"_s;
        QTest::newRow("other lengths are ignored") << QStringList{u"00002"_s, u"123456"_s, u"99"_s} << u"00003"_s;
        QTest::newRow("full-width digits are not digits") << QStringList{u"００００９"_s, u"00001"_s} << u"00002"_s;
        // Codes are padded to five digits but not cut, so 99999 + 1 gives six.
        QTest::newRow("above 99999 keeps its digits") << QStringList{u"99999"_s} << u"100000"_s;
        QTest::newRow("only non-numeric codes") << QStringList{u"ABCDE"_s} << u"00001"_s;
    }
    void nextCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        addBrands(codes);
        QCOMPARE(GetNextCode(u"PP"_s, u"PPBH"_s), next);
    }

    void nextCodePerKind()
    {
        // Customers and suppliers number their codes separately.
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH, DWMC, DWLB) VALUES ('00005','甲',1), ('00002','乙',2)"_s));
        // Taken over the whole table, both kinds would get 00006.
        QCOMPARE(GetNextCodeWhere(u"WLDW"_s, u"DWBH"_s, u"DWLB"_s, 1), u"00006"_s);
        QCOMPARE(GetNextCodeWhere(u"WLDW"_s, u"DWBH"_s, u"DWLB"_s, 2), u"00003"_s);
        // The seeded subjects: money accounts 00001, 00002 of kind 1, none of kind 9.
        QCOMPARE(GetNextCodeWhere(u"KJKM"_s, u"KMBH"_s, u"LB"_s, 1), u"00003"_s);
        QCOMPARE(GetNextCodeWhere(u"KJKM"_s, u"KMBH"_s, u"LB"_s, 9), u"00001"_s);
    }

    void seededRootCounts()
    {
        // The root's "00000" is the highest code, so the first node below it is "00001".
        QCOMPARE(GetNextCode(u"HPFL"_s, u"FLBH"_s), u"00001"_s);
    }

    void unknownNamesAreRefused()
    {
        // Table and column names cannot be bound as parameters, so an unknown one has to be
        // refused before it becomes part of a statement.
        QCOMPARE(GetNextCode(u"PP; DROP TABLE PP"_s, u"PPBH"_s), QString());
        QCOMPARE(GetNextCode(u"PP"_s, u"NOPE"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
