// 库存明细 and 库存汇总表 against the stock, on worked cases posted through the store with negative
// stock allowed: every row of the ledger as worked out by hand (transfers as two rows, price
// adjustments as what they revalued), and for each warehouse and for all of them the ledger's
// footer and the summary's rows equal to the stock rows (KC) over the whole history, and to what
// the stock moved over a period.
#include "AcctFixture.h"
#include "TestDb.h"

#include "../purchasing/ReportFixture.h"
#include "core/access/Settings.h"
#include "inventory/RegisterStockReports.h"
#include "ui/DateBox.h"
#include "ui/LookupEdit.h"
#include "ui/NumberFormat.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestLedgerStock : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, goods = 0, supplier = 0, customer = 0;
    QMap<QString, qint64> warehouses;  // A, B, C
    QList<qint64> posted;              // the documents of a case, in the order given

    // One document of one line: "category warehouse quantity [@price | =amount] [->warehouse]
    // [earlier] [unaudited]". A price adjustment (10) takes the warehouse's stock as it stands and
    // "=amount" is its new value; "earlier" dates the document a month back.
    qint64 post(const QString &text)
    {
        const QStringList w = text.split(u' ');
        const int djlb = w[0].toInt();
        const qint64 ckid = warehouses.value(w[1]);
        const double sl = w[2].toDouble();
        double price = 0;
        std::optional<double> amount;
        qint64 to = 0;
        bool earlier = false, audited = true;
        for (int k = 3; k < w.size(); ++k) {
            if (w[k].startsWith(u"->"_s))
                to = warehouses.value(w[k].mid(2));
            else if (w[k].startsWith(u'@'))
                price = w[k].mid(1).toDouble();
            else if (w[k].startsWith(u'='))
                amount = w[k].mid(1).toDouble();
            earlier = earlier || w[k] == u"earlier"_s;
            audited = audited && w[k] != u"unaudited"_s;
        }
        DocLine l = goodsLine(djlb, goods, ckid, sl, price, piece);
        if (djlb == DJLB::PriceAdjust) {
            // As its window loads it: the stock's quantity, unit value and value.
            const Stock s = kc(ckid, goods);
            l = DocLine();
            l.DJLB = djlb, l.HPID = goods, l.CKID = ckid, l.DWID = piece;
            l.SL = s.sl, l.JE = s.je, l.DJ = Round4(s.je / s.sl);
            l.ZHJE = amount.value_or(0), l.ZHDJ = Round4(amount.value_or(0) / s.sl);
        }
        l.CKID2 = to;
        Document d = makeDoc(djlb, djlb <= 3 ? supplier : djlb <= 6 ? customer : 0, {l});
        if (earlier)
            d.header.DJRQ = QDate::currentDate().addMonths(-1);
        const qint64 id = saveNew(d, audited);
        posted << id;
        return id;
    }

    static QString money(double v) { return FormatFloat(u",0.00;-,0.00"_s, v); }

    ReportWindow *open(const QString &cls, const ReportArgs &args)
    {
        return qobject_cast<ReportWindow *>(CreateReportWindow(cls, nullptr, args));
    }
    // The whole history, or the month; of one warehouse (its name) or of all (empty).
    ReportArgs argsOf(const QString &warehouse, bool month = false) const
    {
        ReportArgs a = ReportArgs::CurrentMonth();
        a.bCh = month;
        a.iCKID = int(warehouses.value(warehouse));
        return a;
    }

    // The ledger's footers and the summary's rows added up: "quantity value".
    QString ledgerTotal(const ReportArgs &args)
    {
        std::unique_ptr<ReportWindow> w(open(u"TfrmKCMX"_s, args));
        return footer(w.get(), u"SL"_s) + u' ' + footer(w.get(), u"JE"_s);
    }
    // The summary opens on its own (the month) and is queried with the boxes set as the operator sets them.
    QString summaryTotal(const ReportArgs &args)
    {
        std::unique_ptr<ReportWindow> w(qobject_cast<ReportWindow *>(CreateRegisteredWindow(u"TfrmKCHZ"_s, nullptr)));
        w->cxCheckBox1->setChecked(args.bCh);
        w->dtBegin->setDate(args.tBegin);
        w->dtEnd->setDate(args.tEnd);
        w->cbbCKID->setValue(args.iCKID ? QVariant(args.iCKID) : QVariant());
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        const GridModel *m = w->cxGrid1DBTableView1->model();
        double q = 0, v = 0;
        for (int r = 0; r < m->rows(); ++r)
            q += Num(m->value(r, u"SL"_s)), v += Num(m->value(r, u"JE"_s));
        // One goods item in one unit: one row at most, its footers the same.
        if (m->rows() > 1 || footer(w.get(), u"JE"_s) != money(v))
            return u"%1 rows, footer %2"_s.arg(m->rows()).arg(footer(w.get(), u"JE"_s));
        return QString::number(Round4(q)) + u' ' + money(v);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        CurCZYID = 1;
        RegisterStockReports();
    }
    void init()
    {
        QVERIFY(db.create());
        QVERIFY(SaveSetting(u"FKC"_s, u"-1"_s));  // negative stock allowed
        piece = addUnit(u"罐"_s);
        goods = addGoods(u"可乐"_s, piece);
        supplier = addPartner(u"供应商"_s, 2);
        customer = addPartner(u"客户"_s, 1);
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
            warehouses.insert(name, addWarehouse(name));
        QVERIFY(goods > 0 && supplier > 0 && customer > 0);
    }
    void cleanup()
    {
        posted.clear();
        warehouses.clear();
        db.drop();
    }

    void agreesWithTheStock_data()
    {
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<int>("takeBack");       // the document un-audited afterwards; -1 none
        QTest::addColumn<QStringList>("ledger");  // every warehouse: warehouse, label, quantity, amount
        QTest::addColumn<QStringList>("stock");   // the stock rows worked out: warehouse, quantity, value

        // All 10 at 3.00 move on: A holds nothing, B the 10 at their cost.
        QTest::newRow("a receipt then a transfer of all of it")
            << QStringList{u"2 A 10 @3"_s, u"9 A 10 ->B"_s} << -1
            << QStringList{u"A 进货单 10 30.00"_s, u"A 调拨单 -10 -30.00"_s, u"B 调拨单 10 30.00"_s}
            << QStringList{u"A 0 0.00"_s, u"B 10 30.00"_s, u"C 0 0.00"_s};
        // 15 leave A holding 10 (100) and 5 beyond it at the latest 10: 150 into B. The receipt
        // of 10 at 12 fills the 5 where they went at 10: its variance 10, so it moved A's stock by
        // 110 (A: 100 - 150 + 110 = 5 worth 60).
        QTest::newRow("a transfer beyond the stock filled later")
            << QStringList{u"2 A 10 @10"_s, u"9 A 15 ->B"_s, u"2 A 10 @12"_s} << -1
            << QStringList{u"A 进货单 10 100.00"_s, u"A 调拨单 -15 -150.00"_s, u"B 调拨单 15 150.00"_s,
                           u"A 进货单 10 110.00"_s}
            << QStringList{u"A 5 60.00"_s, u"B 15 150.00"_s, u"C 0 0.00"_s};
        // B sends 5 it does not hold at C's 10 (50) to A (7 worth 80); A sends 10 of its 7 to B
        // at 80 + 3 x 10 = 110, filling B's 5 at 11 where they went at 10: into B at 110 - 5.
        // The receipt of 3 at 12 fills A's 3 that went at 10: 36 - 6. All: 6 worth 65, the 76
        // that came in less the variances 5 and 6.
        QTest::newRow("two warehouses sending beyond the stock to each other")
            << QStringList{u"2 A 2 @15"_s, u"2 C 1 @10"_s, u"9 B 5 ->A"_s, u"9 A 10 ->B"_s, u"2 A 3 @12"_s} << -1
            << QStringList{u"A 进货单 2 30.00"_s,      u"C 进货单 1 10.00"_s,   u"B 调拨单 -5 -50.00"_s,
                           u"A 调拨单 5 50.00"_s,      u"A 调拨单 -10 -110.00"_s, u"B 调拨单 10 105.00"_s,
                           u"A 进货单 3 30.00"_s}
            << QStringList{u"A 0 0.00"_s, u"B 5 55.00"_s, u"C 1 10.00"_s};
        // A sends 4 it does not hold at C's 10 (40) to B; B, holding 9 worth 100, sends 5 back
        // by a line of -5: 55.56 out of B, into A filling its 4 at 44.45 where they went at 40.
        // The variance 4.45 is on A's side: A moved by 55.56 - 4.45 = 51.11.
        QTest::newRow("a transfer of negative quantity filling its sender")
            << QStringList{u"2 C 1 @10"_s, u"9 A 4 ->B"_s, u"2 B 5 @12"_s, u"9 A -5 ->B"_s} << -1
            << QStringList{u"C 进货单 1 10.00"_s,  u"A 调拨单 -4 -40.00"_s, u"B 调拨单 4 40.00"_s,
                           u"B 进货单 5 60.00"_s, u"A 调拨单 5 51.11"_s,   u"B 调拨单 -5 -55.56"_s}
            << QStringList{u"A 1 11.11"_s, u"B 4 44.44"_s, u"C 1 10.00"_s};
        // 10 at 5 revalued to 60, then 5 sold at 6 of the new value.
        QTest::newRow("a price adjustment on goods in stock")
            << QStringList{u"2 A 10 @5"_s, u"10 A 10 =60"_s, u"5 A 5 @9"_s} << -1
            << QStringList{u"A 进货单 10 50.00"_s, u"A 调价单 0 10.00"_s, u"A 销售单 -5 -30.00"_s}
            << QStringList{u"A 5 30.00"_s, u"B 0 0.00"_s, u"C 0 0.00"_s};
        // The receipt taken back: the adjustment finds nothing to revalue and moved nothing.
        QTest::newRow("a price adjustment of a warehouse emptied before it")
            << QStringList{u"2 A 10 @5"_s, u"10 A 10 =60"_s} << 0 << QStringList{u"A 调价单 0 0.00"_s}
            << QStringList{u"A 0 0.00"_s, u"B 0 0.00"_s, u"C 0 0.00"_s};
        // Audited, then taken back: in neither warehouse's rows; one saved unaudited neither.
        QTest::newRow("an un-audited transfer")
            << QStringList{u"2 A 10 @3"_s, u"9 A 4 ->B"_s, u"9 A 2 ->C unaudited"_s} << 1
            << QStringList{u"A 进货单 10 30.00"_s} << QStringList{u"A 10 30.00"_s, u"B 0 0.00"_s, u"C 0 0.00"_s};
    }
    void agreesWithTheStock()
    {
        QFETCH(QStringList, docs);
        QFETCH(int, takeBack);
        QFETCH(QStringList, ledger);
        QFETCH(QStringList, stock);
        for (const QString &text : std::as_const(docs))
            QVERIFY2(post(text) > 0, qPrintable(text));
        if (takeBack >= 0)
            QVERIFY(DocumentStore::unaudit(posted[takeBack]).ok());

        QStringList held;
        double q = 0, v = 0;
        for (auto it = warehouses.cbegin(); it != warehouses.cend(); ++it) {
            const Stock s = kc(it.value(), goods);
            held << u"%1 %2 %3"_s.arg(it.key()).arg(s.sl).arg(money(s.je));
            q += s.sl, v += s.je;
        }
        QCOMPARE(held, stock);

        std::unique_ptr<ReportWindow> w(open(u"TfrmKCMX"_s, argsOf(QString())));
        QStringList rows;
        const QStringList names = gridValues(w.get(), u"CKMC"_s), labels = gridValues(w.get(), u"DJLBC"_s),
                          quantities = gridValues(w.get(), u"SL"_s), amounts = gridValues(w.get(), u"JE"_s);
        for (int r = 0; r < names.size(); ++r)
            rows << u"%1 %2 %3 %4"_s.arg(names[r], labels[r], quantities[r], amounts[r]);
        QCOMPARE(rows, ledger);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS")) {
            w->resize(1600, 320);
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/kcmx-"_s + QTest::currentDataTag() + u".png"_s);
        }

        // Each warehouse's rows add up to its stock row, all of them to all the rows.
        for (auto it = warehouses.cbegin(); it != warehouses.cend(); ++it) {
            const Stock s = kc(it.value(), goods);
            const QString expected = QString::number(s.sl) + u' ' + money(s.je);
            QCOMPARE(ledgerTotal(argsOf(it.key())), expected);
            QCOMPARE(summaryTotal(argsOf(it.key())), expected);
        }
        const QString all = QString::number(Round4(q)) + u' ' + money(v);
        QCOMPARE(ledgerTotal(argsOf(QString())), all);
        QCOMPARE(summaryTotal(argsOf(QString())), all);
    }

    // A month's rows are what the stock moved in it: 10 worth 50 came in last month; this month
    // the adjustment added 10 and the sale took 5 worth 30, leaving 5 worth 30.
    void aPeriodIsWhatTheStockMovedInIt()
    {
        for (const QString &text : {u"2 A 10 @5 earlier"_s, u"10 A 10 =60"_s, u"5 A 5 @9"_s})
            QVERIFY2(post(text) > 0, qPrintable(text));
        QCOMPARE(ledgerTotal(argsOf(u"A"_s, true)), u"-5 -20.00"_s);
        QCOMPARE(summaryTotal(argsOf(u"A"_s, true)), u"-5 -20.00"_s);
        QCOMPARE(summaryTotal(argsOf(QString(), true)), u"-5 -20.00"_s);
        QCOMPARE(summaryTotal(argsOf(u"B"_s, true)), u"0 0.00"_s);
        ReportArgs last = argsOf(u"A"_s, true);
        last.tBegin = last.tBegin.addMonths(-1);
        last.tEnd = last.tBegin.addMonths(1).addDays(-1);
        QCOMPARE(summaryTotal(last), u"10 50.00"_s);
        const Stock s = kc(warehouses.value(u"A"_s), goods);
        QCOMPARE(QString::number(s.sl) + u' ' + money(s.je), u"5 30.00"_s);
    }
};

QTEST_MAIN(TestLedgerStock)
#include "tst_ledgerstock.moc"
