// The data grid: formats and footer sums, the row-number indicator, editing keys, check-select,
// and column layouts saved in LPZ with the column dialog.
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/NumberFormat.h"
#include "ui/uLPZ.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {
// Gives a nested brace list its type: the outer braces hold rows, the inner ones a row's values in
// the order of the field names passed beside them to setRows.
QVector<QVector<QVariant>> rowsOf(std::initializer_list<QVector<QVariant>> r) { return QVector<QVector<QVariant>>(r); }

// The columns of a small document list: ID and ZDBH are system columns.
QList<GridColumn> listColumns()
{
    // The tests address these columns by their index here: 0 ID, 1 ZDBH, 2 DJBH, 3 JE. A column
    // added or moved shifts those indexes, and the count of four LPZ rows expected below.
    return {TextColumn(u"ID"_s, u"ID"_s, 40), TextColumn(u"ZDBH"_s, u"制单编号"_s, 90),
            TextColumn(u"DJBH"_s, u"单据编号"_s, 120),
            NumberColumn(u"JE"_s, u"金额"_s, kSignedMoneyFormat, 90, FooterKind::Sum)};
}
}  // namespace

// Most tests build a grid on the stack, give it columns, put rows straight into its model and read
// the result back from the model, footer, indicator or view. The layout tests also go through the
// LPZ table of the database that init creates and cleanup drops. Where a dialog would wait for the
// operator, a modal runner takes its place and presses the buttons.
class TestGrid : public QObject {
    Q_OBJECT
    test::TestDatabase db;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    // Runs before every test and every data row, so each starts on a database of its own. The
    // counts over the whole LPZ table rely on that: rows left by an earlier test would be counted
    // too.
    void init() { QVERIFY(db.create()); }
    void cleanup()
    {
        // Reset here and not at the end of the test that set it, because a failed QCOMPARE returns
        // from the test at once. One such runner captures a local of its test by reference and
        // must not be called after that test.
        SetModalRunner({});
        db.drop();
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("money") << kMoneyFormat << 1234567.5 << u"1,234,567.50"_s;
        QTest::newRow("money small") << kMoneyFormat << 0.5 << u"0.50"_s;
        QTest::newRow("money negative") << kMoneyFormat << -1234.5 << u"-1,234.50"_s;
        // As a double, 2.005 lies slightly below its decimal value, so rounding the raw binary
        // value to two places would give 2.00. The expected 2.01 means the rounding follows the
        // decimal digits.
        QTest::newRow("money half up") << kMoneyFormat << 2.005 << u"2.01"_s;
        QTest::newRow("signed positive") << kSignedMoneyFormat << 1000.0 << u"1,000.00"_s;
        QTest::newRow("signed negative") << kSignedMoneyFormat << -1000.126 << u"-1,000.13"_s;
        QTest::newRow("signed zero") << kSignedMoneyFormat << 0.0 << u"0.00"_s;
        // The whole format rounds to the nearest unit and puts no comma between the thousands.
        QTest::newRow("whole") << kWholeFormat << 12345.6 << u"12346"_s;
        // Halves round away from zero: -2.5 gives -3, where rounding to even or towards the larger
        // number would give -2.
        QTest::newRow("whole negative") << kWholeFormat << -2.5 << u"-3"_s;
        // Places marked # are filled only when needed: 1.25 shows two of the four and no trailing
        // zeros.
        QTest::newRow("optional decimals") << u"0.####"_s << 1.25 << u"1.25"_s;
        // The sign is judged after rounding: -0.001 becomes zero at two places and must not read
        // -0.00.
        QTest::newRow("rounds to zero") << kMoneyFormat << -0.001 << u"0.00"_s;
    }
    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(format, value), text);
    }

    void footerSums_data()
    {
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<QVariantList>("quantities");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("amountSum");
        QTest::addColumn<QString>("quantitySum");
        QTest::newRow("empty") << QVariantList{} << QVariantList{} << u"0"_s << u"0.00"_s << u"0"_s;
        QTest::newRow("plain") << QVariantList{1234.5, 10.25} << QVariantList{2, 3} << u"2"_s << u"1,244.75"_s << u"5"_s;
        // Negative amounts are netted, not summed by size: 1000 - 1500 = -500 and 10 - 4 = 6.
        QTest::newRow("returns net") << QVariantList{1000.0, -1500.0} << QVariantList{10, -4} << u"2"_s << u"-500.00"_s
                                     << u"6"_s;
        // A null adds nothing to its sum but its row is still counted. The quantities come to 1.4,
        // shown as 1 by the footer's whole format.
        QTest::newRow("nulls count as 0") << QVariantList{QVariant(), 7.0} << QVariantList{QVariant(), 1.4}
                                          << u"2"_s << u"7.00"_s << u"1"_s;
    }
    void footerSums()
    {
        QFETCH(QVariantList, amounts);
        QFETCH(QVariantList, quantities);
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        GridColumn date = TextColumn(u"DJRQ"_s, u"单据日期"_s);
        date.footer = FooterKind::Count;
        GridColumn qty = NumberColumn(u"SL"_s, u"数量"_s, u"0.####"_s, 80, FooterKind::Sum);
        // The footer may have a format other than its cells': a quantity of 1.4 keeps its decimal
        // in the cell while the sum below is shown whole.
        qty.footerFormat = kWholeFormat;
        grid.setColumns({date, qty, NumberColumn(u"JE"_s, u"金额"_s, kSignedMoneyFormat, 90, FooterKind::Sum)});
        QVector<QVector<QVariant>> rows;
        // Days are numbered from 1, as day 0 would make an invalid date. Every row gets a date, so
        // the count column counts rows whatever the amounts hold.
        for (int i = 0; i < amounts.size(); ++i)
            rows.append({QDate(2024, 5, i + 1), quantities.at(i), amounts.at(i)});
        grid.model()->setRows({u"DJRQ"_s, u"SL"_s, u"JE"_s}, rows);
        // The footer is read by column index: 0 the date with the count, 1 the quantity, 2 the
        // amount. QTEST compares with the data column of the given name.
        QTEST(grid.footer()->text(0), "count");
        QTEST(grid.footer()->text(2), "amountSum");
        QTEST(grid.footer()->text(1), "quantitySum");
        // The grid is never shown in this test, so isVisible would be false in any case;
        // isVisibleTo asks whether the footer would appear once the grid does.
        QVERIFY(grid.footer()->isVisibleTo(&grid));
    }

    void packedRowsReadAsPlainRows()
    {
        // A report's result held packed reads, paints and sums as the plain rows would; a
        // change unpacks it first.
        const QString sql = u"SELECT 1 AS ID, 'JH_1' AS DJBH, 2.5 AS SL, CAST('2024-05-01' AS DATE) AS DJRQ "
                            "UNION ALL SELECT 2, 'JH_1', NULL, NULL UNION ALL SELECT 3, 'XS_2', -4, "
                            "CAST('2024-05-03' AS DATE) ORDER BY 1"_s;
        QSqlQuery q;
        QVERIFY(OpenSQL(q, sql));
        GridModel plain, packed;
        plain.loadFrom(q);
        // The query is run a second time so that the packed read starts from the beginning of a
        // fresh result.
        QVERIFY(OpenSQL(q, sql));
        packed.setRows(PackedRows::read(q));
        QCOMPARE(packed.rows(), 3);
        QCOMPARE(packed.fields(), plain.fields());
        // Both sides are compared as the text a cell would show, so the two models may hold a
        // value in different variant types as long as it reads the same.
        for (int r = 0; r < 3; ++r)
            for (const QString &f : plain.fields())
                QCOMPARE(FormatCell(packed.value(r, f), QString()), FormatCell(plain.value(r, f), QString()));
        QVERIFY(packed.value(1, u"SL"_s).isNull());
        // 2.5 and -4 with a null between them: -1.5.
        QCOMPARE(packed.sum(u"SL"_s), -1.5);
        // Writing to the null cell changes the sum to 2.5 + 7 - 4 = 5.5. The read of row 2
        // afterwards checks that unpacking kept the rows that were not touched.
        QVERIFY(packed.setValue(1, u"SL"_s, 7));
        QCOMPARE(packed.sum(u"SL"_s), 5.5);
        QCOMPARE(packed.value(2, u"DJBH"_s).toString(), u"XS_2"_s);
    }

    void cellsShowTheirFormat()
    {
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        grid.setColumns(listColumns() << TextColumn(u"DJRQ"_s, u"单据日期"_s));
        grid.model()->setRows({u"ID"_s, u"ZDBH"_s, u"DJBH"_s, u"JE"_s, u"DJRQ"_s},
                              rowsOf({{1, u"Z1"_s, u"JH1"_s, -2500.5, QDate(2024, 2, 29)}}));
        QCOMPARE(grid.model()->index(0, 3).data().toString(), u"-2,500.50"_s);
        QCOMPARE(grid.model()->index(0, 4).data().toString(), u"2024-02-29"_s);
        // The model finds a field whatever the case of its name, and value gives the number itself
        // where data gives the formatted text.
        QCOMPARE(grid.model()->value(0, u"je"_s).toDouble(), -2500.5);
    }

    void indicatorShowsRowNumbers()
    {
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        grid.setColumns(listColumns());
        // The rows carry only two of the four columns' fields; the row numbers come from the row's
        // place, not from its data.
        grid.model()->setRows({u"ID"_s, u"DJBH"_s}, rowsOf({{1, u"A"_s}, {2, u"B"_s}, {3, u"C"_s}}));
        grid.show();
        IndicatorHeader *ind = grid.indicator();
        QCOMPARE(IndicatorHeader::caption(), u"序号"_s);
        QCOMPARE(ind->width(), 40);
        QCOMPARE(ind->rowText(0), u"1"_s);
        QCOMPARE(ind->rowText(2), u"3"_s);
        grid.view()->selectRow(1);
        // The selected row's number is red, which is how the current row is told from the others.
        QCOMPARE(ind->rowTextColor(1), QColor(Qt::red));
        QVERIFY(ind->rowTextColor(0) != QColor(Qt::red));
        // Pickers show a plain indicator.
        grid.setRowNumbers(false);
        QCOMPARE(ind->rowText(0), QString());
    }

    void enterMovesToNextEditableCellAndAppends()
    {
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        GridColumn a = TextColumn(u"A"_s, u"A"_s);
        a.editable = true;
        GridColumn b = TextColumn(u"B"_s, u"B"_s);
        GridColumn c = NumberColumn(u"C"_s, u"C"_s, u"0.00"_s);
        c.editable = true;
        grid.setColumns({a, b, c});
        grid.setEditable(true);
        grid.setAppendAllowed(true);
        // Stays -1 until rowAppended is emitted, which lets the test tell "not appended yet" from
        // an appended row 0.
        int appended = -1;
        connect(&grid, &DataGrid::rowAppended, this, [&](int r) { appended = r; });
        grid.model()->setRows({u"A"_s, u"B"_s, u"C"_s}, rowsOf({{u"x"_s, u"y"_s, 1.0}}));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.view()->setCurrentIndex(grid.model()->index(0, 0));
        QTest::keyClick(grid.view(), Qt::Key_Return);
        QCOMPARE(grid.view()->currentIndex(), grid.model()->index(0, 2));  // B is read-only
        QVERIFY(grid.view()->isEditing());
        QWidget *editor = grid.view()->activeEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, u"12.5"_s);
        // Writes the open editor's text to the model without leaving the cell. The editor stays
        // open, as the next Enter is sent to the same widget.
        grid.postEdit();
        QCOMPARE(grid.model()->value(0, u"C"_s).toDouble(), 12.5);
        QCOMPARE(grid.model()->rowState(0), GridModel::RowState::Modified);
        // Enter past the last cell of the last row goes to the append row, which is no row until
        // something is typed into it.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid.model()->rows(), 1);
        QCOMPARE(appended, -1);
        // Index row 1 lies past the model's single row: the append row can be current while rows()
        // still says 1.
        QCOMPARE(grid.view()->currentIndex(), grid.model()->index(1, 0));
        QVERIFY(grid.model()->isAppendRow(1));
        QVERIFY(grid.view()->isEditing());
        QTest::keyClicks(grid.view()->activeEditor(), u"z"_s);
        QTest::keyClick(grid.view()->activeEditor(), Qt::Key_Return);
        // The typed "z" has turned the append row into a real one: rows() goes from 1 to 2 and the
        // signal carries the new row's index, 1. Its state is Inserted, where the edited first row
        // was Modified.
        QCOMPARE(grid.model()->rows(), 2);
        QCOMPARE(appended, 1);
        QCOMPARE(grid.model()->rowState(1), GridModel::RowState::Inserted);
        QCOMPARE(grid.model()->value(1, u"A"_s).toString(), u"z"_s);
    }

    // Tab from the append row with nothing typed into it, and Shift+Tab before the first cell,
    // leave the grid for the controls around it; a read-only grid is passed by Tab at once.
    void gridIsLeftFromItsEnds()
    {
        QWidget form;
        auto *before = new QLineEdit(&form);
        before->setObjectName(u"before"_s);
        auto *grid = new DataGrid(u"cxGrid1DBTableView1"_s, &form);
        auto *after = new QLineEdit(&form);
        after->setObjectName(u"after"_s);
        auto *lay = new QVBoxLayout(&form);
        lay->addWidget(before);
        lay->addWidget(grid);
        lay->addWidget(after);
        GridColumn a = TextColumn(u"A"_s, u"A"_s);
        a.editable = true;
        grid->setColumns({a});
        grid->model()->setRows({u"A"_s}, rowsOf({{u"x"_s}}));
        grid->setEditable(true);
        grid->setAppendAllowed(true);
        form.show();
        form.activateWindow();
        // Focus moves only within an active window, so the Tab keys below would prove nothing
        // before this wait succeeds.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(grid->view()->isEditing());  // entered by Tab: a cell is open to type into
        QCOMPARE(grid->view()->currentIndex().row(), 0);
        // While a cell is being edited the focus is in its editor and not in the view, so the keys
        // go to whichever widget has it at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(grid->model()->isAppendRow(grid->view()->currentIndex().row()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(after));
        // Passing through the empty append row has added nothing.
        QCOMPARE(grid->model()->rows(), 1);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        // The way back takes one Shift+Tab for each editable cell still ahead. The limit of five
        // makes a grid that holds on to the focus fail the comparison below instead of looping
        // forever.
        for (int i = 0; i < 5 && grid->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(before));
        QCOMPARE(grid->model()->rows(), 1);

        grid->setEditable(false);
        QTest::keyClick(before, Qt::Key_Tab);
        // With nothing to edit, the view itself takes the focus and no editor opens; a single Tab
        // then leaves it, whatever the number of rows.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid->view()));
        QTest::keyClick(grid->view(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(after));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(grid->view(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(before));
    }

    void checksSurviveReload()
    {
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        grid.setColumns({TextColumn(u"ID"_s, u"ID"_s), TextColumn(u"HPMC"_s, u"货品名称"_s)});
        grid.setCheckSelect(true);
        const QStringList fields{u"ID"_s, u"HPMC"_s};
        grid.model()->setRows(fields, rowsOf({{1, u"a"_s}, {2, u"b"_s}, {3, u"c"_s}}));
        grid.setChecked(0, true);
        grid.setChecked(2, true);
        // Ticks are set by row but reported by key: rows 0 and 2 give the ID values 1 and 3.
        QCOMPARE(grid.checkedKeys(), (QVariantList{1, 3}));
        QVERIFY(!grid.allChecked());
        // A new search lists other rows: the ticks stay with their keys.
        grid.model()->setRows(fields, rowsOf({{3, u"c"_s}, {4, u"d"_s}}));
        // Key 3 was in row 2 and is now in row 0, still ticked. Ticks kept by row number would
        // have failed here, or ticked key 4 in the row below.
        QVERIFY(grid.isChecked(0));
        QVERIFY(!grid.isChecked(1));
        grid.setAllChecked(true);
        QVERIFY(grid.allChecked());
        // Key 1 was ticked before the reload but is no longer listed, and it is not among the keys
        // returned.
        QCOMPARE(grid.checkedKeys(), (QVariantList{3, 4}));
        grid.setAllChecked(false);
        QCOMPARE(grid.checkedKeys(), QVariantList{});
    }

    void layoutSeededOnceAndRestored()
    {
        QWidget form;
        form.setObjectName(u"frmTest_2"_s);  // a second instance shares the layout of frmTest
        {
            // This grid lives in a block of its own, so the one built afterwards can get its width
            // and order only from the table.
            DataGrid grid(u"cxGrid1DBTableView1"_s, &form);
            grid.setColumns(listColumns());
            QVERIFY(LoadGridLayout(&form, &grid));
            // One row is written for each column, system columns included, under the form's name
            // without its "_2".
            QCOMPARE(GetSQLRecordCount(u"SELECT * FROM LPZ WHERE CTMC='frmTest' AND WGMC='cxGrid1DBTableView1'"_s), 4);
            // LMC is the grid's name followed by the field's name, so that each column has a key
            // of its own within the form.
            QCOMPARE(SqlScalar(u"SELECT LBT FROM LPZ WHERE LMC=?"_s, {u"cxGrid1DBTableView1DJBH"_s}).toString(),
                     u"单据编号"_s);
            QVERIFY(!grid.isColumnVisible(0));  // ID
            QVERIFY(!grid.isColumnVisible(1));  // ZDBH
            grid.setColumnWidth(2, 222);
            grid.setColumnPosition(3, 0);  // 金额 first
            QVERIFY(SaveGridLayout(&form, &grid));
        }
        // A system column ticked visible stays hidden.
        QVERIFY(ExecSQLText(u"UPDATE LPZ SET XS=1 WHERE LMC=?"_s, {u"cxGrid1DBTableView1ID"_s}));
        QWidget again;
        again.setObjectName(u"frmTest"_s);
        DataGrid grid(u"cxGrid1DBTableView1"_s, &again);
        grid.setColumns(listColumns());
        QVERIFY(LoadGridLayout(&again, &grid));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM LPZ"_s), 4);  // nothing seeded the second time
        // Index 2 is still DJBH although 金额 now stands first: columns keep the index they had in
        // setColumns, and only columnPosition tells their place on screen.
        QCOMPARE(grid.columnWidth(2), 222);
        QCOMPARE(grid.columnPosition(3), 0);
        QVERIFY(!grid.isColumnVisible(0));
    }

    void columnDialogChangesCaptionAndVisibility()
    {
        QWidget form;
        form.setObjectName(u"frmTest"_s);
        DataGrid grid(u"cxGrid1DBTableView1"_s, &form);
        grid.setColumns(listColumns());
        // Fills LPZ for this grid first, which gives the dialog rows to list.
        QVERIFY(LoadGridLayout(&form, &grid));
        QStringList offered;
        // Called in place of showing the dialog and waiting. It edits the dialog's rows, presses a
        // button and returns the result, all before ShowColumnSetup returns, so `offered` is
        // complete when it is checked.
        SetModalRunner([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmLPZ *>(d);
            GridModel *m = dlg->cxGrid1DBTableView1->model();
            for (int r = 0; r < m->rows(); ++r)
                offered << m->value(r, u"LMC"_s).toString();
            for (int r = 0; r < m->rows(); ++r) {
                // The names start with the grid's name, so the field is recognised by its ending.
                if (m->value(r, u"LMC"_s).toString().endsWith(u"DJBH"_s))
                    m->setValue(r, u"ZBT"_s, u"编号"_s);
                if (m->value(r, u"LMC"_s).toString().endsWith(u"JE"_s))
                    m->setValue(r, u"XS"_s, 0);
            }
            dlg->btnQD->click();
            return d->result();
        });
        ShowColumnSetup(&form, &grid);
        // System columns are not offered.
        QCOMPARE(offered, (QStringList{u"cxGrid1DBTableView1DJBH"_s, u"cxGrid1DBTableView1JE"_s}));
        QCOMPARE(grid.columnCaption(2), u"编号"_s);
        QVERIFY(!grid.isColumnVisible(3));
        // The new caption is in the table as well as on the open grid, so the next load finds it.
        QCOMPARE(SqlScalar(u"SELECT ZBT FROM LPZ WHERE LMC=?"_s, {u"cxGrid1DBTableView1DJBH"_s}).toString(), u"编号"_s);

        // Closing without "确定" writes nothing.
        SetModalRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmLPZ *>(d);
            // Row 0 is DJBH, the first column offered. Its caption must still be 编号 afterwards,
            // both on the grid and in the table.
            dlg->cxGrid1DBTableView1->model()->setValue(0, u"ZBT"_s, u"不要"_s);
            dlg->btnClose->click();
            return d->result();
        });
        ShowColumnSetup(&form, &grid);
        QCOMPARE(grid.columnCaption(2), u"编号"_s);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM LPZ WHERE ZBT='不要'"_s), 0);
    }

    void failingLayoutStatementLeavesDesignLayout()
    {
        MessageRecorder rec;
        InstallCoreMessages();
        QWidget form;
        form.setObjectName(u"frmTest"_s);
        DataGrid grid(u"cxGrid1DBTableView1"_s, &form);
        grid.setColumns(listColumns());
        // Picks out the statements that seed the layout, so the load gets as far as writing its
        // first rows and fails there.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"INSERT INTO LPZ"_s); });
        QVERIFY(!LoadGridLayout(&form, &grid));
        // Taken out as soon as the load has failed, since cleanup resets only the modal runner.
        SetFailureInjector({});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM LPZ"_s), 0);  // one action, rolled back whole
        QVERIFY(rec.last().startsWith(u"ExecSQL出错"_s));
        // A failed load leaves the grid usable, with its columns as setColumns gave them.
        QVERIFY(grid.isColumnVisible(2));
    }
};

// Supplies a main with the QApplication that widgets need. The moc file is included after it
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
