// Picker and list statements: ID lists, the subject picker's rows per document category,
// partners per kind, category filters and bound search texts.
#include "TestDb.h"

#include "core/db/MessageHook.h"
#include "core/masters/Pickers.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Runs the SQL built by the picker and list functions on a real engine and compares the IDs that
// come back with the rows expected. The ids helper executes a BoundSql and keeps the row order, so
// most comparisons check sorting as well as membership. Every test function, and every data row of
// one, works in a database newly created by init and dropped by cleanup. Literal IDs such as 1 and
// 4 therefore refer to seeded rows, while rows a test adds are known by the ID its insert
// returned.
class TestPickers : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    // A statement that fails to open gives {-1}, so it can't pass for an expected empty list.
    static QList<qint64> ids(const BoundSql &s)
    {
        QList<qint64> out;
        QSqlQuery q;
        if (!OpenSQL(q, s.sql, s.params))
            return {-1};
        while (q.next())
            out << q.value(u"ID"_s).toLongLong();
        return out;
    }
    // The RETURNING clause is appended to the text, so `sql` must be one bare INSERT without a
    // closing semicolon.
    static qint64 insert(const QString &sql, const Params &p) { return InsertReturningId(sql + u" RETURNING ID"_s, p); }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // QFAIL marks the running test as failed but returns only from this lambda; the core code
        // that raised the message carries on.
        SetCoreMessageHandler([](const QString &t) { QFAIL(qPrintable(t)); });
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void idLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("in");
        QTest::newRow("middle") << u"5|12|7"_s << u"12"_s << true;
        // "1" is part of "12" as text but not an item of the list: items match whole, between the
        // bars.
        QTest::newRow("prefix only") << u"5|12|7"_s << u"1"_s << false;
        QTest::newRow("last") << u"5|12|7"_s << u"7"_s << true;
        QTest::newRow("empty list holds the empty item") << QString() << QString() << true;
        QTest::newRow("empty list") << QString() << u"5"_s << false;
    }
    void idLists()
    {
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(bool, in);
        QCOMPARE(IsInIDList(list, item), in);
        // Empty and non-numeric pieces are dropped and the order of the rest is kept: 5|12||x|7
        // gives 5, 12, 7. This check doesn't depend on the fetched row.
        QCOMPARE(ParseIDList(u"5|12||x|7"_s), (QList<qint64>{5, 12, 7}));
    }

    void subjectRows_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QList<qint64>>("rows");
        // Seeded: money accounts 1, 4; advance subjects 2, 3; income 5, 6; expenses 7, 8.
        QTest::newRow("purchase order") << 1 << QList<qint64>{1, 4};
        QTest::newRow("general expense money rows") << 18 << QList<qint64>{1, 4};
        // The money accounts come first and the advance subject after them, so 2 stands behind 4:
        // the order is by group, not by ID.
        QTest::newRow("purchase receipt") << 2 << QList<qint64>{1, 4, 2};
        QTest::newRow("payment") << 15 << QList<qint64>{1, 4, 2};
        QTest::newRow("sale") << 5 << QList<qint64>{1, 4, 3};
        QTest::newRow("receipt") << 16 << QList<qint64>{1, 4, 3};
        QTest::newRow("income lines") << 1701 << QList<qint64>{5, 6};
        QTest::newRow("expense lines") << 1801 << QList<qint64>{7, 8};
        // An unknown category must still give a statement that runs, one that returns no rows.
        QTest::newRow("no such category") << 99 << QList<qint64>{};
    }
    void subjectRows()
    {
        QFETCH(int, djlb);
        QFETCH(QList<qint64>, rows);
        QCOMPARE(ids(SubjectPickerSQL(djlb, {})), rows);
    }

    // The three search texts are code, name and mnemonic, in that order, and an empty one doesn't
    // narrow. Category 2 lists 1, 4, 2 unfiltered; the name text leaves 2 and the mnemonic leaves
    // 4.
    void subjectSearchOverCombinedRows()
    {
        // The name box narrows the combined rows of a purchase receipt too.
        QCOMPARE(ids(SubjectPickerSQL(2, {QString(), u"预付"_s, QString()})), (QList<qint64>{2}));
        QCOMPARE(ids(SubjectPickerSQL(2, {QString(), QString(), u"yh"_s})), (QList<qint64>{4}));
        QCOMPARE(ids(SubjectPickerSQL(1801, {u"00002"_s, QString(), QString()})), (QList<qint64>{8}));
    }

    void searchTextsAreBound()
    {
        // The names and mnemonics are paired so that a wildcard taken as a pattern would match one
        // row too many.
        const qint64 a = insert(u"INSERT INTO PP (PPBH, PPMC, ZJM) VALUES ('00001', '100%纯', 'A_B')"_s, {});
        const qint64 b = insert(u"INSERT INTO PP (PPBH, PPMC, ZJM) VALUES ('00002', '1000纯', 'AXB')"_s, {});
        const qint64 c = insert(u"INSERT INTO PP (PPBH, PPMC, ZJM) VALUES ('00003', 'O''Brien', NULL)"_s, {});
        // Without search texts the third row is listed too, although its mnemonic is NULL.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {})), (QList<qint64>{a, b, c}));
        // Taken as a pattern, "0%" would also find 1000纯; as literal text it occurs only in 100%纯.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {QString(), u"0%"_s, QString()})), (QList<qint64>{a}));
        // Case is ignored but the underscore is literal, so A_B matches and AXB doesn't.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {QString(), QString(), u"a_b"_s})), (QList<qint64>{a}));
        // The blanks around the text are trimmed, and the quote reaches the engine as data.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {QString(), u" o'b "_s, QString()})), (QList<qint64>{c}));
        // The texts must all match: 0000 fits all three codes, 纯 leaves a and b, x leaves b.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {u"0000"_s, u"纯"_s, u"x"_s})), (QList<qint64>{b}));
        // A lone backslash is ordinary text that no name contains. Were it to break the statement,
        // ids would return {-1} and not an empty list.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::PP, {QString(), u"\\"_s, QString()})), (QList<qint64>{}));
    }

    void partnersPerKind()
    {
        // The new category hangs below category 2, so g1 sits in the parent and g2 in the child.
        const qint64 fl = insert(u"INSERT INTO WLDWFL (PID, DWLB, FLBH, FLMC) VALUES (2, 2, '00001', '厂家')"_s, {});
        const qint64 kh = insert(u"INSERT INTO WLDW (DWBH, DWMC, ZJM, DWLB, FLID) VALUES ('00001', '客户甲', 'KHJ', 1, 1)"_s, {});
        const qint64 g1 = insert(u"INSERT INTO WLDW (DWBH, DWMC, ZJM, DWLB, FLID) VALUES ('00001', '供应商甲', 'GYSJ', 2, 2)"_s, {});
        const qint64 g2 = insert(u"INSERT INTO WLDW (DWBH, DWMC, ZJM, DWLB, FLID) VALUES ('00002', '供应商乙', 'GYSY', 2, ?)"_s, {fl});
        QCOMPARE(ids(PartnerListSQL(1)), (QList<qint64>{kh}));
        QCOMPARE(ids(PartnerListSQL(2)), (QList<qint64>{g1, g2}));
        // The customer has the code 00001 as well; the kind keeps it out.
        QCOMPARE(ids(MasterSearchSQL(MasterKind::GYS, {u"00001"_s, QString(), QString()})), (QList<qint64>{g1}));
        // A category takes in the ones below it: fl gives only g2, its parent 2 gives both
        // suppliers.
        QCOMPARE(ids(PartnerPickerSQL(2, fl, {})), (QList<qint64>{g2}));
        QCOMPARE(ids(PartnerPickerSQL(2, 2, {})), (QList<qint64>{g1, g2}));
        QCOMPARE(ids(PartnersOfCategorySQL(2)), (QList<qint64>{g1, g2}));
        // The picker over both kinds: customers first; ticked, one kind and its category.
        QCOMPARE(ids(AnyPartnerPickerSQL(false, 1, 0, {})), (QList<qint64>{kh, g1, g2}));
        QCOMPARE(ids(AnyPartnerPickerSQL(true, 2, 0, {})), (QList<qint64>{g1, g2}));
        // "gys" fits the mnemonics of both suppliers, so it is the category that leaves g2 alone.
        QCOMPARE(ids(AnyPartnerPickerSQL(true, 2, fl, {QString(), QString(), u"gys"_s})), (QList<qint64>{g2}));
        QSqlQuery q;
        const BoundSql s = AnyPartnerPickerSQL(true, 2, fl, {});
        QVERIFY(OpenSQL(q, s.sql, s.params) && q.next());
        QCOMPARE(q.value(u"FLMC"_s).toString(), u"厂家"_s);
    }

    void goodsStatements()
    {
        const qint64 fl = insert(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1, '00001', '饮料')"_s, {});
        // Goods a goes into this subcategory and b straight into category 1, so a search on fl
        // finds a only by descending a level.
        const qint64 sub = insert(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (?, '00002', '果汁')"_s, {fl});
        const qint64 ge = insert(u"INSERT INTO DW (DWBH, DWMC) VALUES ('1', '瓶')"_s, {});
        const qint64 xiang = insert(u"INSERT INTO DW (DWBH, DWMC) VALUES ('2', '箱')"_s, {});
        const qint64 a = insert(u"INSERT INTO HP (HPBH, HPMC, ZJM, FLID, FDWID) VALUES ('00001', '橙汁', 'CZ', ?, ?)"_s, {sub, xiang});
        const qint64 b = insert(u"INSERT INTO HP (HPBH, HPMC, ZJM, FLID) VALUES ('00002', '毛巾', 'MJ', 1)"_s, {});
        // Slot 0 holds the base unit with ratio 1, slot 1 the second unit at 24 to one.
        QVERIFY(ExecSQLText(u"INSERT INTO DDW (HPID, XM, DWID, DWGX) VALUES (?, 0, ?, 1), (?, 1, ?, 24)"_s, {a, ge, a, xiang}));
        QCOMPARE(ids(GoodsSearchSQL(fl, {})), (QList<qint64>{a}));
        // Category 0 means no category filter.
        QCOMPARE(ids(GoodsSearchSQL(0, {QString(), QString(), u"mj"_s})), (QList<qint64>{b}));
        QCOMPARE(ids(GoodsOfCategorySQL(1)), (QList<qint64>{a, b}));

        QSqlQuery q;
        QVERIFY(OpenSQL(q, GetGoodsListSQL()));
        QVERIFY(q.next());
        QCOMPARE(q.value(u"FLMC"_s).toString(), u"果汁"_s);
        QCOMPARE(q.value(u"DWMC_JB"_s).toString(), u"瓶"_s);
        QCOMPARE(q.value(u"DWMC_FZ1"_s).toString(), u"箱"_s);
        QCOMPARE(q.value(u"DWGX_FZ1"_s).toDouble(), 24.0);
        // No slot 2 was stored for these goods; its columns come back NULL and the row is still
        // listed.
        QVERIFY(q.value(u"DWMC_FZ2"_s).isNull());
        QCOMPARE(q.value(u"FDWMC"_s).toString(), u"箱"_s);
    }

    void treeStatements()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO WLDWFL (PID, DWLB, FLBH, FLMC) VALUES (1, 1, '00001', '零售'), (2, 2, '00001', '批发')"_s));
        // Only one customer node was added above; the other one counted comes with the new
        // database.
        QCOMPARE(ids(TreeSearchSQL(TreeKind::KHFL, {})).size(), 2);
        QCOMPARE(ids(TreePickerSQL(TreeKind::GYSFL, u"批"_s)).size(), 1);
        QCOMPARE(ids(TreePickerSQL(TreeKind::HPFL, QString())), (QList<qint64>{1}));
    }
};

QTEST_GUILESS_MAIN(TestPickers)
#include "tst_pickers.moc"
