// The sales return window driven as the operator drives it: a return made by 生单 from a sale,
// costed at the average of the moment (into an empty warehouse at what the goods left with),
// audited, un-audited and deleted, and its refusals.
#include "OrderFixture.h"
#include "SalesFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "sales/RegisterSales.h"
#include "sales/uXSD.h"
#include "sales/uXTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestXTD : public QObject {
    Q_OBJECT
    TestDatabase db;
    SalesFixture fx;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterSalesWindows();
    }

    void init()
    {
        QVERIFY(db.create());
        fx.make();
    }

    void cleanup() { db.drop(); }

    void returnMadeByFollowUp()
    {
        MessageRecorder rec;
        // Sold at a cost of 12 each; by the time the goods come back, stock stands at 15 each.
        fx.stockIn(fx.goodsA, 10, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 10, 20)}, true);
        const qint64 saleLine = sale.lines.at(0).ID;
        fx.stockIn(fx.goodsA, 10, 15);
        QCOMPARE(fx.receivable(), 200.0);
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        TfrmXTD *r = followUpOf(w, frmXTD);
        QVERIFY(r);
        QCOMPARE(r->state(), DocState::Insert);
        const DocHeader &h = r->document().header;
        QVERIFY(h.DJBH.startsWith(u"XT_"_s));
        QCOMPARE(h.YY, u"应收"_s);
        QCOMPARE(r->cbbDWID->value().toLongLong(), fx.customer);
        QCOMPARE(r->cbbCKID->value().toLongLong(), 1);
        QVERIFY(r->lblYSYF->isVisible() && !r->btnSD->isEnabled());
        QCOMPARE(r->lines->grid()->columnIndex(u"THSL"_s), -1);
        GridModel *m = r->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 10.0);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), saleLine);
        QCOMPARE(m->value(0, u"BZ"_s).toString(), u"销售单："_s + sale.header.DJBH);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            r->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/xtd-followup.png"_s);
        // Another customer takes back nothing of this one's sale: the line taken from it goes,
        // a line typed by hand stays.
        const qint64 other = PurchaseFixture::insert(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00003','西北百货',1,1)"_s);
        QVERIFY(other > 0);
        r->FormActivate();
        DataGrid *g = r->lines->grid();
        g->appendRow();
        typeCell(g, 1, u"cxGrid1DBTableView1HPBH"_s, u"B001"_s);
        typeBox(r->cbbDWID, u"西北百货"_s);
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), 0);
        rec.answers = {MsgResult::No};  // this return is not saved
        r->close();

        r = followUpOf(w, frmXTD);
        typeCell(r->lines->grid(), 0, u"SL"_s, u"4"_s);
        QVERIFY2(r->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QVERIFY(r->document().header.SH);
        // Back at the average of the moment, 15, not at the 12 they left with.
        QCOMPARE(r->document().lines.at(0).CBJE, 60.0);
        QCOMPARE(fx.stockQty(fx.goodsA), 14.0);
        QCOMPARE(fx.stockValue(fx.goodsA), 210.0);
        QCOMPARE(thsl(saleLine), 4.0);
        QCOMPARE(fx.receivable(), 120.0);
        QCOMPARE(r->lblYSYF->text(), u"120"_s);
        // The sale a return was made from keeps its audit and stays.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行删除。"_s);
        QVERIFY(w->document().header.SH);

        // Un-audited, the return gives everything back; deleted unaudited, it reverses nothing.
        QTest::mouseClick(r->btnSH, Qt::LeftButton);
        QVERIFY(!r->document().header.SH);
        QCOMPARE(thsl(saleLine), 0.0);
        QCOMPARE(fx.stockValue(fx.goodsA), 150.0);
        QCOMPARE(fx.receivable(), 200.0);
        rec.answers = {MsgResult::Ok};
        QTest::mouseClick(r->btnDelete, Qt::LeftButton);
        QCOMPARE(r->state(), DocState::Empty);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=6"_s), 0.0);
        QCOMPARE(fx.stockValue(fx.goodsA), 150.0);
        QCOMPARE(fx.receivable(), 200.0);

        // Everything returned: nothing is left for 生单.
        r->close();
        r = followUpOf(w, frmXTD);
        QVERIFY(r->btnSaveClick());
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"单据已经执行完毕，不能生成销售退货单。"_s);
        QCOMPARE(thsl(saleLine), 10.0);
        r->close();
        w->close();
    }

    // Goods back into a warehouse that holds none of them: sold 10 at 12, then 5 bought at 20 and
    // sold too. A line taken from the first sale comes back at 12, a typed line at the latest
    // incoming cost, 20.
    void emptyWarehouseCost_data()
    {
        QTest::addColumn<bool>("fromSale");
        QTest::addColumn<double>("cost");
        QTest::newRow("taken from the sale line") << true << 36.0;
        QTest::newRow("typed") << false << 60.0;
    }
    void emptyWarehouseCost()
    {
        QFETCH(bool, fromSale);
        QFETCH(double, cost);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 10, 30)}, true);
        fx.stockIn(fx.goodsA, 5, 20);
        fx.save(DJLB::Sale, {fx.line(fx.goodsA, 5, 30)}, true);
        QCOMPARE(fx.stockQty(fx.goodsA), 0.0);
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        TfrmXTD *r = nullptr;
        if (fromSale) {
            r = followUpOf(w, frmXTD);
        } else {
            r = showNew<TfrmXTD>();
            QTest::mouseClick(r->btnAdd, Qt::LeftButton);
            typeBox(r->cbbDWID, u"华南商贸"_s);
            typeBox(r->cbbCKID, u"总仓"_s);
            r->lines->grid()->appendRow();
            typeCell(r->lines->grid(), 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
            typeCell(r->lines->grid(), 0, u"DJ"_s, u"30"_s);
        }
        typeCell(r->lines->grid(), 0, u"SL"_s, u"3"_s);
        QVERIFY2(r->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(r->document().lines.at(0).CBJE, cost);
        QCOMPARE(fx.stockQty(fx.goodsA), 3.0);
        QCOMPARE(fx.stockValue(fx.goodsA), cost);
        r->close();
        w->close();
    }

    // A sale of 10 A of which an audited return took 3; the return window made by 生单 holds 7.
    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity 0") << u"type 0"_s << u"货品数量为0,不能继续。"_s;
        QTest::newRow("above returnable") << u"type 8"_s << u"货品[电钻]数量[8]大于可退数量[7],不能继续。"_s;
        QTest::newRow("returned meanwhile") << u"save"_s << u"第1行本次数量[7]大于可退数量[5]，不能继续。"_s;
        QTest::newRow("save without customer") << u"save no customer"_s << u"客户不能为空值"_s;
        QTest::newRow("settled: 删除") << u"settled"_s << u"此单已付过款，不能进行删除。"_s;
    }
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 20, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 10, 20)}, true);
        const qint64 saleLine = sale.lines.at(0).ID;
        const Document earlier = fx.save(DJLB::SalesReturn, {fx.line(fx.goodsA, 3, 20, 1, 0, saleLine)}, true);
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        QString said;  // the refusal, before the window closes
        if (action == u"settled"_s) {
            fx.settle(earlier.header.ID, -10);
            TfrmXTD *r = showNew<TfrmXTD>(earlier.header.DJBH);
            QTest::mouseClick(r->btnDelete, Qt::LeftButton);
            QCOMPARE(r->state(), DocState::Browse);
            said = rec.last();
            r->close();
        } else {
            TfrmXTD *r = followUpOf(w, frmXTD);
            QCOMPARE(r->lines->model()->value(0, u"SL"_s).toDouble(), 7.0);
            if (action.startsWith(u"type "_s)) {
                typeCell(r->lines->grid(), 0, u"SL"_s, action.mid(5));
                QCOMPARE(r->lines->model()->value(0, u"SL"_s).toDouble(), 7.0);
            } else {
                if (action == u"save"_s) {
                    fx.save(DJLB::SalesReturn, {fx.line(fx.goodsA, 2, 20, 1, 0, saleLine)}, true);
                } else {
                    r->cbbDWID->setFocus();
                    r->cbbDWID->selectAll();
                    QTest::keyClick(r->cbbDWID, Qt::Key_Backspace);
                }
                QVERIFY(!r->btnSaveClick());
                QCOMPARE(r->state(), DocState::Insert);
            }
            said = rec.last();
            rec.answers = {MsgResult::No};  // the unsaved return is dropped when it closes
            r->close();
        }
        QCOMPARE(said, message);
        QCOMPARE(thsl(saleLine), action == u"save"_s ? 5.0 : 3.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=6"_s), action == u"save"_s ? 2.0 : 1.0);
        w->close();
    }
};

QTEST_MAIN(TestXTD)
#include "tst_xtd.moc"
