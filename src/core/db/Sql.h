#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <source_location>
#include <vector>

namespace kalmor {

// Values always travel as bound parameters ("?" placeholders, in order); SQL text is built only
// from our own constants and column names. A statement with values that ExecSQLText,
// ExecSQLCount, InsertReturningId, SqlScalar, SqlRecord or SqlRecords runs is prepared once per
// connection and kept (PreparedQuery in core/db/Database.h): the statements the store runs for every
// document are parsed and planned once. OpenSQL hands its query to the caller and prepares anew.
using Params = QVariantList;

// No statement runs with a text holding a NUL character among its values: PostgreSQL refuses
// such a text with an error of its own, or takes it cut at the NUL where the value travels as a
// C string, and SQLite's LIKE stops reading its pattern there. Every runner below (and
// StreamRows) refuses it alike on both engines: the statement does not run, and the user is told
// this instead of the statement (ExecQuiet tells nothing). A save never gets this far: the stores
// name the field (StoredValueFault); this is what a typed filter or code runs into.
inline const QString kNulInText = QStringLiteral("输入的文字含有空字符(␀)，不能用于查询或保存，请删除后再试。");
// Whether a text among the values holds a NUL character.
bool HoldsNul(const Params &params);

// Runs a SELECT on the given connection. On failure shows "OpenTable出错" followed by the
// statement and returns false; the caller then abandons its action without a second message.
bool OpenQueryOn(QSqlDatabase db, QSqlQuery &query, const QString &sql, const Params &params = {});
// The same on the program's one connection.
bool OpenSQL(QSqlQuery &query, const QString &sql, const Params &params = {});
// What every runner does with a failed statement: a clash with another workstation goes to the
// running action (no message), a database that could not be written is said once per action as
// such (kStorageFailed), a right the login lacks as such (PermissionFault), anything else shows
// `message` ("ExecSQL出错" + the statement).
void ReportFailedStatement(const QSqlError &error, const QString &message);
// What the last statement reported so says was wrong, in one line: the storage or the right in
// the words above, else the database's own first line. For a step that says it in its own
// message (the start-up).
QString LastStatementFault();
void ForgetLastStatementFault();
// A right the login lacks (PostgreSQL's insufficient_privilege) in one line, naming the login,
// the table and the right the statement needed ("数据库登录kalmor没有表DJL的UPDATE权限…"); empty
// for any other error.
QString PermissionFault(const QSqlError &error, const QString &sql);

// Runs an INSERT, UPDATE or DELETE; "ExecSQL出错" + statement on failure.
// Within an action whose writes wait (core/db/StatementBatch.h) true means only "queued": a
// failure shows at the next read or the COMMIT, named with `where` (the step that wrote it), and
// fails the action.
bool ExecSQLText(const QString &sql, const Params &params = {},
                 std::source_location where = std::source_location::current());
// As ExecSQLText, and true only when the statement changed exactly `rows` rows (no message when
// it changed others). Both may wait with the writes of a batch (core/db/StatementBatch.h).
bool ExecSQLExpecting(const QString &sql, const Params &params, int rows,
                      std::source_location where = std::source_location::current());
// As ExecSQLText, and tells how many rows the statement changed (-1 on failure).
int ExecSQLCount(const QString &sql, const Params &params = {});
// Number of rows the statement returns, -1 after the message when it fails.
int GetSQLRecordCount(const QString &sql, const Params &params = {});

// First column of the first row; an invalid QVariant when there is no row or the statement failed
// (ok tells which).
QVariant SqlScalar(const QString &sql, const Params &params = {}, bool *ok = nullptr);
// The first row of a SELECT (names and values; an empty record when there is none), and all its
// rows: read whole and finished at once, so the statement can be the kept prepared one
// (PreparedQuery) the next time too. For the reads the store runs for every document; ok false
// after the "OpenTable出错" message when the statement failed.
QSqlRecord SqlRecord(const QString &sql, const Params &params = {}, bool *ok = nullptr);
QList<QSqlRecord> SqlRecords(const QString &sql, const Params &params = {}, bool *ok = nullptr);
// As SqlRecords, the rows as SqlRows (below): for reads of many rows, read by column position.
class SqlRows;
SqlRows SqlRowsOf(const QString &sql, const Params &params = {}, bool *ok = nullptr);
// Appends the rows left in q that has run (at most `limit` of them, 0: all) to `rows`.
void TakeRows(QSqlQuery &q, SqlRows &rows, qsizetype limit = 0);
// A whole number as QVariant::toLongLong gives it, read straight off the value for the kinds rows
// hold it in (an ID comes as an unsigned BIGINT from PostgreSQL): toLongLong converts those through
// the meta-type system, a call that cost more than the rest of reading a stock row.
inline qint64 WholeNumber(const QVariant &v)
{
    const QVariant::Private &held = v.data_ptr();
    switch (held.typeId()) {
    case QMetaType::LongLong: return held.get<qlonglong>();
    case QMetaType::ULongLong: return qint64(held.get<qulonglong>());
    case QMetaType::Int: return held.get<int>();
    default: return v.toLongLong();
    }
}
// Whether Qt's drivers bind the value as NULL: a null variant, and also text, bytes, a date, a
// time or a moment that was never set (QVariant(QString()) is not a null variant).
bool BindsAsNull(const QVariant &v);

// The rows of a result read whole, lighter than a QSqlRecord a row: the fields (names, types) once
// and the values of every row one after the other, each taken once from the driver. A record
// copied per row copies its fields with it, and every value read off it copies one again; the
// posting reads hundreds of rows of some twenty columns per document. Copies, and the rows picked
// out of them (pick), share the values: rows are handed on and sorted without copying a value.
class SqlRows {
public:
    class Row {
    public:
        // The value of a column, as QSqlRecord::value gives it (invalid past the last column).
        const QVariant &value(int column) const;
        bool isNull(int column) const { return value(column).isNull(); }
        int count() const { return m_rows->m_columns; }
        QSqlRecord record() const;

