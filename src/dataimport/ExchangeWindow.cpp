/*
 * Dialog that moves the rows of one entity between the database, a grid and an Excel workbook.
 * Rows enter the grid from the database (btnXSSJClick) or from a workbook (btnWJClick), both
 * through fill(), and the ticked ones leave it through ExportGridToExcel or btnDRClick. The
 * enabled state of the buttons carries the state of the window: loading from the database turns
 * import off, and a workbook read successfully turns import on and export off. The columns and
 * their order come from ExchangeSheetOf, which the grid, the reading of ticked rows and the export
 * and import calls share through `m_entity`.
 */
#include "dataimport/ExchangeWindow.h"

#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"
#include "ui/MoveButtons.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The hidden key of a grid row: ticks are kept by it. And the hidden sheet row it was read from.
const QString kRowKey = u"RN"_s;
// Holds no value for rows that came from the database, which is how selectedSheetRows tells the
// two sources apart.
const QString kSheetRow = u"SHEETROW"_s;

// A name typed without the workbook's extension gets it; ".xls" becomes ".xlsx", which is what
// is written.
QString withXlsxSuffix(const QString &chosen)
{
    const QFileInfo fi(chosen);
    const QString suffix = fi.suffix().toLower();
    if (suffix == u"xlsx"_s)
        return chosen;
    if (suffix == u"xls"_s)
        return chosen + u"x"_s;
    // Any other ending counts as part of the name: "stock.2" becomes "stock.2.xlsx".
    return chosen + u".xlsx"_s;
}

}  // namespace

ExchangeWindow::ExchangeWindow(ExchangeEntity entity, QWidget *parent)
    : QDialog(parent), cxGrid1TableView1(new ui::DataGrid(u"cxGrid1TableView1"_s, this)), m_entity(entity)
{
    const ExchangeSheet &sheet = ExchangeSheetOf(entity);
    setWindowTitle(sheet.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(960, 560);

    btnXSSJ = ui::DialogButton(this, u"btnXSSJ"_s, sheet.showCaption);
    btnDC = ui::DialogButton(this, u"btnDC"_s, u"导出"_s);
    btnWJ = ui::DialogButton(this, u"btnWJ"_s, u"打开文件"_s);
    btnDR = ui::DialogButton(this, u"btnDR"_s, u"导入"_s);
    btnGB = ui::DialogButton(this, u"btnGB"_s, u"关闭"_s);

    QList<ui::GridColumn> columns;
    for (const ExchangeColumn &c : sheet.columns) {
        // Wide enough for its caption at least ("辅助单位1预设售价1").
        const int width = qMax(c.width ? c.width : sheet.columnWidth, fontMetrics().horizontalAdvance(c.caption) + 24);
        // A column width of 0 stands for the sheet's common width; the caption plus 24 pixels is
        // the lower limit in either case.
        ui::GridColumn g = ui::TextColumn(c.field, c.caption, width);
        if (c.kind == ExchangeCellKind::Number)
            g.numeric = true;
        columns << g;
    }
    // The row count sits under the first column, so a sheet must define at least one.
    columns.first().footer = ui::FooterKind::Count;
    cxGrid1TableView1->setColumns(columns);
    cxGrid1TableView1->setFooterVisible(true);
    cxGrid1TableView1->setCheckSelect(true, kRowKey);
    // Gives the model its field names, the two hidden ones included, before any rows are loaded.
    fill({});

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnXSSJ, btnDC, btnWJ, btnDR, btnGB}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1TableView1, 1);
    lay->addLayout(buttons);

    btnDC->setEnabled(sheet.exportAtStart);
    // Import stays off until a workbook has been read, whatever the sheet says about export.
    btnDR->setEnabled(false);

    // The file choosers are callables, so another can be put in their place without touching the
    // click handlers. An empty result means the user cancelled.
    ChooseSaveFile = [](QWidget *p, const QString &proposed) {
        return QFileDialog::getSaveFileName(p, QString(), proposed, u"Excel文件(*.xlsx)"_s);
    };
    ChooseOpenFile = [](QWidget *p) {
        return QFileDialog::getOpenFileName(p, QString(), QString(), u"Excel文件(*.xls *.xlsx)"_s);
    };
    connect(btnXSSJ, &QPushButton::clicked, this, &ExchangeWindow::btnXSSJClick);
    connect(btnDC, &QPushButton::clicked, this, &ExchangeWindow::btnDCClick);
    connect(btnWJ, &QPushButton::clicked, this, &ExchangeWindow::btnWJClick);
    connect(btnDR, &QPushButton::clicked, this, &ExchangeWindow::btnDRClick);
    connect(btnGB, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

// Replaces the whole content of the grid. `sheetRows` runs parallel to `rows` and is left out for
// database rows.
void ExchangeWindow::fill(const ExchangeRows &rows, const QList<int> &sheetRows)
{
    QStringList fields;
    for (const ExchangeColumn &c : ExchangeSheetOf(m_entity).columns)
        fields << c.field;
    fields << kRowKey << kSheetRow;
    QVector<QVector<QVariant>> data;
    data.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QVector<QVariant> row = rows.at(r);
        // Brings a short or long row to exactly the sheet's columns, so that the two hidden values
        // appended next land under their own fields.
        row.resize(fields.size() - 2);
        row << r + 1 << (r < sheetRows.size() ? QVariant(sheetRows.at(r)) : QVariant());
        data << row;
    }
    // Keys restart at 1 with every fill, so a tick left on key 3 would otherwise pass to the new
    // third row.
    cxGrid1TableView1->clearChecks();
    cxGrid1TableView1->model()->setRows(fields, std::move(data));
}

