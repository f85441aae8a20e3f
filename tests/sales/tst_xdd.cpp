// The sales order window driven as the operator drives it: an order with its deposit audited,
// sales made from it by 生单 under the over-delivery setting, the guards on lines and customer
// once a sale took its lines, and the refusals of both order windows, purchase and sales.
#include "OrderFixture.h"
#include "SalesFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJHD.h"
#include "sales/RegisterSales.h"
#include "sales/uXDD.h"
#include "sales/uXSD.h"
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

class TestXDD : public QObject {
    Q_OBJECT
    TestDatabase db;
    OrderFixture<SalesFixture> fx{DJLB::SalesOrder, 20, 3};

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterPurchasingWindows();
        RegisterSalesWindows();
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
        TfrmXDD *w = showNew<TfrmXDD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QVERIFY(w->dbdtJHRQ->isVisible() && !w->dbdtJZRQ->isVisible() && !w->lblYSYF->isVisible());
        QVERIFY(w->document().header.YY.isEmpty());
        typeBox(w->cbbDWID, u"华南商贸"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        w->dbdtJHRQ->setDate(QDate(2030, 5, 1));
        DataGrid *g = w->lines->grid();
        typeLines(g, {{u"A001"_s, u"10"_s, u"20"_s}});
        // The deposit goes into a money account; the advance subject is not offered.
        const auto subjects = LookupSource::shared(DocMoneyGrid::subjectSourceName(w->kind()));
        QCOMPARE(subjects->rowOfKey(3), -1);
        DataGrid *m = w->moneyRows->grid();
        m->appendRow();
        typeCell(m, 0, u"cxGrid2DBTableView1KMMC"_s, u"现金"_s);
        typeCell(m, 0, u"JE"_s, u"100"_s);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/xdd-new.png"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(w->document().header.SH);
        QCOMPARE(w->document().lines.at(0).JHRQ, QDate(2030, 5, 1));
        // Only the deposit posts: the customer's advance, nothing owed, no stock.
        QCOMPARE(fx.advance(), 100.0);
        QCOMPARE(fx.receivable(), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM KC"_s), 0.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=4"_s), 226.0);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审
        QCOMPARE(fx.advance(), 0.0);
        // F5 in the line grid stays there.
        QPointer<TfrmXDD> alive(w);
        QTest::keyClick(g->view(), Qt::Key_F5);
        QVERIFY(alive);
        w->close();
    }

    void followUpMakesSales()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 20, 12);
        fx.stockIn(fx.goodsB, 20, 2);
        const Document o = fx.order();
        const qint64 lineA = o.lines.at(0).ID, lineB = o.lines.at(1).ID;
        TfrmXDD *w = showNew<TfrmXDD>(o.header.DJBH);
        TfrmXSD *s1 = followUpOf(w, frmXSD);
        QVERIFY(s1);
        QCOMPARE(s1->state(), DocState::Insert);
        QCOMPARE(s1->lines->model()->rows(), 2);
        typeCell(s1->lines->grid(), 0, u"SL"_s, u"4"_s);
        QVERIFY2(s1->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(shsl(lineA), 4.0);
        QCOMPARE(shsl(lineB), 5.0);
        QCOMPARE(s1->document().lines.at(0).CBJE, 48.0);  // 4 at the average of 12

        TfrmXSD *s2 = followUpOf(w, frmXSD);
        QVERIFY(s2 && s2 != s1);
        const DocHeader &h = s2->document().header;
        QCOMPARE(h.DJLB, int(DJLB::Sale));
        QVERIFY(h.DJBH.startsWith(u"XS_"_s) && h.ID == 0);
        QCOMPARE(s2->cbbDWID->value().toLongLong(), fx.customer);
        QCOMPARE(s2->cbbCKID->value().toLongLong(), 1);  // the order's warehouse goes over
        QCOMPARE(h.YY, u"应收"_s);
        QCOMPARE(h.KMID, 1);
        GridModel *m = s2->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), lineA);
        QCOMPARE(m->value(0, u"BZ"_s).toString(), u"销售订单："_s + o.header.DJBH);
        QVERIFY(m->value(0, u"FSL"_s).isNull() || m->value(0, u"FSL"_s).toDouble() == 0);
        const std::pair<const char16_t *, double> expected[] = {{u"SL", 6}, {u"DJ", 20}, {u"JE", 120}, {u"ZK", 0.9},
            {u"ZHDJ", 18}, {u"ZHJE", 108}, {u"SHL", 13}, {u"HSDJ", 20.34}, {u"SHE", 14.04}, {u"JSHJ", 122.04}};
        for (const auto &[field, value] : expected)
            QCOMPARE(m->value(0, QString::fromUtf16(field)).toDouble(), value);
        // More than is left on the order line is refused while over-delivery is not allowed
        // (the setting missing counts as not allowed), and goes through once it is.
        typeCell(s2->lines->grid(), 0, u"SL"_s, u"7"_s);
        QVERIFY(!s2->btnSaveClick());
        QCOMPARE(rec.errorLists.last(), QStringList{u"第1行本次数量[7]大于可收货数量[6]，不能继续。"_s});
        QCOMPARE(shsl(lineA), 4.0);
        QVERIFY(SaveSetting(u"CLXDD"_s, u"0"_s));
        QVERIFY2(s2->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(shsl(lineA), 11.0);
        QCOMPARE(fx.stockQty(fx.goodsA), 9.0);

        // Once sales took its lines the order can be neither un-audited nor deleted, and
        // nothing is left to deliver.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能删除。"_s);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"单据已经执行完毕，不能生成销售单。"_s);
        QCOMPARE(frmXSD, s2);
        // Un-auditing a sale gives its quantities back to the order.
        QTest::mouseClick(s1->btnSH, Qt::LeftButton);
        QCOMPARE(shsl(lineA), 7.0);
        QPointer<DocumentWindow> made(s2);
        w->close();
        QTRY_VERIFY(!made);
    }

    void linesTakenByASale()
    {
        MessageRecorder rec;
        const Document o = fx.order();
        // A sale not yet audited took the first line: that is enough to keep it.
        fx.save(DJLB::Sale, {fx.line(fx.goodsA, 2, 20, 1, 0, o.lines.at(0).ID)}, false);
        TfrmXDD *w = showNew<TfrmXDD>(o.header.DJBH);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        DataGrid *g = w->lines->grid();
        const int goods = g->columnIndex(u"cxGrid1DBTableView1HPBH"_s);
        QVERIFY(!(g->model()->flags(g->model()->index(0, goods)) & Qt::ItemIsEditable));
        QVERIFY(!(g->model()->flags(g->model()->index(0, g->columnIndex(u"DWID"_s))) & Qt::ItemIsEditable));
        QVERIFY(!w->lines->removeLine(0));
        QCOMPARE(rec.last(), u"该行货品已经被销售单选用，不能删除。"_s);
        // Nothing was delivered yet, but the line keeps the 2 the sale took.
        typeCell(g, 0, u"SL"_s, u"1"_s);
        QCOMPARE(rec.last(), u"该操作将造成货品['电钻']原单数量[1]小于收货数量[2],不能继续。"_s);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 10.0);
        QVERIFY(w->lines->removeLine(1));
        w->cbbDWID->setFocus();  // told once the window is active and the box has the focus
        QTRY_COMPARE(rec.last(), u"当前单据已被销售单据选中，不能修改客户。"_s);
        QVERIFY(w->cbbDWID->isReadOnly());
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE DJLB=4"_s), 1.0);
        w->close();
    }

    // The refusals of both order windows, one frame and one table: the purchase order's rows
    // stand beside the sales order's. The first line (电钻, 10) has 4.5 received or delivered.
    void refusals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        for (const QString &window : {u"TfrmJDD"_s, u"TfrmXDD"_s}) {
            const bool sales = window == u"TfrmXDD"_s;
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(window), name) << window;
            };
            row("生单, not audited") << u"follow-up unaudited"_s << u"当前单据没有审核，不能生单。"_s;
            row("save without partner") << u"save no partner"_s << (sales ? u"客户不能为空值"_s : u"供应商不能为空值"_s);
            row("quantity 0") << u"type 0"_s << u"货品数量为0,不能继续。"_s;
            row("quantity below executed")
                << u"type 3.5"_s << u"该操作将造成货品['电钻']原单数量[3.5]小于收货数量[4.5],不能继续。"_s;
            row("auditor's save below executed") << u"save below"_s << u"第1行本次数量[10]小于收货数量[12]，不能继续。"_s;
        }
    }
    void refusals()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(QString, message);
        MessageRecorder rec;
        const bool sales = window == u"TfrmXDD"_s;
        const Document o = fx.save(sales ? DJLB::SalesOrder : DJLB::PurchaseOrder,
                                   {fx.line(fx.goodsA, 10, 20), fx.line(fx.goodsB, 5, 3)}, action != u"follow-up unaudited"_s);
        ExecSQLText(u"UPDATE DJL SET SHSL=4.5 WHERE ID=?"_s, {o.lines.at(0).ID});
        auto *w = qobject_cast<DocumentWindow *>(CreateDocumentWindow(window, nullptr, o.header.DJBH));
        QVERIFY(w);
        w->show();
        if (action == u"follow-up unaudited"_s) {
            QTest::mouseClick(w->btnSD, Qt::LeftButton);
            QVERIFY(!frmXSD && !frmJHD);
        } else {
            QTest::mouseClick(w->btnEdit, Qt::LeftButton);
            if (action == u"save no partner"_s) {
                w->cbbDWID->setFocus();
                w->cbbDWID->selectAll();
                QTest::keyClick(w->cbbDWID, Qt::Key_Backspace);
            } else if (action.startsWith(u"type "_s)) {
                typeCell(w->lines->grid(), 0, u"SL"_s, action.mid(5));
                QCOMPARE(w->lines->model()->value(0, u"SL"_s).toDouble(), 10.0);
            } else {
                ExecSQLText(u"UPDATE DJL SET SHSL=12 WHERE ID=?"_s, {o.lines.at(0).ID});  // executed meanwhile
            }
            if (!action.startsWith(u"type "_s))
                QVERIFY(!w->btnSaveClick());
            QCOMPARE(w->state(), DocState::Edit);
        }
        QCOMPARE(rec.errorLists.isEmpty() ? rec.last() : rec.errorLists.last().join(u'\n'), message);
        QCOMPARE(num(u"SELECT SL FROM DJL WHERE ID=?"_s, {o.lines.at(0).ID}), 10.0);
        w->close();
    }

    void followUpTakesTheSaleAddRight()
    {
        const Document o = fx.order();
        CurCZYID = int(PurchaseFixture::operatorWithout(u"XZ"_s, {2102}));
        TfrmXDD *w = showNew<TfrmXDD>(o.header.DJBH);
        QVERIFY(w->btnAdd->isEnabled() && !w->btnSD->isEnabled());
        w->close();
        CurCZYID = 1;
    }
};

QTEST_MAIN(TestXDD)
#include "tst_xdd.moc"
