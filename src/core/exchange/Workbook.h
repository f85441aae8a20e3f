#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kalmor {

// Spreadsheet files: the first worksheet of a workbook read into rows of values, and one sheet
// of rows written under a heading row. Every exchange of data with a spreadsheet goes through
// here (the master-data import and export, the stock count's export).
//
// Reading (.xls through FreeXL and a BIFF reader of our own in the reader process kalmor-xlsread,
// .xlsx through minizip and an XML scanner; the format is told by the file's first bytes, never
// by its name):
//
//   QVector<SheetRow> rows;
//   QString error;
//   if (!ReadFirstSheet(path, rows, &error)) { ... show error ... }
//   for (const SheetRow &r : rows)          // rows[0] is the sheet's row 1
//       QString code = CellText(SheetCell(r, 0));
//
// A cell is a QVariant holding what the sheet shows: QString (text), double (number), bool,
// QDate (a number under a date format without time), QDateTime (date and time), QTime (time
// only), or invalid when the cell is empty. A formula cell holds its last result, an error cell
// the text it shows ("#DIV/0!"); a number takes the format of its cell, or where the cell has
// none, of its row or column. Both formats give the same types for the same sheet. Rows are as long as their last cell with a value; trailing empty rows are dropped.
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

// What a read accepts. Spreadsheets come from anywhere: a file that would need more than this is
// refused with a message instead of being read until memory or time run out.
namespace sheet_limits {
constexpr qsizetype kPartBytes = qsizetype(128) << 20;  // one unpacked XML part of an .xlsx
// Cells kept: a kept row counts as many cells as it reaches across, empty ones between included.
constexpr qsizetype kCells = 3000000;
constexpr qsizetype kSharedStrings = 1000000;
constexpr int kCellText = 32767;  // characters in one cell: the most spreadsheet programs allow
}  // namespace sheet_limits

// Reads the first worksheet, keeping the first `columns` columns of every row (0: all of them;
// the cells further right are passed over and cost nothing). False with a short explanation in
// `error` (Chinese, for the user) when the file cannot be opened, is no workbook, is damaged or
// passes a limit above.
bool ReadFirstSheet(const QString &path, QVector<SheetRow> &rows, QString *error = nullptr, int columns = 0);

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
// Where the readers put the cells they find, in any order: rows and cells are made as far as the
// kept cells reach, and the limits are kept.
class SheetBuilder {
public:
    SheetBuilder(QVector<SheetRow> &rows, int columns) : m_rows(rows), m_columns(columns) {}
    // Whether a cell of this column is kept at all (the readers skip the others unread).
    bool keeps(int column) const { return column >= 0 && (m_columns <= 0 || column < m_columns); }
    // Puts a value (an invalid one is nothing); false with error() set once a limit is passed.
    bool put(int row, int column, const QVariant &value);
    const QString &error() const { return m_error; }

private:
    QVector<SheetRow> &m_rows;
    int m_columns;
    qsizetype m_cells = 0;
    QString m_error;
};

// The reasons the readers give.
inline const QString kDamaged = QStringLiteral("文件已损坏或不是Excel文件");
inline const QString kNotExcel = QStringLiteral("不是Excel文件(.xls或.xlsx)");
inline const QString kOpenDocument =
    QStringLiteral("这是OpenDocument表格文件(.ods)，不是Excel文件，请在表格程序中另存为Excel工作簿(.xlsx)后再打开");
inline const QString kUnsupported = QStringLiteral("文件已损坏或格式不受支持");
inline const QString kNoSheet = QStringLiteral("文件中没有工作表");
QString TooBigMessage(const QString &what);  // "文件太大：" + what

// The readers behind ReadFirstSheet, one per format.
bool ReadXlsx(const QString &path, SheetBuilder &sheet, QString *error);
bool ReadXls(const QString &path, SheetBuilder &sheet, QString *error);

// How .xls files are read: the reader program (kalmor-xlsread beside the executable when empty)
// with arguments before the file's path, and the limits it runs under. Tests point it elsewhere.
struct XlsReaderSetup {
    QString program;
    QStringList leadingArguments;
    int timeLimitMs = 30000;
    qint64 memoryLimit = qint64(1) << 30;  // address space of the reader process
    qint64 outputLimit = qint64(256) << 20;
};
XlsReaderSetup &XlsReader();

// A date serial number of either date system as a QDate, QDateTime or QTime.
enum class DateKind { None, Date, DateTime, Time };
QVariant SerialToDate(double serial, bool date1904, DateKind kind);
// Whether a number format shows a date, a time or both.
DateKind NumberFormatDateKind(int numFmtId, const QString &formatCode);
// Drops trailing empty cells and rows.
void TrimSheet(QVector<SheetRow> &rows);
}  // namespace workbook_detail

}  // namespace kalmor
