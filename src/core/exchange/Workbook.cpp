#include "core/exchange/Workbook.h"

#include "core/db/Formats.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace workbook_detail {

namespace {

// Days from the epoch to 1899-12-30, the day whose serial is 0 once the 1900 system's invented
// 29 February 1900 is behind.
QDate excelEpoch(bool date1904) { return date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30); }

// A format section without quoted text, escaped characters, fill and padding characters and
// bracketed parts other than elapsed time ([h], [mm], [ss]), in lower case.
QString formatTokens(const QString &code)
{
    QString out;
    const QString first = code.section(u';', 0, 0);
    for (int i = 0; i < first.size(); ++i) {
        const QChar c = first.at(i);
        if (c == u'"') {
            const int end = first.indexOf(u'"', i + 1);
            i = end < 0 ? first.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int end = first.indexOf(u']', i + 1);
            const QString inside = first.mid(i + 1, (end < 0 ? first.size() : end) - i - 1).toLower();
            if (!inside.isEmpty() && (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's') &&
                inside.count(inside.at(0)) == inside.size())
                out += inside;
            i = end < 0 ? first.size() : end;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

}  // namespace

DateKind NumberFormatDateKind(int numFmtId, const QString &formatCode)
{
    // Built-in formats: 14-22 of every locale, 27-36 and 50-58 of the Chinese, Japanese and
    // Korean ones, 45-47 minutes and seconds.
    if (formatCode.isEmpty()) {
        if ((numFmtId >= 14 && numFmtId <= 17) || (numFmtId >= 27 && numFmtId <= 31) || numFmtId == 36 ||
            (numFmtId >= 50 && numFmtId <= 58))
            return DateKind::Date;
        if (numFmtId == 22)
            return DateKind::DateTime;
        if ((numFmtId >= 18 && numFmtId <= 21) || (numFmtId >= 32 && numFmtId <= 35) || (numFmtId >= 45 && numFmtId <= 47))
            return DateKind::Time;
        return DateKind::None;
    }
    const QString t = formatTokens(formatCode);
    if (t.contains(u"general"_s))
        return DateKind::None;
    const bool date = t.contains(u'y') || t.contains(u'd') || t.contains(u'e');
    const bool time = t.contains(u'h') || t.contains(u's');
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return t.contains(u'm') ? DateKind::Date : DateKind::None;  // "mmm-yy" and the like
}

QVariant SerialToDate(double serial, bool date1904, DateKind kind)
{
    // The largest serial there is, 9999-12-31 in the 1900 system, with a day to spare for the
    // 1904 system's; the day itself is bounded below, once it is known.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    // Whole seconds, as the sheet shows them; a time that rounds up to midnight is the next day.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate d;
    if (!date1904 && days < 61)
        d = QDate(1899, 12, 31).addDays(days == 60 ? 59 : days);  // 60 is the invented 1900-02-29
    else
        d = excelEpoch(date1904).addDays(days);
    // Past 9999-12-31 a sheet shows no date but "####": the number stays a number.
    if (!d.isValid() || d > QDate(9999, 12, 31))
        return serial;
    const QTime t = QTime(0, 0).addSecs(int(seconds));
    switch (kind) {
    case DateKind::Time: return t;
    case DateKind::DateTime: return QDateTime(d, t);
    default: return d;
    }
}

QString TooBigMessage(const QString &what) { return u"文件太大："_s + what; }

bool SheetBuilder::put(int row, int column, const QVariant &value)
{
    if (!m_error.isEmpty())
        return false;
    if (!value.isValid() || !keeps(column) || row < 0)
        return true;
    if (row >= 1048576 || column >= 16384) {  // past the largest sheet there is
        m_error = kDamaged;
        return false;
    }
    if (value.typeId() == QMetaType::QString && value.toString().size() > sheet_limits::kCellText) {
        m_error = u"文件中有单元格的文字超过%1个字符"_s.arg(sheet_limits::kCellText);
        return false;
    }
    if (m_rows.size() <= row) {
        // Rows that hold nothing take no more than their place in the list.
        if (m_rows.capacity() <= row)
            m_rows.reserve(qMax(qsizetype(row) + 1, m_rows.capacity() * 2));
        m_rows.resize(row + 1);
    }
    SheetRow &cells = m_rows[row];
    if (cells.size() <= column) {
        m_cells += column + 1 - cells.size();
        if (m_cells > sheet_limits::kCells) {
            m_error = TooBigMessage(u"工作表超过%1个单元格"_s.arg(sheet_limits::kCells));
            return false;
        }
        // Grown as far as the cells reach, never further: a row's room follows its cells.
        if (cells.capacity() <= column) {
            qsizetype room = qMax(qsizetype(column) + 1, cells.capacity() * 2);
            if (m_columns > 0)
                room = qMin(room, qsizetype(m_columns));
            cells.reserve(qMax(room, qsizetype(column) + 1));
        }
        cells.resize(column + 1);
    }
    cells[column] = value;
    return true;
}

void TrimSheet(QVector<SheetRow> &rows)
{
    for (SheetRow &r : rows)
        while (!r.isEmpty() && CellBlank(r.last()))
            r.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
}

}  // namespace workbook_detail

WorkbookFormat DetectWorkbookFormat(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return WorkbookFormat::Unknown;
    const QByteArray head = f.read(8);
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return WorkbookFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

bool ReadFirstSheet(const QString &path, QVector<SheetRow> &rows, QString *error, int columns)
{
    rows.clear();
    QString why;
    bool ok = false;
    workbook_detail::SheetBuilder sheet(rows, columns);
    if (!QFile::exists(path)) {
        why = u"文件不存在"_s;
    } else {
        switch (DetectWorkbookFormat(path)) {
        case WorkbookFormat::Xls: ok = workbook_detail::ReadXls(path, sheet, &why); break;
        case WorkbookFormat::Xlsx: ok = workbook_detail::ReadXlsx(path, sheet, &why); break;
        case WorkbookFormat::Unknown: why = workbook_detail::kNotExcel; break;
        }
    }
    if (ok && !sheet.error().isEmpty()) {
        ok = false;
        why = sheet.error();
    }
    if (ok) {
        workbook_detail::TrimSheet(rows);
    } else {
        rows.clear();
        if (error)
            *error = why;
    }
    return ok;
}

QString NumberText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (v == 0)
        return u"0"_s;
    // What the sheet shows: 15 significant digits, then the shortest text of that value.
    const double shown = QString::number(v, 'g', 15).toDouble();
    if (std::fabs(shown) >= 1e15 && std::floor(shown) == shown)
        return QString::number(shown, 'f', 0);
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

QString CellText(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return QString();
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(cell.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return cell.toString();
    case QMetaType::Bool:
        return cell.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case QMetaType::QDate:
        return cell.toDate().toString(kDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = cell.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(kDateFormat) : dt.toString(kDateTimeFormat);
    }
    case QMetaType::QTime:
        return cell.toTime().toString(kTimeFormat);
    default:
        return cell.toString();
    }
}

bool CellBlank(const QVariant &cell) { return !cell.isValid() || cell.isNull() || CellText(cell).trimmed().isEmpty(); }

}  // namespace kalmor
