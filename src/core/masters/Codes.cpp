#include "core/masters/Codes.h"

#include "core/db/Schema.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Names are pasted into the statement, so they must name a column of our schema.
bool knownColumn(const QString &table, const QString &column)
{
    const TableDef *t = FindTable(table);
    return t && t->hasColumn(column);
}

QString nextFrom(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!OpenSQL(q, sql, params))
        return QString();
    qint64 highest = 0;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (IsFiveDigitCode(code))
            highest = std::max<qint64>(highest, code.toLongLong());
    }
    return QString::number(highest + 1).rightJustified(5, u'0');
}

}  // namespace

bool IsFiveDigitCode(const QString &code)
{
    if (code.size() != 5)
        return false;
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString GetNextCode(const QString &table, const QString &field)
{
    if (!knownColumn(table, field))
        return QString();
    // LENGTH narrows the rows; the digit test is ours, since the engines disagree on patterns.
    return nextFrom(u"SELECT %2 FROM %1 WHERE LENGTH(%2)=5"_s.arg(table, field), {});
}

QString GetNextCodeWhere(const QString &table, const QString &codeField, const QString &keyField, qint64 keyValue)
{
    if (!knownColumn(table, codeField) || !knownColumn(table, keyField))
        return QString();
    return nextFrom(u"SELECT %2 FROM %1 WHERE %3=? AND LENGTH(%2)=5"_s.arg(table, codeField, keyField), {keyValue});
}

}  // namespace kalmor
