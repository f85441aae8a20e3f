// What the keyboard may and may not do, told on one window each: questions before deleting
// answer 取消 to Enter; a grid is left by Tab from its empty new line, by Shift+Tab before its
// first cell and by Ctrl+Tab from anywhere, while Ctrl+Tab no longer switches the frame's windows
// (Ctrl+F6 does); a new line left empty is not saved and blocks nothing; a refusal names its
// line; the buttons' keys press them; the navigation gets the keyboard back on the button that
// opened a window; the goods dialog's units grid starts unscrolled; a short name follows a
// corrected name; master dialogs are wide enough for their title.
#include "FrameFixture.h"

#include "admin/RegisterAdmin.h"
#include "app/uDH.h"
#include "masterdata/uHPZJ.h"
#include "masterdata/GoodsUnitsGrid.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocStates.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterList.h"
#include "ui/uMasterZJ.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

bool within(const QWidget *outer)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == outer || outer->isAncestorOf(f));
}

QString shots() { return qEnvironmentVariable("KALMOR_SHOTS"); }

}  // namespace

class TestKeyboardSafety : public QObject, FramedBooks {
    Q_OBJECT

    // A new receipt of 华东五金 into 总仓, the keyboard in its header's last box.
    DocumentWindow *newReceipt()
    {
        DocumentWindow *w = newDocument(u"TfrmJHD"_s);
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        frame->activate();
        w->dbdtBZ->setFocus(Qt::TabFocusReason);
        return w;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
        RegisterAdminWindows();
    }
    void init() { QVERIFY(openFramed()); }
    void cleanup()
    {
        SetModalRunner({});
        closeFramed();
    }

