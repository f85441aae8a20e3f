// 选单 of the purchase receipt and the purchase return driven as the operator drives it: the
// chooser's documents and open lines, ticking, 追加选单, one partner, what a stored receipt takes
// back, the lines the host makes of the ticked ones, and the save refusing a source that no
// longer stands.
#include "PurchaseFixture.h"
#include "DateRangeRows.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uDJXZJDD.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/SourceChooser.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestDJXZ : public QObject {
    Q_OBJECT
    TestDatabase db;
    PurchaseFixture fx;
    Document order;    // audited: 10 A at 12 less 10 % with 13 % tax, 5 B at 2
    Document receipt;  // audited: 4 A of the order's first line

    qint64 orderLine(int i) const { return order.lines.at(i).ID; }
    double counter(const char *column, qint64 line)
    {
        return num(u"SELECT %1 FROM DJL WHERE ID=?"_s.arg(QLatin1String(column)), {line});
    }

    qint64 otherSupplier()
    {
        return fx.insert(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00002','华南建材',2,2)"_s);
    }

    Document orderOf(qint64 supplier, const QList<DocLine> &lines, bool audited = true)
    {
        Document d = makeDoc(DJLB::PurchaseOrder, supplier, lines);
        d.header.CKID = 1;
        if (saveNew(d, audited) <= 0)
            qFatal("order not saved");
        return d;
    }

    TfrmJHD *newReceipt()
    {
        TfrmJHD *w = showNew<TfrmJHD>();
        typeNew(w, {u"华东五金"_s, u"总仓"_s});
        return w;
    }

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
        order = fx.save(DJLB::PurchaseOrder, {fx.line(fx.goodsA, 10, 12, 0.9, 13), fx.line(fx.goodsB, 5, 2)}, true);
        receipt = fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 4, 12, 0.9, 13, orderLine(0))}, true);
    }

    void cleanup() { db.drop(); }

    void openLinesIntoNewReceipt()
    {
        MessageRecorder rec;
        TfrmJHD *w = newReceipt();
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->windowTitle(), u"单据选择:采购订单"_s);
            QCOMPARE(c->btnCX->text(), u"查询(&Q)"_s);
            // The current month with the range on, the receipt's supplier preset.
            QVERIFY(c->ckDJRQ->isChecked() && c->dtBegin->isEnabled());
            QCOMPARE(c->dtBegin->date().day(), 1);
            QCOMPARE(c->dtEnd->date(), c->dtBegin->date().addMonths(1).addDays(-1));
            QCOMPARE(c->cbbDWID->value().toLongLong(), fx.supplier);
            QCOMPARE(c->cxGrid1->model()->rows(), 1);
            QCOMPARE(c->cxGrid1->model()->value(0, u"DJBH"_s).toString(), order.header.DJBH);
            GridModel *lines = c->cxGrid2->model();
            QCOMPARE(lines->rows(), 2);
            QCOMPARE(lines->value(0, u"SL"_s).toDouble(), 10.0);
            QCOMPARE(lines->value(0, u"ZXSL"_s).toDouble(), 4.0);
            QCOMPARE(lines->value(0, u"KSL"_s).toDouble(), 6.0);
            QCOMPARE(lines->value(1, u"KSL"_s).toDouble(), 5.0);
            // A document ticks its lines; its last line unticked unticks it; a line ticks it.
            tick(c->cxGrid1, 0);
            QVERIFY(isTicked(c->cxGrid2, 0) && isTicked(c->cxGrid2, 1));
            tick(c->cxGrid2, 0, false);
            QVERIFY(isTicked(c->cxGrid1, 0));
            tick(c->cxGrid2, 1, false);
            QVERIFY(!isTicked(c->cxGrid1, 0));
            tick(c->cxGrid2, 1);
            QVERIFY(isTicked(c->cxGrid1, 0) && !isTicked(c->cxGrid2, 0));
            tick(c->cxGrid1, 0, false);
            QVERIFY(!isTicked(c->cxGrid2, 0) && !isTicked(c->cxGrid2, 1));
            c->btnOK->click();
            QCOMPARE(rec.last(), u"至少选择一条有效数据。"_s);
            QVERIFY(!c->b_Ret);
            tick(c->cxGrid1, 0);
            if (qEnvironmentVariableIsSet("KALMOR_SHOTS")) {
                c->show();
                c->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/djxzjdd.png"_s);
            }
            c->btnOK->click();
            QVERIFY(c->b_Ret);
        });
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(w->cbbDWID->value().toLongLong(), fx.supplier);
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 2);
        // The open quantity with its amounts worked out for it, not the order line's.
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 6.0);
        QCOMPARE(m->value(0, u"JE"_s).toDouble(), 72.0);
        QCOMPARE(m->value(0, u"ZHJE"_s).toDouble(), 64.8);
        QCOMPARE(m->value(0, u"JSHJ"_s).toDouble(), 73.224);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), orderLine(0));
        QCOMPARE(m->value(1, u"SL"_s).toDouble(), 5.0);
        QCOMPARE(m->value(1, u"JE"_s).toDouble(), 10.0);
        QCOMPARE(m->value(1, u"BZ"_s).toString(), u"进货订单："_s + order.header.DJBH);
        QCOMPARE(m->value(1, u"DJLB"_s).toInt(), int(DJLB::PurchaseReceipt));
        // Nothing is stored until 保存.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s), 1.0);
        if (qEnvironmentVariableIsSet("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/jhd-xd.png"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(counter("SHSL", orderLine(0)), 10.0);
        QCOMPARE(counter("SHSL", orderLine(1)), 5.0);
        w->close();
    }

    // The chooser's date range holds its first and its last day: the order, dated 40 days back,
    // is offered by a range of its day alone, by one beginning on it and by one ending on it,
    // and by none a day short of it.
    void dateRangeHoldsBothEnds_data()
    {
        addDateRangeColumns();
        addDateRangeRows();
    }
    void dateRangeHoldsBothEnds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        MessageRecorder rec;
        const QDate day = QDate::currentDate().addDays(-40);
        QVERIFY(ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE ID=?"_s, {day, order.header.ID}));
        TfrmJHD *w = newReceipt();
        bool asked = false;
        choose(w, [&](SourceChooser *c) {
            asked = true;
            c->ckDJRQ->setChecked(true);
            c->dtBegin->setDate(day.addDays(from));
            c->dtEnd->setDate(day.addDays(to));
            QVERIFY(c->btnCXClick());
            QCOMPARE(c->cxGrid1->model()->rows(), found ? 1 : 0);
            if (found)
                QCOMPARE(c->cxGrid1->model()->value(0, u"DJBH"_s).toString(), order.header.DJBH);
            c->reject();
        });
        QVERIFY(asked);
        QCOMPARE(rec.texts(), QStringList());
        w->close();
    }

    // The line ticked in the chooser is received in full by another receipt before 确定: nothing
    // is left to take, so nothing is taken, not a line of 0.
    void lineReceivedElsewhereBeforeConfirm()
    {
        MessageRecorder rec;
        TfrmJHD *w = newReceipt();
        bool asked = false;
        choose(w, [&](SourceChooser *c) {
            asked = true;
            QCOMPARE(c->cxGrid2->model()->value(0, u"KSL"_s).toDouble(), 6.0);
            tick(c->cxGrid2, 0);
            fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 6, 12, 0.9, 13, orderLine(0))}, true);
            c->btnOK->click();
        });
        QVERIFY(asked);
        QCOMPARE(rec.texts(), QStringList{u"至少选择一条有效数据。"_s});
        QCOMPARE(w->lines->model()->rows(), 0);
        QCOMPARE(counter("SHSL", orderLine(0)), 10.0);
        w->close();
    }

    void onePartner()
    {
        MessageRecorder rec;
        const qint64 other = otherSupplier();
        orderOf(other, {fx.line(fx.goodsB, 3, 2)});
        TfrmJHD *w = showNew<TfrmJHD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        // Without a supplier on the receipt the orders of every supplier are offered.
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->cxGrid1->model()->rows(), 2);
            tick(c->cxGrid1, 0);
            tick(c->cxGrid1, 1);
            c->btnOK->click();
            QCOMPARE(rec.last(), u"请选择与同一单位关联的单据。"_s);
            QVERIFY(!c->b_Ret);
            tick(c->cxGrid1, 0, false);
            c->btnOK->click();
        });
        QCOMPARE(w->cbbDWID->value().toLongLong(), other);
        QCOMPARE(w->lines->model()->rows(), 1);
        // Appending the other supplier's lines is refused: a receipt holds one supplier's.
        rec.clear();
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->cbbDWID->value().toLongLong(), other);
            c->cbbDWID->setValue(fx.supplier);
            QVERIFY(c->btnCXClick());
            QCOMPARE(c->cxGrid1->model()->rows(), 1);
            tick(c->cxGrid1, 0);
            c->ckZJXD->setChecked(true);
            c->btnOK->click();
            QCOMPARE(rec.texts(), QStringList{u"请选择与同一单位关联的单据。"_s});
            c->reject();
        });
        QCOMPARE(w->cbbDWID->value().toLongLong(), other);
        QCOMPARE(w->lines->model()->rows(), 1);
        w->close();
    }

    void appendAndReplace()
    {
        MessageRecorder rec;
        TfrmJHD *w = newReceipt();
        DataGrid *g = w->lines->grid();
        g->appendRow();
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"B001"_s);
        typeCell(g, 0, u"SL"_s, u"1"_s);
        // The first order line appended after the typed line.
        choose(w, [&](SourceChooser *c) {
            tick(c->cxGrid2, 0);
            c->ckZJXD->setChecked(true);
            c->btnOK->click();
        });
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 2);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), 0);
        QCOMPARE(m->value(1, u"YDID"_s).toLongLong(), orderLine(0));
        // The whole order appended: the line already on the receipt is not taken twice.
        choose(w, takeAll(true));
        QCOMPARE(m->rows(), 3);
        QCOMPARE(m->value(2, u"YDID"_s).toLongLong(), orderLine(1));
        QCOMPARE(m->value(2, u"SL"_s).toDouble(), 5.0);
        // Without 追加选单 the order's lines take the place of all three.
        choose(w, takeAll(false));
        QCOMPARE(m->rows(), 2);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), orderLine(0));
        QCOMPARE(m->value(1, u"YDID"_s).toLongLong(), orderLine(1));
        QCOMPARE(rec.texts(), QStringList());
        w->close();
    }

    void overReceivedNotOffered()
    {
        // A receipt beyond the order (allowed while CLJDD is off) leaves nothing open on line A.
        QVERIFY(SaveSetting(u"CLJDD"_s, BoolSettingText(false)));
        fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 7, 12, 0.9, 13, orderLine(0))}, true);
        QCOMPARE(counter("SHSL", orderLine(0)), 11.0);
        TfrmDJXZJDD c(nullptr, {fx.supplier, 0});
        QCOMPARE(c.cxGrid1->model()->rows(), 1);
        QCOMPARE(c.cxGrid2->model()->rows(), 1);
        QCOMPARE(c.cxGrid2->model()->value(0, u"ID"_s).toLongLong(), orderLine(1));
        // Line B received in full: the order is no longer offered.
        fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsB, 5, 2, 1, 0, orderLine(1))}, true);
        QVERIFY(c.btnCXClick());
        QCOMPARE(c.cxGrid1->model()->rows(), 0);
        QCOMPARE(c.cxGrid2->model()->rows(), 0);
    }

    void ownQuantityBack_data()
    {
        QTest::addColumn<bool>("audited");
        QTest::addColumn<double>("offered");
        // Stored audited, its 4 are in the order line's SHSL: 10 - 4 + 4. Stored unaudited with
        // 3, only the audited receipt's 4 count: 10 - 4.
        QTest::newRow("audited") << true << 10.0;
        QTest::newRow("unaudited") << false << 6.0;
    }
    void ownQuantityBack()
    {
        QFETCH(bool, audited);
        QFETCH(double, offered);
        MessageRecorder rec;
        const Document host =
            audited ? receipt : fx.save(DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 3, 12, 0.9, 13, orderLine(0))}, false);
        TfrmJHD *w = showNew<TfrmJHD>(host.header.DJBH);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->cxGrid2->model()->value(0, u"KSL"_s).toDouble(), offered);
            tick(c->cxGrid2, 0);
            c->btnOK->click();
        });
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), offered);
        QCOMPARE(m->value(0, u"YDID"_s).toLongLong(), orderLine(0));
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        // Audited now by the administrator's save: the order line is executed in full either way.
        QCOMPARE(counter("SHSL", orderLine(0)), 10.0);
        w->close();
    }

    void replacingStopsAtReturnedLine()
    {
        MessageRecorder rec;
        fx.save(DJLB::PurchaseReturn, {fx.line(fx.goodsA, 1, 12, 0.9, 13, receipt.lines.at(0).ID)}, true);
        TfrmJHD *w = showNew<TfrmJHD>(receipt.header.DJBH);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        choose(w, takeAll(false));
        QCOMPARE(rec.texts(), QStringList{u"该行货品已经被退货单选用，不能删除。"_s});
        GridModel *m = w->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 4.0);
        w->close();
    }

    void sourceGoneBeforeSave_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("un-audited") << false;
        QTest::newRow("deleted") << true;
    }
    void sourceGoneBeforeSave()
    {
        QFETCH(bool, deleted);
        MessageRecorder rec;
        const Document second = orderOf(fx.supplier, {fx.line(fx.goodsB, 3, 2)});
        TfrmJHD *w = newReceipt();
        choose(w, [&](SourceChooser *c) {
            QCOMPARE(c->cxGrid1->model()->rows(), 2);
            tick(c->cxGrid1, 1);
            c->btnOK->click();
        });
        QCOMPARE(w->lines->model()->rows(), 1);
        // Another workstation takes the order back meanwhile.
        QVERIFY((deleted ? DocumentStore::remove(second.header.ID) : DocumentStore::unaudit(second.header.ID)).ok());
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"第1行的源单据已删除、未审核或不属于当前单位，不能继续。"_s);
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s), 1.0);
        w->close();
    }

    void filters()
    {
        MessageRecorder rec;
        const Document old = fx.save(DJLB::PurchaseOrder, {fx.line(fx.goodsB, 2, 2)}, true);
        QVERIFY(ExecSQLText(u"UPDATE DJ SET DJRQ=?, DJBH=? WHERE ID=?"_s,
                            {QDate::currentDate().addMonths(-2), u"JD'_%9"_s, old.header.ID}));
        TfrmDJXZJDD c(nullptr, {0, 0});
        // Only this month's orders, until the range is switched off.
        QCOMPARE(c.cxGrid1->model()->rows(), 1);
        c.ckDJRQ->setChecked(false);
        QVERIFY(!c.dtBegin->isEnabled());
        QVERIFY(c.btnCXClick());
        QCOMPARE(c.cxGrid1->model()->rows(), 2);
        // The number is found as typed: quote, underscore and percent taken literally.
        for (const auto &[typed, found] : {std::pair{u"'_%"_s, 1}, {u"D_"_s, 1}, {u"%"_s, 1}, {u"jd"_s, 2}}) {
            c.dtDJBH->setText(typed);
            QVERIFY(c.btnCXClick());
            QCOMPARE(c.cxGrid1->model()->rows(), found);
        }
        // A begin after the end is told, and the query finds nothing.
        c.dtDJBH->clear();
        c.ckDJRQ->setChecked(true);
        c.dtBegin->setDate(QDate::currentDate().addDays(1));
        c.dtEnd->setDate(QDate::currentDate());
        QVERIFY(c.btnCXClick());
        QCOMPARE(rec.texts(), QStringList{u"开始时间不能晚于结束时间，请重新选择开始时间！"_s});
        QCOMPARE(c.cxGrid1->model()->rows(), 0);
    }

    void returnTakesReturnableLines()
    {
        MessageRecorder rec;
        fx.save(DJLB::PurchaseReturn, {fx.line(fx.goodsA, 1, 12, 0.9, 13, receipt.lines.at(0).ID)}, true);
        TfrmJTD *r = showNew<TfrmJTD>();
        QTest::mouseClick(r->btnAdd, Qt::LeftButton);
        choose(r, [&](SourceChooser *c) {
            QCOMPARE(c->windowTitle(), u"单据选择:采购单"_s);
            QCOMPARE(c->cxGrid1->model()->rows(), 1);
            QCOMPARE(c->cxGrid1->model()->value(0, u"DJBH"_s).toString(), receipt.header.DJBH);
            QCOMPARE(c->cxGrid2->model()->value(0, u"KSL"_s).toDouble(), 3.0);
            QCOMPARE(c->cxGrid2->model()->value(0, u"ZXSL"_s).toDouble(), 1.0);
            tick(c->cxGrid1, 0);
            c->btnOK->click();
        });
        QCOMPARE(r->cbbDWID->value().toLongLong(), fx.supplier);
        GridModel *m = r->lines->model();
        QCOMPARE(m->rows(), 1);
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 3.0);
        QCOMPARE(m->value(0, u"ZHJE"_s).toDouble(), 32.4);
        QCOMPARE(m->value(0, u"DJLB"_s).toInt(), int(DJLB::PurchaseReturn));
        QCOMPARE(m->value(0, u"BZ"_s).toString(), u"进货单："_s + receipt.header.DJBH);
        typeBox(r->cbbCKID, u"总仓"_s);
        QVERIFY2(r->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(counter("THSL", receipt.lines.at(0).ID), 4.0);
        r->close();
    }
};

QTEST_MAIN(TestDJXZ)
#include "tst_djxz.moc"
