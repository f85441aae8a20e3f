#pragma once
#include "core/db/Sql.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <memory>
#include <string>
#include <vector>

class QSqlError;

namespace kalmor {

// Inserts many rows of one table with few statements. On SQLite rows are gathered and written
// several hundred at a time as one multi-row INSERT, prepared once and run again for every full
// batch. On PostgreSQL they go in with COPY on the connection's own handle (the way the server
// takes rows fastest): each value written as COPY's text format escapes it, never as SQL text.
// The COPY opens at the first row and the rows travel while the caller makes the next ones, so
// the server stores them meanwhile; until finish() the connection is busy with it, and no other
// statement may run on it. Values are typed by the table's column kinds (see BindableValue) on
// either engine. Run it inside the caller's Transaction.
//
//   BulkInsert ins(u"ZY"_s, {u"ZYBH"_s, u"ZYXM"_s});
//   for (...) if (!ins.add({code, name})) return false;   // false after "ExecSQL出错"
//   if (!ins.finish()) return false;
//
// With `returning` columns ("ID, HPBH") returned() holds, for every row, those columns (match
// them by a unique column: no order is promised). COPY returns nothing, so there the IDs are
// drawn from the table's sequence before their rows are sent: for as many rows as expectRows()
// announced at the first row, for any others at finish().
class BulkInsert {
public:
    BulkInsert(const QString &table, const QStringList &columns, const QStringList &returning = {});
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // How many rows the caller is about to add, when it knows: with IDs returned on PostgreSQL,
    // those rows can then travel as they are added instead of waiting for finish().
    void expectRows(qsizetype rows) { m_expected = rows; }
    // Queues a row (one value per column); runs a batch once enough rows wait.
    bool add(const Params &row);
    // Runs what is still waiting.
    bool finish();

    const QVector<QVector<QVariant>> &returned() const { return m_returned; }

private:
    bool flush();
    bool flushInserts();
    bool failed(const QSqlError &error);
    QString statement(int rows) const;
    // COPY on PostgreSQL
    bool startCopy();
    bool addCopy(const Params &row);
    bool openCopy();
    bool sendCopy();
    bool closeCopy();
    void abandonCopy();
    bool drawIds(qsizetype rows, std::vector<qint64> &ids);
    bool sendIdless();

    QString m_table;
    QStringList m_columns;
    QStringList m_returning;
    QVector<int> m_kinds;
    int m_batch = 1;
    Params m_waiting;
    int m_waitingRows = 0;
    std::unique_ptr<QSqlQuery> m_full;  // prepared once for a full batch
    QVector<QVector<QVariant>> m_returned;

    bool m_copy = false;         // COPY is the way
    bool m_copyStarted = false;  // the first row came
    bool m_copyOpen = false;     // the COPY statement runs
    bool m_withIds = false;      // the ID is drawn and sent with each row
    QVector<int> m_returnedFrom;  // where each returned column is among the values; -1 the ID
    qsizetype m_expected = 0;
    std::vector<qint64> m_ids;  // drawn, not yet given to a row
    size_t m_nextId = 0;
    std::string m_copyText;  // COPY lines made, not yet handed to the server
    // Rows beyond the IDs drawn: their lines without the ID, where each ends, and the first of
    // them in m_returned.
    std::string m_idless;
    std::vector<size_t> m_idlessEnds;
    qsizetype m_firstIdless = 0;
};

}  // namespace kalmor
