// Line units: slots, conversions, the multi-unit breakdown text and the barcode look-up.
#include "GoodsRows.h"
#include "TestDb.h"

#include "core/masters/GoodsUnits.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// The fixture goods hp has three slots: 个 as base unit, 盒 of 12 and 箱 of 48. The expected numbers
// below rest on these factors. init() builds them in a new database for each data row, so slots
// added or an index dropped by one test do not reach the next.
class TestGoodsUnits : public QObject, test::BoxedGoods {
    Q_OBJECT
    test::TestDatabase db;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // QFAIL returns from the lambda only: the core call that raised the message runs on, but
        // the test is already marked as failed.
        SetCoreMessageHandler([](const QString &t) { QFAIL(qPrintable(t)); });
    }
    void init()
    {
        QVERIFY(db.create());
        makeBoxedGoods();
    }
    void cleanup() { db.drop(); }

    void unitList()
    {
        const qint64 onlyBase = goods(u"00002"_s);
        slot(onlyBase, 0, ping, 1);
        // Slots 1 and 2 are stored with unit 0, and the list must leave them out: three rows give
        // one entry.
        slot(onlyBase, 1, 0, 0);
        slot(onlyBase, 2, 0, 0);
        const QList<GoodsUnitEntry> list = LoadGoodsUnitList(onlyBase);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].DWID, ping);
        QCOMPARE(list[0].DWMC, u"瓶"_s);
        const QList<GoodsUnitEntry> full = LoadGoodsUnitList(hp);
        QCOMPARE(full.size(), 3);
        QCOMPARE(full[2].XM, 2);
        QCOMPARE(full[2].DWGX, 48.0);
        QCOMPARE(GetBaseUnit(hp), ge);
        // Goods without a slot have no base unit, which reads as 0.
        QCOMPARE(GetBaseUnit(goods(u"00003"_s)), 0);
    }

    void breakdown_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("text");
        // 50 = 1 × 48 + 0 × 12 + 2. The empty 盒 part is left out of the text.
        QTest::newRow("50 个") << u"个"_s << 50.0 << u"1箱2个"_s;
        QTest::newRow("3 箱") << u"箱"_s << 3.0 << u"3箱"_s;
        // 5 盒 are 60 个, which is 48 + 12.
        QTest::newRow("5 盒") << u"盒"_s << 5.0 << u"1箱1盒"_s;
        // Rounding down takes -2 箱 (-96), which leaves 46 to make up: 3 盒 (36) and 10 个. Only the
        // first part carries the sign.
        QTest::newRow("-50 个 rounds each part down") << u"个"_s << -50.0 << u"-2箱3盒10个"_s;
        QTest::newRow("-48 个") << u"个"_s << -48.0 << u"-1箱"_s;
        QTest::newRow("fraction of a base unit") << u"个"_s << 49.5 << u"1箱1.5个"_s;
        // 6.0833 盒 is 72.9996 个: one box short of 73 by a hair, not by binary noise.
        QTest::newRow("four decimals stay") << u"盒"_s << 6.0833 << u"1箱2盒0.9996个"_s;
        QTest::newRow("zero") << u"个"_s << 0.0 << QString();
        // 瓶 is in no slot of hp, so there is no factor to convert with and the text stays empty.
        QTest::newRow("unit of no slot") << u"瓶"_s << 5.0 << QString();
    }
    void breakdown()
    {
        QFETCH(QString, unit);
        QFETCH(double, qty);
        QFETCH(QString, text);
        // The data function runs before init() has made the database, so its rows carry unit names
        // and the ids are looked up here.
        const qint64 dwid = SqlScalar(u"SELECT ID FROM DW WHERE DWMC=?"_s, {unit}).toLongLong();
        QCOMPARE(GetFZSLText(hp, dwid, qty), text);
    }

    void breakdownTolerance()
    {
        // 73 base units reached through floating arithmetic must read as whole boxes.
        GoodsSlots gs = LoadGoodsSlots(hp);
        // With the 箱 slot emptied, 盒 is the largest unit left, so 73 个 read as 6 盒 and 1 个 and not
        // as 1 箱, 2 盒 and 1 个.
        gs[2] = GoodsSlot{};
        const double q = 73.0 / 12.0;  // 6.0833… 盒, times 12 is 72.99999999999999
        QCOMPARE(GetFZSLText(gs, he, q), u"6盒1个"_s);
        const UnitBreakdown b = BreakDownQty(gs, 72.99999999999999);
        QCOMPARE(b.c1, 6.0);
        QCOMPARE(b.c0, 1.0);
        // The negative quantity rounds down too: -7 × 12 + 11 = -73.
        const UnitBreakdown n = BreakDownQty(gs, -72.99999999999999);
        QCOMPARE(n.c1, -7.0);
        QCOMPARE(n.c0, 11.0);
    }

    void onlyBaseUnit()
    {
        const qint64 g = goods(u"00002"_s);
        slot(g, 0, ping, 1);
        QCOMPARE(GetFZSLText(g, ping, 7.25), u"7.25瓶"_s);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("箱 to 个") << u"箱"_s << u"个"_s << 2.0 << 96.0 << true;
        QTest::newRow("个 to 盒") << u"个"_s << u"盒"_s << 30.0 << 2.5 << true;
        // The conversion goes through the base unit: 6 × 12 = 72 个, and 72 / 48 = 1.5 箱.
        QTest::newRow("盒 to 箱") << u"盒"_s << u"箱"_s << 6.0 << 1.5 << true;
        QTest::newRow("unit of no slot") << u"瓶"_s << u"个"_s << 6.0 << 0.0 << false;
    }
    void conversions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, qty);
        QFETCH(double, result);
        QFETCH(bool, ok);
        const GoodsSlots gs = LoadGoodsSlots(hp);
        auto id = [](const QString &n) { return SqlScalar(u"SELECT ID FROM DW WHERE DWMC=?"_s, {n}).toLongLong(); };
        // The flag starts as the opposite of what is expected, so the check passes only if
        // ConvertQty sets it in both cases.
        bool good = !ok;
        QCOMPARE(ConvertQty(gs, id(from), id(to), qty, &good), result);
        QCOMPARE(good, ok);
        // ToBaseQty reports no flag. It must agree with a conversion to 个, and gives 0 for a unit
        // of no slot.
        QCOMPARE(ToBaseQty(gs, id(from), qty), ok ? ConvertQty(gs, id(from), ge, qty) : 0.0);
    }

    void multiUnitDialog()
    {
        const GoodsSlots gs = LoadGoodsSlots(hp);
        // A line in 盒: 1 箱, 2 盒 and 1 个 make (48 + 24 + 1) / 12 盒.
        QCOMPARE(MultiUnitQtyToLine(gs, he, {1, 2, 1}, 2), RoundTo8(73.0 / 12.0));
        // In the base unit the same entry is 48 + 24 + 1 = 73, with no division.
        QCOMPARE(MultiUnitQtyToLine(gs, ge, {1, 2, 1}, 2), 73.0);
        QCOMPARE(MultiUnitQtyToLine(gs, ping, {1, 2, 1}, 2), 2.0);
    }

    void barcodes()
    {
        QCOMPARE(GetUnitBarcode(hp, he), u"690012"_s);
        QCOMPARE(GetUnitBarcode(hp, xiang), QString());

        BarcodeMatch m = FindGoodsByBarcode(u"690012"_s);
        QVERIFY(m.found);
        QCOMPARE(m.HPID, hp);
        QCOMPARE(m.DWID, he);
        QVERIFY(!FindGoodsByBarcode(u"nothing"_s).found);

        // A barcode on two slots resolves nothing: a database from before barcodes had a unique
        // key may hold one twice (the program then runs on without the key).
        QVERIFY(ExecSQLText(u"DROP INDEX UX_DDW_TM"_s));
        const qint64 other = goods(u"00002"_s);
        // The barcode 690012 now stands on the 盒 slot of hp and on this one.
        slot(other, 0, ping, 1, u"690012"_s);
        QVERIFY(!FindGoodsByBarcode(u"690012"_s).found);

        // A goods code is left to the goods lookup, even when a slot carries it as barcode.
        slot(other, 1, ge, 6, u"00001"_s);
        QVERIFY(!FindGoodsByBarcode(u"00001"_s).found);
        // Text with LIKE or quote characters is just text.
        QVERIFY(!FindGoodsByBarcode(u"69%' OR '1'='1"_s).found);
    }

private:
    // Eight decimals: 73 / 12 becomes 6.08333333.
    static double RoundTo8(double v) { return std::round(v * 1e8) / 1e8; }
};

QTEST_GUILESS_MAIN(TestGoodsUnits)
#include "tst_goodsunits.moc"
