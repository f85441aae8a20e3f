// The first worksheet of an .xls file (BIFF in an OLE2 compound file), through FreeXL, which
// already turns numbers under a date format into date texts and every text into UTF-8.
#include "core/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

using namespace Qt::StringLiterals;

namespace kalmor::workbook_detail {

namespace {

// Closes the workbook on every return path of ReadXls; handle stays null until freexl_open fills
// it, and null is not closed.
class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

QString openError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return u"文件不存在或不能读取"_s;
    default: return u"文件已损坏或不是Excel文件"_s;
    }
}

// Integers become double so that numbers reach the caller as one type. Texts are copied by
// fromUtf8, so the values outlive the workbook handle. A date or time text that does not parse in
// the expected form is kept as text instead of being lost.
QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case FREEXL_CELL_DATETIME: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        const QDateTime dt = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s);
        if (!dt.isValid())
            return text;
        // Midnight counts as no time: "2024-03-01 00:00:00" gives a QDate, "2024-03-01 08:30:00" a
        // QDateTime.
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        const QTime t = QTime::fromString(text, u"hh:mm:ss"_s);
        return t.isValid() ? QVariant(t) : QVariant(text);
    }
    default: return QVariant();
    }
}

}  // namespace

// Needs a valid error pointer, which is written without a check, and an empty rows, since resize
// keeps rows already there. Rows without values stay in the result as empty rows, so indexes match
// the sheet's row numbers less one.
bool ReadXls(const QString &path, QVector<SheetRow> &rows, QString *error)
{
    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        *error = openError(opened);
        return false;
    }
    unsigned int password = 0;
    // Asked before the sheets are, so a protected file gets the message that tells the user what
    // to do. When the query itself fails, reading goes on.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        *error = u"文件有密码保护，请先在Excel中取消密码"_s;
        return false;
    }
    unsigned int sheets = 0;
    // The sheet must be selected before its dimensions and cells are asked for; index 0 is the
    // first one.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) {
        *error = u"文件中没有工作表"_s;
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = u"文件已损坏或不是Excel文件"_s;
        return false;
    }
    rows.resize(int(rowCount));
    for (unsigned int r = 0; r < rowCount; ++r) {
        SheetRow &cells = rows[int(r)];
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            // A cell that cannot be read is left empty and does not fail the whole sheet.
            if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK)
                continue;
            const QVariant v = cellValue(cell);
            if (!v.isValid())
                continue;
            // The row grows only when a value turns up: values in columns 0 and 3 give four cells,
            // with 1 and 2 invalid.
            if (cells.size() <= c)
                cells.resize(c + 1);
            cells[c] = v;
        }
    }
    return true;
}

}  // namespace kalmor::workbook_detail
