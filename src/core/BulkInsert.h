#pragma once
#include "core/Sql.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <memory>

class QSqlError;

namespace kalmor {

// Inserts many rows of one table with few statements. On SQLite rows are gathered and written
// several hundred at a time as one multi-row INSERT, prepared once and run again for every full
// batch. On PostgreSQL they go in with COPY on the connection's own handle (the way the server
// takes rows fastest): each value written as COPY's text format escapes it, never as SQL text.
// Values are typed by the table's column kinds (see BindableValue) on either engine. Run it
// inside the caller's Transaction.
//
//   BulkInsert ins(u"ZY"_s, {u"ZYBH"_s, u"ZYXM"_s});
//   for (...) if (!ins.add({code, name})) return false;   // false after "ExecSQL出错"
//   if (!ins.finish()) return false;
//
// With `returning` columns ("ID, HPBH") returned() holds, for every row, those columns (match
// them by a unique column: no order is promised). COPY returns nothing, so there the IDs are
// drawn from the table's sequence first and written with the rows.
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
    bool flushInserts();
    bool flushCopy();
    bool failed(const QSqlError &error);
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
    // COPY: the waiting rows as COPY text, each line's end in it
    bool m_copy = false;
    QByteArray m_copyText;
    QVector<qsizetype> m_lineEnds;
};

}  // namespace kalmor
