// Typing rows into a grid without the mouse, and with it: Tab and Shift+Tab pass over the cells the
// row computes as Enter does, a row clicked in a cell's drop-down list is taken and the editing
// goes on in the next cell, a date cell refuses a date that does not exist, and an open cell
// shows that it has the keyboard.
#include "WindowDriving.h"

#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"

#include <QAction>
#include <QTableView>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// 单位 (a lookup of two units), 单价 (computed, read-only), 数量, 交货日期 (a date), 备注.
struct LineGrid {
    std::shared_ptr<LookupSource> units = std::make_shared<LookupSource>();
    DataGrid grid{u"cxGrid1DBTableView1"_s};

    LineGrid()
    {
        units->setRows({u"ID"_s, u"DWBH"_s, u"DWMC"_s, u"ZJM"_s}, {{1, u"01"_s, u"个"_s, u"G"_s}, {2, u"02"_s, u"箱"_s, u"X"_s}});
        GridColumn dw = LookupColumn(u"DWID"_s, u"单位"_s, units, u"DWMC"_s, 60);
        dw.editable = true;
        dw.editor = LookupCellEditor(units, u"DWMC"_s, UnitDropColumns());
        GridColumn dj = NumberColumn(u"DJ"_s, u"单价"_s, u"0.00"_s);  // what the row computes
        GridColumn sl = NumberColumn(u"SL"_s, u"数量"_s, u"0.00"_s);
        sl.editable = true;
        GridColumn jhrq = TextColumn(u"JHRQ"_s, u"交货日期"_s, 90);
        jhrq.editable = true;
        jhrq.editor = [](QWidget *parent, int) {
            auto *d = new DateBox(parent);
            d->setEmptyAllowed(true);
            return d;
        };
        GridColumn bz = TextColumn(u"BZ"_s, u"备注"_s);
        bz.editable = true;
        grid.setColumns({dw, dj, sl, jhrq, bz});
        grid.setEditable(true);
        grid.model()->setRows({u"DWID"_s, u"DJ"_s, u"SL"_s, u"JHRQ"_s, u"BZ"_s},
                              {{1, 2.5, QVariant(), QVariant(), QVariant()}});
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.activateWindow();
    }
    GridView *view() { return grid.view(); }
    QModelIndex cell(const QString &field) { return grid.model()->index(0, grid.columnIndex(field)); }
    void editCell(const QString &field)
    {
        view()->setCurrentIndex(cell(field));
        view()->edit(cell(field));
    }
    QString current() { return grid.model()->columns().at(view()->currentIndex().column()).field; }
};

}  // namespace

