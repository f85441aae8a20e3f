// The purchase return window driven as the operator drives it: a return made by 生单 from a
// receipt, saved and audited (stock, payable and the receipt's returned quantity), un-audited and
// deleted, and its refusals.
#include "PurchaseFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"

#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestJTD : public QObject {
    Q_OBJECT
    TestDatabase db;
    PurchaseFixture fx;
    Document receipt;

    double thsl() { return num(u"SELECT THSL FROM DJL WHERE ID=?"_s, {receipt.lines.at(0).ID}); }
    double stock(const char *column)
    {
        return num(u"SELECT COALESCE(SUM(%1),0) FROM KC WHERE HPID=?"_s.arg(QLatin1String(column)), {fx.goodsA});
    }
    double payable() { return num(u"SELECT COALESCE(SUM(YSYF),0) FROM WLDWZ WHERE DWID=?"_s, {fx.supplier}); }

    // 生单 from the receipt's window: the return window it opened.
    TfrmJTD *returnFromReceipt(TfrmJHD *w)
    {
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        return frmJTD;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterPurchasingWindows();
    }

    // An audited receipt of 10 A at 12 less 10 % with 13 % tax (108 into stock, 122.04 payable)
    // and 4 B at 5, of which an audited return already took 3 A.
    void init()
    {
        QVERIFY(db.create());
        fx.make();
        receipt = fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 10, 12, 0.9, 13), fx.line(fx.goodsB, 4, 5)}, true);
        fx.save(DJLB::PurchaseReturn, {fx.line(fx.goodsA, 3, 12, 0.9, 13, receipt.lines.at(0).ID)}, true);
    }

    void cleanup() { db.drop(); }

    void returnMadeByFollowUp()
    {
        MessageRecorder rec;
        QCOMPARE(thsl(), 3.0);
        QCOMPARE(stock("JE"), 75.6);
        const double payableBefore = payable();
        TfrmJHD *w = showNew<TfrmJHD>(receipt.header.DJBH);
        TfrmJTD *r = returnFromReceipt(w);
        QVERIFY(r);
        QCOMPARE(r->state(), DocState::Insert);
        QVERIFY(r->document().header.DJBH.startsWith(u"JT_"_s));
        QCOMPARE(r->document().header.YY, u"应付"_s);
        QCOMPARE(r->cbbDWID->value().toLongLong(), fx.supplier);
        // No returned-quantity column and no follow-up of its own on a return.
        QCOMPARE(r->lines->grid()->columnIndex(u"THSL"_s), -1);
        QVERIFY(!r->btnSD->isEnabled());
        GridModel *m = r->lines->model();
        QCOMPARE(m->rows(), 2);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 7.0);  // 10 received less 3 returned
        QCOMPARE(m->value(0, u"ZHJE"_s).toDouble(), 75.6);
        QCOMPARE(m->value(0, u"JSHJ"_s).toDouble(), 85.428);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), receipt.lines.at(0).ID);
        QCOMPARE(m->value(1, u"BZ"_s).toString(), u"进货单："_s + receipt.header.DJBH);

        // More than is returnable is refused at the auditor's save; nothing is written.
        typeCell(r->lines->grid(), 0, u"SL"_s, u"8"_s);
        QVERIFY(!r->btnSaveClick());
        QCOMPARE(rec.last(), u"第1行本次数量[8]大于可退数量[7]，不能继续。"_s);
        QCOMPARE(r->state(), DocState::Insert);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=3"_s), 1.0);

        typeCell(r->lines->grid(), 0, u"SL"_s, u"7"_s);
        QVERIFY2(r->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QVERIFY(r->document().header.SH);
        // The whole discounted receipt went back: its stock value with it, to the cent.
        QCOMPARE(thsl(), 10.0);
        QCOMPARE(stock("SL"), 0.0);
        QCOMPARE(stock("JE"), 0.0);
        QCOMPARE(payableBefore, 105.428);  // 142.04 received less 36.612 returned before
        QCOMPARE(payable(), 0.0);          // less 85.428 and 20 now
        // The receipt a return was made from keeps its audit; nothing is left to return.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"单据已经执行完毕，不能生成进货退货单。"_s);

        // Un-audited, the return gives everything back; deleted unaudited, it reverses nothing.
        QTest::mouseClick(r->btnSH, Qt::LeftButton);
        QVERIFY(!r->document().header.SH);
        QCOMPARE(thsl(), 3.0);
        QCOMPARE(stock("JE"), 75.6);
        QCOMPARE(payable(), payableBefore);
        rec.answers = {MsgResult::Ok};
        QTest::mouseClick(r->btnDelete, Qt::LeftButton);
        QCOMPARE(r->state(), DocState::Empty);
        QCOMPARE(thsl(), 3.0);
        QCOMPARE(payable(), payableBefore);
        r->close();
        w->close();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("cell");  // typed into the first line; empty: an audit
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity 0") << u"SL"_s << u"0"_s << u"货品数量为0,不能继续。"_s;
        QTest::newRow("discount 11") << u"ZK"_s << u"11"_s << u"范围:0<折扣<=10,不能继续。"_s;
        QTest::newRow("tax rate 500") << u"SHL"_s << u"500"_s << u"范围:0<=税率<=100,不能继续。"_s;
        QTest::newRow("audit above returnable") << QString() << u"8"_s << u"第1行本次数量[8]大于可退数量[7]，不能继续。"_s;
    }
    void refusals()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MessageRecorder rec;
        TfrmJTD *r = showNew<TfrmJTD>();
        QTest::mouseClick(r->btnAdd, Qt::LeftButton);
        typeBox(r->cbbDWID, u"华东五金"_s);
        typeBox(r->cbbCKID, u"总仓"_s);
        DataGrid *g = r->lines->grid();
        g->appendRow();
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        typeCell(g, 0, u"DJ"_s, u"12"_s);
        if (!cell.isEmpty()) {
            typeCell(g, 0, cell, text);
            QCOMPARE(rec.last(), message);
            QVERIFY(g->model()->value(0, cell).toString() != text);
            // A line of a return can always be deleted.
            QVERIFY(r->lines->removeLine(0));
        } else {
            // Saved by someone without the audit right, it is not checked; the audit is.
            g->model()->setValue(0, u"YDID"_s, receipt.lines.at(0).ID);
            typeCell(g, 0, u"SL"_s, text);
            CurCZYID = int(PurchaseFixture::operatorWithout(u"SH"_s, {1103}));
            QVERIFY2(r->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
            QVERIFY(!r->document().header.SH);
            CurCZYID = 1;
            r->close();
            r = showNew<TfrmJTD>(SqlScalar(u"SELECT DJBH FROM DJ WHERE DJLB=3 AND SH=0"_s).toString());
            QTest::mouseClick(r->btnSH, Qt::LeftButton);
            QCOMPARE(rec.last(), message);
            QVERIFY(!r->document().header.SH);
            QCOMPARE(thsl(), 3.0);
        }
        r->close();
    }
};

QTEST_MAIN(TestJTD)
#include "tst_jtd.moc"
