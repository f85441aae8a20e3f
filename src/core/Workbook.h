#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kalmor {

// Spreadsheet files: the first worksheet of a workbook read into rows of values, and one sheet
// of rows written under a heading row. Every exchange of data with a spreadsheet goes through
// here (the master-data import and export, the stock count's export).
//
// Reading (.xls through FreeXL, .xlsx through minizip and an XML scanner; the format is told by
// the file's first bytes, never by its name):
//
//   QVector<SheetRow> rows;
//   QString error;
//   if (!ReadFirstSheet(path, rows, &error)) { ... show error ... }
//   for (const SheetRow &r : rows)          // rows[0] is the sheet's row 1
//       QString code = CellText(SheetCell(r, 0));
//
// A cell is a QVariant: QString (text), double (number), bool, QDate (a number under a date
// format without time), QDateTime (date and time), QTime (time only), or invalid when the cell
// is empty. Rows are as long as their last cell with a value; trailing empty rows are dropped.
//
// Writing (.xlsx through libxlsxwriter, into a temporary file that is renamed over the target,
// so an existing file is replaced only by a complete one):
//
//   QList<SheetColumn> cols{{u"货品编号"_s, SheetFormat::Text},          // "@": kept as typed
//                           {u"数量"_s, SheetFormat::Number, u"0.00"_s},
//                           {u"盘点日期"_s, SheetFormat::Date}};          // yyyy-mm-dd
//   QVector<SheetRow> rows{{u"00012"_s, 12.5, QDate(2024, 3, 1)}};
//   if (!WriteSheet(path, u"库存盘点"_s, cols, rows, &error)) { ... }
//
// Text columns write every value as text (a number as CellText gives it); number columns write
// numbers as numbers and anything else as text; date columns write QDate, QDateTime and texts
// of the form yyyy-MM-dd[ hh:mm:ss] as dates and anything else as text. Empty values leave the
// cell untouched. The column format also applies to the empty cells below, so what a person
// types there later is kept the same way.

using SheetRow = QVector<QVariant>;

// The cell of a row, invalid past the row's end.
inline QVariant SheetCell(const SheetRow &row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

enum class WorkbookFormat { Unknown, Xls, Xlsx };

// Tells the format from the file's first bytes (OLE2 compound file, or a zip archive).
WorkbookFormat DetectWorkbookFormat(const QString &path);

// Reads the first worksheet. False with a short explanation in `error` (Chinese, for the user)
// when the file cannot be opened or is no workbook.
bool ReadFirstSheet(const QString &path, QVector<SheetRow> &rows, QString *error = nullptr);

// The text of a cell the way a person typed it: numbers to 15 significant digits without
// exponent or trailing ".0" (13800138000, 0.3, 12.5), dates as yyyy-MM-dd (yyyy-MM-dd hh:mm:ss
// with a time), times as hh:mm:ss, booleans TRUE and FALSE, empty cells as an empty text.
QString CellText(const QVariant &cell);

// The same for a number alone.
QString NumberText(double v);

// True when the cell holds nothing or only blanks.
bool CellBlank(const QVariant &cell);

enum class SheetFormat { Text, Number, Date };

struct SheetColumn {
    QString heading;
    SheetFormat format = SheetFormat::Text;
    QString numberFormat;  // number columns: an Excel number format ("0.00"); empty is General
    double width = 0;      // in characters; 0 picks one from the heading
};

// Writes one sheet: the headings in row 1 and the rows from row 2. False with `error` set when
// the file cannot be written; an existing file of that name is then left as it was.
bool WriteSheet(const QString &path, const QString &sheetName, const QList<SheetColumn> &columns,
                const QVector<SheetRow> &rows, QString *error = nullptr);

namespace workbook_detail {
// The readers behind ReadFirstSheet, one per format.
bool ReadXlsx(const QString &path, QVector<SheetRow> &rows, QString *error);
bool ReadXls(const QString &path, QVector<SheetRow> &rows, QString *error);
// A date serial number of either date system as a QDate, QDateTime or QTime.
enum class DateKind { None, Date, DateTime, Time };
QVariant SerialToDate(double serial, bool date1904, DateKind kind);
// Whether a number format shows a date, a time or both.
DateKind NumberFormatDateKind(int numFmtId, const QString &formatCode);
// Drops trailing empty cells and rows.
void TrimSheet(QVector<SheetRow> &rows);
}  // namespace workbook_detail

}  // namespace kalmor
