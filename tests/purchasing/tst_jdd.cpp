// The purchase order window driven as the operator drives it: an order with its deposit typed and
// audited, receipts made from it by 生单, and the guards on lines and supplier once a receipt took
// its lines. Its refusals share one table with the sales order's (tests/sales/tst_xdd.cpp).
#include "OrderFixture.h"
#include "PurchaseFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"
#include "WindowRegistration.h"

#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJDD.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestJDD : public QObject {
    Q_OBJECT
    TestDatabase db;
    OrderFixture<PurchaseFixture> fx{DJLB::PurchaseOrder, 12, 2};

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterPurchasingWindows();
    }

    void init()
    {
        QVERIFY(db.create());
        fx.make();
    }

    void cleanup() { db.drop(); }

    void orderWithDepositAudited()
    {
        MessageRecorder rec;
        TfrmJDD *w = showNew<TfrmJDD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Insert);
        // A delivery date in place of the payment date; no balance, no settlement defaults.
        QVERIFY(w->dbdtJHRQ->isVisible() && !w->dbdtJZRQ->isVisible() && !w->lblYSYF->isVisible());
        QVERIFY(w->document().header.YY.isEmpty());
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        w->dbdtJHRQ->setDate(QDate(2030, 5, 1));
        DataGrid *g = w->lines->grid();
        typeLines(g, {{u"A001"_s, u"10"_s, u"12"_s}});
        // A line added after the header's date changed takes the new one; the first keeps its.
        w->dbdtJHRQ->setDate(QDate(2030, 6, 1));
        typeLines(g, {{u"B001"_s, u"5"_s, u"2"_s}});
        typeCell(g, 1, u"JHRQ"_s, u"2030-07-15"_s);  // typed into its own cell
        // The deposit goes into a money account; the advance subject is not offered.
        const auto subjects = LookupSource::shared(DocMoneyGrid::subjectSourceName(w->kind()));
        QVERIFY(subjects->rowOfKey(1) >= 0 && subjects->rowOfKey(4) >= 0);
        QCOMPARE(subjects->rowOfKey(2), -1);
        DataGrid *m = w->moneyRows->grid();
        m->appendRow();
        typeCell(m, 0, u"cxGrid2DBTableView1KMMC"_s, u"现金"_s);
        typeCell(m, 0, u"JE"_s, u"100"_s);
        m->appendRow();
        typeCell(m, 1, u"cxGrid2DBTableView1KMMC"_s, u"银行存款"_s);
        typeCell(m, 1, u"JE"_s, u"50"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(w->document().header.SH && w->lblSH->isVisible());
        // The deposit went into the supplier's advance, nothing into the payable or the stock.
        QCOMPARE(num(u"SELECT YUSYF FROM WLDWZ WHERE DWID=?"_s, {fx.supplier}), 150.0);
        QCOMPARE(num(u"SELECT COALESCE(YSYF,0) FROM WLDWZ WHERE DWID=?"_s, {fx.supplier}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC"_s), 0.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=1"_s), 146.9);  // 135.6 + 11.3, without the deposit
        QCOMPARE(SqlScalar(u"SELECT JHRQ FROM DJ WHERE DJLB=1"_s).toDate(), QDate(2030, 6, 1));
        const QList<DocLine> &ls = w->document().lines;
        QCOMPARE(ls.at(0).JHRQ, QDate(2030, 5, 1));
        QCOMPARE(ls.at(1).JHRQ, QDate(2030, 7, 15));
        QCOMPARE(SqlScalar(u"SELECT JHRQ FROM DJL WHERE ID=?"_s, {ls.at(0).ID}).toDate(), QDate(2030, 5, 1));
        // Saved again unchanged by an auditor: reversed, then applied, the advance stays.
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT YUSYF FROM WLDWZ WHERE DWID=?"_s, {fx.supplier}), 150.0);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审
        QCOMPARE(num(u"SELECT YUSYF FROM WLDWZ WHERE DWID=?"_s, {fx.supplier}), 0.0);
        // F5 in the line grid stays there; elsewhere it closes the window.
        QPointer<TfrmJDD> alive(w);
        QTest::keyClick(g->view(), Qt::Key_F5);
        QVERIFY(alive);
        QTest::keyClick(w->dbdtBZ, Qt::Key_F5);
        QTRY_VERIFY(!alive);
    }

    void followUpMakesReceipts()
    {
        // Lines of 10 and 5, of which 4 and 5 are received: 生单 gives one line of 6.
        MessageRecorder rec;
        const Document o = fx.order();
        const qint64 lineA = o.lines.at(0).ID, lineB = o.lines.at(1).ID;
        TfrmJDD *w = showNew<TfrmJDD>(o.header.DJBH);
        QVERIFY(w->btnSD->isEnabled());
        DocumentWindow *r1 = followUpOf(w, frmJHD);
        QVERIFY(r1);
        QCOMPARE(r1->state(), DocState::Insert);
        QCOMPARE(r1->lines->model()->rows(), 2);
        typeCell(r1->lines->grid(), 0, u"SL"_s, u"4"_s);
        QVERIFY2(r1->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(shsl(lineA), 4.0);
        QCOMPARE(shsl(lineB), 5.0);

        DocumentWindow *r2 = followUpOf(w, frmJHD);
        QVERIFY(r2 && r2 != r1);
        const DocHeader &h = r2->document().header;
        QCOMPARE(h.DJLB, int(DJLB::PurchaseReceipt));
        QVERIFY(h.DJBH.startsWith(u"JH_"_s) && h.ID == 0);
        QCOMPARE(r2->cbbDWID->value().toLongLong(), fx.supplier);
        QCOMPARE(r2->cbbCKID->value().toLongLong(), 1);
        // The receipt's own defaults, so that it books as a typed one would.
        QCOMPARE(h.YY, u"应付"_s);
        QCOMPARE(h.KMID, 1);
        GridModel *m = r2->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), lineA);
        QCOMPARE(m->value(0, u"BZ"_s).toString(), u"进货订单："_s + o.header.DJBH);
        QCOMPARE(m->value(0, u"ZDBH"_s).toString(), h.ZDBH);
        // The amounts of the open quantity, not the order line's.
        const std::pair<const char16_t *, double> expected[] = {{u"SL", 6}, {u"DJ", 12}, {u"JE", 72}, {u"ZK", 0.9},
            {u"ZHDJ", 10.8}, {u"ZHJE", 64.8}, {u"SHL", 13}, {u"HSDJ", 12.204}, {u"SHE", 8.424}, {u"JSHJ", 73.224}};
        for (const auto &[field, value] : expected)
            QCOMPARE(m->value(0, QString::fromUtf16(field)).toDouble(), value);
        QVERIFY(r2->btnSaveClick());
        QCOMPARE(shsl(lineA), 10.0);
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {fx.goodsA}), 10.0);

        // Once receipts took its lines the order can be neither un-audited nor deleted, and
        // nothing is left to receive.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能删除。"_s);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"单据已经执行完毕，不能生成进货单。"_s);
        QCOMPARE(frmJHD, r2);
        QVERIFY(w->document().header.SH);
        // The receipts belong to the order's window: they close with it.
        QPointer<DocumentWindow> made(r2);
        w->close();
        QTRY_VERIFY(!made);
    }

    void linesTakenByAReceipt()
    {
        MessageRecorder rec;
        const Document o = fx.order();
        // A receipt not yet audited took the first line: that is enough.
        fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 2, 12, 1, 0, o.lines.at(0).ID)}, false);
        TfrmJDD *w = showNew<TfrmJDD>(o.header.DJBH);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        DataGrid *g = w->lines->grid();
        const int goods = g->columnIndex(u"cxGrid1DBTableView1HPBH"_s);
        QVERIFY(!(g->model()->flags(g->model()->index(0, goods)) & Qt::ItemIsEditable));
        QVERIFY(g->model()->flags(g->model()->index(1, goods)) & Qt::ItemIsEditable);
        QVERIFY(!w->lines->removeLine(0));
        QCOMPARE(rec.last(), u"该行货品已经被进货单选用，不能删除。"_s);
        // A line of this edit, not saved yet, and a line nobody took can go.
        g->appendRow();
        QVERIFY(w->lines->removeLine(2));
        QVERIFY(w->lines->removeLine(1));
        QCOMPARE(g->model()->rows(), 1);
        // The supplier of an order a receipt took lines from stays.
        w->cbbDWID->setFocus();  // told once the window is active and the box has the focus
        QTRY_COMPARE(rec.last(), u"当前单据已被进货单选中，不能修改供应商。"_s);
        QVERIFY(w->cbbDWID->isReadOnly());
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE DJLB=1"_s), 1.0);
        w->close();
    }

    void followUpTakesTheReceiptAddRight()
    {
        const Document o = fx.order();
        CurCZYID = int(PurchaseFixture::operatorWithout(u"XZ"_s, {1102}));
        TfrmJDD *w = showNew<TfrmJDD>(o.header.DJBH);
        QVERIFY(w->btnAdd->isEnabled() && w->btnSH->isEnabled());
        QVERIFY(!w->btnSD->isEnabled());
        w->close();
        CurCZYID = 1;
        w = showNew<TfrmJDD>(o.header.DJBH);
        QVERIFY(w->btnSD->isEnabled());
        w->close();
    }

    void registeredForTheNavigation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("order") << u"TfrmJDD"_s << u"进货订单"_s;
        QTest::newRow("return") << u"TfrmJTD"_s << u"进货退货单"_s;
    }
    void registeredForTheNavigation()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        verifyRegisteredDocument(name, caption, {u"TfrmJDD"_s, u"TfrmJTD"_s},
                                 [] { return QList<QWidget *>{frmJDD, frmJTD}; });
        QVERIFY(!frmJDD && !frmJTD);
    }
};

QTEST_MAIN(TestJDD)
#include "tst_jdd.moc"
