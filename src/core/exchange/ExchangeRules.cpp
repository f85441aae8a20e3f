#include "core/exchange/ExchangeRules.h"

#include "core/db/Database.h"
#include "core/db/StoredValues.h"
#include "core/exchange/Workbook.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor::exchange {

namespace {
constexpr int kValuesPerLookup = 500;
}  // namespace

QString Line(int n, const QString &what) { return u"第"_s + QString::number(n) + u"行，"_s + what; }

QString Text(const ExchangeRow &row, int column)
{
    const QString t = column >= 0 && column < row.size() ? CellText(row.at(column)) : QString();
    return t.isNull() ? u""_s : t;  // an empty text, never a null: the text columns store ''
}

QVariant TextOrNull(const ExchangeRow &row, int column)
{
    const QString t = Text(row, column);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

bool CodeIndex::load(const QString &table, const QString &codeColumn, const QString &keyColumn, const QVariant &keyValue)
{
    m_ids.clear();
    QString sql = u"SELECT %1, ID FROM %2"_s.arg(codeColumn, table);
    Params p;
    if (!keyColumn.isEmpty()) {
        sql += u" WHERE %1=?"_s.arg(keyColumn);
        p << keyValue;
    }
    sql += u" ORDER BY ID"_s;
    QSqlQuery q;
    if (!OpenSQL(q, sql, p))
        return false;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!q.value(0).isNull() && !m_ids.contains(code))
            m_ids.insert(code, q.value(1).toLongLong());
    }
    return true;
}

namespace {

// Texts as a PostgreSQL array value ({"a","b\\"c",NULL}): each quoted, its backslashes and
// quotes escaped; a null text is NULL, as it would be bound alone.
QString ArrayLiteral(const QStringList &values)
{
    QString out = u"{"_s;
    for (const QString &v : values) {
        if (out.size() > 1)
            out += u',';
        if (v.isNull()) {
            out += u"NULL"_s;
            continue;
        }
        out += u'"';
        for (const QChar c : v) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            out += c;
        }
        out += u'"';
    }
    return out + u'}';
}

}  // namespace

QSet<QString> ExistingValues(const QString &table, const QString &column, const QStringList &values,
                             const QString &where, const Params &whereParams, bool *ok)
{
    *ok = true;
    QSet<QString> found;
    const QStringList distinct = QSet<QString>(values.cbegin(), values.cend()).values();
    // One lookup statement, narrowed by the caller's condition; what it finds joins `found`.
    const auto lookup = [&](QString sql, Params p) {
        if (!where.isEmpty()) {
            sql += u" AND "_s + where;
            p += whereParams;
        }
        QSqlQuery q;
        if (!OpenSQL(q, sql, p)) {
            *ok = false;
            return false;
        }
        while (q.next())
            found.insert(q.value(0).toString());
        return true;
    };
    if (CurrentEngine() == Engine::Postgres && !distinct.isEmpty()) {
        // PostgreSQL takes them all as one bound array: one statement, parsed and planned once,
        // instead of one per few hundred values. The array reaches the plan through a sub-select,
        // so the planner never weighs each of thousands of constants (which took longer than the
        // look-up), and the `<> ''` lets the look-up walk the unique indexes that leave empty
        // codes out (without it every stored row was compared with every value). An empty value
        // is looked for by itself.
        QStringList filled;
        bool empty = false;
        for (const QString &v : distinct) {
            if (!v.isEmpty())
                filled << v;
            else if (!v.isNull())
                empty = true;
        }
        if (!filled.isEmpty() &&
            !lookup(u"SELECT %1 FROM %2 WHERE %1 <> '' AND %1 = ANY(CAST((SELECT CAST(? AS TEXT)) AS TEXT[]))"_s.arg(column, table),
                    {ArrayLiteral(filled)}))
            return {};
        if (empty && !lookup(u"SELECT %1 FROM %2 WHERE %1 = ''"_s.arg(column, table), {}))
            return {};
        return found;
    }
    for (int from = 0; from < distinct.size(); from += kValuesPerLookup) {
        const QStringList part = distinct.mid(from, kValuesPerLookup);
        Params p;
        for (const QString &v : part)
            p << v;
        if (!lookup(u"SELECT %1 FROM %2 WHERE %1 IN (%3)"_s.arg(column, table, QStringList(part.size(), u"?"_s).join(u',')), p))
            return {};
    }
    return found;
}

