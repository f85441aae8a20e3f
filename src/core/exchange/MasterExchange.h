#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kalmor {

// Master data to and from spreadsheets: employees, customers, suppliers and goods. Each entity
// is a sheet of fixed headings (row 1 of the workbook, the grid's columns) and one record per
// row. The records can be shown, the chosen ones written to a workbook, a workbook read back
// after its headings are checked, and its chosen rows imported as new records, all or nothing.
enum class ExchangeEntity { ZY, KH, GYS, HP };

enum class ExchangeCellKind {
    Text,    // a text; exported under the text format "@"
    Number,  // a number or nothing (goods prices and relations); a text here is a bad number
    Date     // a date as text yyyy-MM-dd; exported as a date
};

struct ExchangeColumn {
    QString heading;  // the workbook heading
    QString field;    // the grid field
    QString caption;  // the grid caption
    ExchangeCellKind kind = ExchangeCellKind::Text;
    int width = 0;  // grid column width in pixels; 0 is the sheet's
};

struct ExchangeSheet {
    ExchangeEntity entity;
    QString word;         // "职员": the sheet name and the proposed file name
    QString caption;      // "职员导入": the window's caption
    QString showCaption;  // "显示职员数据"
    int tag;              // the master table's permission number; importing needs its add right
    bool exportAtStart;   // "导出" is possible before anything is shown (an empty template)
    int columnWidth;      // grid column width in pixels
    QList<ExchangeColumn> columns;
};
const ExchangeSheet &ExchangeSheetOf(ExchangeEntity entity);

// A grid row: one value per column of the sheet, in column order. Text and date columns hold
// texts; number columns a double, nothing, or the text of a bad number.
using ExchangeRow = QVector<QVariant>;
using ExchangeRows = QVector<ExchangeRow>;

// The texts of the exchange windows.
inline const QString kExchangeNoRow = QStringLiteral("请至少选择一条您要导入的数据。");
inline const QString kExchangeWrongHeadings =
    QStringLiteral("基本信息模板与选定的基本信息不匹配或者已被改动，不能正常读入，请检查。");
inline const QString kExchangeFailed = QStringLiteral("数据导入失败，没有记录引入。");
QString ExchangeImportedMessage(int n);  // "数据导入结束，有n条记录引入。"
QString ExchangeExportedMessage(int n);  // "数据导出结束，有n条记录引出。"
QString ExchangeNoRightMessage(ExchangeEntity entity);

// "显示…数据": every record of the entity, in ID order. False after the statement's message.
bool LoadExchangeRows(ExchangeEntity entity, ExchangeRows &rows);

// "导出": the headings and the rows to an .xlsx file; false with the reason in `error`.
bool ExportExchangeRows(ExchangeEntity entity, const QString &path, const ExchangeRows &rows, QString *error);

// "打开文件": the first worksheet of an .xls or .xlsx file. Row 1 must hold the headings (blanks
// around them do not matter, columns after the last are ignored); every further row that is
// not entirely empty becomes a grid row.
struct ExchangeRead {
    enum Outcome { Read, Unreadable, WrongHeadings };
    Outcome outcome = Unreadable;
    QString error;  // Unreadable: why
    ExchangeRows rows;
    QList<int> sheetRows;  // the sheet's row of each row, from 1 (the headings' row)
};
ExchangeRead ReadExchangeWorkbook(ExchangeEntity entity, const QString &path);

// "导入": imports the rows as new records in one transaction. Needs the add right of the
// entity's master table. Every row is checked first, inside the transaction, and every finding
// is one line "第n行，…" (n the row's number in `rowNumbers`, the grid's 序号 of the row, or
// without them its position among the rows passed, from 1); rows read from a workbook name their
// sheet row too ("第2行（工作表第4行），…", from `sheetRows`), so the user finds the row in the
// spreadsheet when rows were left out between. With any line nothing is written. A failing
// statement leaves nothing of the import either.
struct ExchangeImport {
    bool ok = false;
    int imported = 0;
    QString message;    // the end message, or the refusal; empty when the rows were refused by lines
    QStringList lines;  // the check lines
};
ExchangeImport ImportExchangeRows(ExchangeEntity entity, const ExchangeRows &rows, const QList<int> &rowNumbers = {},
                                  const QList<int> &sheetRows = {});

}  // namespace kalmor
