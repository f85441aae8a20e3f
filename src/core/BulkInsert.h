#pragma once
#include "core/Sql.h"

#include <QStringList>
#include <QVector>
#include <memory>

namespace kalmor {

// Inserts many rows of one table with few statements: rows are gathered and written several
// hundred at a time as one multi-row INSERT, prepared once and run again for every full batch.
// An import of ten thousand rows is then a few dozen round trips to a PostgreSQL server
// instead of ten thousand. Values are bound, typed by the table's column kinds (see
// BindableValue). Run it inside the caller's Transaction.
//
//   BulkInsert ins(u"ZY"_s, {u"ZYBH"_s, u"ZYXM"_s});
//   for (...) if (!ins.add({code, name})) return false;   // false after "ExecSQL出错"
//   if (!ins.finish()) return false;
//
// With `returning` columns ("ID, HPBH") every statement ends in RETURNING and returned() holds
// the rows it gave back (in no promised order: match them by a unique column).
class BulkInsert {
public:
    BulkInsert(const QString &table, const QStringList &columns, const QStringList &returning = {});
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // Queues a row (one value per column); runs a batch once enough rows wait.
    bool add(const Params &row);
    // Runs what is still waiting.
    bool finish();

    const QVector<QVector<QVariant>> &returned() const { return m_returned; }

private:
    bool flush();
    QString statement(int rows) const;

    QString m_table;
    QStringList m_columns;
    QStringList m_returning;
    QVector<int> m_kinds;
    int m_batch = 1;
    Params m_waiting;
    int m_waitingRows = 0;
    std::unique_ptr<QSqlQuery> m_full;  // prepared once for a full batch
    QVector<QVector<QVariant>> m_returned;
};

}  // namespace kalmor
