#include "core/BulkInsert.h"

#include "core/Database.h"
#include "core/MessageHook.h"
#include "core/RowWrite.h"
#include "core/Schema.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Bound values per statement: well under SQLite's limit of 32766 and kind to PostgreSQL's planner.
constexpr int kValuesPerStatement = 4000;
}  // namespace

BulkInsert::BulkInsert(const QString &table, const QStringList &columns, const QStringList &returning)
    : m_table(table), m_columns(columns), m_returning(returning)
{
    const TableDef *t = FindTable(table);
    for (const QString &c : columns)
        m_kinds << int(t && t->hasColumn(c) ? t->kindOf(c) : ColKind::Text);
    m_batch = qMax(1, kValuesPerStatement / qMax(1, int(columns.size())));
}

BulkInsert::~BulkInsert() = default;

QString BulkInsert::statement(int rows) const
{
    QStringList cols;
    for (const QString &c : m_columns)
        cols << ColumnSql(c);
    const QString one = u"("_s + QStringList(m_columns.size(), u"?"_s).join(u',') + u")"_s;
    QString sql = u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, cols.join(u','));
    sql += QStringList(rows, one).join(u',');
    if (!m_returning.isEmpty())
        sql += u" RETURNING "_s + m_returning.join(u',');
    return sql;
}

bool BulkInsert::add(const Params &row)
{
    for (int c = 0; c < m_columns.size(); ++c)
        m_waiting << BindableValue(ColKind(m_kinds.at(c)), row.value(c));
    return ++m_waitingRows < m_batch || flush();
}

bool BulkInsert::finish() { return m_waitingRows == 0 || flush(); }

bool BulkInsert::flush()
{
    const int rows = m_waitingRows;
    const QString sql = statement(rows);
    QSqlQuery partial(Db());
    QSqlQuery *q = &partial;
    bool ok = !InjectedFailure(statement(1));
    if (ok && rows == m_batch) {
        if (!m_full) {
            m_full = std::make_unique<QSqlQuery>(Db());
            ok = m_full->prepare(sql);
            if (!ok)
                m_full.reset();
        }
        q = m_full.get();
    } else if (ok) {
        ok = partial.prepare(sql);
    }
    if (ok && q) {
        for (int i = 0; i < m_waiting.size(); ++i)
            q->bindValue(i, m_waiting.at(i));
        ok = q->exec();
    }
    m_waiting.clear();
    m_waitingRows = 0;
    if (!ok) {
        const QSqlError error = q ? q->lastError() : QSqlError();
        if (error.isValid())
            qWarning().noquote() << "ExecSQL:" << error.text();
        if (!NoteStatementError(error))
            ShowCoreMessage(u"ExecSQL出错"_s + statement(1));
        return false;
    }
    if (!m_returning.isEmpty()) {
        const int n = int(m_returning.size());
        while (q->next()) {
            QVector<QVariant> r(n);
            for (int i = 0; i < n; ++i)
                r[i] = q->value(i);
            m_returned << r;
        }
    }
    q->finish();
    return true;
}

}  // namespace kalmor
