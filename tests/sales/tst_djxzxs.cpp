// The sales choosers on documents stored as the sales windows store them: what "单据选择:销售订单"
// and "单据选择:销售单" offer, the lines a sale and a sales return make of the ticked ones, 选单 of
// the sale and the sales return windows driven as the operator drives it, and the save-time check
// of the lines' sources.
#include "../purchasing/PurchaseFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "core/books/DocChecks.h"
#include "core/books/DocumentStore.h"
#include "sales/uDJXZXDD.h"
#include "sales/uDJXZXSD.h"
#include "sales/uXSD.h"
#include "sales/uXTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/SourceChooser.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestDJXZXS : public QObject {
    Q_OBJECT
    TestDatabase db;
    PurchaseFixture fx;
    qint64 customer = 0, other = 0;

    Document saved(int djlb, qint64 partner, const QList<DocLine> &lines, bool audited = true)
    {
        Document d = makeDoc(djlb, partner, lines, {}, djlb == DJLB::SalesOrder ? QString() : u"应收"_s);
        d.header.CKID = 1;
        for (DocLine &l : d.lines)
            l.DJLB = djlb;
        if (saveNew(d, audited) <= 0)
            qFatal("document not saved");
        return d;
    }

    double lineValue(const char *column, qint64 line)
    {
        return num(u"SELECT %1 FROM DJL WHERE ID=?"_s.arg(QLatin1String(column)), {line});
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }

    void init()
    {
        QVERIFY(db.create());
        fx.make();
        customer = addPartner(u"华北商行"_s, 1);
        other = addPartner(u"西南商行"_s, 1);
    }

    void cleanup() { db.drop(); }

    void salesOrders()
    {
        MessageRecorder rec;
        // A year-old order with 8 in the secondary unit beside its 10, 4 of them delivered.
        DocLine a = fx.line(fx.goodsA, 10, 50, 0.8, 13);
        a.FSL = 8;
        const Document order = saved(DJLB::SalesOrder, customer, {a, fx.line(fx.goodsB, 3, 2)});
        QVERIFY(ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE ID=?"_s, {QDate::currentDate().addYears(-1), order.header.ID}));
        saved(DJLB::Sale, customer, {fx.line(fx.goodsA, 4, 50, 0.8, 13, order.lines.at(0).ID)});
        saved(DJLB::SalesOrder, other, {fx.line(fx.goodsB, 1, 2)});
        saved(DJLB::SalesOrder, customer, {fx.line(fx.goodsB, 1, 2)}, false);  // unaudited: not offered

        TfrmDJXZXDD c(nullptr, {customer, 0});
        QCOMPARE(c.windowTitle(), u"单据选择:销售订单"_s);
        QCOMPARE(c.btnCX->text(), u"查询"_s);
        // Every date until "单据日期" is ticked; the dates stay enabled.
        QVERIFY(!c.ckDJRQ->isChecked() && c.dtBegin->isEnabled());
        QCOMPARE(c.cbbDWID->value().toLongLong(), customer);
        QCOMPARE(c.cxGrid1->model()->rows(), 1);
        QCOMPARE(c.cxGrid1->model()->value(0, u"DJBH"_s).toString(), order.header.DJBH);
        GridModel *lines = c.cxGrid2->model();
        QCOMPARE(lines->rows(), 2);
        QCOMPARE(lines->value(0, u"ZXSL"_s).toDouble(), 4.0);
        QCOMPARE(lines->value(0, u"KSL"_s).toDouble(), 6.0);
        c.ckDJRQ->setChecked(true);
        QVERIFY(c.btnCXClick());
        QCOMPARE(c.cxGrid1->model()->rows(), 0);

        // The sale's lines: the open 6 with their amounts, 6/10 of the secondary quantity.
        const SourceLines s = TakeSourceLines(c.kind().rule, 0, {order.lines.at(0).ID, order.lines.at(1).ID});
        QVERIFY(!s.refusal.refused());
        QCOMPARE(s.DWID, customer);
        QCOMPARE(s.lines.size(), 2);
        const LineValues &l = s.lines.at(0);
        QCOMPARE(l.DJLB, int(DJLB::Sale));
        QCOMPARE(Val(l.SL), 6.0);
        QCOMPARE(Val(l.JE), 300.0);
        QCOMPARE(Val(l.ZHJE), 240.0);
        QCOMPARE(Val(l.JSHJ), 271.2);
        QCOMPARE(Val(l.FSL), 4.8);
        QCOMPARE(l.BZ, u"销售订单："_s + order.header.DJBH);
        QCOMPARE(rec.texts(), QStringList());
    }

    void sales()
    {
        const Document sale = saved(DJLB::Sale, customer, {fx.line(fx.goodsA, 10, 50), fx.line(fx.goodsB, 2, 2)});
        saved(DJLB::SalesReturn, customer,
              {fx.line(fx.goodsA, 4, 50, 1, 0, sale.lines.at(0).ID), fx.line(fx.goodsB, 2, 2, 1, 0, sale.lines.at(1).ID)});
        const Document returned = saved(DJLB::Sale, customer, {fx.line(fx.goodsB, 1, 2)});
        saved(DJLB::SalesReturn, customer, {fx.line(fx.goodsB, 1, 2, 1, 0, returned.lines.at(0).ID)});
        const Document theirs = saved(DJLB::Sale, other, {fx.line(fx.goodsB, 1, 2)});

        TfrmDJXZXSD c(nullptr, {0, 0});
        QCOMPARE(c.windowTitle(), u"单据选择:销售单"_s);
        // A sale returned in full is not offered; a line returned in full is not listed; "数量"
        // is the quantity sold, beside what was returned.
        QCOMPARE(c.cxGrid1->model()->rows(), 2);
        QCOMPARE(c.cxGrid1->model()->value(0, u"ID"_s).toLongLong(), sale.header.ID);
        QCOMPARE(c.cxGrid1->model()->value(1, u"ID"_s).toLongLong(), theirs.header.ID);
        GridModel *lines = c.cxGrid2->model();
        QCOMPARE(lines->rows(), 1);
        QCOMPARE(lines->value(0, u"SL"_s).toDouble(), 10.0);
        QCOMPARE(lines->value(0, u"ZXSL"_s).toDouble(), 4.0);
        QCOMPARE(c.cxGrid2->columnCaption(c.cxGrid2->columnIndex(u"SL"_s)), u"数量"_s);

        // Two customers' sales ticked: refused and the dialog stays.
        MessageRecorder rec;
        for (int r = 0; r < 2; ++r)
            c.cxGrid1->model()->setValue(r, u"XZ"_s, 1);
        c.btnOK->click();
        QCOMPARE(rec.last(), u"请选择与同一单位关联的单据。"_s);
        QVERIFY(!c.b_Ret);
        c.cxGrid1->model()->setValue(1, u"XZ"_s, 0);
        c.btnOK->click();
        QVERIFY(c.b_Ret);
        QCOMPARE(c.chosenPartner(), customer);
        QCOMPARE(c.chosenLines(), QList<qint64>{sale.lines.at(0).ID});

        // The return's line: the 6 left to return, no secondary quantity.
        const SourceLines s = TakeSourceLines(c.kind().rule, 0, c.chosenLines());
        QCOMPARE(s.lines.size(), 1);
        QCOMPARE(Val(s.lines.at(0).SL), 6.0);
        QCOMPARE(Val(s.lines.at(0).JE), 300.0);
        QVERIFY(!s.lines.at(0).FSL);
        QCOMPARE(s.lines.at(0).DJLB, int(DJLB::SalesReturn));
        QCOMPARE(s.lines.at(0).BZ, u"销售单："_s + sale.header.DJBH);
    }

    // The sale window: the order's open lines, the secondary quantity in the share taken;
    // 追加选单 takes nothing twice; the save executes the order.
    void saleWindowTakesOrderLines()
    {
        MessageRecorder rec;
        DocLine a = fx.line(fx.goodsA, 10, 50, 0.8, 13);
        a.FSL = 8;
        const Document order = saved(DJLB::SalesOrder, customer, {a, fx.line(fx.goodsB, 3, 2)});
        saved(DJLB::Sale, customer, {fx.line(fx.goodsA, 4, 50, 0.8, 13, order.lines.at(0).ID)});
        const qint64 line0 = order.lines.at(0).ID, line1 = order.lines.at(1).ID;
        TfrmXSD *w = showNew<TfrmXSD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, u"华北商行"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->windowTitle(), u"单据选择:销售订单"_s);
            QCOMPARE(c->cbbDWID->value().toLongLong(), customer);
            QCOMPARE(c->cxGrid1->model()->rows(), 1);
            tick(c->cxGrid2, 1);
            QVERIFY(isTicked(c->cxGrid1, 0));
            if (qEnvironmentVariableIsSet("KALMOR_SHOTS")) {
                c->show();
                c->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/djxzxdd.png"_s);
            }
            c->btnOK->click();
        });
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), line1);
        // The first line after the second: appended, the line already taken left out.
        choose(w, takeAll(true));
        QCOMPARE(m->rows(), 2);
        QCOMPARE(m->value(1, u"YDID"_s).toLongLong(), line0);
        QCOMPARE(m->value(1, u"SL"_s).toDouble(), 6.0);
        QCOMPARE(m->value(1, u"ZHJE"_s).toDouble(), 240.0);
        QCOMPARE(m->value(1, u"JSHJ"_s).toDouble(), 271.2);
        QCOMPARE(m->value(1, u"FSL"_s).toDouble(), 4.8);
        QCOMPARE(m->value(1, u"DJLB"_s).toInt(), int(DJLB::Sale));
        QCOMPARE(m->value(1, u"BZ"_s).toString(), u"销售订单："_s + order.header.DJBH);
        if (qEnvironmentVariableIsSet("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/xsd-xd.png"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(lineValue("SHSL", line0), 10.0);
        QCOMPARE(lineValue("SHSL", line1), 3.0);
        w->close();
    }

    // The sales return window: the customer comes with the sale, the secondary quantity stays for
    // entry; a sale un-audited meanwhile is refused at 保存, and once audited again the return is
    // saved and counted in the sale's returned quantity.
    void returnWindowTakesSaleLines()
    {
        MessageRecorder rec;
        DocLine a = fx.line(fx.goodsA, 10, 50);
        a.FSL = 8;
        const Document sale = saved(DJLB::Sale, customer, {a});
        const Document earlier = saved(DJLB::SalesReturn, customer, {fx.line(fx.goodsA, 4, 50, 1, 0, sale.lines.at(0).ID)});
        TfrmXTD *w = showNew<TfrmXTD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbCKID, u"总仓"_s);
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->windowTitle(), u"单据选择:销售单"_s);
            QCOMPARE(c->cxGrid2->model()->value(0, u"ZXSL"_s).toDouble(), 4.0);
            takeAll()(c);
        });
        QCOMPARE(w->cbbDWID->value().toLongLong(), customer);
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 6.0);
        QCOMPARE(m->value(0, u"JE"_s).toDouble(), 300.0);
        QVERIFY(m->value(0, u"FSL"_s).isNull());
        QCOMPARE(m->value(0, u"DJLB"_s).toInt(), int(DJLB::SalesReturn));
        QCOMPARE(m->value(0, u"BZ"_s).toString(), u"销售单："_s + sale.header.DJBH);
        // Another workstation takes the sale back meanwhile (its earlier return first).
        QVERIFY(DocumentStore::remove(earlier.header.ID).ok());
        QVERIFY(DocumentStore::unaudit(sale.header.ID).ok());
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"第1行的源单据已删除、未审核或不属于当前单位，不能继续。"_s);
        QCOMPARE(w->state(), DocState::Insert);
        QVERIFY(DocumentStore::audit(sale.header.ID).ok());
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(lineValue("THSL", sale.lines.at(0).ID), 6.0);
        w->close();
    }

    void sourceCheck_data()
    {
        QTest::addColumn<int>("djlb");     // the document checked
        QTest::addColumn<int>("source");   // the category of the line it points at
        QTest::addColumn<bool>("audited");  // the source is stored audited
        QTest::addColumn<bool>("ours");     // the source is the document's customer's
        QTest::addColumn<bool>("passes");
        QTest::newRow("sale from an audited order") << 5 << 4 << true << true << true;
        QTest::newRow("sale from an unaudited order") << 5 << 4 << false << true << false;
        QTest::newRow("sale from another customer's order") << 5 << 4 << true << false << false;
        QTest::newRow("sale from a sale") << 5 << 5 << true << true << false;
        QTest::newRow("return from an audited sale") << 6 << 5 << true << true << true;
        QTest::newRow("return from an unaudited sale") << 6 << 5 << false << true << false;
        QTest::newRow("return from an order") << 6 << 4 << true << true << false;
        QTest::newRow("receipt from a sales order") << 2 << 4 << true << true << false;
    }
    void sourceCheck()
    {
        QFETCH(int, djlb);
        QFETCH(int, source);
        QFETCH(bool, audited);
        QFETCH(bool, ours);
        QFETCH(bool, passes);
        const Document src = saved(source, ours ? customer : other, {fx.line(fx.goodsB, 5, 2)}, audited);
        Document d = makeDoc(djlb, customer, {fx.line(fx.goodsB, 1, 2), fx.line(fx.goodsB, 1, 2, 1, 0, src.lines.at(0).ID)});
        for (DocLine &l : d.lines)
            l.DJLB = djlb;
        const Refusal r = CheckSourceLines(d);
        QCOMPARE(r.refused(), !passes);
        if (!passes) {
            QCOMPARE(r.messages, QStringList{u"第2行的源单据已删除、未审核或不属于当前单位，不能继续。"_s});
            QCOMPARE(r.row, 1);
        }
        // A line pointing at nothing at all.
        d.lines[1].YDID = 999999;
        QVERIFY(CheckSourceLines(d).refused());
    }
};

QTEST_MAIN(TestDJXZXS)
#include "tst_djxzxs.moc"
