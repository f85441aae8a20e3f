/*
 * Writes single rows of the tables and answers yes/no questions about rows already there. WriteRow
 * looks the table up in the schema, which decides the columns kept and, through BindableValue, the
 * type each value is bound as. The in-use and duplicate tests build their parameters and leave
 * running the SELECT to AnyRow.
 */
#include "core/db/RowWrite.h"

#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/db/Schema.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

QVariant BindableValue(ColKind kind, const QVariant &v)
{
    // Spaces alone count as blank too, except for Text, which keeps them.
    const bool blank = v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    switch (kind) {
    case ColKind::Text:
        return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    case ColKind::Dec:
        return blank ? QVariant(QMetaType(QMetaType::Double)) : Dec(v);
    case ColKind::YesNo:
        // Yes/no columns are NOT NULL, so a blank becomes 0 rather than a null.
        return blank ? 0 : (v.toBool() ? 1 : 0);
    case ColKind::Long:
    case ColKind::AutoNumber:
        return blank ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v.toLongLong());
    case ColKind::Date:
        return blank ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(v.toDate());
    case ColKind::Timestamp:
        return blank ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(v.toDateTime());
    }
    return v;
}

qint64 WriteRow(const QString &table, qint64 id, const QVariantMap &values)
{
    const TableDef *t = FindTable(table);
    if (!t)
        return -1;
    QStringList cols;
    Params params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Name and value are skipped together, which keeps cols and params in step.
        if (!t->hasColumn(it.key()) || it.key().compare(u"ID"_s, Qt::CaseInsensitive) == 0)
            continue;
        cols << ColumnSql(it.key().toUpper());
        params << BindableValue(t->kindOf(it.key()), it.value());
    }
    QSqlQuery q(Db());
    if (id == 0) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << u"?"_s;
        const QString sql = u"INSERT INTO %1 (%2) VALUES (%3) RETURNING ID"_s.arg(t->name, cols.join(u','), marks.join(u','));
        if (!ExecQuiet(q, sql, params) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }
    // An UPDATE with an empty SET list is not valid SQL, so only the row's existence is checked.
    if (cols.isEmpty())
        return AnyRow(u"SELECT ID FROM %1 WHERE ID=?"_s.arg(t->name), {id}, nullptr) ? id : -1;
    QStringList sets;
    for (const QString &c : cols)
        sets << c + u"=?"_s;
    // The ID binds last: BZ and ZJM give "SET BZ=?,ZJM=? WHERE ID=?" with three values in that
    // order.
    params << id;
    if (!ExecQuiet(q, u"UPDATE %1 SET %2 WHERE ID=?"_s.arg(t->name, sets.join(u',')), params))
        return -1;
    return q.numRowsAffected() > 0 ? id : -1;
}

bool AnyRow(const QString &sql, const Params &params, bool *ok)
{
    QSqlQuery q;
    const bool opened = OpenSQL(q, sql, params);
    if (ok)
        *ok = opened;
    return opened && q.next();
}

bool AnyUse(const QStringList &statements, qint64 id, bool *ok)
{
    for (const QString &sql : statements) {
        Params p;
        // Every "?" is counted, even inside a quoted literal, so the statements must not hold one
        // there.
        for (qsizetype n = sql.count(u'?'); n > 0; --n)
            p << id;
        if (AnyRow(sql, p, ok))
            return true;
        if (ok && !*ok)
            return false;
    }
    // An empty list gets here without setting ok.
    return false;
}

bool ValueTaken(const QString &table, const QString &column, const QVariant &value, qint64 exceptId,
                const QString &keyField, const QVariant &keyValue, bool *ok)
{
    // A null value matches no row, as "=" with NULL is never true.
    QString sql = u"SELECT ID FROM %1 WHERE %2=? AND ID<>?"_s.arg(table, column);
    Params p{value, exceptId};
    if (!keyField.isEmpty()) {
        sql += u" AND %1=?"_s.arg(keyField);
        p << keyValue;
    }
    return AnyRow(sql, p, ok);
}

}  // namespace kalmor
