// One sheet written as an .xlsx file with libxlsxwriter. The library writes into a temporary file
// beside the target, which is then renamed over it: a failed or interrupted export never leaves
// a half-written file in place of a good one.
#include "core/exchange/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

constexpr int kMaxCellText = 32767;  // characters a cell holds

// Excel refuses sheet names longer than 31 characters or holding any of []:*?/\.
QString sheetNameOf(QString name)
{
    static const QString forbidden = u"[]:*?/\\"_s;
    for (QChar &c : name)
        if (forbidden.contains(c))
            c = u'_';
    name = name.left(31).trimmed();
    return name.isEmpty() ? u"Sheet1"_s : name;
}

// A date for a date column: QDate, QDateTime, or a text yyyy-MM-dd[ hh:mm:ss]; invalid otherwise
// and before 1900, which the sheet's date numbers cannot hold.
QDateTime dateOf(const QVariant &v)
{
    QDateTime dt;
    switch (v.typeId()) {
    case QMetaType::QDate: dt = QDateTime(v.toDate(), QTime(0, 0)); break;
    case QMetaType::QDateTime: dt = v.toDateTime(); break;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        dt = QDateTime::fromString(t, u"yyyy-MM-dd hh:mm:ss"_s);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, u"yyyy-MM-dd"_s);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        break;
    }
    default: break;
    }
    return dt.isValid() && dt.date().year() >= 1900 ? dt : QDateTime();
}

bool numberOf(const QVariant &v, double &d)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: d = v.toDouble(); return std::isfinite(d);
    default: return false;
    }
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A text as a cell holds it: a reader takes "_xHHHH_" for the character HHHH (the library
// writes control characters so), so a text that holds such a sequence itself has its "_"
// written as "_x005F_", and "_x000D_" typed in a remark reads back as typed.
QString escapedXstring(const QString &s)
{
    if (!s.contains(u"_x"_s))
        return s;
    QString out;
    out.reserve(s.size() + 14);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_' && isHex(s.at(i + 2))
            && isHex(s.at(i + 3)) && isHex(s.at(i + 4)) && isHex(s.at(i + 5))) {
            out += u"_x005F"_s;
        }
        out += s.at(i);
    }
    return out;
}

class Writer {
public:
    Writer(const QString &file, const QString &sheetName)
    {
        m_book = workbook_new(QFile::encodeName(file).constData());
        if (m_book)
            m_sheet = workbook_add_worksheet(m_book, sheetNameOf(sheetName).toUtf8().constData());
    }
    ~Writer()
    {
        if (m_book)
            workbook_close(m_book);  // only after a failure: close() took it otherwise
    }
    bool ok() const { return m_book && m_sheet && m_error == LXW_NO_ERROR; }

    void formats(const QList<SheetColumn> &columns)
    {
        m_text = workbook_add_format(m_book);
        format_set_num_format_index(m_text, 49);  // the built-in "@"
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        for (int c = 0; c < columns.size(); ++c) {
            const SheetColumn &col = columns.at(c);
            lxw_format *f = nullptr;
            switch (col.format) {
            case SheetFormat::Text: f = m_text; break;
            case SheetFormat::Date: f = m_date; break;
            case SheetFormat::Number:
                if (!col.numberFormat.isEmpty()) {
                    f = workbook_add_format(m_book);
                    format_set_num_format(f, col.numberFormat.toUtf8().constData());
                }
                break;
            }
            m_columnFormats << f;
            // Wide enough for the heading: a Chinese character takes about two character widths.
            double width = col.width;
            if (width <= 0) {
                width = 2;
                for (QChar ch : col.heading)
                    width += ch.unicode() < 0x80 ? 1 : 2.1;
                width = qMax(width, col.format == SheetFormat::Date ? 12.0 : 8.43);
            }
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, f));
        }
    }

    void text(int row, int col, const QString &s)
    {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col),
                                     escapedXstring(s.left(kMaxCellText)).toUtf8().constData(), m_text));
    }

    void cell(int row, int col, SheetFormat kind, const QVariant &v)
    {
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return;
        lxw_format *f = m_columnFormats.value(col);
        double d = 0;
        if (kind == SheetFormat::Number && numberOf(v, d)) {
            check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), d, f));
            return;
        }
        if (kind == SheetFormat::Date) {
            const QDateTime dt = dateOf(v);
            if (dt.isValid()) {
                lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                               double(dt.time().second())};
                check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &x,
                                               dt.time() == QTime(0, 0) ? m_date : m_dateTime));
                return;
            }
        }
        text(row, col, CellText(v));
    }

    // Writes the file; the workbook is gone afterwards whatever the outcome.
    bool close()
    {
        lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (m_error == LXW_NO_ERROR)
            m_error = e;
        return m_error == LXW_NO_ERROR;
    }
    QString error() const { return QString::fromUtf8(lxw_strerror(m_error)); }

private:
    void check(lxw_error e)
    {
        if (m_error == LXW_NO_ERROR && e != LXW_NO_ERROR)
            m_error = e;
    }

    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_text = nullptr, *m_date = nullptr, *m_dateTime = nullptr;
    QList<lxw_format *> m_columnFormats;
    lxw_error m_error = LXW_NO_ERROR;
};

}  // namespace

bool WriteSheet(const QString &path, const QString &sheetName, const QList<SheetColumn> &columns,
                const QVector<SheetRow> &rows, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    if (!temp.open())
        return fail(u"不能在文件夹[%1]中写入文件"_s.arg(target.absolutePath()));
    temp.close();  // the library opens the file itself

    {
        Writer w(temp.fileName(), sheetName);
        if (!w.ok())
            return fail(u"不能创建Excel文件"_s);
        w.formats(columns);
        for (int c = 0; c < columns.size(); ++c)
            w.text(0, c, columns.at(c).heading);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c)
                w.cell(r + 1, c, columns.at(c).format, SheetCell(rows.at(r), c));
        if (!w.close())
            return fail(u"Excel文件写入出错：%1"_s.arg(w.error()));
    }

    // The file gets the rights of the one it replaces, or the usual ones of a new file.
    QFile::setPermissions(temp.fileName(), target.exists() ? QFile::permissions(path)
                                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                 QFile::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(u"不能写入文件[%1]，文件可能正被其他程序打开"_s.arg(path));
    temp.setAutoRemove(false);  // it is the target now
    return true;
}

}  // namespace kalmor
