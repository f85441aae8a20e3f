#pragma once
// The part of a document line (a DJL row) that line entry reads and writes: goods, warehouse,
// unit, source line, note, and the quantities and amounts as nullable numbers. A line grid keeps
// whatever row type it likes and copies these columns in and out (ReadLineValues /
// WriteLineValues, or the QVariantMap forms); every other DJL column is left to it.
//
// An empty amount is std::nullopt: it is stored as NULL and counts as 0 in every formula.
// The ids use 0 for "none" (no goods, no unit chosen yet).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace kalmor {

using Amount = std::optional<double>;

// The ten amount fields that carry a change handler, in grid order.
enum class LineField { SL, DJ, JE, ZK, ZHDJ, ZHJE, SHL, HSDJ, SHE, JSHJ };

// "SL", "DJ", ... : the DJL column of the field.
QString LineFieldName(LineField f);
// The field of a column name (any letter case); nullopt for a column without a change handler.
std::optional<LineField> LineFieldByName(const QString &column);
const QList<LineField> &AllLineFields();

struct LineValues {
    qint64 HPID = 0;  // goods
    qint64 CKID = 0;  // warehouse
    qint64 DWID = 0;  // unit of SL, one of the goods' unit slots
    qint64 YDID = 0;  // source line, 0 for a line typed by hand
    int DJLB = 0;     // line category
    QString ZDBH;   // link to the header
    QString GUID;
    QString BZ;     // note

    Amount SL, DJ, JE, ZK, ZHDJ, ZHJE, SHL, HSDJ, SHE, JSHJ;
    Amount CBJE;    // cost amount moved into or out of stock
    Amount FSL;     // secondary-unit quantity, typed freely
    Amount THSL;    // quantity returned from this line (read-only in entry)
    Amount SHSL;    // quantity received or delivered against this order line (read-only in entry)

    Amount &operator[](LineField f);
    const Amount &operator[](LineField f) const;
};

// The decimals a line's amount column is held with: 2 for the quantities SL and THSL, the
// discount factor ZK and the cost amount CBJE, 4 for the prices, amounts and the rest. Every
// result of the arithmetic, every typed value and every write is rounded to it.
int LineColumnScale(const QString &column);
int LineFieldScale(LineField f);

// Every DJL column LineValues carries, in the order WriteLineValues writes them.
const QStringList &LineValueColumns();

// The value of one of those columns as it is stored: NULL for an empty amount, ids as integers
// (HPID, CKID and DWID of 0 as NULL; YDID 0 stays 0, as new lines store it).
QVariant LineColumnValue(const LineValues &line, const QString &column);
// Sets one of those columns from a stored value (NULL or unreadable amount -> empty).
// Unknown columns are ignored; returns whether the column was one of ours.
bool SetLineColumn(LineValues &line, const QString &column, const QVariant &value);

QVariantMap LineToMap(const LineValues &line);
LineValues LineFromMap(const QVariantMap &map);

// For any record type with value(QString) and setValue(QString, QVariant) and indexOf(QString),
// such as QSqlRecord: copies the columns the record has.
template <typename Record>
LineValues ReadLineValues(const Record &rec)
{
    LineValues line;
    for (const QString &c : LineValueColumns())
        if (rec.indexOf(c) >= 0)
            SetLineColumn(line, c, rec.value(c));
    return line;
}

// Writes back only the given columns (the ones a recalculation assigned), or all when empty.
template <typename Record>
void WriteLineValues(const LineValues &line, Record &rec, const QStringList &columns = {})
{
    for (const QString &c : columns.isEmpty() ? LineValueColumns() : columns)
        if (rec.indexOf(c) >= 0)
            rec.setValue(c, LineColumnValue(line, c));
}

// The number an amount counts as in a formula.
inline double Val(const Amount &a) { return a.value_or(0.0); }

}  // namespace kalmor