class TestGridKeys : public QObject {
    Q_OBJECT
private slots:
    // From the unit, Tab (as Enter) passes over the computed price to the quantity, with its editor
    // open; Shift+Tab goes back over it.
    void tabPassesOverComputedCells_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("key");
        QTest::newRow("Tab in an open cell") << true << int(Qt::Key_Tab);
        QTest::newRow("Enter in an open cell") << true << int(Qt::Key_Return);
        QTest::newRow("Tab on a cell") << false << int(Qt::Key_Tab);
    }
    void tabPassesOverComputedCells()
    {
        QFETCH(bool, editing);
        QFETCH(int, key);
        LineGrid g;
        if (editing)
            g.editCell(u"DWID"_s);
        else
            g.view()->setCurrentIndex(g.cell(u"DWID"_s));
        QWidget *from = editing ? g.view()->activeEditor() : static_cast<QWidget *>(g.view());
        QTest::keyClick(from, Qt::Key(key));
        QCOMPARE(g.current(), u"SL"_s);
        QVERIFY(g.view()->isEditing());
        QTest::keyClicks(g.view()->activeEditor(), u"3"_s);
        QTest::keyClick(g.view()->activeEditor(), Qt::Key_Backtab);
        QCOMPARE(g.grid.model()->value(0, u"SL"_s).toDouble(), 3.0);
        QCOMPARE(g.current(), u"DWID"_s);
        QVERIFY(g.view()->isEditing());
    }

    // A cell opened by the keys shows that it has the keyboard: its text selected, as a number's.
    void openLookupCellShowsItsFocus()
    {
        LineGrid g;
        g.editCell(u"DWID"_s);
        auto *box = qobject_cast<LookupEdit *>(g.view()->activeEditor());
        QVERIFY(box && box->hasFocus());
        QCOMPARE(box->selectedText(), u"个"_s);
    }

    // 箱 clicked in the unit cell's list is taken and the editing goes on to the quantity: the
    // digits typed next are the quantity.
    void rowClickedInTheListIsTakenAndEditingGoesOn()
    {
        LineGrid g;
        g.editCell(u"DWID"_s);
        auto *box = qobject_cast<LookupEdit *>(g.view()->activeEditor());
        QVERIFY(box);
        box->findChild<QAction *>(u"actDrop"_s)->trigger();
        QVERIFY(box->isPopupVisible());
        QVERIFY(g.view()->isEditing());  // the list opening took nothing from the cell
        QTableView *list = box->popupView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(g.grid.model()->value(0, u"DWID"_s).toInt(), 2);
        QCOMPARE(g.current(), u"SL"_s);
        QVERIFY(g.view()->isEditing());
        QTest::keyClicks(g.view()->activeEditor(), u"336"_s);
        QTest::keyClick(g.view()->activeEditor(), Qt::Key_Return);
        QCOMPARE(g.grid.model()->value(0, u"SL"_s).toDouble(), 336.0);
        QCOMPARE(g.grid.model()->value(0, u"DWID"_s).toInt(), 2);
    }

    // Typed and left with Tab while the list is open: the highlighted row is taken.
    void tabTakesTheHighlightedRow()
    {
        LineGrid g;
        g.editCell(u"DWID"_s);
        QWidget *box = g.view()->activeEditor();
        static_cast<QLineEdit *>(box)->clear();
        test::typeText(box, u"x"_s);  // the mnemonic of 箱
        QVERIFY(qobject_cast<LookupEdit *>(box)->isPopupVisible());
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(g.grid.model()->value(0, u"DWID"_s).toInt(), 2);
        QCOMPARE(g.current(), u"SL"_s);
    }

    // A date cell takes a typed date with or without dashes, and refuses one that does not exist
    // with the column's name, keeping its editor and the text.
    void dateCell()
    {
        MessageRecorder rec;
        LineGrid g;
        g.editCell(u"JHRQ"_s);
        auto *d = qobject_cast<DateBox *>(g.view()->activeEditor());
        QVERIFY(d);
        QTest::keyClicks(d, u"20261201"_s);
        QTest::keyClick(d, Qt::Key_Return);
        QCOMPARE(g.grid.model()->value(0, u"JHRQ"_s).toDate(), QDate(2026, 12, 1));
        QCOMPARE(g.current(), u"BZ"_s);

        g.editCell(u"JHRQ"_s);
        d = qobject_cast<DateBox *>(g.view()->activeEditor());
        d->selectAll();
        QTest::keyClicks(d, u"2026-02-30"_s);
        QTest::keyClick(d, Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{u"交货日期[2026-02-30]不是有效的日期,请按yyyy-mm-dd录入"_s});
        QVERIFY(g.view()->isEditing());
        QCOMPARE(g.view()->activeEditor(), d);
        QCOMPARE(d->text(), u"2026-02-30"_s);
        QCOMPARE(g.grid.model()->value(0, u"JHRQ"_s).toDate(), QDate(2026, 12, 1));
        QTest::keyClick(d, Qt::Key_Escape);  // leaves the cell as it was
        QVERIFY(!g.view()->isEditing());
        QCOMPARE(rec.texts().size(), 1);
    }
};

QTEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
