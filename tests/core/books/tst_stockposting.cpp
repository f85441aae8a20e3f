// Stock posting: directions per category, unit ratios, transfers, price adjustments, average
// cost and the negative-stock check.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/books/DocChecks.h"
#include "core/access/Settings.h"
#include "core/books/StockPosting.h"
#include "core/books/UnitSlots.h"
#include "core/lines/StockValues.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestStockPosting : public QObject, TwoWarehouses {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, box = 0, crate = 0, goods = 0;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        piece = addUnit(u"个"_s);
        box = addUnit(u"盒"_s);
        crate = addUnit(u"箱"_s);
        goods = addGoods(u"笔"_s, piece, box, 12, crate, 144);
        makeParties();
    }
    void cleanup() { db.drop(); }

    // Every category's lines move stock the way the table of categories says. The warehouse holds
    // 24 pieces worth 10 beforehand, so lines costed from stock (the average, 10 for 2 boxes of 12)
    // and lines at their own amount (2 x 5) move the same value.
    void directionPerCategory_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<double>("sign");
        QTest::newRow("purchase receipt") << 2 << 1.0;
        QTest::newRow("purchase return") << 3 << -1.0;
        QTest::newRow("sale") << 5 << -1.0;
        QTest::newRow("sales return") << 6 << 1.0;
        QTest::newRow("other stock-in") << 7 << 1.0;
        QTest::newRow("other stock-out") << 8 << -1.0;
        QTest::newRow("loss") << 13 << -1.0;
        QTest::newRow("surplus") << 14 << 1.0;
        QTest::newRow("opening stock") << 19 << 1.0;
        QTest::newRow("purchase order") << 1 << 0.0;
        QTest::newRow("stock count") << 12 << 0.0;
    }
    void directionPerCategory()
    {
        QFETCH(int, djlb);
        QFETCH(double, sign);
        QVERIFY(UpdateKC({whA, goods}, 1, 24, 10, 0));
        DocLine l = goodsLine(djlb, goods, whA, 2, 5, box);
        l.FSL = 3;
        Document d = makeDoc(djlb, partner(djlb), {l});
        if (djlb == DJLB::StockCount)  // a count needs its counter
            d.header.JBRID = addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('01','盘点人') RETURNING ID"_s, {});
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        const Stock s = kc(whA, goods);
        QCOMPARE(s.sl, 24 + sign * 24);  // 2 boxes of 12
        QCOMPARE(s.je, 10 + sign * 10);
        QCOMPARE(s.fsl, sign * 3);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(kc(whA, goods).sl, 24.0);
        QCOMPARE(kc(whA, goods).je, 10.0);
    }

    void assemblyLinesGoOutAndComeIn()
    {
        const qint64 part = addGoods(u"零件"_s, piece);
        DocLine out = goodsLine(DJLB::AssemblyOut, part, whA, 4, 2, piece);
        DocLine in = goodsLine(DJLB::AssemblyIn, goods, whB, 1, 8, piece);
        Document d = makeDoc(11, partner(11), {out, in});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(kc(whA, part).sl, -4.0);
        QCOMPARE(kc(whB, goods).sl, 1.0);
        QCOMPARE(kc(whB, goods).je, 8.0);
    }

    // The goods move at the average of the warehouse they leave.
    void transferMovesBetweenWarehouses()
    {
        QVERIFY(UpdateKC({whA, goods}, 1, 8, 16, 0));
        DocLine l = goodsLine(9, goods, whA, 5, 3, piece);
        l.CKID2 = whB;
        l.FSL = 1;
        Document d = makeDoc(9, partner(9), {l});
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QCOMPARE(kc(whA, goods).sl, 3.0);
        QCOMPARE(kc(whA, goods).je, 6.0);
        QCOMPARE(kc(whB, goods).sl, 5.0);
        QCOMPARE(kc(whB, goods).je, 10.0);
        QCOMPARE(kc(whB, goods).fsl, 1.0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(kc(whA, goods).sl, 8.0);
        QCOMPARE(kc(whA, goods).je, 16.0);
        QCOMPARE(kc(whB, goods).sl, 0.0);
        QCOMPARE(kc(whB, goods).je, 0.0);
    }

    void reversalNeverCreatesARow()
    {
        QVERIFY(UpdateKC({whA, goods}, 0, 5, 5, 5));
        QVERIFY(!kc(whA, goods).exists);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC"_s), 0.0);
    }

    void upsertKeepsOneRowPerPair()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(UpdateKC({whA, goods}, 1, 1.5, 3, 0));
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC WHERE CKID=? AND HPID=?"_s, {whA, goods}), 1.0);
        QCOMPARE(kc(whA, goods).sl, 4.5);
        QCOMPARE(kc(whA, goods).je, 9.0);
    }

    // A document moving more stock rows than one statement writes: every row gets its own move
    // and its latest incoming line, rows that existed and rows it creates alike, and taking the
    // document back restores each.
    void manyStockRowsInOneDocument()
    {
        constexpr int kGoods = 70;
        QList<qint64> items;
        QList<DocLine> lines;
        for (int i = 0; i < kGoods; ++i) {
            items << addGoods(u"货品%1"_s.arg(i), piece);
            if (i % 2 == 0)
                QVERIFY(UpdateKC({whA, items[i]}, 1, 10, 20, 0));
            lines << goodsLine(DJLB::PurchaseReceipt, items[i], whA, i + 1, 3, piece);
        }
        Document d = makeDoc(DJLB::PurchaseReceipt, supplier, lines);
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC WHERE CKID=?"_s, {whA}), double(kGoods));
        for (int i = 0; i < kGoods; ++i) {
            const double held = i % 2 == 0 ? 10 : 0, worth = i % 2 == 0 ? 20 : 0;
            QCOMPARE(kc(whA, items[i]).sl, held + i + 1);
            QCOMPARE(kc(whA, items[i]).je, worth + 3.0 * (i + 1));
            QCOMPARE(num(u"SELECT KC.ZJLID FROM KC WHERE CKID=? AND HPID=?"_s, {whA, items[i]}),
                     num(u"SELECT L.ID FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? AND L.HPID=?"_s, {id, items[i]}));
        }
        QVERIFY(DocumentStore::unaudit(id).ok());
        for (int i = 0; i < kGoods; ++i) {
            QCOMPARE(kc(whA, items[i]).sl, i % 2 == 0 ? 10.0 : 0.0);
            QCOMPARE(kc(whA, items[i]).je, i % 2 == 0 ? 20.0 : 0.0);
        }
    }

    void unitRatios_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("ratio");
        QTest::newRow("base") << 0 << 1.0;
        QTest::newRow("box") << 1 << 12.0;
        QTest::newRow("crate") << 2 << 144.0;
        QTest::newRow("not a slot: base") << 3 << 1.0;
    }
    void unitRatios()
    {
        QFETCH(int, unit);
        QFETCH(double, ratio);
        const qint64 other = addUnit(u"其他"_s);
        const qint64 units[] = {piece, box, crate, other};
        QCOMPARE(GetUnitRatio(goods, units[unit]), ratio);
    }

    void higherSlotWinsForTheSameUnit()
    {
        const qint64 g = addGoods(u"双"_s, piece, box, 6, box, 10);
        QCOMPARE(GetUnitRatio(g, box), 10.0);
    }

    // Reading many lines of a few goods, the posting works each line's ratio and base unit out
    // from its goods' slots, read once, where the server works it out per line. Both must agree
    // for every unit a line may name, whatever the slots hold.
    void slotsGiveWhatTheServerGives()
    {
        const qint64 a = addUnit(u"甲"_s), b = addUnit(u"乙"_s), c = addUnit(u"丙"_s);
        struct Slot {
            int xm;
            QVariant dwid, dwgx;
        };
        const QVariant none;
        const QList<QList<Slot>> configs = {
            {{0, a, none}, {1, b, 6}, {2, c, 60}},  // three units
            {{0, a, none}, {1, b, 6}, {2, b, 10}},  // one unit in two slots: the higher wins
            {{0, a, none}, {1, b, none}},           // a slot without a ratio
            {{0, none, none}, {1, b, 4}},           // no base unit
            {{0, a, 5}, {3, b, 7}},                 // the base counts 1; slot 3 is none of them
            {{1, 0LL, 3}},                          // a unit stored as 0
            {},                                     // no slots at all
        };
        QList<qint64> goods;
        for (qsizetype i = 0; i < configs.size(); ++i) {
            goods << 900001 + i;
            for (const Slot &s : configs.at(i))
                QVERIFY(ExecSQLText(u"INSERT INTO DDW (HPID, XM, DWID, DWGX) VALUES (?,?,?,?)"_s,
                                    {goods.last(), s.xm, s.dwid.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : s.dwid,
                                     s.dwgx.isNull() ? QVariant(QMetaType(QMetaType::Double)) : s.dwgx}));
        }
        const BoundSql read = books::UnitSlots::readSql(goods);
        bool ok = false;
        const SqlRows rows = SqlRowsOf(read.sql, read.params, &ok);
        QVERIFY(ok);
        books::UnitSlots units;
        units.add(rows);
        const QString server = u"SELECT COALESCE(%1,1), (SELECT D.DWID FROM DDW D WHERE D.HPID=X.HPID AND D.XM=0) "
                               "FROM (SELECT CAST(? AS BIGINT) AS HPID, CAST(? AS BIGINT) AS DWID) X"_s.arg(UnitRatioSql(u"X"_s));
        for (const qint64 g : std::as_const(goods)) {
            for (const QVariant &unit : {QVariant(QMetaType(QMetaType::LongLong)), QVariant(0LL), QVariant(a), QVariant(b), QVariant(c)}) {
                const QSqlRecord r = SqlRecord(server, {g, unit}, &ok);
                QVERIFY(ok);
                const QString at = u"goods %1, unit %2"_s.arg(g).arg(unit.isNull() ? u"none"_s : unit.toString());
                QVERIFY2(units.ratio(g, unit) == Num(r.value(0)), qPrintable(at));
                QVERIFY2(units.baseUnit(g) == r.value(1).toLongLong(), qPrintable(at));
            }
        }
    }

    void priceAdjustmentRevaluesOnly()
    {
        QVERIFY(UpdateKC({whA, goods}, 1, 10, 100, 0));
        DocLine l = goodsLine(10, goods, whA, 10, 10, piece);
        l.ZHJE = 120;
        l.ZHDJ = 12;
        Document d = makeDoc(10, partner(10), {l});
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QCOMPARE(kc(whA, goods).je, 120.0);
        QCOMPARE(kc(whA, goods).sl, 10.0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(kc(whA, goods).je, 100.0);
    }

    // The adjustment is never multiplied by a unit ratio, even on a line in boxes.
    void priceAdjustmentInBoxesIsTheAmountDifference()
    {
        QVERIFY(UpdateKC({whA, goods}, 1, 24, 100, 0));
        DocLine l = goodsLine(10, goods, whA, 2, 50, box);
        l.ZHJE = 130;
        Document d = makeDoc(10, partner(10), {l});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(kc(whA, goods).je, 130.0);
    }

    // Applying a price adjustment rewrites the amounts of the lines it reads. An index holding
    // those amounts lets the engine hand the lines over straight from the index while they are
    // rewritten, and on SQLite a rewritten line then turned up again and was applied twice: the
    // books must not depend on which plan reads the lines. Stock grew after the adjustment was
    // typed (10 worth 100, then 15 worth 150), so the audit rewrites quantity and amounts.
    void priceAdjustmentReadsEachLineOnce_data()
    {
        QTest::addColumn<QString>("index");
        QTest::newRow("the schema's indexes") << QString();
        QTest::newRow("lines in adjustment order with their amounts") << u"ZDBH,DJLB,CKID,HPID,ID,SL,JE,ZHJE"_s;
        QTest::newRow("lines in entry order with their amounts") << u"ZDBH,ID,HPID,DWID,CKID,DJLB,SL,JE,FSL,ZHJE"_s;
    }
    void priceAdjustmentReadsEachLineOnce()
    {
        QFETCH(QString, index);
        if (!index.isEmpty())
            QVERIFY(ExecSQLText(u"CREATE INDEX IX_TEST_DJL_AMOUNTS ON DJL (%1)"_s.arg(index)));
        QVERIFY(UpdateKC({whA, goods}, 1, 10, 100, 0));
        QVERIFY(UpdateKC({whB, goods}, 1, 4, 40, 0));
        DocLine a = goodsLine(10, goods, whA, 10, 10, piece);
        a.ZHDJ = 12;
        a.ZHJE = 120;
        DocLine b = goodsLine(10, goods, whB, 4, 10, piece);
        b.ZHDJ = 11;
        b.ZHJE = 44;
        Document d = makeDoc(10, partner(10), {a, b});
        const qint64 id = saveNew(d, false);
        QVERIFY(id > 0);
        Document in = makeDoc(7, partner(7), {goodsLine(7, goods, whA, 5, 10, piece), goodsLine(7, goods, whB, 1, 10, piece)});
        QVERIFY(saveNew(in) > 0);

        QVERIFY(DocumentStore::audit(id).ok());
        // Typed for another quantity, the new unit value decides: 15 x 12 and 5 x 11.
        QCOMPARE(kc(whA, goods).je, 180.0);
        QCOMPARE(kc(whB, goods).je, 55.0);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT SL, JE, ZHJE FROM DJL WHERE ZDBH=? ORDER BY ID"_s, {d.header.ZDBH}));
        const QList<QList<double>> stored{{15, 150, 180}, {5, 50, 55}};
        for (const QList<double> &line : stored) {
            QVERIFY(q.next());
            QCOMPARE(QList<double>({Num(q.value(0)), Num(q.value(1)), Num(q.value(2))}), line);
        }
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(kc(whA, goods).je, 150.0);
        QCOMPARE(kc(whB, goods).je, 50.0);
    }

    void averageCostAndLineCost_data()
    {
        QTest::addColumn<double>("stockQty");
        QTest::addColumn<double>("stockValue");
        QTest::addColumn<double>("lineQty");
        QTest::addColumn<int>("unitSlot");
        QTest::addColumn<double>("avg");
        QTest::addColumn<double>("cost");
        QTest::newRow("quantity 0") << 0.0 << 100.0 << 3.0 << 0 << 0.0 << 0.0;
        QTest::newRow("value 100 of 4") << 4.0 << 100.0 << 3.0 << 0 << 25.0 << 75.0;
        QTest::newRow("boxes cost in base units") << 24.0 << 48.0 << 1.0 << 1 << 2.0 << 24.0;
    }
    void averageCostAndLineCost()
    {
        QFETCH(double, stockQty);
        QFETCH(double, stockValue);
        QFETCH(double, lineQty);
        QFETCH(int, unitSlot);
        QFETCH(double, avg);
        QFETCH(double, cost);
        QVERIFY(UpdateKC({whA, goods}, 1, stockQty, stockValue, 0));
        const qint64 units[] = {piece, box};
        DocLine l = goodsLine(5, goods, whA, lineQty, 0, units[unitSlot]);
        QCOMPARE(GetAvgCost(goods, whA), avg);
        QCOMPARE(GetLineCost(l), cost);
        QCOMPARE(SetLinePriceToAvgCost(l), avg != 0);
        QCOMPARE(l.DJ, avg * (unitSlot ? 12 : 1));
    }

    // The cost of goods leaving from stock is fixed when the document is applied, from the stock
    // of that moment, and stored on the line: the reversal takes out exactly that. Steps, run in
    // order: "in W Q V [D]" receipt of Q pieces worth V into warehouse W dated D days back,
    // "out W Q" sale of Q pieces saved by an auditor, "draft W Q" the same saved unaudited,
    // "audit" audits the last draft, "resave" saves the last sale again unchanged as auditor.
    // Expected: the stored cost of the last sale's line and the stock of warehouse A.
    void costFromStock_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("qtyA");
        QTest::addColumn<double>("valueA");
        // 100 over 3 is no exact average: all 3 leave with all 100, none of it stays behind.
        QTest::newRow("all of 100 over 3") << u"in A 3 100; out A 3"_s << 100.0 << 0.0 << 0.0;
        QTest::newRow("all of 100 over 300") << u"in A 300 100; out A 300"_s << 100.0 << 0.0 << 0.0;
        QTest::newRow("part at the average") << u"in A 3 100; out A 1"_s << 33.33 << 2.0 << 66.67;
        QTest::newRow("one by one") << u"in A 3 100; out A 1; out A 1; out A 1"_s << 33.33 << 0.0 << 0.0;
        QTest::newRow("re-save, all of it") << u"in A 10 100; out A 10; resave"_s << 100.0 << 0.0 << 0.0;
        QTest::newRow("re-save, part of it") << u"in A 10 100; out A 5; resave"_s << 50.0 << 5.0 << 50.0;
        QTest::newRow("audit after stock moved") << u"in A 10 100; draft A 5; in A 5 100; audit"_s << 66.67 << 10.0 << 133.33;
        QTest::newRow("unaudited shows an estimate") << u"in A 10 100; draft A 5"_s << 50.0 << 10.0 << 100.0;
        // At a quantity of 0 or below the goods leave at the latest incoming unit cost.
        // (the latest audited, though dated earlier: the document date plays no part)
        QTest::newRow("zero stock: latest receipt") << u"in A 10 140 1; in A 10 100 2; out A 20; out A 3"_s << 30.0 << -3.0 << -30.0;
        QTest::newRow("beyond stock, then below 0") << u"in A 10 120; out A 12; out A 1"_s << 12.0 << -3.0 << -36.0;
        QTest::newRow("none here: latest anywhere") << u"in B 4 50; out A 2"_s << 25.0 << -2.0 << -25.0;
        QTest::newRow("never came in") << u"out A 2"_s << 0.0 << -2.0 << 0.0;
    }
    void costFromStock()
    {
        QFETCH(QString, steps);
        QFETCH(double, cost);
        QFETCH(double, qtyA);
        QFETCH(double, valueA);
        Document sale;
        for (const QString &step : steps.split(u';')) {
            const QStringList w = step.split(u' ', Qt::SkipEmptyParts);
            const qint64 wh = w.value(1) == u"B"_s ? whB : whA;
            if (w[0] == u"in"_s) {
                DocLine l = goodsLine(2, goods, wh, w[2].toDouble(), 0, piece);
                l.JE = l.CBJE = w[3].toDouble();
                Document d = makeDoc(2, partner(2), {l});
                d.header.DJRQ = QDate::currentDate().addDays(-w.value(4).toInt());
                QVERIFY(saveNew(d) > 0);
            } else if (w[0] == u"out"_s || w[0] == u"draft"_s) {
                DocLine l = goodsLine(5, goods, wh, w[2].toDouble(), 1, piece);
                l.CBJE = 999;  // what a window might send: never what is posted
                sale = makeDoc(5, partner(5), {l});
                QVERIFY(saveNew(sale, w[0] == u"out"_s) > 0);
            } else if (w[0] == u"audit"_s) {
                QVERIFY(DocumentStore::audit(sale.header.ID).ok());
            } else if (w[0] == u"resave"_s) {
                QVERIFY(DocumentStore::save(sale, true).ok());
            }
        }
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), cost);
        QCOMPARE(kc(whA, goods).sl, qtyA);
        QCOMPARE(kc(whA, goods).je, valueA);
        // Un-auditing takes out exactly what was posted.
        if (DocumentStore::load(sale.header.ID)->header.SH) {
            const Stock before = kc(whA, goods);
            QVERIFY(DocumentStore::unaudit(sale.header.ID).ok());
            QCOMPARE(kc(whA, goods).sl, before.sl + num(u"SELECT SL FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}));
            QCOMPARE(kc(whA, goods).je, RoundTo(before.je + cost, 4));
        }
    }

    // One document of three lines of one goods and warehouse taking all 3 pieces of a stock worth
    // 100, in every category costed from stock: each line is costed from what the lines before
    // it left, so the last takes the rest and the stock ends at 0 exactly; un-auditing puts back
    // exactly what went.
    void linesOfOneDocumentEmptyTheStock_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<int>("lineDjlb");
        QTest::newRow("sale") << int(DJLB::Sale) << int(DJLB::Sale);
        QTest::newRow("other stock-out") << int(DJLB::OtherOut) << int(DJLB::OtherOut);
        QTest::newRow("loss") << int(DJLB::Loss) << int(DJLB::Loss);
        QTest::newRow("transfer") << int(DJLB::Transfer) << int(DJLB::Transfer);
        QTest::newRow("assembly components") << int(DJLB::Assembly) << int(DJLB::AssemblyOut);
    }
    void linesOfOneDocumentEmptyTheStock()
    {
        QFETCH(int, djlb);
        QFETCH(int, lineDjlb);
        QVERIFY(UpdateKC({whA, goods}, 1, 3, 100, 0));
        DocLine l = goodsLine(lineDjlb, goods, whA, 1, 1, piece);
        if (djlb == DJLB::Transfer)
            l.CKID2 = whB;
        Document d = makeDoc(djlb, partner(djlb), {l, l, l});
        if (djlb == DJLB::Assembly)  // components make something
            d.lines << goodsLine(DJLB::AssemblyIn, addGoods(u"套装"_s, piece), whB, 1, 100, piece);
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QCOMPARE(kc(whA, goods).sl, 0.0);
        QCOMPARE(kc(whA, goods).je, 0.0);
        QCOMPARE(num(u"SELECT SUM(CBJE) FROM DJL WHERE ZDBH=? AND DJLB=?"_s, {d.header.ZDBH, lineDjlb}), 100.0);
        if (djlb == DJLB::Transfer)
            QCOMPARE(kc(whB, goods).je, 100.0);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(kc(whA, goods).sl, 3.0);
        QCOMPARE(kc(whA, goods).je, 100.0);
    }

    // Documents on fixed stock: 笔 24 pieces worth 50 in A, 10 worth 35 in B. A line is
    // "category warehouse quantity unit", then "->W" its receiving warehouse, "@P" a typed price,
    // "set" the goods 套装 (made of 笔). Expected: each line's cost as stored, then the stock
    // rows "warehouse goods quantity value" (an emptied row left out); un-auditing restores the
    // stock as it was.
    void fixedCases_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<QStringList>("stock");
        // Each line at the average of its own warehouse: a box of 12 of 24 worth 50 is 25.
        QTest::newRow("sale drawing on two warehouses") << QStringList{u"5 A 1 box"_s, u"5 B 4 piece"_s}
                                                        << QList<double>{25, 14}
                                                        << QStringList{u"A 笔 12 25"_s, u"B 笔 6 21"_s};
        QTest::newRow("transfer in boxes") << QStringList{u"9 A 1 box ->B"_s} << QList<double>{25}
                                           << QStringList{u"A 笔 12 25"_s, u"B 笔 22 60"_s};
        // The components leave at the average (3 of 24 worth 50: 6.25), whatever price was
        // typed on them; the set comes in at its own.
        QTest::newRow("assembly, component typed above the average")
            << QStringList{u"1101 A 3 piece @9"_s, u"1102 B 1 piece @20 set"_s} << QList<double>{6.25, 20}
            << QStringList{u"A 笔 21 43.75"_s, u"B 笔 10 35"_s, u"B 套装 1 20"_s};
    }
    void fixedCases()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<double>, costs);
        QFETCH(QStringList, stock);
        const qint64 set = addGoods(u"套装"_s, piece);
        QVERIFY(UpdateKC({whA, goods}, 1, 24, 50, 0));
        QVERIFY(UpdateKC({whB, goods}, 1, 10, 35, 0));
        auto stockRows = [&] {
            QStringList out;
            QSqlQuery q;
            if (!OpenSQL(q, u"SELECT C.CKMC, H.HPMC, K.SL, K.JE FROM KC K JOIN CK C ON C.ID=K.CKID JOIN HP H ON H.ID=K.HPID "
                            "WHERE K.SL<>0 OR K.JE<>0 ORDER BY C.CKMC, H.ID"_s))
                return QStringList{u"?"_s};
            while (q.next())
                out << u"%1 %2 %3 %4"_s.arg(q.value(0).toString(), q.value(1).toString()).arg(Num(q.value(2))).arg(Num(q.value(3)));
            return out;
        };
        const QStringList before = stockRows();
        QList<DocLine> docLines;
        int djlb = 0;
        for (const QString &text : lines) {
            const QStringList w = text.split(u' ');
            const int category = w[0].toInt();
            djlb = category > 1000 ? int(DJLB::Assembly) : category;
            double price = 0;
            qint64 to = 0;
            for (const QString &more : w.mid(4)) {
                if (more.startsWith(u"->"_s))
                    to = more.mid(2) == u"B"_s ? whB : whA;
                else if (more.startsWith(u'@'))
                    price = more.mid(1).toDouble();
            }
            DocLine l = goodsLine(category, w.contains(u"set"_s) ? set : goods, w[1] == u"B"_s ? whB : whA, w[2].toDouble(),
                                  price, w[3] == u"box"_s ? box : piece);
            l.CKID2 = to;
            docLines << l;
        }
        Document d = makeDoc(djlb, partner(djlb), docLines);
        const qint64 id = saveNew(d);
        QVERIFY(id > 0);
        QList<double> stored;
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT CBJE FROM DJL WHERE ZDBH=? ORDER BY ID"_s, {d.header.ZDBH}));
        while (q.next())
            stored << Num(q.value(0));
        QCOMPARE(stored, costs);
        QCOMPARE(stockRows(), stock);
        QVERIFY(DocumentStore::unaudit(id).ok());
        QCOMPARE(stockRows(), before);
    }

    void noStockRowCostsNothing()
    {
        QCOMPARE(GetAvgCost(goods, whB), 0.0);
        QCOMPARE(GetLineCost(goodsLine(5, goods, whB, 2, 1, piece)), 0.0);
    }

    void stockCheckAllowedByDefault()
    {
        Document d = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 3, 1, piece)});
        QVERIFY(!CheckStockEnough(d).refused());
    }

    void stockCheckListsShortages()
    {
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({whA, goods}, 1, 2, 2, 0));
        Document d = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 3, 1, piece)});
        const Refusal r = CheckStockEnough(d);
        QVERIFY(r.asList);
        QCOMPARE(r.messages, QStringList{u"第1行,货品(笔),仓库(A),库存数量为(2)小于单据数量(3)"_s});
    }

    // Lines of one goods and warehouse are added up, in base units.
    void stockCheckSumsBaseQuantities()
    {
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({whA, goods}, 1, 20, 20, 0));
        Document d = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 8, 1, piece), goodsLine(5, goods, whA, 1, 1, box)});
        QVERIFY(!CheckStockEnough(d).refused());  // 8 + 12 = 20 of 20
        d.lines << goodsLine(5, goods, whA, 1, 1, piece);
        const Refusal r = CheckStockEnough(d);
        QCOMPARE(r.messages, QStringList{u"第3行,货品(笔),仓库(A),库存数量为(20)小于单据数量(21)"_s});
    }

    // Re-saving an audited sale of 8 as 9 against a stock of 10 is allowed: the stored sale's
    // 8 count back while it is stored as audited.
    void stockCheckCountsTheStoredDocumentBack()
    {
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({whA, goods}, 1, 10, 10, 0));
        Document d = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 8, 1, piece)});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(kc(whA, goods).sl, 2.0);
        d.lines[0].SL = 9;
        QVERIFY(!CheckStockEnough(d).refused());
        d.lines[0].SL = 11;
        QVERIFY(CheckStockEnough(d).refused());
        DocumentStore::addCheck(5, StoreAction::Save, [](const StoreContext &c) { return CheckStockEnough(c.doc); });
        d.lines[0].SL = 9;
        QVERIFY(DocumentStore::save(d, true).ok());
        QCOMPARE(kc(whA, goods).sl, 1.0);
        d.lines[0].SL = 11;
        const StoreResult r = DocumentStore::save(d, true);
        DocumentStore::clearChecks();
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(kc(whA, goods).sl, 1.0);
    }

    // The same in boxes of 12: 24 pieces in stock, a sale of 1 box audited. Re-saved as 2 boxes
    // it may take all 24, the stored box counting back as its 12 pieces; 3 boxes are refused;
    // alike before the save and in the store, after it took the stored sale back.
    void stockCheckCountsStoredBoxesBack_data()
    {
        QTest::addColumn<double>("boxes");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("2 boxes: all of the stock") << 2.0 << true;
        QTest::newRow("3 boxes: beyond it") << 3.0 << false;
    }
    void stockCheckCountsStoredBoxesBack()
    {
        QFETCH(double, boxes);
        QFETCH(bool, allowed);
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        QVERIFY(UpdateKC({whA, goods}, 1, 24, 48, 0));
        Document d = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 1, 30, box)});
        QVERIFY(saveNew(d) > 0);
        QCOMPARE(kc(whA, goods).sl, 12.0);
        d.lines[0].SL = boxes;
        QCOMPARE(CheckStockEnough(d).refused(), !allowed);  // as the stored sale stands
        DocumentStore::addCheck(5, StoreAction::Save, [](const StoreContext &c) { return CheckStockEnough(c.doc); });
        const StoreResult r = DocumentStore::save(d, true);
        DocumentStore::clearChecks();
        QCOMPARE(r.ok(), allowed);
        QCOMPARE(kc(whA, goods).sl, allowed ? 0.0 : 12.0);
        QCOMPARE(kc(whA, goods).je, allowed ? 0.0 : 24.0);
    }

    // Negative stock forbidden: 1 received (by a receipt, sales return, other stock-in, surplus
    // report or opening stock) and sold. Taking the incoming document back (un-audit, delete, a
    // save over it with less) or auditing a purchase return of the goods would leave the stock
    // below 0: refused with the short line listed, nothing changed.
    void nothingBelowZeroWhenForbidden_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("action");
        for (int djlb : {2, 6, 7, 14, 19})
            for (const QString &action : {u"unaudit"_s, u"delete"_s, u"save less"_s, u"save unaudited"_s})
                QTest::newRow(qPrintable(u"%1, %2"_s.arg(djlb).arg(action))) << djlb << action;
        QTest::newRow("purchase return audited") << 3 << u"audit"_s;
        QTest::newRow("purchase return saved audited") << 3 << u"save"_s;
    }
    void nothingBelowZeroWhenForbidden()
    {
        QFETCH(int, djlb);
        QFETCH(QString, action);
        QVERIFY(SaveSetting(u"FKC"_s, u"0"_s));
        Document receipt = makeDoc(2, partner(2), {goodsLine(2, goods, whA, 1, 10, piece)});
        QVERIFY(saveNew(receipt) > 0);
        Document in = receipt;
        if (djlb != 2 && djlb != 3) {
            // The one unit sold, come back by the document under test, sold again.
            Document first = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 1, 30, piece)});
            QVERIFY(saveNew(first) > 0);
            DocLine l = goodsLine(djlb, goods, whA, 1, 10, piece);
            if (djlb == 6)
                l.YDID = first.lines[0].ID;
            in = makeDoc(djlb, partner(djlb), {l});
            QVERIFY(saveNew(in) > 0);
        }
        Document sale = makeDoc(5, partner(5), {goodsLine(5, goods, whA, 1, 30, piece)});
        QVERIFY(saveNew(sale) > 0);
        QCOMPARE(kc(whA, goods).sl, 0.0);
        const QString before = snapshot();
        StoreResult r;
        if (djlb == 3) {
            DocLine l = goodsLine(3, goods, whA, 1, 10, piece);
            l.YDID = receipt.lines[0].ID;
            Document ret = makeDoc(3, supplier, {l});
            if (action == u"save"_s) {
                ret.header.DJBH = ret.header.ZDBH = u"JT_TEST_0001"_s;
                r = DocumentStore::save(ret, true);
            } else {
                QVERIFY(saveNew(ret, false) > 0);
                const QString saved = snapshot();
                r = DocumentStore::audit(ret.header.ID);
                QCOMPARE(snapshot(), saved);
            }
        } else if (action == u"unaudit"_s) {
            r = DocumentStore::unaudit(in.header.ID);
        } else if (action == u"delete"_s) {
            r = DocumentStore::remove(in.header.ID);
        } else {
            std::optional<Document> d = DocumentStore::load(in.header.ID);
            QVERIFY(d);
            if (action == u"save less"_s) {
                d->lines[0].SL = 0.5;
                d->lines[0].JE = d->lines[0].ZHJE = d->lines[0].JSHJ = 5;
            }
            r = DocumentStore::save(*d, action == u"save less"_s);
        }
        QCOMPARE(r.status, StoreResult::Refused);
        QVERIFY(r.refusal.asList);
        const QString missing = action == u"save less"_s ? u"0.5"_s : u"1"_s;
        QCOMPARE(r.refusal.messages, QStringList{u"第1行,货品(笔),仓库(A),库存数量为(0)小于单据数量(%1)"_s.arg(missing)});
        if (djlb != 3)
            QCOMPARE(snapshot(), before);
        QCOMPARE(kc(whA, goods).sl, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestStockPosting)
#include "tst_stockposting.moc"