    private:
        friend class SqlRows;
        Row(const SqlRows *rows, qsizetype first) : m_rows(rows), m_first(first) {}
        const SqlRows *m_rows;
        qsizetype m_first;  // its first value in the rows' values
    };
    class const_iterator {
    public:
        const_iterator(const SqlRows *rows, qsizetype row) : m_rows(rows), m_row(row) {}
        Row operator*() const { return m_rows->at(m_row); }
        const_iterator &operator++() { ++m_row; return *this; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }

    private:
        const SqlRows *m_rows;
        qsizetype m_row;
    };

    SqlRows() = default;
    // Rows of these fields; their values are not taken.
    explicit SqlRows(const QSqlRecord &shape) : m_shape(shape), m_columns(int(shape.count())) {}

    const QSqlRecord &shape() const { return m_shape; }
    int columns() const { return m_columns; }
    qsizetype size() const
    {
        if (m_pick)
            return qsizetype(m_pick->size());
        return m_columns > 0 && m_values ? qsizetype(m_values->size()) / m_columns : 0;
    }
    bool isEmpty() const { return size() == 0; }
    Row at(qsizetype row) const { return Row(this, (m_pick ? (*m_pick)[size_t(row)] : row) * m_columns); }
    Row first() const { return at(0); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The row as a record (names and values); an empty record past the last row, as QList::value.
    QSqlRecord value(qsizetype row) const;
    QList<QSqlRecord> records() const;
    // These rows (positions in this, in the order given), sharing their values.
    SqlRows pick(std::vector<qsizetype> rows) const;

    void reserve(qsizetype rows);
    // The values of a row, column 0 first, `columns()` of them.
    void append(QVariant &&v)
    {
        own();
        m_values->push_back(std::move(v));
    }
    void append(const QVariant &v) { append(QVariant(v)); }
    void clear()
    {
        m_values.reset();
        m_pick.reset();
    }

private:
    // Values of its own to append to: those it shares, or picked, copied first.
    void own();

    QSqlRecord m_shape;
    int m_columns = 0;
    // A QList: values are moved as their bytes when it grows (QVariant is relocatable), where a
    // std::vector moves and destroys them one by one; a read of 10,000 lines of sixteen columns
    // spent a fifth of its time there.
    std::shared_ptr<QList<QVariant>> m_values;
    std::shared_ptr<const std::vector<qsizetype>> m_pick;  // the rows of m_values it holds, when picked
};

// What a statement run through its kept prepared statement gave.
struct KeptResult {
    bool ran = false;
    SqlRows rows;  // at most the limit asked for
    int affected = -1;       // rows changed by an INSERT, UPDATE or DELETE
    QSqlError error;         // when it did not run (empty for a failure a test injected)
    bool said = false;       // it did not run for a failure reported already (StatementBatch)
};
// Runs a statement with values through its kept prepared statement, reads at most `limit` rows
// (0: all) and finishes it; no message. False when it has none (no values, or the database
// refused to prepare it): the caller runs it the plain way, which reports what went wrong.
bool RunKeptStatement(const QString &sql, const Params &params, qsizetype limit, KeptResult &r);

// INSERT ... RETURNING ID; -1 after the message when it fails.
qint64 InsertReturningId(const QString &sql, const Params &params = {});

// Plain runner for the few places that must stay quiet (scripts, probes): no message.
bool ExecQuiet(QSqlQuery &query, const QString &sql, const Params &params = {});

}  // namespace kalmor
