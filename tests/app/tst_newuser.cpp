// What a new user stumbles on in the windows: lookup boxes that say when a typed name names
// nothing, drop-downs that show and find what they offer (subjects by name and mnemonic code,
// warehouses by mnemonic code, the unit cell's arrow), balances read again when a window comes
// back to the front, search buttons captioned as each window writes them, and toolbars that fit
// a screen 1024 pixels wide.
#include "FrameFixture.h"

#include "sales/uXSD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocStates.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/ReportFilterPanel.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// The captions and the rows of an open drop-down, as the user reads them.
QStringList dropCaptions(LookupEdit *box)
{
    QStringList out;
    QAbstractItemModel *m = box->popupView()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!box->popupView()->isColumnHidden(c))
            out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList dropRow(LookupEdit *box, int row)
{
    QStringList out;
    QAbstractItemModel *m = box->popupView()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!box->popupView()->isColumnHidden(c))
            out << m->index(row, c).data().toString();
    return out;
}

// Opens the editor of a cell and types into it, leaving the editor open.
LookupEdit *typeIntoCell(DataGrid *g, int row, const QString &column, const QString &text)
{
    GridView *v = g->view();
    const QModelIndex idx = g->model()->index(row, g->columnIndex(column));
    v->setCurrentIndex(idx);
    v->edit(idx);
    auto *box = qobject_cast<LookupEdit *>(v->activeEditor());
    if (box && !text.isEmpty())
        typeText(box, text);
    return box;
}

}  // namespace

class TestNewUser : public QObject, FramedBooks {
    Q_OBJECT

    TfrmXSD *newSale()
    {
        auto *w = qobject_cast<TfrmXSD *>(OpenDocumentWindow(u"TfrmXSD"_s, nullptr));
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        return w;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
    }
    void init() { QVERIFY(openFramed()); }
    void cleanup() { closeFramed(); }

    // A name typed into a lookup box that names nothing is said so when the box is left, and
    // again (not as an empty field) when the document is saved or the list queried.
    void unmatchedNameRefused()
    {
        MessageRecorder rec;
        TfrmXSD *w = newSale();
        typeBox(w->cbbJBRID, u"张三"_s);
        frame->activate();  // the offscreen platform hands the activation to the list shown meanwhile
        QVERIFY(w->cbbJBRID->hasFocus() && w->cbbJBRID->value().isNull());
        w->dbdtBZ->setFocus(Qt::TabFocusReason);
        settle();
        QCOMPARE(rec.texts(), QStringList{u"经办人[张三]不存在"_s});
        QVERIFY2(w->cbbJBRID->hasFocus(), QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName() + u" in "_s + QApplication::focusWidget()->window()->objectName()) : "none");
        QCOMPARE(w->cbbJBRID->selectedText(), u"张三"_s);

