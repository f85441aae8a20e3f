// The stock count driven as the operator drives it: goods and book stock brought in, counted
// quantities typed (short, over, equal, 0), saved and audited without touching stock, and the
// loss and surplus reports it makes, saved through their windows; 生单 refused on a stale book
// and a second time, the count's un-audit refused once its reports are stored, and the export
// read back.
#include "StockFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "core/books/DocRefusals.h"
#include "core/access/Rights.h"
#include "core/exchange/Workbook.h"
#include "inventory/RegisterInventory.h"
#include "inventory/uCKBSBY.h"
#include "inventory/uDPDCX.h"
#include "inventory/uKCPD.h"
#include "inventory/uXZPDCK.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestKCPD : public QObject {
    Q_OBJECT
    TestDatabase db;
    StockFixture fx;
    qint64 goodsC = 0, goodsD = 0, counter = 0;

    // Answers the count's two dialogs: the warehouse, and goods in stock only.
    static int answerDialogs(QDialog *d, qint64 warehouse)
    {
        if (auto *ck = qobject_cast<TfrmXZPDCK *>(d)) {
            ck->cbbCKID->setValue(warehouse);
            ck->btnOK->click();
        } else if (auto *dp = qobject_cast<TfrmDPDCX *>(d)) {
            dp->chkZK->setChecked(true);
            dp->btnOK->click();
        }
        return d->result();
    }

    // A count of the main warehouse in the window: goods in stock brought in, counted as given
    // (row order is the stock rows'), the book brought in, saved audited.
    TfrmKCPD *countMain(const QList<std::pair<QString, QString>> &counted, qint64 unitOfA = 0)
    {
        TfrmKCPD *w = newCountOfMain();
        DataGrid *g = w->lines->grid();
        if (unitOfA)
            w->lines->typeValue(0, u"DWID"_s, unitOfA);
        for (int r = 0; r < counted.size(); ++r)
            typeCell(g, r, u"SL"_s, counted[r].second);
        w->findChild<QPushButton *>(u"btnZMKC"_s)->click();
        w->cbbJBRID->setValue(counter);
        w->btnSaveClick();
        return w;
    }

    // A new count of the main warehouse with the goods in stock brought in, nothing counted yet.
    TfrmKCPD *newCountOfMain()
    {
        SetModalRunner([this](QDialog *d) { return answerDialogs(d, fx.main); });
        auto *w = showNew<TfrmKCPD>();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        w->findChild<QPushButton *>(u"btnDPDHP"_s)->click();
        SetModalRunner({});
        return w;
    }

    static QList<DocLine> linesOf(DocumentWindow *w) { return w->lines->lines(); }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterInventoryWindows();
    }
    void init()
    {
        QVERIFY(db.create());
        fx.make();
        goodsC = StockFixture::insert(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('C001','扳手',1)"_s);
        goodsD = StockFixture::insert(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('D001','钳子',1)"_s);
        for (qint64 hp : {goodsC, goodsD})
            StockFixture::insert(u"INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,0,?,1)"_s, {hp, fx.ge});
        counter = StockFixture::insert(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('001','张盘')"_s);
        fx.stockIn(fx.goodsA, fx.main, 120, 600);  // 10 箱 at 5 a piece
        fx.stockIn(fx.goodsB, fx.main, 10, 20);
        fx.stockIn(goodsC, fx.main, 5, 15);
        fx.stockIn(goodsD, fx.main, 3, 9);
    }
    void cleanup()
    {
        // Windows a failed check left open close while their database is still there.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.drop();
    }

    // Counted 8 箱 of A against 10 (short), 15 of B against 10 (over), C equal, D counted 0.
    void countMakesLossAndSurplus()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"8"_s}, {u"B"_s, u"15"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"0"_s}}, fx.xiang);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->state(), DocState::Browse);
        const Document count = *DocumentStore::load(w->document().header.ID);
        QVERIFY(count.header.SH);
        QCOMPARE(count.header.CKID, fx.main);
        QCOMPARE(count.header.JBRID, counter);
        QCOMPARE(count.lines.size(), 4);
        QCOMPARE(count.lines[0].ZMSL, 10.0);  // 120 个 in 箱 of 12
        QCOMPARE(count.lines[1].ZMSL, 10.0);
        QCOMPARE(count.lines[3].SL, std::optional<double>(0.0));
        QCOMPARE(kc(fx.main, fx.goodsA).sl, 120.0);  // a count posts nothing

        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(w->lossWindow && w->surplusWindow);
        const QString note = u"盘点单:"_s + count.header.DJBH;
        const QList<DocLine> loss = linesOf(w->lossWindow);
        QCOMPARE(loss.size(), 2);
        QCOMPARE(loss[0].HPID, fx.goodsA);
        QCOMPARE(loss[0].DWID, fx.xiang);  // whole in the counted unit
        QCOMPARE(loss[0].sl(), 2.0);
        QCOMPARE(loss[0].YDID, count.lines[0].ID);
        QCOMPARE(loss[0].BZ, note);
        QCOMPARE(loss[1].HPID, goodsD);
        QCOMPARE(loss[1].sl(), 3.0);
        const QList<DocLine> surplus = linesOf(w->surplusWindow);
        QCOMPARE(surplus.size(), 1);
        QCOMPARE(surplus[0].HPID, fx.goodsB);
        QCOMPARE(surplus[0].sl(), 5.0);
        QCOMPARE(surplus[0].DJ, 2.0);  // the average cost, not the count line's empty price
        QCOMPARE(surplus[0].je(), 10.0);

        QVERIFY(w->lossWindow->btnSaveClick());
        QVERIFY(w->surplusWindow->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->lossWindow->document().header.YDID, count.header.ID);
        const Stock a = kc(fx.main, fx.goodsA), b = kc(fx.main, fx.goodsB), d = kc(fx.main, goodsD);
        QCOMPARE(a.sl, 96.0);
        QCOMPARE(a.je, 480.0);
        QCOMPARE(b.sl, 15.0);
        QCOMPARE(b.je, 30.0);
        QCOMPARE(d.sl, 0.0);
        QCOMPARE(kc(fx.main, goodsC).sl, 5.0);

        // Generated once: 生单 again, and un-auditing the count, are refused.
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"单据已经执行完毕，不能生成报损报溢单。"_s);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QVERIFY(DocumentStore::load(count.header.ID)->header.SH);
        w->close();
    }

    // 生单 and 查看 open the loss report's window only for an operator with its use right: one
    // who may add loss reports but not open their window gets the message of 查看单据, and
    // neither report opens.
    void reportsNeedTheirWindowsUseRight()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"8"_s}, {u"B"_s, u"15"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}}, fx.xiang);
        const qint64 op = StockFixture::insert(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('009','盘点员','')"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) SELECT ?, ID, "
                            "CASE WHEN TAG=3106 THEN 0 ELSE 1 END, 1, 1, 1, 1, 1 FROM QX"_s,
                            {op}));
        CurCZYID = int(op);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{kNoOpenRight});
        QVERIFY(!w->lossWindow && !w->surplusWindow);

        CurCZYID = 1;
        rec.clear();
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QVERIFY(w->lossWindow && w->lossWindow->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList());

        // 查看 lists the stored loss report; opening it asks the same right.
        CurCZYID = int(op);
        w->findChild<QPushButton *>(u"btnCK"_s)->click();
        QVERIFY(frmCKBSBY);
        const int numberColumn = frmCKBSBY->cxGrid1DBTableView1->model()->columnOfField(u"DJBH"_s);
        const int before = QApplication::topLevelWidgets().size();
        emit frmCKBSBY->cxGrid1DBTableView1->rowDoubleClicked(0, numberColumn);
        QCOMPARE(rec.texts(), QStringList{kNoOpenRight});
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
        CurCZYID = 1;
        rec.clear();
        emit frmCKBSBY->cxGrid1DBTableView1->rowDoubleClicked(0, numberColumn);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        frmCKBSBY->close();
        w->close();
    }

    // A count runs to hundreds of lines: an empty 实盘数 is refused with its row and goods.
    void emptyCountedQuantityNamesItsRow()
    {
        MessageRecorder rec;
        TfrmKCPD *w = newCountOfMain();
        DataGrid *g = w->lines->grid();
        for (int r : {0, 2, 3})
            typeCell(g, r, u"SL"_s, u"1"_s);
        w->cbbJBRID->setValue(counter);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"第2行货品[B001 螺丝]的实盘数不能为空值!"_s);
        QCOMPARE(g->currentRow(), 1);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=12"_s), 0.0);
    }

    // "查看" lists the documents of the count in view, also while another count's list is open.
    void viewShowsTheCountInView()
    {
        MessageRecorder rec;
        TfrmKCPD *a = countMain({{u"A"_s, u"120"_s}, {u"B"_s, u"9"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}});
        TfrmKCPD *b = countMain({{u"A"_s, u"120"_s}, {u"B"_s, u"10"_s}, {u"C"_s, u"4"_s}, {u"D"_s, u"3"_s}});
        QTest::mouseClick(b->btnSD, Qt::LeftButton);
        QVERIFY(b->lossWindow && b->lossWindow->btnSaveClick());
        auto *viewA = ShowCountDocuments(a, a->document().header.ID);
        QCOMPARE(viewA->cxGrid1DBTableView1->model()->rows(), 0);
        QTest::mouseClick(b->findChild<QPushButton *>(u"btnCK"_s), Qt::LeftButton);
        QVERIFY(frmCKBSBY && frmCKBSBY != viewA);
        QCOMPARE(frmCKBSBY->i_ID, b->document().header.ID);
        QCOMPARE(frmCKBSBY->cxGrid1DBTableView1->model()->rows(), 1);
        QCOMPARE(ShowCountDocuments(a, a->document().header.ID), viewA);  // A's own, again
    }

    // Two 生单 before either report is saved: the second loss report of the count is refused.
    void secondReportRefused()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"120"_s}, {u"B"_s, u"9"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}});
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        DocumentWindow *first = w->lossWindow;
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        DocumentWindow *second = w->lossWindow;
        QVERIFY(first && second && first != second && !w->surplusWindow);
        QVERIFY(first->btnSaveClick());
        QVERIFY(!second->btnSaveClick());
        QCOMPARE(rec.last(), u"该盘点单已经生成过报损单，不能重复保存。"_s);
        QCOMPARE(kc(fx.main, fx.goodsB).sl, 9.0);
        // Past the store's check (a second workstation saving at the same instant) the database
        // key still keeps one loss report per count.
        const QVariant countId = SqlScalar(u"SELECT ID FROM DJ WHERE DJLB=12"_s);
        QVERIFY(!ExecSQLText(u"INSERT INTO DJ (DJLB,YDID,DJBH,ZDBH) VALUES (13,?,'BS-RACE','BS-RACE')"_s, {countId}));
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJLB,YDID,DJBH,ZDBH) VALUES (13,0,'BS-FREE','BS-FREE')"_s));
        w->close();
    }

    // A sale after the book was brought in: 生单 names the line and opens nothing.
    void staleBookRefused()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"120"_s}, {u"B"_s, u"9"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}});
        const qint64 customer = StockFixture::insert(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('C1','客户',1,1)"_s);
        Document sale = makeDoc(DJLB::Sale, customer, {fx.line(DJLB::Sale, fx.goodsB, fx.main, 3, 4)});
        QVERIFY(saveNew(sale) > 0);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.errorLists.size(), 1);
        QCOMPARE(rec.errorLists[0], QStringList{u"第2行货品[B001 螺丝]的账面数[10]已变为[7]，请重新引入账面库存。"_s});
        QVERIFY(!w->lossWindow && !w->surplusWindow);
        w->close();
    }

    // The secondary quantity moved after the book was brought in, the main one not: 3 螺丝 sold
    // with 2 in the secondary unit and 3 brought back without. 生单 names the line and opens
    // nothing, as the secondary difference it would post is no longer the counted one.
    void staleSecondaryBookRefused()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"120"_s}, {u"B"_s, u"9"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}});
        const qint64 customer = StockFixture::insert(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('C1','客户',1,1)"_s);
        DocLine sold = fx.line(DJLB::Sale, fx.goodsB, fx.main, 3, 4);
        sold.FSL = 2;
        Document sale = makeDoc(DJLB::Sale, customer, {sold});
        QVERIFY(saveNew(sale) > 0);
        fx.stockIn(fx.goodsB, fx.main, 3, 6);
        QCOMPARE(kc(fx.main, fx.goodsB).sl, 10.0);
        QCOMPARE(kc(fx.main, fx.goodsB).fsl, -2.0);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        QCOMPARE(rec.errorLists.size(), 1);
        QCOMPARE(rec.errorLists[0],
                 QStringList{u"第2行货品[B001 螺丝]的账面数(副单位数量)[0]已变为[-2]，请重新引入账面库存。"_s});
        QVERIFY(!w->lossWindow && !w->surplusWindow);
        w->close();
    }

    // The counter is required and one goods may not stand twice in one unit.
    void saveRefusals()
    {
        auto line = [&](qint64 dw, double sl) {
            DocLine l = goodsLine(DJLB::StockCount, fx.goodsA, fx.main, sl, 0, dw);
            l.JE = 0;
            return l;
        };
        Document d = makeDoc(DJLB::StockCount, 0, {line(fx.ge, 0)});
        d.header.CKID = fx.main;
        QCOMPARE(saveNew(d), -1);
        QCOMPARE(DocumentStore::save(d, true).refusal.messages, QStringList{u"盘点人不能为空值"_s});
        d.header.JBRID = counter;
        d.lines << line(fx.xiang, 1) << line(fx.ge, 2);
        QCOMPARE(DocumentStore::save(d, true).refusal.messages,
                 QStringList{u"第3行货品[A001 电钻]与第1行的货品和单位相同，请检查!"_s});
        d.lines.removeLast();
        QVERIFY(saveNew(d) > 0);  // counted 0 and one goods in two units
    }

    // KALMOR_SHOTS=<folder>: the count and its generated reports as images, to look at.
    void shots()
    {
        if (qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            QSKIP("KALMOR_SHOTS names no folder");
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"8"_s}, {u"B"_s, u"15"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"0"_s}}, fx.xiang);
        QTest::mouseClick(w->btnSD, Qt::LeftButton);
        const QString dir = qEnvironmentVariable("KALMOR_SHOTS") + u'/';
        for (auto [win, name] : {std::pair<QWidget *, QString>{w, u"kcpd"_s}, {w->lossWindow, u"kcpd_bsd"_s},
                                 {w->surplusWindow, u"kcpd_byd"_s}}) {
            win->resize(1000, 500);
            win->grab().save(dir + name + u".png"_s);
        }
        TfrmXZPDCK ck(nullptr);
        ck.grab().save(dir + u"xzpdck.png"_s);
        w->close();
    }

    void exportReadsBack()
    {
        MessageRecorder rec;
        TfrmKCPD *w = countMain({{u"A"_s, u"100"_s}, {u"B"_s, u"12"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"0"_s}});
        QTemporaryDir dir;
        const QString path = dir.filePath(u"pd.xlsx"_s);
        w->ChooseExportFile = [&](QWidget *, const QString &) { return path; };
        w->findChild<QPushButton *>(u"btnDC"_s)->click();
        QVector<SheetRow> rows;
        QVERIFY(ReadFirstSheet(path, rows));
        QCOMPARE(rows.size(), 5);
        const QStringList heads = [&] {
            QStringList h;
            for (const QVariant &v : rows[0])
                h << CellText(v);
            return h;
        }();
        const int code = heads.indexOf(u"货品编号"_s), sl = heads.indexOf(u"实盘数"_s), zm = heads.indexOf(u"账面数"_s),
                  cy = heads.indexOf(u"差异数"_s);
        QVERIFY(code >= 0 && sl >= 0 && zm >= 0 && cy >= 0);
        QCOMPARE(CellText(rows[1][code]), u"A001"_s);
        QCOMPARE(rows[1][cy].toDouble(), -20.0);
        QCOMPARE(CellText(rows[2][code]), u"B001"_s);
        QCOMPARE(rows[2][sl].toDouble(), 12.0);
        QCOMPARE(rows[2][zm].toDouble(), 10.0);
        QCOMPARE(rows[4][sl].toDouble(), 0.0);

        w->ChooseExportFile = [&](QWidget *, const QString &) { return dir.filePath(u"pd.xls"_s); };
        w->findChild<QPushButton *>(u"btnDC"_s)->click();
        QCOMPARE(rec.last(), u"不支持的导出格式"_s);
        w->close();
    }
};

QTEST_MAIN(TestKCPD)
#include "tst_kcpd.moc"
