// Goods with their unit slots: the save checks in order, barcode uniqueness over all goods,
// the unit lock while documents use a unit, and atomic save and delete.
#include "RecordFixture.h"

#include "core/db/Database.h"
#include "core/masters/GoodsRecord.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Checks how goods are validated, saved, loaded and deleted together with their three unit slots,
// a base unit and two auxiliary ones. The grid and header helpers turn short texts into the input
// of CheckGoodsUnits and SaveGoods, and the cases then read tables such as HP and DDW with SQL to
// see what was really written. To test that a failed save or delete leaves nothing half done, an
// injector makes a chosen statement fail. Every row starts on a new database, and endCase removes
// an injector that is still set.
class TestGoodsRecord : public QObject, test::RecordBooks {
    Q_OBJECT

    static qint64 unitId(const QString &name)
    {
        if (name.isEmpty())
            return 0;
        // An existing unit is reused by name, so the same name in two rows yields the same id; the
        // duplicate checks depend on that.
        const QVariant id = SqlScalar(u"SELECT ID FROM DW WHERE DWMC=?"_s, {name});
        if (id.isValid())
            return id.toLongLong();
        // The name serves as the unit's code too.
        return InsertReturningId(u"INSERT INTO DW (DWBH, DWMC) VALUES (?, ?) RETURNING ID"_s, {name, name});
    }
    // "个:1" is a slot with unit 个 and relation 1; ":" alone an empty slot; "个:" a unit without relation.
    static UnitSlotInputs grid(const QStringList &rows, const QStringList &barcodes = {})
    {
        UnitSlotInputs g;
        for (int r = 0; r < 3; ++r) {
            // Rows that were not given read as ":", so there are three slots in every grid. "个:12"
            // splits into unit and relation, ":" into two empty parts.
            const QStringList p = rows.value(r, u":"_s).split(u':');
            const qint64 u = unitId(p.value(0));
            g[r].DWID = u ? QVariant(u) : QVariant();
            // The relation stays text here, which lets a value such as "abc" reach the check.
            g[r].DWGX = p.value(1).isEmpty() ? QVariant() : QVariant(p.value(1));
            g[r].TM = barcodes.value(r);
        }
        return g;
    }
    static QVariantMap header(const QString &code)
    {
        return {{u"HPBH"_s, code}, {u"HPMC"_s, u"矿泉水"_s}, {u"FLID"_s, 1}};
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        logCoreMessages();
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { endCase(); }

    void unitChecks_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::newRow("new goods without base unit") << QStringList{u":1"_s} << u"基本单位不能为空,不能继续。"_s << 0 << u"DWID"_s;
        QTest::newRow("base unit without relation") << QStringList{u"个:"_s} << u"基本单位关系不能为0或空,不能继续。"_s << 0 << u"DWGX"_s;
        // Duplicates are reported with row -1 and no column, since one message can name several
        // rows. Rows are counted from 1 in the text but from 0 in the row column, and the first
        // occurrence is not reported.
        QTest::newRow("same unit twice") << QStringList{u"个:1"_s, u"个:12"_s} << u"第2行，单位[个]重复"_s << -1 << QString();
        // The base unit and the third slot lack a relation as well, yet only the duplicate is
        // reported, so that check runs first.
        QTest::newRow("duplicates before slot rules")
            << QStringList{u"个:"_s, u"盒:12"_s, u"盒:"_s} << u"第3行，单位[盒]重复"_s << -1 << QString();
        QTest::newRow("all three the same")
            << QStringList{u"个:1"_s, u"个:12"_s, u"个:24"_s} << u"第2行，单位[个]重复\r\n第3行，单位[个]重复"_s << -1 << QString();
        QTest::newRow("aux 1 unit without relation") << QStringList{u"个:1"_s, u"盒:"_s} << u"辅助1单位关系不能为0或空,不能继续。"_s << 1 << u"DWGX"_s;
        QTest::newRow("aux 1 relation without unit") << QStringList{u"个:1"_s, u":12"_s} << u"辅助1单位不能为空,不能继续。"_s << 1 << u"DWID"_s;
        // In the third slot a relation of 0 without a unit passes, while 12 without a unit in the
        // second slot is refused above.
        QTest::newRow("aux 2 relation without unit") << QStringList{u"个:1"_s, u"盒:12"_s, u":0"_s, } << QString() << -1 << QString();
        QTest::newRow("aux 2 unit without relation") << QStringList{u"个:1"_s, u"盒:12"_s, u"箱:"_s} << u"辅助2单位关系不能为0或空,不能继续。"_s << 2 << u"DWGX"_s;
        // The third slot cannot be used while the second is empty, and the error points at the
        // second, row 1.
        QTest::newRow("aux 2 alone") << QStringList{u"个:1"_s, u":"_s, u"箱:48"_s} << u"辅助1单位不能为空,不能继续。"_s << 1 << u"DWID"_s;
        // An auxiliary relation must be strictly greater than the one before it: 1 against 1 fails
        // here, as 12 against 12 does below.
        QTest::newRow("aux 1 relation 1") << QStringList{u"个:1"_s, u"盒:1"_s} << u"辅助1单位关系不能小于等于基本单位关系"_s << 1 << u"DWGX"_s;
        QTest::newRow("aux 1 relation negative") << QStringList{u"个:1"_s, u"盒:-5"_s} << u"辅助1单位关系不能小于等于基本单位关系"_s << 1 << u"DWGX"_s;
        QTest::newRow("aux 2 equal to aux 1")
            << QStringList{u"个:1"_s, u"盒:12"_s, u"箱:12"_s} << u"辅助2单位关系不能小于等于辅助1单位关系"_s << 2 << u"DWGX"_s;
        QTest::newRow("relation not a number") << QStringList{u"个:1"_s, u"盒:abc"_s} << u"第2行，单位关系[abc]不是有效的数字"_s << 1 << u"DWGX"_s;
        QTest::newRow("base only") << QStringList{u"个:1"_s} << QString() << -1 << QString();
        QTest::newRow("three slots") << QStringList{u"个:1"_s, u"盒:12"_s, u"箱:48"_s} << QString() << -1 << QString();
        QTest::newRow("fractional relation") << QStringList{u"克:1"_s, u"千克:1000"_s, u"吨:1000000.5"_s} << QString() << -1 << QString();
    }
    void unitChecks()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        QFETCH(int, row);
        QFETCH(QString, column);
        // Goods id 0 stands for goods not saved yet.
        const UnitsCheck c = CheckGoodsUnits(0, grid(rows));
        QCOMPARE(c.message, message);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.row, row);
        QCOMPARE(c.column, column);
    }

    void headerChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << u"HPBH"_s << u"货品编号不能为空值"_s;
        QTest::newRow("name") << u"HPMC"_s << u"货品名称不能为空值"_s;
        QTest::newRow("category") << u"FLID"_s << u"货品分类不能为空值"_s;
    }
    void headerChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QVariantMap h = header(u"00001"_s);
        // Two spaces must count as empty for the text fields; the category is an id, so it is made
        // null instead.
        h[field] = field == u"FLID"_s ? QVariant() : QVariant(u"  "_s);
        const RecordResult r = SaveGoods(0, h, grid({u"个:1"_s}));
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        // A refused header must leave no goods row behind.
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 0);
    }

    void saveWritesThreeSlots()
    {
        UnitSlotInputs g = grid({u"个:1"_s, u"盒:12"_s}, {u"6901"_s, u"6902"_s});
        // Prices are stored with four decimals, so this one is read back as 12.3457.
        g[1].LSJ = 12.345678;
        const RecordResult r = SaveGoods(0, header(u"00001"_s), g);
        QVERIFY2(r.ok, qPrintable(r.message));
        // Only two slots were filled, but a row is written for each of the three, the empty one
        // with nulls.
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=?"_s, {r.id}), 3);
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM HP WHERE ID=?"_s, {r.id}).toString(), u"KQS"_s);
        QCOMPARE(SqlScalar(u"SELECT LSJ FROM DDW WHERE HPID=? AND XM=1"_s, {r.id}).toDouble(), 12.3457);
        QVERIFY(SqlScalar(u"SELECT DWID FROM DDW WHERE HPID=? AND XM=2"_s, {r.id}).isNull());
        // The relation of 12 says how many base units one 盒 holds, hence 1盒12个.
        QCOMPARE(GoodsUnitsExplanation(LoadUnitSlots(r.id)), u"说明：1盒12个"_s);

        // Emptying a slot keeps its row with nulls.
        g = LoadUnitSlots(r.id);
        // Only the second slot is reset; the base slot goes back as it was loaded, so the save
        // still passes the unit checks.
        g[1] = UnitSlotInput{};
        QVERIFY(SaveGoods(r.id, header(u"00001"_s), g).ok);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=?"_s, {r.id}), 3);
        QVERIFY(SqlScalar(u"SELECT DWID FROM DDW WHERE HPID=? AND XM=1"_s, {r.id}).isNull());
    }

    void explanation()
    {
        // The text starts from the largest unit: one 箱 is 100 / 10 = 10 盒 or 100 个. The base unit
        // has no relation here and is still named.
        QCOMPARE(GoodsUnitsExplanation(grid({u"个:"_s, u"盒:10"_s, u"箱:100"_s})), u"说明：1箱10盒100个"_s);
        QCOMPARE(GoodsUnitsExplanation(grid({u":"_s})), QString());
    }

    void barcodeUniqueAcrossGoods()
    {
        const RecordResult a = SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s, u"盒:12"_s}, {u"111"_s, u"222"_s}));
        QVERIFY(a.ok);
        // Another goods item may not take a barcode of any slot of the first.
        RecordResult b = SaveGoods(0, header(u"00002"_s), grid({u"个:1"_s, u"盒:6"_s}, {u"222"_s, u"333"_s}));
        // 222 sits in the second slot of the first goods and in the first slot of the new one, so
        // the comparison goes across slots. The row named is that of the new grid.
        QCOMPARE(b.message, u"第1行，条码[222]重复"_s);
        // Repeats within the grid, all lines together.
        b = SaveGoods(0, header(u"00002"_s), grid({u"个:1"_s, u"盒:6"_s, u"箱:24"_s}, {u"444"_s, u"444"_s, u"111"_s}));
        // The first 444 is not reported, only its repeat. 111 clashes with stored goods, and both
        // findings arrive in one message in row order.
        QCOMPARE(b.message, u"第2行，条码[444]重复\r\n第3行，条码[111]重复"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 1);
        // Moving a barcode between slots of the same goods is fine.
        const RecordResult c = SaveGoods(a.id, header(u"00001"_s), grid({u"个:1"_s, u"盒:12"_s}, {u"222"_s, u"111"_s}));
        // The two barcodes have changed places. A check that counted the item's own stored rows
        // would refuse both.
        QVERIFY2(c.ok, qPrintable(c.message));
        // A barcode with quote and LIKE characters is only text.
        QVERIFY(SaveGoods(0, header(u"00003"_s), grid({u"个:1"_s}, {u"1'%_"_s})).ok);
        // The same text is found again as it stands, quote and wildcards included.
        QCOMPARE(SaveGoods(0, header(u"00004"_s), grid({u"个:1"_s}, {u"1'%_"_s})).message, u"第1行，条码[1'%_]重复"_s);
    }

    void duplicateCodeRefused()
    {
        QVERIFY(SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s})).ok);
        const RecordResult r = SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s}));
        QCOMPARE(r.message, kDuplicateOrInvalid);
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 1);
    }

    void saveIsAtomic_data()
    {
        QTest::addColumn<QString>("failing");
        // Failing at DDW shows that a goods row is not kept without its slots; failing at COMMIT
        // shows that nothing remains even after all rows were written.
        QTest::newRow("first slot row") << u"DDW"_s;
        QTest::newRow("commit") << u"COMMIT"_s;
    }
    void saveIsAtomic()
    {
        QFETCH(QString, failing);
        // The injector sees the text of a statement and returns true to make it fail. COMMIT is
        // matched whole, the slot insert by its beginning.
        SetFailureInjector([failing](const QString &sql) {
            return failing == u"COMMIT"_s ? sql == failing : sql.startsWith(u"INSERT INTO DDW"_s);
        });
        const RecordResult r = SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s, u"盒:12"_s}));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, kDuplicateOrInvalid);
        // Removed before the counts so that they run without it; if a check above ends the case
        // early, endCase removes it.
        SetFailureInjector(nullptr);
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW"_s), 0);
    }

    void unitLockWhileUsed()
    {
        const RecordResult a = SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s, u"盒:12"_s, u"箱:48"_s}));
        QVERIFY(a.ok);
        QCOMPARE(GoodsSlotsInUse(a.id), (std::array<bool, 3>{false, false, false}));
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH, HPID, DWID, SL) VALUES ('JH_1', ?, ?, 1)"_s, {a.id, unitId(u"盒"_s)}));
        // One document line in 盒 locks only the slot with that unit, the second.
        QCOMPARE(GoodsSlotsInUse(a.id), (std::array<bool, 3>{false, true, false}));
        QVERIFY(GoodsUnitInUse(a.id, unitId(u"盒"_s)));

        // The used slot keeps unit and relation; prices and barcodes stay editable.
        RecordResult r = SaveGoods(a.id, header(u"00001"_s), grid({u"个:1"_s, u"盒:10"_s, u"箱:48"_s}));
        // The unit stayed the same, but its relation went from 12 to 10, and that alone is
        // refused.
        QCOMPARE(r.message, u"第2行，单位[盒]已在单据中使用，不能修改"_s);
        r = SaveGoods(a.id, header(u"00001"_s), grid({u"个:1"_s, u"包:12"_s, u"箱:48"_s}));
        // The message names the stored unit 盒, not the 包 that was meant to replace it.
        QCOMPARE(r.message, u"第2行，单位[盒]已在单据中使用，不能修改"_s);
        UnitSlotInputs g = LoadUnitSlots(a.id);
        g[1].LSJ = 30;
        g[1].TM = u"777"_s;
        // 60 still exceeds the 12 of the second slot, so the order of relations holds.
        g[2].DWGX = 60;  // an unused slot may change
        r = SaveGoods(a.id, header(u"00001"_s), g);
        QVERIFY2(r.ok, qPrintable(r.message));
    }

    void deleteRules()
    {
        const RecordResult a = SaveGoods(0, header(u"00001"_s), grid({u"个:1"_s}));
        QVERIFY(ExecSQLText(u"INSERT INTO KCBJ (HPID, CKID, XX, SX) VALUES (?, 1, 1, 10)"_s, {a.id}));
        // The line has no unit: for deletion the use of the goods counts, whichever unit was used.
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH, HPID, SL) VALUES ('JH_1', ?, 1)"_s, {a.id}));
        QCOMPARE(CheckGoodsDelete(a.id).message, u"此货品已在单据中使用，不能删除！"_s);
        QCOMPARE(DeleteGoods(a.id).message, u"此货品已在单据中使用，不能删除！"_s);
        // The refused delete must leave all three slot rows in place.
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW"_s), 3);

        QVERIFY(ExecSQLText(u"DELETE FROM DJL"_s));
        // Stock still held keeps the goods; an emptied stock row goes with it.
        QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID, HPID, SL, JE) VALUES (1, ?, 2, 5)"_s, {a.id}));
        QCOMPARE(DeleteGoods(a.id).message, u"此货品已在单据中使用，不能删除！"_s);
        QVERIFY(ExecSQLText(u"UPDATE KC SET SL=0, JE=0"_s));

        // With the delete from HP failing, the KCBJ and DDW rows must still be there afterwards,
        // so the delete succeeds or fails as a whole.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"DELETE FROM HP"_s); });
        QVERIFY(!DeleteGoods(a.id).ok);
        SetFailureInjector(nullptr);
        QCOMPARE(count(u"SELECT COUNT(*) FROM KCBJ"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW"_s), 3);

        QVERIFY(DeleteGoods(a.id).ok);
        // The KC row with zero quantity and amount has to be gone too, not only the goods and
        // their slots.
        for (const QString &t : {u"HP"_s, u"DDW"_s, u"KCBJ"_s, u"KC"_s})
            QCOMPARE(count(u"SELECT COUNT(*) FROM %1"_s.arg(t)), 0);
    }

    void newGoodsGrid()
    {
        // Id 0 loads the grid for new goods: the base slot already has relation 1, the others are
        // empty.
        const UnitSlotInputs g = LoadUnitSlots(0);
        QCOMPARE(g[0].DWGX.toInt(), 1);
        QVERIFY(g[1].DWGX.isNull() && g[2].DWID.isNull());
        const QVariantMap d = NewGoodsDefaults();
        QCOMPARE(d.value(u"HPBH"_s).toString(), u"00001"_s);
        QCOMPARE(d.value(u"CBJJ"_s).toString(), u"移动平均法"_s);
        QVariantMap h{{u"HPMC"_s, u"北京烤鸭礼盒装特大号"_s}};
        ApplyGoodsNameDefaults(h);
        QCOMPARE(h.value(u"ZJM"_s).toString(), u"BJKYLHZTDH"_s);
        // The name has ten characters. ZJM takes an initial from each of them, while JC stops
        // after eight.
        QCOMPARE(h.value(u"JC"_s).toString(), u"北京烤鸭礼盒装特"_s);
        // Eight characters, not UTF-16 units: a character past U+FFFF among them is kept whole.
        h = {{u"HPMC"_s, u"烤鸭\U00020000礼盒\U0001F986装特大号"_s}};
        ApplyGoodsNameDefaults(h);
        // The eight characters kept here take ten UTF-16 units; a cut at eight units would lose
        // 装特.
        QCOMPARE(h.value(u"JC"_s).toString(), u"烤鸭\U00020000礼盒\U0001F986装特"_s);
    }
};

QTEST_GUILESS_MAIN(TestGoodsRecord)
#include "tst_goodsrecord.moc"
