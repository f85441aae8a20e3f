#include "core/db/RowCells.h"

#include "core/db/EngineHandle.h"
#include "core/db/Money.h"
#include "core/db/SqliteKept.h"
#include "core/db/StatementBatch.h"

#include <cmath>
#include <optional>

#include <sqlite3.h>

namespace kalmor {

// On SQLite each accessor reads the column's value once through sqlite3_column_value: its own
// accessors then read it without the statement's checks around each call (safe here: the
// program's connection is used by this thread alone, and the value is read before the next step).
// A kind the fast path does not read itself (text where a number is asked, a blob) goes through
// the value Qt's driver would make, so that the outcome is the same.

bool RowCells::isNullOff(int column) const
{
    if (m_stmt)
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    return value(column).isNull();
}

qint64 RowCells::wholeOff(int column) const
{
    if (m_stmt) {
        sqlite3_value *v = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return sqlite3_value_int64(v);
        case SQLITE_NULL: return 0;
        default: break;
        }
    }
    return WholeNumber(value(column));
}

double RowCells::numOff(int column) const
{
    if (m_stmt) {
        sqlite3_value *v = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            return std::isfinite(d) ? d : 0;
        }
        case SQLITE_NULL: return 0;
        default: break;
        }
    }
    return Num(value(column));
}

QString RowCells::text(int column) const
{
    if (m_stmt) {
        sqlite3_value *v = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: {
            const QUtf8StringView read(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            if (m_text.isNull() || !QAnyStringView::equal(read, m_text))
                m_text = read.toString();
            return m_text;
        }
        case SQLITE_NULL: return QString();
        default: break;
        }
    }
    return m_row ? m_row->value(column).toString() : value(column).toString();
}

QVariant RowCells::value(int column) const
{
    if (m_stmt)
        return SqliteColumnValue(m_stmt, column);
    if (m_row)
        return m_row->value(column);
    return m_record->value(column);
}

bool StepRows(const QString &sql, const Params &params, const std::function<void(const RowCells &)> &row)
{
    // A value holding a NUL is refused with its message the way rows read whole take. On SQLite
    // the writes waiting in a batch run first (on PostgreSQL they go with the read, in its trip);
    // a failed one was told.
    if (SqliteHandle() && !HoldsNul(params)) {
        if (HasDeferredWrites() && !FlushDeferredWrites())
            return false;
        KeptResult k;
        std::optional<RowCells> cells;  // one for all rows, keeping the text read last
        const auto step = [&row, &cells](sqlite3_stmt *stmt) { row(cells ? *cells : cells.emplace(stmt)); };
        if (StepKeptOnSqlite(sql, params, step, k)) {
            if (!k.ran)
                ReportReadFailure(k.error, sql);
            return k.ran;
        }
    }
    bool ok = false;
    const SqlRows rows = SqlRowsOf(sql, params, &ok);
    if (!ok)
        return false;
    for (const SqlRows::Row r : rows)
        row(RowCells(r));
    return true;
}

}  // namespace kalmor