        rec.clear();
        typeBox(w->cbbDWID, u"无名商行"_s);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts().value(0), u"客户[无名商行]不存在"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::Sale}), 0.0);

        // An emptied box or a chosen name says nothing.
        rec.clear();
        typeBox(w->cbbJBRID, QString());
        typeBox(w->cbbDWID, u"华南商贸"_s);
        frame->activate();
        w->dbdtBZ->setFocus(Qt::TabFocusReason);
        settle();
        QVERIFY(rec.texts().isEmpty());

        auto *list = qobject_cast<ReportWindow *>(OpenSingleInstance(u"TfrmXSDCX"_s, nullptr));
        typeBox(list->cbbJBRID, u"李四"_s);
        rec.clear();
        QVERIFY(!list->btnCXClick());
        QCOMPARE(rec.texts(), QStringList{u"经办人[李四]不存在"_s});
    }

    // The money rows' 科目编号: code and name under their captions, found by name or mnemonic
    // code, the two subjects of code 00001 told apart.
    void subjectDropDownFindsByMnemonic()
    {
        MessageRecorder rec;
        TfrmXSD *w = newSale();
        DataGrid *g = w->moneyRows->grid();
        g->appendRow();
        LookupEdit *box = typeIntoCell(g, 0, u"cxGrid2DBTableView1KMBH"_s, u"xj"_s);
        QVERIFY(box && box->isPopupVisible());
        QCOMPARE(dropCaptions(box), (QStringList{u"科目编号"_s, u"科目名称"_s, u"助记码"_s}));
        QCOMPARE(box->filteredRows().size(), 1);
        QCOMPARE(dropRow(box, 0), (QStringList{u"00001"_s, u"现金"_s, u"XJ"_s}));
        QTest::keyClick(box->popupView()->parentWidget(), Qt::Key_Return);
        QCOMPARE(g->model()->value(0, u"KMID"_s).toLongLong(), 1);
        if (g->view()->isEditing())
            QTest::keyClick(g->view()->activeEditor(), Qt::Key_Escape);
        // By name, in the name column.
        box = typeIntoCell(g, 0, u"cxGrid2DBTableView1KMMC"_s, u"银行"_s);
        QVERIFY(box && box->isPopupVisible());
        QCOMPARE(dropRow(box, 0).value(1), u"银行存款"_s);
        QTest::keyClick(box->popupView()->parentWidget(), Qt::Key_Escape);
    }

    // Warehouses are found by their mnemonic code, in the header, in a line and in a report; the
    // unit cell has its drop-down arrow.
    void warehouseByMnemonicAndUnitArrow()
    {
        MessageRecorder rec;
        TfrmXSD *w = newSale();
        w->cbbCKID->setFocus();
        w->cbbCKID->clear();
        typeText(w->cbbCKID, u"zc"_s);
        QCOMPARE(w->cbbCKID->filteredRows().size(), 1);
        QCOMPARE(dropRow(w->cbbCKID, 0).value(1), u"总仓"_s);
        w->cbbCKID->hidePopup();

        DataGrid *g = w->lines->grid();
        g->appendRow();
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        LookupEdit *cell = typeIntoCell(g, 0, u"CKID"_s, u"zc"_s);
        QVERIFY(cell && cell->isPopupVisible());
        QCOMPARE(cell->filteredRows().size(), 1);
        QTest::keyClick(cell->popupView()->parentWidget(), Qt::Key_Escape);
        QTest::keyClick(cell, Qt::Key_Escape);

        LookupEdit *unit = typeIntoCell(g, 0, u"DWID"_s, QString());
        QVERIFY(unit);
        auto *arrow = unit->findChild<QAction *>(u"actDrop"_s);
        QVERIFY(arrow && arrow->isVisible());
        arrow->trigger();
        QVERIFY(unit->isPopupVisible());
        QCOMPARE(unit->popupView()->model()->rowCount(), 2);  // 个 and 箱
        unit->hidePopup();
        QTest::keyClick(unit, Qt::Key_Escape);

        auto *stock = qobject_cast<ReportWindow *>(OpenSingleInstance(u"TfrmKCCX"_s, nullptr));
        stock->cbbCKID->setFocus();
        typeText(stock->cbbCKID, u"ZC"_s);
        QCOMPARE(stock->cbbCKID->filteredRows().size(), 1);
        stock->cbbCKID->hidePopup();
    }

    // The receivable beside the customer is read again whenever the window comes to the front.
    void balanceReadAgainWhenActivated()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 4, 20)}, true);
        auto *w = qobject_cast<TfrmXSD *>(OpenDocumentWindow(u"TfrmXSD"_s, nullptr, sale.header.DJBH));
        QCOMPARE(w->lblYSYF->text(), u"80"_s);
        OpenSingleInstance(u"TfrmXSDCX"_s, nullptr);  // another window in front
        Document ret = makeDoc(DJLB::SalesReturn, fx.customer, {fx.line(fx.goodsA, 1, 20, 1, 0, sale.lines.at(0).ID)}, {},
                               u"应收"_s);
        ret.header.CKID = 1;
        QVERIFY(saveNew(ret, true) > 0);  // audited elsewhere
        QCOMPARE(fx.receivable(), 60.0);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        settle();
        QCOMPARE(w->lblYSYF->text(), u"60"_s);
    }

    // "查询(&Q)" where the window writes it so, "查询&Q" in the other reports.
    void searchButtonCaptions_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");
        for (const char *c : {"TfrmKCCX", "TfrmKCZCBJCX", "TfrmKCFCBJCX", "TfrmFKDCX", "TfrmSKDCX", "TfrmKHJSCX",
                              "TfrmGYSJSCX", "TfrmKHYSYS", "TfrmGYSYFYF"})
            QTest::newRow(c) << QString::fromLatin1(c) << u"查询(&Q)"_s;
        for (const char *c : {"TfrmJHDCX", "TfrmXSDCX", "TfrmCQYSKCX", "TfrmKCHZ", "TfrmQTSRDCX"})
            QTest::newRow(c) << QString::fromLatin1(c) << u"查询&Q"_s;
    }
    void searchButtonCaptions()
    {
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        MessageRecorder rec;
        auto *w = qobject_cast<ReportWindow *>(OpenSingleInstance(cls, nullptr));
        QVERIFY2(w, qPrintable(cls));
        QCOMPARE(w->btnCX->text(), caption);
    }

    // On a screen 1024 pixels wide every toolbar button of a document window stands whole, its
    // caption readable: the stock count has the most.
    void toolbarFitsNarrowScreen_data()
    {
        QTest::addColumn<QString>("cls");
        for (const char *c : {"TfrmKCPD", "TfrmXSD", "TfrmZZCFD", "TfrmJHD"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void toolbarFitsNarrowScreen()
    {
        QFETCH(QString, cls);
        MessageRecorder rec;
        area->resize(1024, 700);
        QWidget *w = OpenDocumentWindow(cls, nullptr);
        QVERIFY(w);
        settle();
        QVERIFY(w->width() <= 1024);
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (!b->isVisible() || b->parentWidget() != w || b->y() > 60)
                continue;  // the toolbar's buttons: the first row
            const QRect r = b->geometry();
            QVERIFY2(r.left() >= 0 && r.right() < w->width(), qPrintable(b->text()));
            QVERIFY2(r.width() >= b->fontMetrics().horizontalAdvance(b->text()) + 8, qPrintable(b->text()));
        }
    }

    // Pictures of the windows touched, as the MDI frame shows them at 1024×768 and 1400×900,
    // for the eye (KALMOR_SHOTS names the folder).
    void shots()
    {
        if (qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            QSKIP("KALMOR_SHOTS names no folder");
        const QString dir = qEnvironmentVariable("KALMOR_SHOTS") + u'/';
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        fx.save(DJLB::Sale, {fx.line(fx.goodsA, 4, 20)}, true);
        const QStringList windows{u"TfrmHP"_s, u"TfrmKCFCBJ"_s, u"TfrmXSD"_s, u"TfrmKCPD"_s, u"TfrmQTCKD"_s, u"TfrmZZCFD"_s, u"TfrmXSDCX"_s,
                                  u"TfrmKCCX"_s, u"TfrmKHJSCX"_s, u"TfrmZYYJTJ"_s, u"TfrmFKDCX"_s};
        for (const QSize size : {QSize(1024, 768), QSize(1400, 900)}) {
            area->resize(size);
            for (const QString &cls : windows) {
                QWidget *w = RegisteredKind(cls) == WindowKind::Document ? OpenDocumentWindow(cls, nullptr)
                                                                         : OpenSingleInstance(cls, nullptr);
                if (auto *d = qobject_cast<DocumentWindow *>(w); d && cls != u"TfrmKCPD"_s)
                    QTest::mouseClick(d->btnAdd, Qt::LeftButton);
                settle();
                const QString name = dir + cls.mid(4) + u"-%1.png"_s.arg(size.width());
                area->grab().save(name);
                if (auto *d = qobject_cast<TfrmXSD *>(w)) {
                    // The subject list of a money row, typed "xj".
                    DataGrid *g = d->moneyRows->grid();
                    g->appendRow();
                    if (LookupEdit *box = typeIntoCell(g, 0, u"cxGrid2DBTableView1KMBH"_s, u"x"_s)) {
                        settle();
                        box->popupView()->parentWidget()->grab().save(dir + u"XSD-subjects-%1.png"_s.arg(size.width()));
                        box->hidePopup();
                    }
                }
                if (cls == u"TfrmQTCKD"_s) {
                    auto *d = qobject_cast<DocumentWindow *>(w);
                    d->cbbDWID->setFocus();
                    typeText(d->cbbDWID, u"华"_s);
                    settle();
                    d->cbbDWID->popupView()->parentWidget()->grab().save(dir + u"QTCKD-partners-%1.png"_s.arg(size.width()));
                    d->cbbDWID->hidePopup();
                }
                rec.defaultAnswer = MsgResult::No;
                CloseWindow(w);
                settle();
            }
        }
    }
};

QTEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
