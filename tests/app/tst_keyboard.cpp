// The windows worked with the keyboard alone, as the operator does: Enter presses the button it
// has reached (login, password, master dialogs, 查询 of reports and lists) while it still moves
// from box to box; an emptied box stays empty; a goods cell holding a text that names no goods
// says so and keeps the line's goods; the boxes of add/edit dialogs are checked as they are left;
// document headers are tabbed through row by row; a new transfer starts in its first empty box,
// a master dialog in its first box; master lists search as the operator types.
#include "FrameFixture.h"

#include "admin/uXGKL.h"
#include "admin/uXTSZ.h"
#include "app/uLogin.h"
#include "core/access/Rights.h"
#include "core/db/Catalogue.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/DocLineGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// A key as the keyboard sends it: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *f = QApplication::focusWidget();
    QVERIFY2(f, "no widget has the focus");
    QTest::keyClick(f, key, mods);
}

QString focusName()
{
    const QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

// A dialog the window runs modally, shown as the operator sees it (modal, active) and handed
// to `drive`.
template <class D>
ModalRunner driveDialog(const std::function<void(D *)> &drive)
{
    return [drive](QDialog *d) {
        if (auto *dlg = qobject_cast<D *>(d)) {
            dlg->setWindowModality(Qt::ApplicationModal);
            dlg->show();
            // Active itself, not through the window it stands over (which qWaitForWindowActive
            // would accept).
            dlg->activateWindow();
            for (int i = 0; i < 200 && !dlg->isActiveWindow(); ++i)
                QTest::qWait(10);
            if (!dlg->isActiveWindow())
                qWarning("the dialog did not become active");
            drive(dlg);
            dlg->hide();
        }
        return d->result();
    };
}

// Where a header box stands in its window: rows compare by their middle, boxes of one row by
// their left edge.
struct Place {
    int row, x;
};
Place placeOf(const QWidget *w)
{
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return {r.center().y(), r.left()};
}

}  // namespace

class TestKeyboard : public QObject, FramedBooks {
    Q_OBJECT
    qint64 liMing = 0, wangFang = 0;

    static QRect cellRect(DataGrid *g, const QString &field)
    {
        return g->view()->visualRect(g->model()->index(0, g->columnIndex(field)));
    }

