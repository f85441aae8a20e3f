/*
 * Detects whether stored rows changed between loading and saving by comparing their values. take()
 * keeps the parts and the rows read for them in two lists matched by index; recheck() sends the
 * same parts through readPart() again, now with locking, and compares. StampRefusal() turns that
 * outcome into what a save returns. The recheck belongs in the transaction that writes, since row
 * locks end with their transaction.
 */
#include "core/db/RecordStamp.h"

#include "core/db/Dialect.h"
#include "core/db/Schema.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QString partSql(const StampPart &p, bool lock)
{
    QStringList cols;
    for (const QString &c : p.columns)
        cols << ColumnSql(c.toUpper());
    QString sql = u"SELECT %1 FROM %2 WHERE %3"_s.arg(cols.join(u","_s), p.table, p.where);
    if (!p.orderBy.isEmpty())
        sql += u" ORDER BY "_s + p.orderBy;
    // A row-locking clause has to follow ORDER BY, so it is appended last.
    if (lock)
        sql += Dialect::lockRows();
    return sql;
}

// The rows of one part; ok false after the statement's message.
QList<QVariantList> readPart(const StampPart &p, bool lock, bool *ok)
{
    QList<QVariantList> rows;
    const QList<QSqlRecord> records = SqlRecords(partSql(p, lock), p.params, ok);
    for (const QSqlRecord &r : records) {
        QVariantList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.value(i);
        rows << values;
    }
    return rows;
}

// Stored values read twice by one statement come back alike; only a null needs care, as a null
// of one type and a null of another (a driver's choice) mean the same.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    // NULL against a stored 0 is a difference; NULL against NULL is not.
    if (na || nb)
        return na == nb;
    return a == b;
}

// Compares by position, so the same rows in another order count as changed. A part that can select
// several rows therefore needs an orderBy that fixes their order.
bool sameRows(const QList<QVariantList> &a, const QList<QVariantList> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (qsizetype c = 0; c < a[r].size(); ++c)
            if (!sameValue(a[r][c], b[r][c]))
                return false;
    }
    return true;
}

}  // namespace

QString RecordChangedMessage() { return u"数据已被其他用户修改或删除，请重新打开后再操作。"_s; }

RecordStamp RecordStamp::take(const QList<StampPart> &parts, bool *ok)
{
    RecordStamp s;
    bool fine = true;
    for (const StampPart &p : parts) {
        s.m_parts << p;
        s.m_rows << readPart(p, false, &fine);
        // The stamp returned after a failure lacks the later parts, so the caller has to look at
        // *ok before using it.
        if (!fine)
            break;
    }
    if (ok)
        *ok = fine;
    return s;
}

bool RecordStamp::found() const
{
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].required && (i >= m_rows.size() || m_rows[i].isEmpty()))
            return false;
    return true;
}

QVariantMap RecordStamp::row(int part, int index) const
{
    QVariantMap v;
    if (part < 0 || part >= m_rows.size() || index < 0 || index >= m_rows[part].size())
        return v;
    const QStringList &cols = m_parts[part].columns;
    const QVariantList &values = m_rows[part][index];
    // Keys keep the spelling of the part's columns, which is upper case for a part from RowPart(),
    // and map lookups are case-sensitive.
    for (qsizetype c = 0; c < cols.size() && c < values.size(); ++c)
        v.insert(cols[c], values[c]);
    return v;
}

RecordStamp::Check RecordStamp::recheck() const
{
    if (isEmpty())
        return Check::Same;
    // A required row already missing at load settles the answer before anything is read or locked.
    if (!found())
        return Check::Changed;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        bool ok = true;
        const QList<QVariantList> now = readPart(m_parts[i], true, &ok);
        if (!ok)
            return Check::Failed;
        if (!sameRows(now, m_rows[i]) || (m_parts[i].required && now.isEmpty()))
            return Check::Changed;
    }
    return Check::Same;
}

std::optional<RecordResult> StampRefusal(const RecordStamp &loaded)
{
    switch (loaded.recheck()) {
    case RecordStamp::Check::Same:
        return std::nullopt;
    case RecordStamp::Check::Changed:
        return RecordResult::refused(RecordChangedMessage());
    case RecordStamp::Check::Failed:
        break;
    }
    return RecordResult::refused(QString());
}

StampPart RowPart(const QString &table, qint64 id, const QStringList &columns)
{
    const TableDef *t = FindTable(table);
    QStringList cols;
    // ID is left out because the WHERE already fixes it, and names are compared in upper case:
    // Name, NAME and ID leave just NAME if the table has it.
    for (const QString &c : columns)
        if (t && t->hasColumn(c) && c.compare(u"ID"_s, Qt::CaseInsensitive) != 0 && !cols.contains(c.toUpper()))
            cols << c.toUpper();
    // With no usable column, or an unknown table, ID alone keeps the SELECT list valid; such a
    // stamp notices a deleted row but no changed value.
    if (cols.isEmpty())
        cols << u"ID"_s;
    return StampPart{table, cols, u"ID=?"_s, {id}, QString()};
}

RecordStamp TakeRowStamp(const QString &table, qint64 id, const QStringList &columns, bool *ok)
{
    return RecordStamp::take({RowPart(table, id, columns)}, ok);
}

}  // namespace kalmor