bool CodeCheck::load(const ExchangeRows &rows, int codeColumn, const QString &table, const QString &codeField,
                     const QString &where, const Params &whereParams)
{
    m_codeColumn = codeColumn;
    m_accepted.clear();
    QStringList codes;
    for (const ExchangeRow &r : rows)
        codes << Text(r, codeColumn).trimmed();
    bool ok = true;
    m_stored = ExistingValues(table, codeField, codes, where, whereParams, &ok);
    return ok;
}

void CodeCheck::check(QStringList &lines, int n, const ExchangeRow &row, const QString &codeLabel, int nameColumn,
                      const QString &nameLabel)
{
    const QString raw = Text(row, m_codeColumn), code = raw.trimmed();
    if (code.isEmpty())
        lines << Line(n, codeLabel + Bracketed(raw) + u"为空"_s);
    if (m_accepted.contains(code) || m_stored.contains(code))
        lines << Line(n, codeLabel + Bracketed(raw) + u"重复"_s);
    else
        m_accepted.insert(code);
    if (Text(row, nameColumn).trimmed().isEmpty())
        lines << Line(n, nameLabel + Bracketed(Text(row, nameColumn)) + u"为空"_s);
}

StoredCellCheck::StoredCellCheck(ExchangeEntity entity, const QString &table) : m_entity(entity)
{
    const QList<ExchangeColumn> &columns = ExchangeSheetOf(entity).columns;
    for (int c = 0; c < columns.size(); ++c) {
        const QString &field = columns.at(c).field;
        // The goods sheet's slot cells carry their slot behind the column: LSJ_JB, TM_FZ1.
        const bool slot = field.endsWith(u"_JB"_s) || field.endsWith(u"_FZ1"_s) || field.endsWith(u"_FZ2"_s);
        const TableDef *t = FindTable(slot ? u"DDW"_s : table);
        const QString column = field.section(u'_', 0, 0);
        if (t && t->hasColumn(column))
            m_cells << Cell{c, t->kindOf(column), columns.at(c).kind == ExchangeCellKind::Number};
    }
}

void StoredCellCheck::check(QStringList &lines, int n, const ExchangeRow &row) const
{
    for (const Cell &cell : m_cells) {
        const QVariant value = cell.number ? SheetCell(row, cell.column) : QVariant(Text(row, cell.column));
        const QString fault = StoredValueFault(cell.kind, value);
        if (!fault.isEmpty())
            lines << Line(n, FieldFault(ExchangeSheetOf(m_entity).columns.at(cell.column).heading, Text(row, cell.column), fault));
    }
}

QDate ParseSheetDate(const QString &text)
{
    static const QRegularExpression re(u"^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(\\s+\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d+)?)?)?$"_s);
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QVariant NumberValue(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return QVariant();
    bool ok = false;
    const double d = cell.typeId() == QMetaType::QString ? QLocale::c().toDouble(cell.toString().trimmed(), &ok)
                                                          : cell.toDouble(&ok);
    if (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty())
        return QVariant();
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

bool BadNumber(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return false;
    if (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty())
        return false;
    if (cell.typeId() != QMetaType::QString && cell.typeId() != QMetaType::Double && cell.typeId() != QMetaType::Int &&
        cell.typeId() != QMetaType::LongLong)
        return true;  // a date or a yes/no in a number column
    return !NumberValue(cell).isValid();
}

}  // namespace kalmor::exchange
