/*
 * Gives access to a line's fields by LineField, by column name and as a variant map. One table
 * pairs each amount column with its member, and indexing, name lookup, the column list and the
 * conversions all go through it. The other columns are spelled out by hand in LineValueColumns,
 * LineColumnValue and SetLineColumn, so a new one must be added to all three. An empty amount
 * stays distinct from 0 in both directions.
 */
#include "core/lines/LineValues.h"

#include "core/db/Money.h"

#include <cmath>

namespace kalmor {

namespace {

// The pointer to member names a field without a particular line, so one static row serves every
// LineValues through line.*member.
struct AmountColumn {
    const char *name;
    Amount LineValues::*member;
};

// The amount columns; the first ten are the LineField order.
const AmountColumn kAmounts[] = {
    {"SL", &LineValues::SL},     {"DJ", &LineValues::DJ},     {"JE", &LineValues::JE},
    {"ZK", &LineValues::ZK},     {"ZHDJ", &LineValues::ZHDJ}, {"ZHJE", &LineValues::ZHJE},
    {"SHL", &LineValues::SHL},   {"HSDJ", &LineValues::HSDJ}, {"SHE", &LineValues::SHE},
    {"JSHJ", &LineValues::JSHJ}, {"CBJE", &LineValues::CBJE}, {"FSL", &LineValues::FSL},
    {"THSL", &LineValues::THSL}, {"SHSL", &LineValues::SHSL},
};

// Ignores case, so "sl" finds SL. Null tells the callers to go on to the columns that are not
// amounts.
const AmountColumn *findAmount(const QString &column)
{
    for (const AmountColumn &a : kAmounts)
        if (column.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

qint64 intOf(const QVariant &v)
{
    // Text that is not a whole number becomes 0, which the id fields use for "none".
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

bool is(const QString &column, const char *name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString LineFieldName(LineField f)
{
    return QLatin1String(kAmounts[static_cast<int>(f)].name);
}

std::optional<LineField> LineFieldByName(const QString &column)
{
    // Covers just the LineField columns: CBJE gives nullopt here, although SetLineColumn accepts
    // it.
    for (LineField f : AllLineFields())
        if (column.compare(LineFieldName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

int LineColumnScale(const QString &column)
{
    // Every other name, even an unknown one, falls through to kStoredScale.
    for (const char *c : {"SL", "ZK", "THSL", "CBJE"})
        if (is(column, c))
            return kQtyScale;
    return kStoredScale;
}

int LineFieldScale(LineField f) { return LineColumnScale(LineFieldName(f)); }

const QList<LineField> &AllLineFields()
{
    static const QList<LineField> all = {LineField::SL,   LineField::DJ,   LineField::JE,  LineField::ZK,
                                         LineField::ZHDJ, LineField::ZHJE, LineField::SHL, LineField::HSDJ,
                                         LineField::SHE,  LineField::JSHJ};
    return all;
}

Amount &LineValues::operator[](LineField f)
{
    // The enum value is used directly as the row index with no bounds check, so LineField and the
    // start of kAmounts must change together.
    return this->*(kAmounts[static_cast<int>(f)].member);
}

const Amount &LineValues::operator[](LineField f) const
{
    return this->*(kAmounts[static_cast<int>(f)].member);
}

const QStringList &LineValueColumns()
{
    // Built once, on the first call. The amounts are appended from kAmounts, so a row added there
    // reaches LineToMap without a change here.
    static const QStringList cols = [] {
        QStringList c = {QStringLiteral("ZDBH"), QStringLiteral("GUID"), QStringLiteral("DJLB"),
                         QStringLiteral("HPID"), QStringLiteral("CKID"), QStringLiteral("DWID"),
                         QStringLiteral("YDID"), QStringLiteral("BZ")};
        for (const AmountColumn &a : kAmounts)
            c << QLatin1String(a.name);
        return c;
    }();
    return cols;
}

QVariant LineColumnValue(const LineValues &line, const QString &column)
{
    // Rounding happens on the way out only; the member keeps its full precision. An empty amount
    // gives a null variant.
    if (const AmountColumn *a = findAmount(column)) {
        const Amount &v = line.*(a->member);
        return v ? QVariant(RoundTo(*v, LineColumnScale(column))) : QVariant();
    }
    // An id of 0 leaves as null for HPID, CKID and DWID, whereas YDID and DJLB keep their 0.
    const auto id = [](qint64 v) { return v ? QVariant(v) : QVariant(); };
    if (is(column, "HPID"))
        return id(line.HPID);
    if (is(column, "CKID"))
        return id(line.CKID);
    if (is(column, "DWID"))
        return id(line.DWID);
    if (is(column, "YDID"))
        return line.YDID;
    if (is(column, "DJLB"))
        return line.DJLB;
    if (is(column, "ZDBH"))
        return line.ZDBH;
    if (is(column, "GUID"))
        return line.GUID;
    if (is(column, "BZ"))
        return line.BZ.isEmpty() ? QVariant() : QVariant(line.BZ);
    // An unknown column looks the same to the caller as an empty amount.
    return QVariant();
}

bool SetLineColumn(LineValues &line, const QString &column, const QVariant &value)
{
    if (const AmountColumn *a = findAmount(column)) {
        bool ok = false;
        // ok stays false for a null value, so null and text such as "abc" empty the amount instead
        // of storing 0; infinities and NaN are dropped as well.
        const double d = value.isNull() ? 0 : value.toDouble(&ok);
        line.*(a->member) = ok && std::isfinite(d) ? Amount(d) : std::nullopt;
        return true;
    }
    if (is(column, "HPID"))
        line.HPID = intOf(value);
    else if (is(column, "CKID"))
        line.CKID = intOf(value);
    else if (is(column, "DWID"))
        line.DWID = intOf(value);
    else if (is(column, "YDID"))
        line.YDID = intOf(value);
    else if (is(column, "DJLB"))
        line.DJLB = int(intOf(value));
    else if (is(column, "ZDBH"))
        line.ZDBH = value.toString();
    else if (is(column, "GUID"))
        line.GUID = value.toString();
    else if (is(column, "BZ"))
        line.BZ = value.toString();
    else
        return false;
    // True means the column is known, not that the value could be read: an unreadable HPID is
    // stored as 0 and still returns true.
    return true;
}

QVariantMap LineToMap(const LineValues &line)
{
    QVariantMap m;
    // Empty columns are inserted too, with null values, so the map has a key for each listed
    // column.
    for (const QString &c : LineValueColumns())
        m.insert(c, LineColumnValue(line, c));
    return m;
}

LineValues LineFromMap(const QVariantMap &map)
{
    LineValues line;
    // Unknown keys are skipped and absent columns keep the defaults of LineValues. Keys that
    // differ only in case set the same field, and the later one in map order wins.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        SetLineColumn(line, it.key(), it.value());
    return line;
}

}  // namespace kalmor
