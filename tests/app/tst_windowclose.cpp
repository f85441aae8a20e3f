// Windows that never lose a typed document: a document being added or edited asks whether to
// save it before it closes, whether it is closed itself, with the window that opened it or with
// the program, and 取消 keeps every window open; and "退出" takes the window's tab with it.
#include "FrameFixture.h"

#include "app/uMain.h"
#include "inventory/RegisterStockReports.h"
#include "masterdata/RegisterMasterData.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"
#include "sales/uXSD.h"
#include "sales/uXSDCX.h"
#include "sales/uXTD.h"
#include "ui/DataGrid.h"
#include "ui/DocStates.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

QMdiSubWindow *tabOf(QWidget *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

}  // namespace

class TestWindowClose : public QObject, FramedBooks {
    Q_OBJECT

    double returns() const { return num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::SalesReturn}); }

    // 销售单查询 ▸ 查看单据 ▸ 生单: the list, the sale it opened and the return the sale made, with
    // a remark typed into the return.
    struct Chain {
        QPointer<TfrmXSDCX> list;
        QPointer<TfrmXSD> sale;
        QPointer<TfrmXTD> ret;
    };
    Chain openChain()
    {
        fx.stockIn(fx.goodsA, 10, 12);
        fx.save(DJLB::Sale, {fx.line(fx.goodsA, 4, 20)}, true);
        Chain c;
        c.list = qobject_cast<TfrmXSDCX *>(OpenSingleInstance(u"TfrmXSDCX"_s, nullptr));
        c.list->cxGrid1DBTableView1->setCurrentRow(0);
        c.list->btnDJClick();
        c.sale = frmXSD;
        c.sale->btnSDClick();
        c.ret = frmXTD;
        c.ret->dbdtBZ->setText(u"半途的退货"_s);
        return c;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterSalesWindows();
        RegisterPurchasingWindows();
        RegisterMasterDataWindows();
        RegisterStockReports();
    }
    void init() { QVERIFY(openFramed()); }
    void cleanup() { closeFramed(); }

    // The return, unsaved with a remark, is asked about when its own tab closes and when the
    // list that opened the sale that made it closes: 是 saves it, 否 drops it, 取消 keeps every
    // window open with what was typed.
    void unsavedDocumentAsks_data()
    {
        QTest::addColumn<bool>("withOwner");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("stored");
        for (const bool owner : {false, true}) {
            const QByteArray by = owner ? "owner closed, " : "own tab closed, ";
            QTest::newRow(by + "是") << owner << int(MsgResult::Yes) << true << 1.0;
            QTest::newRow(by + "否") << owner << int(MsgResult::No) << true << 0.0;
            QTest::newRow(by + "取消") << owner << int(MsgResult::Cancel) << false << 0.0;
        }
    }
    void unsavedDocumentAsks()
    {
        QFETCH(bool, withOwner);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(double, stored);
        MessageRecorder rec;
        const Chain c = openChain();
        QVERIFY(c.list && c.sale && c.ret);
        QCOMPARE(area->subWindowList().size(), 3);
        QVERIFY(c.ret->isModified());
        QVERIFY(!c.sale->isModified());  // shown, not changed: nothing to ask
        const QString number = c.ret->document().header.DJBH;
        rec.clear();
        rec.answers = {MsgResult(answer)};
        tabOf(withOwner ? static_cast<QWidget *>(c.list) : c.ret)->close();
        settle();
        QCOMPARE(rec.texts(), QStringList{u"新增的单据[%1]尚未保存，是否保存？"_s.arg(number)});
        QCOMPARE(rec.records[0].caption, u"销售退货单"_s);
        QCOMPARE(rec.records[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(returns(), stored);
        QCOMPARE(c.ret.isNull(), closed);
        QCOMPARE(c.list.isNull(), closed && withOwner);
        QCOMPARE(c.sale.isNull(), closed && withOwner);
        if (!closed) {
            QCOMPARE(area->subWindowList().size(), 3);
            QCOMPARE(c.ret->state(), DocState::Insert);
            QCOMPARE(c.ret->dbdtBZ->text(), u"半途的退货"_s);
        } else if (answer == int(MsgResult::Yes)) {
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=? AND BZ=?"_s, {DJLB::SalesReturn, u"半途的退货"_s}), 1.0);
        }
    }

    // 修改 of a stored document is asked about as a new one is, in its own words: 是 saves the
    // change, 否 drops it, 取消 keeps the window editing what was typed.
    void editedDocumentAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("是") << int(MsgResult::Yes) << true << u"改过的备注"_s;
        QTest::newRow("否") << int(MsgResult::No) << true << QString();
        QTest::newRow("取消") << int(MsgResult::Cancel) << false << QString();
    }
    void editedDocumentAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 4, 20)}, true);
        QPointer<TfrmXSD> w = qobject_cast<TfrmXSD *>(OpenDocumentWindow(u"TfrmXSD"_s, nullptr, sale.header.DJBH));
        QVERIFY(w && tabOf(w));
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        w->dbdtBZ->setText(u"改过的备注"_s);
        rec.clear();
        rec.answers = {MsgResult(answer)};
        tabOf(w)->close();
        settle();
        QCOMPARE(rec.texts(), QStringList{u"单据[%1]的修改尚未保存，是否保存？"_s.arg(sale.header.DJBH)});
        QCOMPARE(rec.records[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(w.isNull(), closed);
        QCOMPARE(SqlScalar(u"SELECT BZ FROM DJ WHERE ID=?"_s, {sale.header.ID}).toString(), stored);
        if (!closed) {
            QCOMPARE(w->state(), DocState::Edit);
            QCOMPARE(w->dbdtBZ->text(), u"改过的备注"_s);
        }
    }

    // Several windows asked on the way out: 否 for the first and 取消 for the next keeps them all
    // open, so closing again asks about both again, the one already answered too.
    void keptOpenIsAskedAgain()
    {
        MessageRecorder rec;
        const Chain c = openChain();
        QTest::mouseClick(c.sale->btnEdit, Qt::LeftButton);
        c.sale->dbdtBZ->setText(u"改过的备注"_s);
        const QStringList questions{u"新增的单据[%1]尚未保存，是否保存？"_s.arg(c.ret->document().header.DJBH),
                                    u"单据[%1]的修改尚未保存，是否保存？"_s.arg(c.sale->document().header.DJBH)};
        rec.clear();
        rec.answers = {MsgResult::No, MsgResult::Cancel};
        tabOf(c.list)->close();
        settle();
        QCOMPARE(rec.texts(), questions);
        QVERIFY(c.list && c.sale && c.ret);
        QCOMPARE(c.ret->dbdtBZ->text(), u"半途的退货"_s);
        rec.clear();
        rec.answers = {MsgResult::No, MsgResult::No};
        tabOf(c.list)->close();
        settle();
        QCOMPARE(rec.texts(), questions);
        QVERIFY(!c.list && !c.sale && !c.ret);
        QCOMPARE(returns(), 0.0);
    }

    // A save 是 cannot make (a refusal) keeps the window open with its edits, and its owner too.
    void refusedSaveKeepsWindowsOpen()
    {
        MessageRecorder rec;
        const Chain c = openChain();
        c.ret->cbbDWID->setValue(QVariant());  // a return needs its customer
        rec.clear();
        rec.answers = {MsgResult::Yes};
        tabOf(c.list)->close();
        settle();
        QCOMPARE(rec.texts().size(), 2);  // the question, then the refusal
        QCOMPARE(rec.texts().at(1), u"客户不能为空值"_s);
        QVERIFY(c.list && c.sale && c.ret);
        QCOMPARE(returns(), 0.0);
        QCOMPARE(c.ret->state(), DocState::Insert);
    }

    // 退出系统 asks about the unsaved document after the exit question; 取消 keeps the program
    // and the document, 否 lets both go.
    void exitAsks()
    {
        SetMdiArea(nullptr);
        MessageRecorder rec;
        auto *main = new TfrmMain;
        main->show();
        QPointer<TfrmXSD> w = qobject_cast<TfrmXSD *>(OpenDocumentWindow(u"TfrmXSD"_s, nullptr));
        QVERIFY(w && tabOf(w));
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        w->dbdtBZ->setText(u"还没保存"_s);
        rec.clear();
        rec.answers = {MsgResult::Yes, MsgResult::Cancel};
        QVERIFY(!main->close());
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(rec.texts().at(0), u"你真的想退出Kalmor进销存管理软件吗？请确认"_s);
        QVERIFY(rec.texts().at(1).endsWith(u"尚未保存，是否保存？"_s));
        QVERIFY(main->isVisible());
        QVERIFY(w && w->state() == DocState::Insert);
        rec.clear();
        rec.answers = {MsgResult::Yes, MsgResult::No};
        QVERIFY(main->close());
        QCOMPARE(rec.texts().size(), 2);
        delete main;
        settle();
        QVERIFY(w.isNull());
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::Sale}), 0.0);
        SetMdiArea(area);
    }

    // A document window in edit state with nothing changed, or only looked at, goes unasked.
    void unchangedDocumentGoesUnasked()
    {
        MessageRecorder rec;
        auto *w = qobject_cast<TfrmXSD *>(OpenDocumentWindow(u"TfrmXSD"_s, nullptr));
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Insert);
        QVERIFY(!w->isModified());
        rec.clear();
        tabOf(w)->close();
        settle();
        QVERIFY(rec.records.isEmpty());
        QVERIFY(area->subWindowList().isEmpty());
    }

    // "退出" closes the window with its tab: no empty tab stays, and the window opens again as
    // one tab.
    void exitButtonTakesTheTab_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("单位") << u"TfrmDW"_s;
        QTest::newRow("进货单") << u"TfrmJHD"_s;
        QTest::newRow("进货单查询") << u"TfrmJHDCX"_s;
        QTest::newRow("库存汇总表") << u"TfrmKCHZ"_s;
    }
    void exitButtonTakesTheTab()
    {
        QFETCH(QString, cls);
        MessageRecorder rec;
        const auto open = [&cls] {
            return RegisteredKind(cls) == WindowKind::Document ? OpenDocumentWindow(cls, nullptr)
                                                                : OpenSingleInstance(cls, nullptr);
        };
        for (int round = 0; round < 2; ++round) {
            QWidget *w = open();
            QVERIFY(w);
            QCOMPARE(area->subWindowList().size(), 1);
            auto *exit = w->findChild<QPushButton *>(u"btnExit"_s);
            if (!exit)
                exit = w->findChild<QPushButton *>(u"btnTC"_s);
            QVERIFY(exit && exit->isEnabled());
            QTest::mouseClick(exit, Qt::LeftButton);
            settle();
            QVERIFY2(area->subWindowList().isEmpty(), qPrintable(cls));
        }
        // F5 and any other close from inside take the tab too.
        QWidget *w = open();
        w->close();
        settle();
        QVERIFY(area->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