    static QString shots() { return qEnvironmentVariable("KALMOR_SHOTS"); }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
    }
    void init()
    {
        QVERIFY(openFramed());
        liMing = fx.insert(u"INSERT INTO ZY (ZYBH,ZYXM,ZJM,ZT) VALUES ('001','李明','LM',0)"_s);
        wangFang = fx.insert(u"INSERT INTO ZY (ZYBH,ZYXM,ZJM,ZT) VALUES ('002','王芳','WF',0)"_s);
    }
    void cleanup()
    {
        closeFramed();
        SetModalRunner({});
    }

    // 登录: the password, Enter to 确定, Enter again logs in.
    void enterLogsIn()
    {
        MessageRecorder rec;
        CurCZYID = 0;
        TfrmLogin dlg;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(focusName(), u"dtMM"_s);
        press(Qt::Key_Return);
        QCOMPARE(focusName(), u"btnQD"_s);
        press(Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CurCZYID, 1);
        QCOMPARE(rec.texts(), QStringList());
    }

    // 修改口令: three boxes with Enter between them, Enter on 确定 changes the password.
    void enterChangesThePassword()
    {
        MessageRecorder rec;
        TfrmXGKL dlg;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.dtYMM->setFocus();
        press(Qt::Key_Return);  // the old password is empty
        QCOMPARE(focusName(), u"dtXMM"_s);
        typeText(QApplication::focusWidget(), u"k9"_s);
        press(Qt::Key_Return);
        typeText(QApplication::focusWidget(), u"k9"_s);
        press(Qt::Key_Return);
        QCOMPARE(focusName(), u"btnQD"_s);
        QVERIFY(rec.texts().isEmpty());
        press(Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{u"密码修改成功！"_s});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // A master dialog opened by 新增 starts in its first box, the new code selected; Enter goes
    // from box to box and on to 确定, which saves; Enter on 退出 closes it.
    void enterSavesAMasterDialog()
    {
        MessageRecorder rec;
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmDW"_s, nullptr));
        QVERIFY(list);
        const double before = num(u"SELECT COUNT(*) FROM DW"_s);
        QString firstBox, selected, afterSave;
        bool closed = false;
        SetModalRunner(driveDialog<TfrmMasterZJ>([&](TfrmMasterZJ *d) {
            firstBox = focusName();
            if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                selected = e->selectedText();
            if (!shots().isEmpty())
                d->grab().save(shots() + u"/DW-dialog.png"_s);
            press(Qt::Key_Return);
            typeText(QApplication::focusWidget(), u"件"_s);
            for (int i = 0; i < 3 && focusName() != u"btnQD"_s; ++i)
                press(Qt::Key_Return);
            QCOMPARE(focusName(), u"btnQD"_s);
            if (!shots().isEmpty())
                d->grab().save(shots() + u"/DW-dialog-ok.png"_s);
            press(Qt::Key_Return);
            afterSave = focusName();  // continuous entry: the next row's name
            d->btnQX->setFocus();
            press(Qt::Key_Return);
            closed = !d->isVisible() || d->result() == QDialog::Rejected;
        }));
        list->btnAdd->click();
        SetModalRunner({});
        QCOMPARE(firstBox, u"dbdtDWBH"_s);
        QVERIFY(!selected.isEmpty());  // the new code, ready to be typed over
        QCOMPARE(afterSave, u"dbdtDWMC"_s);
        QVERIFY(closed);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DW"_s), before + 1);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DW WHERE DWMC=?"_s, {u"件"_s}), 1.0);
        QCOMPARE(rec.texts(), QStringList());
    }

    // Enter on 查询 runs the query: of a report window (a sale saved after it opened shows) and
    // of a list window (a warehouse added meanwhile shows).
    void enterOnQueryRunsIt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("销售单查询") << u"TfrmXSDCX"_s;
        QTest::newRow("仓库") << u"TfrmCK"_s;
    }
    void enterOnQueryRunsIt()
    {
        QFETCH(QString, window);
        MessageRecorder rec;
        QWidget *w = RegisteredKind(window) == WindowKind::Report
                         ? OpenReportWindow(window, nullptr, ReportArgs::CurrentMonth())
                         : OpenSingleInstance(window, nullptr);
        QVERIFY(w);
        DataGrid *g = w->findChild<DataGrid *>(u"cxGrid1DBTableView1"_s);
        const int before = g->model()->rows();
        if (window == u"TfrmXSDCX"_s) {
            fx.stockIn(fx.goodsA, 5, 10);
            fx.save(DJLB::Sale, {fx.line(fx.goodsA, 1, 20)}, false);
        } else {
            fx.insert(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00009','后仓','HC')"_s);
        }
        auto *query = w->findChild<QPushButton *>(u"btnCX"_s);
        query->setFocus();
        QVERIFY(query->hasFocus());
        press(Qt::Key_Return);
        QCOMPARE(g->model()->rows(), before + 1);
        QVERIFY(query->hasFocus());  // pressed, not passed on
        QCOMPARE(rec.texts(), QStringList());
    }

    // Enter on a check box goes on to the next box without ticking it; Enter in a list's
    // read-only grid leaves the keyboard there (it does not jump to the window's first box).
    void enterPassesCheckBoxesAndGrids()
    {
        MessageRecorder rec;
        {
            TfrmXTSZ settings;
            settings.show();
            settings.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&settings));
            settings.chJHP->setFocus();
            const bool ticked = settings.chJHP->isChecked();
            press(Qt::Key_Return);
            QCOMPARE(settings.chJHP->isChecked(), ticked);
            QCOMPARE(focusName(), u"chXSP"_s);
            if (!shots().isEmpty())
                settings.grab().save(shots() + u"/XTSZ.png"_s);
        }
        frame->activate();
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmCK"_s, nullptr));
        QWidget *grid = list->cxGrid1DBTableView1->view();
        grid->setFocus();
        press(Qt::Key_Return);
        QVERIFY(grid->hasFocus());
    }

    // 经办人 holding 王芳 emptied (Ctrl+A, Backspace) and left with Tab stays empty: its list
    // highlights no row to take. A typed part of a name (no code, name or mnemonic code of one
    // row) is no choice either: Tab takes nothing and the box says so.
    void emptiedBoxStaysEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("emptied") << QString() << QStringList();
        QTest::newRow("part of a name") << u"王"_s << QStringList{u"经办人[王]不存在"_s};
        QTest::newRow("a mnemonic code") << u"wf"_s << QStringList();
    }
    void emptiedBoxStaysEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        LookupEdit *b = w->cbbJBRID;
        b->setValue(wangFang);
        b->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        QVERIFY(b->value().isNull());
        QVERIFY(b->isPopupVisible());
        QVERIFY(!b->popupView()->currentIndex().isValid() || !typed.isEmpty());
        typeText(b, typed);
        press(Qt::Key_Tab);
        settle();
        QCOMPARE(rec.texts(), said);
        if (typed == u"wf"_s) {
            QCOMPARE(b->value().toLongLong(), wangFang);
            return;
        }
        QVERIFY(b->value().isNull());
        QCOMPARE(b->text(), typed);
        QCOMPARE(b->hasFocus(), !said.isEmpty());  // refused: back in the box
    }

    // A report's goods filter emptied stays empty: the query lists every goods.
    void emptiedFilterQueriesEverything()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 5, 10);
        fx.stockIn(fx.goodsB, 5, 10);
        ReportArgs args = ReportArgs::CurrentMonth();
        args.iHPID = int(fx.goodsB);
        auto *w = qobject_cast<ReportWindow *>(OpenReportWindow(u"TfrmJHDMX"_s, nullptr, args));
        QVERIFY(w && w->cbbHPID);
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), 1);
        w->cbbHPID->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        press(Qt::Key_Tab);
        settle();
        QVERIFY(w->cbbHPID->value().isNull());
        QVERIFY(w->cbbHPID->text().isEmpty());
        w->btnCX->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), 2);
        QCOMPARE(rec.texts(), QStringList());
    }

    // A line's goods cell holding "fb" (no goods' code, name or mnemonic code, no barcode),
    // left by a click on the quantity, by Tab or by Enter: "货品[fb]不存在", the cell keeps the
    // keyboard with the text, the line keeps 电钻; 保存 says the same and writes nothing; what
    // is typed next goes into the cell.
    void unmatchedGoodsTextKeepsTheLine_data()
    {
        QTest::addColumn<QString>("leftBy");
        QTest::newRow("click on 数量") << u"click"_s;
        QTest::newRow("Tab") << u"tab"_s;
        QTest::newRow("Enter") << u"enter"_s;
    }
    void unmatchedGoodsTextKeepsTheLine()
    {
        QFETCH(QString, leftBy);
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        typeBox(w->cbbDWID, u"华南商贸"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        DataGrid *g = lineOfA(w);
        typeCell(g, 0, u"SL"_s, u"2"_s);
        GridView *v = g->view();
        const QModelIndex goods = g->model()->index(0, g->columnIndex(u"cxGrid1DBTableView1HPBH"_s));
        v->setCurrentIndex(goods);
        v->edit(goods);
        QWidget *ed = v->activeEditor();
        QVERIFY(ed);
        ed->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(ed, u"fb"_s);
        if (leftBy == u"click"_s)
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellRect(g, u"SL"_s).center());
        else
            press(leftBy == u"tab"_s ? Qt::Key_Tab : Qt::Key_Return);
        settle();
        QCOMPARE(rec.texts(), QStringList{u"货品[fb]不存在"_s});
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), fx.goodsA);
        QCOMPARE(v->activeEditor(), ed);
        QVERIFY(ed->hasFocus());
        QCOMPARE(v->currentIndex(), goods);
        QCOMPARE(qobject_cast<QLineEdit *>(ed)->text(), u"fb"_s);
        if (!shots().isEmpty())
            w->grab().save(shots() + u"/XSD-unmatched-goods.png"_s);

        rec.clear();
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{u"货品[fb]不存在"_s});
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), fx.goodsA);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::Sale}), 0.0);

        // Typed over with a real code, the line takes that goods and goes on.
        rec.clear();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(QApplication::focusWidget(), u"B001"_s);
        press(Qt::Key_Tab);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), fx.goodsB);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
    }

    // "zzz" in a new line's goods cell with Tab: said so, the cell keeps the keyboard and the
    // line stays without goods.
    void unmatchedGoodsTextOnANewLine()
    {
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        DataGrid *g = w->lines->grid();
        GridView *v = g->view();
        g->appendRow();
        QVERIFY(v->isEditing());
        QWidget *ed = v->activeEditor();
        ed->setFocus();
        typeText(ed, u"zzz"_s);
        press(Qt::Key_Tab);
        settle();
        QCOMPARE(rec.texts(), QStringList{u"货品[zzz]不存在"_s});
        QVERIFY(ed->hasFocus());
        QCOMPARE(v->activeEditor(), ed);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), 0);
    }

    // Boxes of add/edit dialogs are checked as they are left, though the dialog is modal:
    // 职员's 入职日期 "2026-13-45" + Tab, 客户's 地区 "xyz" + Escape + Tab, each in its own
    // words with the focus back; 确定 asks the region again rather than calling it empty.
    void dialogBoxesCheckedWhenLeft_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("职员 入职日期") << u"TfrmZY"_s << u"dbdtRZRQ"_s << u"2026-13-45"_s
                                   << u"入职日期[2026-13-45]不是有效的日期,请按yyyy-mm-dd录入"_s;
        QTest::newRow("客户 地区") << u"TfrmKH"_s << u"cbbDQID"_s << u"xyz"_s << u"地区[xyz]不存在"_s;
    }
    void dialogBoxesCheckedWhenLeft()
    {
        QFETCH(QString, list);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        MessageRecorder rec;
        auto *w = qobject_cast<TfrmMasterList *>(OpenSingleInstance(list, nullptr));
        QVERIFY(w);
        const double rows = num(u"SELECT COUNT(*) FROM ZY"_s) + num(u"SELECT COUNT(*) FROM WLDW"_s);
        QStringList whenLeft, atSave;
        bool backInBox = false;
        SetModalRunner(driveDialog<TfrmMasterZJ>([&](TfrmMasterZJ *d) {
            auto *b = d->findChild<QLineEdit *>(box);
            QVERIFY(b);
            b->setFocus();
            press(Qt::Key_A, Qt::ControlModifier);  // over the root region a new partner starts in
            typeText(b, typed);
            if (qobject_cast<LookupEdit *>(b))
                press(Qt::Key_Escape);  // the list closes, the dialog stays
            QVERIFY(d->isVisible());
            press(Qt::Key_Tab);
            settle();
            whenLeft = rec.texts();
            backInBox = b->hasFocus();
            if (!shots().isEmpty())
                d->grab().save(shots() + u"/"_s + list.mid(4) + u"-dialog.png"_s);
            rec.clear();
            QTest::mouseClick(d->btnQD, Qt::LeftButton);
            atSave = rec.texts();
            d->reject();
        }));
        w->btnAdd->click();
        SetModalRunner({});
        QCOMPARE(whenLeft, QStringList{said});
        QVERIFY(backInBox);
        QCOMPARE(atSave.value(0), said);
        QCOMPARE(num(u"SELECT COUNT(*) FROM ZY"_s) + num(u"SELECT COUNT(*) FROM WLDW"_s), rows);
    }

    // Every document header is tabbed through as it is read, row by row, left to right, and
    // no shown box is passed over.
    void headersTabRowByRow()
    {
        MessageRecorder rec;
        const QStringList names = {u"dbdtDJBH"_s, u"dbdtDJRQ"_s, u"cbbDWID"_s, u"cbbCKID"_s, u"cbbCKID2"_s,
                                   u"cbbJBRID"_s, u"cbbBMID"_s, u"dbdtJZRQ"_s, u"dbdtJHRQ"_s, u"dbdtBZ"_s};
        int kinds = 0;
        for (const NavButton &nb : NavButtons()) {
            if (nb.mode != OpenMode::NewDocument)
                continue;
            DocumentWindow *w = newDocument(nb.window);
            QVERIFY2(w, qPrintable(nb.window));
            QStringList shown;
            for (const QString &n : names)
                if (auto *b = w->findChild<QWidget *>(n); b && b->isVisible())
                    shown << n;
            w->dbdtDJBH->setFocus();
            QStringList visited{focusName()};
            Place at = placeOf(w->dbdtDJBH);
            for (int i = 1; i < shown.size(); ++i) {
                press(Qt::Key_Tab);
                settle();
                QWidget *f = QApplication::focusWidget();
                QVERIFY2(f && names.contains(f->objectName()),
                         qPrintable(nb.caption + u" after "_s + visited.join(u',')));
                const Place next = placeOf(f);
                const int rowGap = f->height() / 2;
                const bool sameRow = qAbs(next.row - at.row) < rowGap;
                QVERIFY2((sameRow && next.x > at.x) || next.row > at.row + rowGap,
                         qPrintable(nb.caption + u": "_s + visited.join(u',') + u" then "_s + f->objectName()));
                visited << f->objectName();
                at = next;
            }
            QCOMPARE(visited, shown);
            if (nb.window == u"TfrmJDD"_s && !shots().isEmpty())
                w->grab().save(shots() + u"/JDD-header.png"_s);
            CloseWindow(w);
            settle();
            ++kinds;
        }
        QVERIFY(kinds > 15);
        QCOMPARE(rec.texts(), QStringList());
    }

    // A transfer opens with the number untouched: 新增 leaves the keyboard in 发货仓库, the first
    // box to fill, so the first key typed cannot overwrite the number.
    void newTransferStartsInItsFirstBox()
    {
        MessageRecorder rec;
        auto *w = qobject_cast<DocumentWindow *>(OpenDocumentWindow(u"TfrmDBD"_s, nullptr));
        QVERIFY(w);
        settle();
        QVERIFY(!w->dbdtDJBH->hasFocus());
        w->btnAdd->setFocus();
        press(Qt::Key_Return);
        const QString number = w->dbdtDJBH->text();
        QVERIFY(!number.isEmpty());
        QCOMPARE(focusName(), u"cbbCKID"_s);
        typeText(QApplication::focusWidget(), u"zc"_s);
        QCOMPARE(w->dbdtDJBH->text(), number);
        if (!shots().isEmpty())
            w->grab().save(shots() + u"/DBD-new.png"_s);
    }

    // The lists search as the operator types, without 查询: 仓库 by mnemonic code, 单位 by
    // name, the warehouse picker by code; both lists show the mnemonic code they search in (the
    // warehouses' list under its own caption "拼音简码").
    void listsSearchAsTyped_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("zjmCaption");
        QTest::newRow("仓库") << u"TfrmCK"_s << u"dtZJM"_s << u"dq"_s << u"拼音简码"_s;
        QTest::newRow("单位") << u"TfrmDW"_s << u"dtDWMC"_s << u"卷"_s << u"助记码"_s;
        QTest::newRow("选择仓库") << u"TfrmCKXZ"_s << u"dtCKBH"_s << u"00007"_s << u"助记码"_s;
    }
    void listsSearchAsTyped()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, zjmCaption);
        MessageRecorder rec;
        fx.insert(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00007','东区仓库','DQCK')"_s);
        fx.insert(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00008','西区仓库','XQCK')"_s);
        fx.insert(u"INSERT INTO DW (DWBH,DWMC,ZJM) VALUES ('09','卷','J')"_s);
        std::unique_ptr<QWidget> picker;
        QWidget *w = nullptr;
        if (window.endsWith(u"XZ"_s)) {
            picker.reset(CreateRegisteredWindow(window, nullptr));
            auto *xz = qobject_cast<TfrmMasterXZ *>(picker.get());
            QVERIFY(xz);
            xz->btnCX->click();
            xz->show();
            w = xz;
        } else {
            w = OpenSingleInstance(window, nullptr);
        }
        QVERIFY(w);
        DataGrid *g = w->findChild<DataGrid *>(u"cxGrid1DBTableView1"_s);
        const int all = g->model()->rows();
        QVERIFY(all > 1);
        int zjm = -1;
        for (int c = 0; c < g->model()->columns().size(); ++c)
            if (g->model()->columns().at(c).field == u"ZJM"_s)
                zjm = c;
        QVERIFY(zjm >= 0 && g->isColumnVisible(zjm));
        QCOMPARE(g->model()->columns().at(zjm).caption, zjmCaption);
        auto *b = w->findChild<QLineEdit *>(box);
        QVERIFY(b);
        b->setFocus();
        typeText(b, typed);
        QTRY_COMPARE(g->model()->rows(), 1);
        QVERIFY(b->hasFocus());
        if (!shots().isEmpty())
            w->grab().save(shots() + u"/"_s + window.mid(4) + u"-search.png"_s);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        QTRY_COMPARE(g->model()->rows(), all);
        QCOMPARE(rec.texts(), QStringList());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
