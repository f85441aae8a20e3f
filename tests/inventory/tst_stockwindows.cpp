// The stock document windows driven as the operator drives them: each kind saved and audited
// with its postings checked against the stock, the stock refusals while negative stock is
// forbidden, the reversal refused where it would leave stock negative, the price adjustment
// applied to the stock as it stands when audited, and the assembly's two grids.
#include "StockFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"
#include "WindowRegistration.h"

#include "../purchasing/ReportFixture.h"

#include "inventory/RegisterInventory.h"
#include "inventory/RegisterStockReports.h"
#include "inventory/uBSD.h"
#include "inventory/uBYD.h"
#include "inventory/uDBD.h"
#include "inventory/uQCKCD.h"
#include "inventory/uQTCKD.h"
#include "inventory/uQTRKD.h"
#include "inventory/uTJD.h"
#include "inventory/uZZCFD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// The goods column of an assembly's second grid.
const QString kGoods2 = u"cxGrid2DBTableView1HPBH"_s;

}  // namespace

class TestStockWindows : public QObject {
    Q_OBJECT
    TestDatabase db;
    StockFixture fx;

    static void shot(QWidget *w, const QString &name)
    {
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u'/' + name + u".png"_s);
    }

    // A new document of the window class named, its header warehouses (the second one where the
    // kind has it) and its lines typed.
    static DocumentWindow *typeDoc(const QString &form, const QList<TypedLine> &lines, const QString &wh = u"总仓"_s,
                                   const QString &wh2 = u"分仓"_s)
    {
        auto *w = static_cast<DocumentWindow *>(CreateDocumentWindow(form, nullptr, QString()));
        w->resize(1000, 600);
        w->show();
        QApplication::setActiveWindow(w);  // the focus a refusal moves is then the window's
        typeNew(w, {QString(), wh, wh2}, lines);
        return w;
    }

    static double stockSL(qint64 wh, qint64 goods) { return kc(wh, goods).sl; }
    static double stockJE(qint64 wh, qint64 goods) { return kc(wh, goods).je; }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterInventoryWindows();
        RegisterStockReports();
    }
    void init()
    {
        QVERIFY(db.create());
        fx.make();
    }
    void cleanup()
    {
        CurCZYID = 1;
        db.drop();
    }

    // Stock of 电钻 in 总仓: 10 worth 55 (5.5 each); each kind moves 4 of it (in 个) and is
    // un-audited again.
    void savedAuditedAndPosted_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("price");     // typed; empty: the kind prices the line
        QTest::addColumn<double>("lineDJ");     // the line's price once saved
        QTest::addColumn<double>("mainSL");
        QTest::addColumn<double>("mainJE");
        QTest::addColumn<double>("branchSL");
        QTest::addColumn<double>("branchJE");
        QTest::addColumn<double>("headerJE");
        QTest::newRow("other stock-in") << u"TfrmQTRKD"_s << u"6"_s << 6.0 << 14.0 << 79.0 << 0.0 << 0.0 << 24.0;
        QTest::newRow("opening stock") << u"TfrmQCKCD"_s << u"6"_s << 6.0 << 14.0 << 79.0 << 0.0 << 0.0 << 24.0;
        QTest::newRow("surplus at the average cost") << u"TfrmBYD"_s << QString() << 5.5 << 14.0 << 77.0 << 0.0 << 0.0 << 0.0;  // no total
        QTest::newRow("other stock-out at cost") << u"TfrmQTCKD"_s << QString() << 5.5 << 6.0 << 33.0 << 0.0 << 0.0 << 22.0;
        QTest::newRow("loss at cost") << u"TfrmBSD"_s << QString() << 5.5 << 6.0 << 33.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("transfer to 分仓") << u"TfrmDBD"_s << QString() << 5.5 << 6.0 << 33.0 << 4.0 << 22.0 << 22.0;
    }
    void savedAuditedAndPosted()
    {
        QFETCH(QString, form);
        QFETCH(QString, price);
        QFETCH(double, lineDJ);
        QFETCH(double, mainSL);
        QFETCH(double, mainJE);
        QFETCH(double, branchSL);
        QFETCH(double, branchJE);
        QFETCH(double, headerJE);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocumentWindow *w = typeDoc(form, {{u"A001"_s, u"4"_s, price}});
        if (form == u"TfrmBYD"_s)  // the price preset from the average cost as the goods were chosen
            QCOMPARE(w->lines->model()->value(0, u"DJ"_s).toDouble(), 5.5);
        if (form == u"TfrmDBD"_s)  // a new line takes both header warehouses
            QCOMPARE(w->lines->model()->value(0, u"CKID2"_s).toLongLong(), fx.branch);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(w->document().header.SH && w->lblSH->isVisible());
        QCOMPARE(stockSL(fx.main, fx.goodsA), mainSL);
        QCOMPARE(stockJE(fx.main, fx.goodsA), mainJE);
        QCOMPARE(stockSL(fx.branch, fx.goodsA), branchSL);
        QCOMPARE(stockJE(fx.branch, fx.goodsA), branchJE);
        const qint64 id = w->document().header.ID;
        QCOMPARE(num(u"SELECT DJ FROM DJL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {id}), lineDJ);
        QCOMPARE(num(u"SELECT COALESCE(JE,0) FROM DJ WHERE ID=?"_s, {id}), headerJE);
        // Un-audited, the stock is as it was.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QVERIFY(!w->document().header.SH);
        QCOMPARE(stockSL(fx.main, fx.goodsA), 10.0);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 55.0);
        QCOMPARE(stockSL(fx.branch, fx.goodsA), 0.0);
        w->close();
    }

    // While negative stock is forbidden: 电钻 10 in 总仓, a document taking 6 and 5 of it on two
    // lines (each within the stock, together above it); the shortage is listed for the second.
    void stockShortRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("auditLater");  // saved unaudited by a clerk, then audited
        const QString f[] = {u"TfrmQTCKD"_s, u"TfrmBSD"_s, u"TfrmDBD"_s, u"TfrmZZCFD"_s};
        for (const QString &form : f)
            QTest::newRow(qPrintable(form + u" save"_s)) << form << false;
        for (const QString &form : f)
            QTest::newRow(qPrintable(form + u" audit"_s)) << form << true;
    }
    void stockShortRefused()
    {
        QFETCH(QString, form);
        QFETCH(bool, auditLater);
        MessageRecorder rec;
        StockFixture::negativeStock(false);
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        const QHash<QString, int> tags{{u"TfrmQTCKD"_s, 3102}, {u"TfrmBSD"_s, 3106}, {u"TfrmDBD"_s, 3103}, {u"TfrmZZCFD"_s, 3105}};
        if (auditLater)
            CurCZYID = int(PurchaseFixture::operatorWithout(u"SH"_s, {tags.value(form)}));
        DocumentWindow *w = typeDoc(form, {{u"A001"_s, u"6"_s, {}}, {u"A001"_s, u"5"_s, {}}});
        if (w->lines2)
            typeLines(w->lines2->grid(), {{u"B001"_s, u"1"_s, u"3"_s}}, kGoods2);
        bool done = w->btnSaveClick();
        if (auditLater) {
            QVERIFY2(done && !w->document().header.SH, qPrintable(rec.texts().join(u'|')));
            const QString number = w->document().header.DJBH;
            w->close();
            CurCZYID = 1;
            w = static_cast<DocumentWindow *>(CreateDocumentWindow(form, nullptr, number));
            w->show();
            QTest::mouseClick(w->btnSH, Qt::LeftButton);
            done = w->document().header.SH;
        }
        QVERIFY(!done);
        QCOMPARE(rec.errorLists, QList<QStringList>{{u"第2行,货品(电钻),仓库(总仓),库存数量为(10)小于单据数量(11)"_s}});
        QCOMPARE(stockSL(fx.main, fx.goodsA), 10.0);
        QCOMPARE(stockSL(fx.branch, fx.goodsA), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE SH<>0 AND DJLB<>19"_s), 0.0);
        if (!auditLater)
            QVERIFY(w->state() != DocState::Browse);  // the lines stay to be mended
        // A refused 审核 of goods going out at their cost leaves the document to be changed and
        // saved, or cancelled back to the stored, unaudited one (a transfer is not checked so).
        const bool edits = auditLater && form != u"TfrmDBD"_s;
        if (auditLater) {
            QCOMPARE(w->state(), edits ? DocState::Edit : DocState::Browse);
            QCOMPARE(w->btnSave->isEnabled(), edits);
            QCOMPARE(w->btnCancel->isEnabled(), edits);
        }
        if (edits) {
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
            QCOMPARE(w->state(), DocState::Browse);
            QVERIFY(!w->document().header.SH);
        }
        w->close();
    }

    void transferWithinOneWarehouseRefused()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocumentWindow *w = typeDoc(u"TfrmDBD"_s, {{u"A001"_s, u"4"_s, {}}}, u"总仓"_s, u"总仓"_s);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"第1行：调出仓库与调入仓库不能相同!"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=9"_s), 0.0);
        w->close();
    }

    // 电钻 10 brought in by an other stock-in, 8 of them taken out again: with negative stock
    // forbidden, the stock-in may no longer be taken back.
    void reversalLeavingStockNegativeRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("反审") << u"btnSH"_s << true;
        QTest::newRow("删除") << u"btnDelete"_s << true;
        QTest::newRow("保存 with 1 brought in") << u"btnSave"_s << true;
        QTest::newRow("反审, negative stock allowed") << u"btnSH"_s << false;
    }
    void reversalLeavingStockNegativeRefused()
    {
        QFETCH(QString, button);
        QFETCH(bool, forbidden);
        MessageRecorder rec;
        StockFixture::negativeStock(!forbidden);
        const Document in = StockFixture::save(DJLB::OtherIn, {fx.line(DJLB::OtherIn, fx.goodsA, fx.main, 10, 5)});
        StockFixture::save(DJLB::OtherOut, {fx.line(DJLB::OtherOut, fx.goodsA, fx.main, 8)});
        auto *w = showNew<TfrmQTRKD>(in.header.DJBH);
        if (button == u"btnSave"_s) {
            QTest::mouseClick(w->btnEdit, Qt::LeftButton);
            typeCell(w->lines->grid(), 0, u"SL"_s, u"1"_s);
        }
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
        if (forbidden) {
            QCOMPARE(rec.errorLists.size(), 1);
            QVERIFY2(rec.errorLists.at(0).at(0).startsWith(u"第1行,货品(电钻),仓库(总仓)"_s), qPrintable(rec.errorLists.at(0).at(0)));
            QCOMPARE(stockSL(fx.main, fx.goodsA), 2.0);
            QVERIFY(num(u"SELECT SH FROM DJ WHERE ID=?"_s, {in.header.ID}) != 0);
        } else {
            QCOMPARE(rec.errorLists, QList<QStringList>());
            QCOMPARE(stockSL(fx.main, fx.goodsA), -8.0);
        }
        w->close();
    }

    // 10 电钻 moved from 总仓 to 分仓 and 8 of them sold from 分仓: with negative stock forbidden,
    // the transfer may no longer be taken back, and 分仓 keeps its 2 at their cost.
    void transferSoldOnCannotBeTakenBack()
    {
        MessageRecorder rec;
        StockFixture::negativeStock(false);
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocLine move = fx.line(DJLB::Transfer, fx.goodsA, fx.main, 10);
        move.CKID2 = fx.branch;
        const Document transfer = StockFixture::save(DJLB::Transfer, {move});
        StockFixture::save(DJLB::Sale, {fx.line(DJLB::Sale, fx.goodsA, fx.branch, 8, 9)});
        QCOMPARE(stockSL(fx.branch, fx.goodsA), 2.0);
        auto *w = showNew<TfrmDBD>(transfer.header.DJBH);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(rec.errorLists.size(), 1);
        QVERIFY2(rec.errorLists.at(0).at(0).startsWith(u"第1行,货品(电钻),仓库(分仓)"_s), qPrintable(rec.errorLists.at(0).at(0)));
        QVERIFY(num(u"SELECT SH FROM DJ WHERE ID=?"_s, {transfer.header.ID}) != 0);
        QCOMPARE(stockSL(fx.branch, fx.goodsA), 2.0);
        QCOMPARE(stockJE(fx.branch, fx.goodsA), 11.0);
        QCOMPARE(stockSL(fx.main, fx.goodsA), 0.0);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 0.0);
        w->close();
    }

    // 电钻 8 worth 100 in 总仓. A clerk types a price adjustment to 15 each; 4 are taken out
    // before it is audited: auditing revalues the 4 that are there.
    void priceAdjustmentRevaluesTheStockAsItStands()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 8, 100);
        CurCZYID = int(PurchaseFixture::operatorWithout(u"SH"_s, {3104}));
        DocumentWindow *w = typeDoc(u"TfrmTJD"_s, {{u"A001"_s, {}, {}}});
        GridModel *m = w->lines->model();
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 8.0);
        QCOMPARE(m->value(0, u"DJ"_s).toDouble(), 12.5);
        QCOMPARE(m->value(0, u"JE"_s).toDouble(), 100.0);
        typeCell(w->lines->grid(), 0, u"ZHDJ"_s, u"15"_s);
        QCOMPARE(m->value(0, u"ZHJE"_s).toDouble(), 120.0);
        QCOMPARE(m->data(m->index(0, m->columnOfField(u"TZJE"_s)), Qt::EditRole).toDouble(), 20.0);
        shot(w, u"tjd-typed"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QVERIFY(!w->document().header.SH);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 100.0);
        const QString number = w->document().header.DJBH;
        w->close();
        CurCZYID = 1;
        StockFixture::save(DJLB::OtherOut, {fx.line(DJLB::OtherOut, fx.goodsA, fx.main, 4)});  // 4 worth 50 left
        w = showNew<TfrmTJD>(number);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QVERIFY2(w->document().header.SH, qPrintable(rec.texts().join(u'|')));
        QCOMPARE(stockSL(fx.main, fx.goodsA), 4.0);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 60.0);
        const DocLine l = w->document().lines.at(0);
        QCOMPARE(l.sl(), 4.0);
        QCOMPARE(l.je(), 50.0);
        QCOMPARE(l.ZHJE, 60.0);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 50.0);
        w->close();
    }

    void priceAdjustmentRefusals_data()
    {
        QTest::addColumn<QString>("goods");  // one line each
        QTest::addColumn<QString>("price");  // the new unit value typed on each
        QTest::addColumn<QString>("message");
        QTest::newRow("one goods twice") << u"A001 A001"_s << u"15"_s << u"第2行"_s;
        QTest::newRow("nothing in stock") << u"B001"_s << u"15"_s << u"第1行"_s;
        QTest::newRow("new unit value below 0") << u"A001"_s << u"-3"_s << u"调整后单价或金额为负数"_s;
    }
    void priceAdjustmentRefusals()
    {
        QFETCH(QString, goods);
        QFETCH(QString, price);
        QFETCH(QString, message);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 8, 100);
        QList<TypedLine> lines;
        for (const QString &code : goods.split(u' '))
            lines << TypedLine{code, {}, {}};
        DocumentWindow *w = typeDoc(u"TfrmTJD"_s, lines);
        for (int r = 0; r < lines.size(); ++r)
            typeCell(w->lines->grid(), r, u"ZHDJ"_s, price);
        QVERIFY(!w->btnSaveClick());
        const QStringList told = rec.texts() + (rec.errorLists.isEmpty() ? QStringList() : rec.errorLists.last());
        QVERIFY2(!told.isEmpty() && told.last().contains(message), qPrintable(told.join(u'|')));
        QCOMPARE(stockJE(fx.main, fx.goodsA), 100.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=10"_s), 0.0);
        w->close();
    }

    // 电钻 10 worth 55 in 总仓; 4 go out as components (at 5.5 each), 2 螺丝 come into 分仓 at 30.
    void assemblyTwoGrids()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocumentWindow *w = typeDoc(u"TfrmZZCFD"_s, {{u"A001"_s, u"4"_s, {}}});
        QVERIFY(w->lines2 && w->btnConfig2->isVisible());
        QCOMPARE(w->lines->model()->value(0, u"DJ"_s).toDouble(), 5.5);
        QCOMPARE(w->lines->model()->value(0, u"JE"_s).toDouble(), 22.0);
        typeLines(w->lines2->grid(), {{u"B001"_s, u"2"_s, u"30"_s}}, kGoods2);
        QCOMPARE(w->lines2->model()->value(0, u"CKID"_s).toLongLong(), fx.branch);  // the header's 收货仓库
        shot(w, u"zzcfd-typed"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(stockSL(fx.main, fx.goodsA), 6.0);
        QCOMPARE(stockJE(fx.main, fx.goodsA), 33.0);
        QCOMPARE(stockSL(fx.branch, fx.goodsB), 2.0);
        QCOMPARE(stockJE(fx.branch, fx.goodsB), 60.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=11"_s), 60.0);  // what came in only
        // Reopened, each set of lines is in its own grid.
        const QString number = w->document().header.DJBH;
        w->close();
        auto *again = showNew<TfrmZZCFD>(number);
        QCOMPARE(again->lines->model()->rows(), 1);
        QCOMPARE(again->lines2->model()->rows(), 1);
        QCOMPARE(again->lines2->model()->value(0, u"HPID"_s).toLongLong(), fx.goodsB);
        QTest::mouseClick(again->btnSH, Qt::LeftButton);
        QCOMPARE(stockSL(fx.main, fx.goodsA), 10.0);
        QCOMPARE(stockSL(fx.branch, fx.goodsB), 0.0);
        again->close();
    }

    // Each set of an assembly's lines is checked on its own, the refusal shown in its grid.
    void assemblySetsCheckedApart_data()
    {
        QTest::addColumn<bool>("upper");         // a component line typed
        QTest::addColumn<bool>("lower");         // a product line typed
        QTest::addColumn<bool>("clearWarehouse");  // ... and the warehouse of the typed ones cleared
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("inLower");       // the refusal points at the lower grid
        QTest::newRow("no component") << false << true << false << u"表身必须录入数据,请检查!"_s << false;
        QTest::newRow("no product") << true << false << false << u"表身必须录入数据,请检查!"_s << true;
        QTest::newRow("component without warehouse") << true << true << true << u"第1行：出库仓库不能为空值!"_s << false;
    }
    void assemblySetsCheckedApart()
    {
        QFETCH(bool, upper);
        QFETCH(bool, lower);
        QFETCH(bool, clearWarehouse);
        QFETCH(QString, message);
        QFETCH(bool, inLower);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocumentWindow *w = typeDoc(u"TfrmZZCFD"_s, upper ? QList<TypedLine>{{u"A001"_s, u"1"_s, {}}} : QList<TypedLine>{});
        if (lower)
            typeLines(w->lines2->grid(), {{u"B001"_s, u"1"_s, u"3"_s}}, kGoods2);
        if (clearWarehouse)
            w->lines->model()->setValue(0, u"CKID"_s, QVariant());
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), message);
        DataGrid *focused = inLower ? w->lines2->grid() : w->lines->grid();
        QVERIFY(focused->view()->hasFocus() || focused->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=11"_s), 0.0);
        w->close();
    }

    // The partner box of 其他出库单 shows each partner's receivable, advance and what is left of
    // the receivable beside code, name and mnemonic code.
    void otherOutPartnerColumns()
    {
        MessageRecorder rec;
        const qint64 customer =
            StockFixture::insert(u"INSERT INTO WLDW (DWBH,DWMC,ZJM,DWLB,FLID) VALUES ('K01','华南商贸','HNSM',1,1)"_s);
        StockFixture::insert(u"INSERT INTO WLDWZ (DWID,YSYF,YUSYF) VALUES (?,150,40)"_s, {customer});
        auto *w = static_cast<DocumentWindow *>(CreateDocumentWindow(u"TfrmQTCKD"_s, nullptr, QString()));
        w->show();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        w->cbbDWID->setFocus();
        typeText(w->cbbDWID, u"hnsm"_s);
        QVERIFY(w->cbbDWID->isPopupVisible());
        QAbstractItemModel *m = w->cbbDWID->popupView()->model();
        QStringList captions, row;
        for (int c = 0; c < m->columnCount(); ++c) {
            captions << m->headerData(c, Qt::Horizontal).toString();
            row << m->index(0, c).data().toString();
        }
        QCOMPARE(captions, (QStringList{u"单位编号"_s, u"单位名称"_s, u"助记码"_s, u"应收金额"_s, u"预收金额"_s, u"合计金额"_s}));
        QCOMPARE(row, (QStringList{u"K01"_s, u"华南商贸"_s, u"HNSM"_s, u"150.00"_s, u"40.00"_s, u"110.00"_s}));
        w->cbbDWID->hidePopup();
        delete w;
    }

    // Loss and surplus reports keep no total of their own: their lists show what their lines
    // amount to.
    void lossAndSurplusListsShowLineTotals()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        StockFixture::save(DJLB::Loss, {fx.line(DJLB::Loss, fx.goodsA, fx.main, 2)});
        StockFixture::save(DJLB::Surplus, {fx.line(DJLB::Surplus, fx.goodsB, fx.main, 4, 2.5)});
        QCOMPARE(num(u"SELECT COALESCE(SUM(JE),0) FROM DJ WHERE DJLB IN (13,14)"_s), 0.0);
        for (const auto &[cls, total] : {std::pair{u"TfrmBSDCX"_s, u"11.00"_s}, {u"TfrmBYDCX"_s, u"10.00"_s}}) {
            std::unique_ptr<QWidget> w(CreateRegisteredWindow(cls, nullptr));
            auto *list = qobject_cast<ReportWindow *>(w.get());
            QVERIFY(list);
            QCOMPARE(footer(list, u"JE"_s), total);
            QCOMPARE(gridValues(list, u"JE"_s), QStringList{total});
        }
    }

    // A loss and a surplus report opened filled, as another window hands them over: the lines
    // kept as given, saved and posted like typed ones.
    void openedFilled_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<double>("mainSL");
        QTest::addColumn<double>("mainJE");
        QTest::newRow("loss") << u"TfrmBSD"_s << 7.0 << 38.5;
        QTest::newRow("surplus") << u"TfrmBYD"_s << 13.0 << 71.5;
    }
    void openedFilled()
    {
        QFETCH(QString, form);
        QFETCH(double, mainSL);
        QFETCH(double, mainJE);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        DocHeader h;
        h.CKID = fx.main;
        LineValues l;
        l.HPID = fx.goodsA;
        l.CKID = fx.main;
        l.DWID = fx.ge;
        l.SL = 3;
        l.DJ = 5.5;
        l.JE = 16.5;
        DocumentWindow *w = DocumentWindow::OpenFollowUp(form, nullptr, h, {l});
        QVERIFY(w && w->state() == DocState::Insert);
        QCOMPARE(w->lines->model()->rows(), 1);
        QCOMPARE(w->lines->model()->value(0, u"SL"_s).toDouble(), 3.0);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QVERIFY(w->document().header.SH);
        QCOMPARE(stockSL(fx.main, fx.goodsA), mainSL);
        QCOMPARE(stockJE(fx.main, fx.goodsA), mainJE);
        w->close();
    }

    void registeredForTheNavigation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("other stock-in") << u"TfrmQTRKD"_s << u"其他入库单"_s;
        QTest::newRow("other stock-out") << u"TfrmQTCKD"_s << u"其他出库单"_s;
        QTest::newRow("transfer") << u"TfrmDBD"_s << u"调拨单"_s;
        QTest::newRow("price adjustment") << u"TfrmTJD"_s << u"调价单"_s;
        QTest::newRow("assembly") << u"TfrmZZCFD"_s << u"组装拆分单"_s;
        QTest::newRow("loss") << u"TfrmBSD"_s << u"报损单"_s;
        QTest::newRow("surplus") << u"TfrmBYD"_s << u"报溢单"_s;
        QTest::newRow("opening stock") << u"TfrmQCKCD"_s << u"期初库存单"_s;
    }
    void registeredForTheNavigation()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        verifyRegisteredDocument(name, caption,
                                 {u"TfrmQTRKD"_s, u"TfrmQTCKD"_s, u"TfrmDBD"_s, u"TfrmTJD"_s, u"TfrmZZCFD"_s,
                                  u"TfrmBSD"_s, u"TfrmBYD"_s, u"TfrmQCKCD"_s},
                                 [] { return QList<QWidget *>{frmQTRKD, frmQTCKD, frmDBD, frmTJD, frmZZCFD, frmBSD, frmBYD, frmQCKCD}; });
    }

    void shots()
    {
        if (qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            QSKIP("KALMOR_SHOTS names no folder");
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        MessageRecorder rec;
        for (const QString &form : {u"TfrmQTRKD"_s, u"TfrmQTCKD"_s, u"TfrmBSD"_s, u"TfrmBYD"_s, u"TfrmQCKCD"_s, u"TfrmDBD"_s}) {
            DocumentWindow *w = typeDoc(form, {{u"A001"_s, u"4"_s, {}}});
            shot(w, form.mid(4).toLower());
            w->close();
        }
    }
};

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