// Walks the ticked rows in the same order as selectedRows and selectedSheetRows; the import
// receives the three lists side by side, so they must keep choosing rows alike.
QList<int> ExchangeWindow::selectedRowNumbers() const
{
    QList<int> numbers;
    for (int r = 0; r < cxGrid1TableView1->model()->rows(); ++r)
        if (cxGrid1TableView1->isChecked(r))
            numbers << r + 1;  // as 序号 shows it
    return numbers;
}

QList<int> ExchangeWindow::selectedSheetRows() const
{
    QList<int> rows;
    for (int r = 0; r < cxGrid1TableView1->model()->rows(); ++r) {
        if (!cxGrid1TableView1->isChecked(r))
            continue;
        const QVariant sheetRow = cxGrid1TableView1->model()->value(r, kSheetRow);
        // One ticked row without a sheet row empties the whole list, so the result is either as
        // long as selectedRows or empty, never out of step with it.
        if (!sheetRow.isValid())
            return {};  // rows of the database
        rows << sheetRow.toInt();
    }
    return rows;
}

// Values are fetched by field name and laid out in the sheet's column order, which leaves out the
// hidden key and sheet row.
ExchangeRows ExchangeWindow::selectedRows() const
{
    ExchangeRows rows;
    const ui::GridModel *m = cxGrid1TableView1->model();
    const int n = int(ExchangeSheetOf(m_entity).columns.size());
    for (int r = 0; r < m->rows(); ++r) {
        if (!cxGrid1TableView1->isChecked(r))
            continue;
        ExchangeRow row(n);
        for (int c = 0; c < n; ++c)
            row[c] = m->value(r, ExchangeSheetOf(m_entity).columns.at(c).field);
        rows << row;
    }
    return rows;
}

void ExchangeWindow::btnXSSJClick()
{
    ExchangeRows rows;
    {
        ui::HourGlass wait;
        // Emptied before the query, so a failed load shows no rows from earlier; the buttons then
        // stay as they were.
        fill({});
        if (!LoadExchangeRows(m_entity, rows))
            return;  // the statement's message has been shown
        fill(rows);
    }
    btnDC->setEnabled(true);
    btnWJ->setEnabled(true);
    // Rows just read from the database are not to be imported back into it.
    btnDR->setEnabled(false);
}

void ExchangeWindow::btnDCClick() { ExportGridToExcel(); }

// Returns false only when writing failed; cancelling the file dialog counts as true and shows
// nothing.
bool ExchangeWindow::ExportGridToExcel()
{
    const ExchangeSheet &sheet = ExchangeSheetOf(m_entity);
    const QString chosen = ChooseSaveFile(this, sheet.word + u".xlsx"_s);
    if (chosen.trimmed().isEmpty())
        return true;
    const ExchangeRows rows = selectedRows();
    QString error;
    bool ok = false;
    {
        // The inner block ends `wait` before a message box opens, so the box does not appear under
        // the busy cursor.
        ui::HourGlass wait;
        ok = ExportExchangeRows(m_entity, withXlsxSuffix(chosen), rows, &error);
    }
    if (!ok) {
        ui::ShowMessage(error, this);
        return false;
    }
    ui::ShowMessage(ExchangeExportedMessage(int(rows.size())), this);
    return true;
}

void ExchangeWindow::btnWJClick()
{
    const QString chosen = ChooseOpenFile(this);
    if (chosen.trimmed().isEmpty())
        return;
    ExchangeRead read;
    {
        ui::HourGlass wait;
        read = ReadExchangeWorkbook(m_entity, chosen);
        // A file that could not be taken leaves nothing of the one before to import by mistake.
        if (read.outcome == ExchangeRead::Read)
            fill(read.rows, read.sheetRows);
        else
            fill({});
    }
    if (read.outcome != ExchangeRead::Read)
        btnDR->setEnabled(false);
    switch (read.outcome) {
    case ExchangeRead::Unreadable:
        // Both values go into one arg() call, so a "%2" inside the path is not mistaken for a
        // place marker.
        ui::ShowMessage(u"不能读取文件[%1]：%2"_s.arg(QDir::toNativeSeparators(chosen), read.error), this);
        return;
    case ExchangeRead::WrongHeadings: ui::ShowMessage(kExchangeWrongHeadings, this); return;
    case ExchangeRead::Read: break;
    }
    // Reached only after a successful read; the other outcomes return above and leave the export
    // button untouched.
    btnDC->setEnabled(false);
    btnDR->setEnabled(true);
}

void ExchangeWindow::btnDRClick()
{
    ExchangeImport result;
    {
        ui::HourGlass wait;
        result = ImportExchangeRows(m_entity, selectedRows(), selectedRowNumbers(), selectedSheetRows());
    }
    // The list of lines takes precedence over the single message; with both empty nothing is
    // shown.
    if (!result.lines.isEmpty())
        ui::ShowErrorList(result.lines, this);
    else if (!result.message.isEmpty())
        ui::ShowMessage(result.message, this);
}

}  // namespace kalmor