    // 删除 of a saved receipt and of a warehouse asks with 取消 under Enter: answered as Enter
    // answers, nothing goes; 确定 chosen, it goes.
    void deleteQuestionsDefaultToCancel_data()
    {
        QTest::addColumn<bool>("document");
        QTest::newRow("进货单") << true;
        QTest::newRow("仓库") << false;
    }
    void deleteQuestionsDefaultToCancel()
    {
        QFETCH(bool, document);
        MessageRecorder rec;
        rec.answerAsEnter = true;
        QPushButton *del = nullptr;
        std::function<double()> count;
        if (document) {
            DocumentWindow *w = newReceipt();
            typeLines(w->lines->grid(), {{u"A001"_s, u"2"_s, u"10"_s}});
            QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
            del = w->btnDelete;
            count = [] { return num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::PurchaseReceipt}); };
        } else {
            fx.insert(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00009','后仓','HC')"_s);
            auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmCK"_s, nullptr));
            QVERIFY(list);
            list->cxGrid1DBTableView1->locate(u"CKBH"_s, u"00009"_s);
            del = list->btnDel;
            count = [] { return num(u"SELECT COUNT(*) FROM CK"_s); };
        }
        const double before = count();
        rec.clear();
        del->click();
        QCOMPARE(rec.texts(), QStringList{u"确实删除该数据？"_s});
        QCOMPARE(rec.records.first().dflt, MsgDefault::Refuse);
        QCOMPARE(count(), before);
        rec.answers << MsgResult::Ok;
        del->click();
        QCOMPARE(count(), before - 1);
    }

    // The box itself opens with the keyboard on its default: 取消 for a destructive question,
    // 确定 for a plain one.
    void messageBoxOpensOnItsDefault()
    {
        auto refused = MakeMessageBox(nullptr, u"确实删除该数据？"_s, u"删除"_s, MsgIcon::Question, MsgButtons::OkCancel,
                                      MsgDefault::Refuse);
        QCOMPARE(refused->defaultButton(), refused->button(QMessageBox::Cancel));
        auto no = MakeMessageBox(nullptr, u"恢复？"_s, u"数据恢复"_s, MsgIcon::Question, MsgButtons::YesNo,
                                 MsgDefault::Refuse);
        QCOMPARE(no->defaultButton(), no->button(QMessageBox::No));
        auto plain = MakeMessageBox(nullptr, u"退出？"_s, u"退出系统"_s, MsgIcon::Question, MsgButtons::YesNo);
        QCOMPARE(plain->defaultButton(), plain->button(QMessageBox::Yes));
    }

    // Tab into the lines opens the new line's goods cell; typed, the line goes on cell by cell
    // and past its last cell to the next new line; Tab there, nothing typed, leaves the grid for
    // the money rows; Shift+Tab before the first cell goes back to the header; Ctrl+Tab leaves
    // from the middle of a line; Down on the last line adds none. The line left empty is no line.
    void linesAreLeftByKeys()
    {
        MessageRecorder rec;
        DocumentWindow *w = newReceipt();
        DataGrid *g = w->lines->grid();
        GridView *v = g->view();
        pressKey(Qt::Key_Tab);
        QVERIFY(within(g));
        QVERIFY(v->isEditing());
        QVERIFY(g->model()->isAppendRow(v->currentIndex().row()));
        typeText(QApplication::focusWidget(), u"A001"_s);
        pressKey(Qt::Key_Tab);
        QCOMPARE(g->model()->rows(), 1);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), fx.goodsA);
        // On through the line's cells to the new line below it.
        for (int i = 0; i < 30 && !g->model()->isAppendRow(v->currentIndex().row()); ++i)
            pressKey(Qt::Key_Tab);
        QVERIFY(g->model()->isAppendRow(v->currentIndex().row()));
        QVERIFY(within(g));
        pressKey(Qt::Key_Tab);
        QVERIFY2(within(w->moneyRows->grid()), qPrintable(focusedName()));
        QCOMPARE(g->model()->rows(), 1);

        // Back: Shift+Tab from the money rows into the lines, then before the first cell out.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(within(g));
        for (int i = 0; i < 40 && within(g); ++i)
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), u"dbdtBZ"_s);

        // Ctrl+Tab from a cell in the middle of the line, and Ctrl+Shift+Tab back out.
        g->setFocus(Qt::TabFocusReason);
        QVERIFY(v->isEditing());
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY2(within(w->moneyRows->grid()), qPrintable(focusedName()));
        g->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focusedName(), u"dbdtBZ"_s);

        // Down on the last line goes to the new line, which stays no line.
        v->setFocus();
        v->setCurrentIndex(g->model()->index(0, g->columnIndex(u"SL"_s)));
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Down);
        QCOMPARE(g->model()->rows(), 1);

        // A quantity, and an empty line appended after it (as a click on the new line may): the
        // save takes the one line and says nothing of the other.
        typeCell(g, 0, u"SL"_s, u"2"_s);
        g->appendRow();
        QCOMPARE(g->model()->rows(), 2);
        if (!shots().isEmpty())
            w->grab().save(shots() + u"/JHD-lines-keys.png"_s);
        rec.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->state(), DocState::Browse);
        QCOMPARE(w->document().lines.size(), 1);
    }

    // A line without its quantity is named by its number, and the cursor stands in its cell.
    void refusalNamesTheLine()
    {
        MessageRecorder rec;
        DocumentWindow *w = newReceipt();
        typeLines(w->lines->grid(), {{u"A001"_s, u"2"_s, u"10"_s}, {u"B001"_s, {}, u"3"_s}});
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{u"第2行：数量不能为空值!"_s});
        DataGrid *g = w->lines->grid();
        QCOMPARE(g->currentRow(), 1);
        QCOMPARE(g->model()->columns().at(g->view()->currentIndex().column()).field, u"SL"_s);
    }

    // Ctrl+Tab in a grid is the grid's way out, not the frame's window switch; Ctrl+F6 and
    // Ctrl+Shift+F6 go from tab to tab.
    void ctrlTabStaysInTheWindow()
    {
        MessageRecorder rec;
        QWidget *list = OpenSingleInstance(u"TfrmCK"_s, nullptr);
        DocumentWindow *w = newReceipt();
        QMdiSubWindow *tab = area->activeSubWindow();
        QCOMPARE(tab->widget(), static_cast<QWidget *>(w));
        w->lines->grid()->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(area->activeSubWindow(), tab);
        QVERIFY(within(w));
        pressKey(Qt::Key_F6, Qt::ControlModifier);
        QVERIFY(area->activeSubWindow() != tab);
        pressKey(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(area->activeSubWindow(), tab);
        Q_UNUSED(list);
    }

    // The keys on the tooltips press their buttons: Ctrl+N 新增, Ctrl+S 保存, F2 修改; in a
    // list Ctrl+N opens the dialog and Delete asks the question.
    void keysPressTheirButtons()
    {
        MessageRecorder rec;
        auto *w = qobject_cast<DocumentWindow *>(OpenDocumentWindow(u"TfrmJHD"_s, nullptr));
        QVERIFY(w);
        QCOMPARE(w->btnSave->toolTip(), u"保存 (Ctrl+S)"_s);
        QCOMPARE(focusedName(), u"btnAdd"_s);  // opened, the keyboard waits on 新增
        pressKey(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(focusedName(), u"cbbDWID"_s);
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        typeLines(w->lines->grid(), {{u"A001"_s, u"1"_s, u"5"_s}});
        frame->activate();
        w->dbdtBZ->setFocus();
        pressKey(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w->state(), DocState::Browse);
        QCOMPARE(focusedName(), u"btnAdd"_s);
        if (!shots().isEmpty())
            w->grab().save(shots() + u"/JHD-after-save.png"_s);
        pressKey(Qt::Key_F2);
        QCOMPARE(w->state(), DocState::Edit);
        QVERIFY(within(w));
        QVERIFY(QApplication::focusWidget() != w->btnEdit);
        QCOMPARE(rec.texts(), QStringList());

        fx.insert(u"INSERT INTO DW (DWBH,DWMC,ZJM) VALUES ('09','件','J')"_s);
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmDW"_s, nullptr));
        QVERIFY(list);
        QVERIFY(list->cxGrid1DBTableView1->locate(u"DWBH"_s, u"09"_s));
        QVERIFY(within(list->cxGrid1DBTableView1));
        if (!shots().isEmpty())
            list->grab().save(shots() + u"/DW-list.png"_s);
        bool asked = false;
        SetModalRunner([&](QDialog *d) {
            asked = qobject_cast<TfrmMasterZJ *>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        pressKey(Qt::Key_N, Qt::ControlModifier);
        SetModalRunner({});
        QVERIFY(asked);
        frame->activate();
        QVERIFY(within(list->cxGrid1DBTableView1));
        rec.answerAsEnter = true;
        pressKey(Qt::Key_Delete);
        QCOMPARE(rec.texts(), QStringList{u"确实删除该数据？"_s});
        // F5 closes the list after all that.
        pressKey(Qt::Key_F5);
        QVERIFY(!FindOpenWindow(u"TfrmDW"_s));
    }

    // Back on the navigation, the keyboard is on the button that opened the window just closed,
    // a list closed by F5 and a dialog left with Escape alike: Enter opens the same again.
    void navigationGivesTheKeyboardBack()
    {
        MessageRecorder rec;
        auto *dh = new TfrmDH;
        ShowAsMdiChild(dh);
        settle();
        QVERIFY(within(dh));
        QPushButton *ck = dh->button(u"仓库"_s);
        dh->cxPageControl1->setCurrentIndex(5);
        ck->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        QWidget *list = FindOpenWindow(u"TfrmCK"_s);
        QVERIFY(list);
        QVERIFY2(within(list), qPrintable(focusedName()));
        pressKey(Qt::Key_F5);
        QVERIFY(!FindOpenWindow(u"TfrmCK"_s));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ck));

        QPushButton *jhd = dh->button(u"进货单"_s);
        dh->cxPageControl1->setCurrentIndex(0);
        jhd->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        QVERIFY(within(area->activeSubWindow()->widget()));
        pressKey(Qt::Key_F5);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(jhd));
        // Once more with Enter: the same window opens again.
        pressKey(Qt::Key_Return);
        QVERIFY(qobject_cast<DocumentWindow *>(area->activeSubWindow()->widget()));
        pressKey(Qt::Key_F5);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(jhd));

        // A dialog (系统设置) left with Escape: the keyboard is back on its button.
        QPushButton *xtsz = dh->button(u"系统设置"_s);
        dh->cxPageControl1->setCurrentIndex(7);
        xtsz->setFocus(Qt::TabFocusReason);
        bool shown = false;
        SetModalRunner([&](QDialog *d) {
            shown = true;
            return int(QDialog::Rejected);
        });
        pressKey(Qt::Key_Return);
        SetModalRunner({});
        QVERIFY(shown);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(xtsz));
    }

    // The goods dialog: the units grid, scrolled to its right while one item was typed, starts
    // at its left edge for the next one; Tab from its last cell goes on to 确定.
    void unitsGridStartsUnscrolled()
    {
        MessageRecorder rec;
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmHP"_s, nullptr));
        QVERIFY(list);
        int scrolledBack = -1;
        QString afterLast;
        bool scrolled = false;
        SetModalRunner([&](QDialog *d) -> int {
            auto *dlg = qobject_cast<TfrmHPZJ *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->resize(500, dlg->height());
            showActive(dlg);
            GridView *v = dlg->cxGrid1->view();
            v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
            scrolled = v->horizontalScrollBar()->value() > 0;
            dlg->BeginInsert();
            scrolledBack = v->horizontalScrollBar()->value();
            // From the last cell of the last row, Tab leaves the grid.
            GridModel *m = dlg->cxGrid1->model();
            const int lastColumn = v->horizontalHeader()->logicalIndex(v->horizontalHeader()->count() - 1);
            const QModelIndex last = m->index(2, lastColumn);
            v->setCurrentIndex(last);
            v->edit(last);
            pressKey(Qt::Key_Tab);
            afterLast = focusedName();
            dlg->reject();
            return dlg->result();
        });
        list->btnAdd->click();
        SetModalRunner({});
        QVERIFY(scrolled);
        QCOMPARE(scrolledBack, 0);
        QCOMPARE(afterLast, u"btnQD"_s);
    }

    // A short name the name filled in follows a corrected name; one typed by hand stays. The
    // dialog is as wide as its title on the title bar.
    void shortNameFollowsACorrectedName()
    {
        MessageRecorder rec;
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmKH"_s, nullptr));
        QVERIFY(list);
        QStringList shortNames;
        int width = 0, titleWidth = 0;
        SetModalRunner([&](QDialog *d) -> int {
            auto *dlg = qobject_cast<TfrmMasterZJ *>(d);
            showActive(dlg);
            width = dlg->width();
            titleWidth = TitleBarWidth(dlg->windowTitle());
            auto *name = qobject_cast<QLineEdit *>(dlg->editor(u"DWMC"_s));
            auto *jc = qobject_cast<QLineEdit *>(dlg->editor(u"JC"_s));
            const auto typeName = [&](const QString &text) {
                name->setFocus(Qt::TabFocusReason);
                name->selectAll();
                typeText(name, text);
                jc->setFocus(Qt::TabFocusReason);
                shortNames << jc->text();
            };
            typeName(u"华北五金交电有限公司"_s);
            typeName(u"华中五金交电有限公司"_s);
            jc->setText(u"华中五金"_s);
            typeName(u"华中五金交电总公司"_s);
            dlg->reject();
            return dlg->result();
        });
        list->btnAdd->click();
        SetModalRunner({});
        QCOMPARE(shortNames, (QStringList{u"华北五金交电有限"_s, u"华中五金交电有限"_s, u"华中五金"_s}));
        QVERIFY2(width >= titleWidth, qPrintable(u"%1 < %2"_s.arg(width).arg(titleWidth)));
    }
};

QTEST_MAIN(TestKeyboardSafety)
#include "tst_keyboardsafety.moc"
