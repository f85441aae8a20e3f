// The employee sheet: 14 text columns, two of them dates; the department by its code.
#include "core/db/BulkInsert.h"
#include "core/exchange/ExchangeRules.h"
#include "core/masters/PinYin.h"
#include "core/exchange/Workbook.h"

#include <QDate>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor::exchange {

namespace {
// The order is that of the SELECT in LoadEmployees, which copies result column c straight into
// cell c, so a column added here has to be added there at the same place. kCount follows from the
// list: 14.
enum Col { ZYBH, ZYXM, ZJM, XB, BMBH, CSRQ, SJ, RZRQ, SFZ, XL, JG, ZZ, YHZH, BZ, kCount };
}  // namespace

bool LoadEmployees(ExchangeRows &rows)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT Z.ZYBH, Z.ZYXM, Z.ZJM, Z.XB, B.BMBH, Z.CSRQ, Z.SJ, Z.RZRQ, Z.SFZ, Z.XL, Z.JG, Z.ZZ, "
                    "Z.YHZH, Z.BZ FROM ZY Z LEFT JOIN BM B ON B.ID=Z.BMID ORDER BY Z.ID"_s))
        return false;
    while (q.next()) {
        // Columns are taken by position, and a null becomes an empty text.
        ExchangeRow row(kCount);
        for (int c = 0; c < kCount; ++c) {
            const QVariant v = q.value(c);
            if ((c == CSRQ || c == RZRQ) && !v.isNull()) {
                // A date, however the engine hands it over (SQLite keeps the text it was given).
                const QDate d = v.typeId() == QMetaType::QString ? ParseSheetDate(v.toString()) : v.toDate();
                // A stored text that does not parse as a date goes out as it stands, so the cell
                // is not silently emptied.
                row[c] = d.isValid() ? CellText(d) : v.toString();
            } else {
                row[c] = v.isNull() ? QString() : v.toString();
            }
        }
        rows << row;
    }
    return true;
}

// Each fault becomes one line naming its row, counted from 1. An empty list means faultless rows
// only when *ok is true: a failed look-up also returns an empty list.
QStringList CheckEmployees(const ExchangeRows &rows, bool *ok)
{
    CodeCheck codes;
    CodeIndex departments;
    if (!(*ok = codes.load(rows, ZYBH, u"ZY"_s, u"ZYBH"_s) && departments.load(u"BM"_s, u"BMBH"_s)))
        return {};

    const StoredCellCheck stored(ExchangeEntity::ZY, u"ZY"_s);
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        const ExchangeRow &r = rows.at(i);
        const int n = i + 1;
        // codes remembers what it has accepted, so of two rows with the same code the later one is
        // reported.
        codes.check(lines, n, r, u"职员编号"_s, ZYXM, u"职员姓名"_s);
        const QString dept = Text(r, BMBH).trimmed();
        if (!dept.isEmpty() && !departments.contains(dept))
            lines << Line(n, u"部门编号"_s + Bracketed(Text(r, BMBH)) + u"不存在"_s);
        // A blank date is allowed. 2024-02-30 has the right form but is no day of the calendar, so
        // it is reported too.
        if (!Text(r, CSRQ).trimmed().isEmpty() && !ParseSheetDate(Text(r, CSRQ)).isValid())
            lines << Line(n, u"出生日期格式错误"_s + Bracketed(Text(r, CSRQ)));
        if (!Text(r, RZRQ).trimmed().isEmpty() && !ParseSheetDate(Text(r, RZRQ)).isValid())
            lines << Line(n, u"入职日期格式错误"_s + Bracketed(Text(r, RZRQ)));
        stored.check(lines, n, r);
    }
    return lines;
}

// Relies on CheckEmployees having passed the rows: an unknown department or an unreadable date is
// written here as NULL without a word.
bool WriteEmployees(const ExchangeRows &rows)
{
    CodeIndex departments;
    if (!departments.load(u"BM"_s, u"BMBH"_s))
        return false;
    BulkInsert ins(u"ZY"_s, {u"ZYBH"_s, u"ZYXM"_s, u"ZJM"_s, u"XB"_s, u"BMID"_s, u"CSRQ"_s, u"SJ"_s, u"RZRQ"_s,
                            u"SFZ"_s, u"XL"_s, u"JG"_s, u"ZZ"_s, u"YHZH"_s, u"BZ"_s, u"ZT"_s});
    for (const ExchangeRow &r : rows) {
        const QString name = Text(r, ZYXM);
        const QString zjm = Text(r, ZJM);
        const qint64 dept = departments.find(Text(r, BMBH).trimmed());
        const QDate born = ParseSheetDate(Text(r, CSRQ));
        const QDate joined = ParseSheetDate(Text(r, RZRQ));
        // The values stand in the order of the column list above, ending with 0 for ZT. A blank
        // ZJM is derived from the name.
        if (!ins.add({Text(r, ZYBH).trimmed(), name, zjm.trimmed().isEmpty() ? GetPYCode(name) : zjm, Text(r, XB),
                      dept ? QVariant(dept) : QVariant(), born.isValid() ? QVariant(born) : QVariant(), Text(r, SJ),
                      joined.isValid() ? QVariant(joined) : QVariant(), Text(r, SFZ), Text(r, XL), Text(r, JG),
                      Text(r, ZZ), Text(r, YHZH), Text(r, BZ), 0}))
            return false;
    }
    return ins.finish();
}

}  // namespace kalmor::exchange
