#pragma once
// Reading the rows of a SELECT cell by cell into the caller's own structures. The posting reads
// thousands of lines of a goods item at a time (the lines after an early correction): made into
// rows of values first (SqlRows), each line cost sixteen QVariants, made and read again, more than
// SQLite took to find them. On SQLite the cells here are read straight off the kept statement as
// it stands on each row; elsewhere (PostgreSQL, or a read that must go with writes waiting in a
// batch) off the rows read whole, as before.
//
//   StepRows(sql, params, [&](const RowCells &r) { lines.push_back({r.whole(0), r.num(1)}); });
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <functional>

struct sqlite3_stmt;

namespace kalmor {

// One row: its cells by column position, each as reading its value (QVariant) would give it.
class RowCells {
public:
    explicit RowCells(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    explicit RowCells(const SqlRows::Row &row) : m_row(&row) {}
    explicit RowCells(const QSqlRecord &record) : m_record(&record) {}

    // Off rows read whole, read in place (inline: the posting reads thousands of such cells).
    bool isNull(int column) const { return m_row ? m_row->value(column).isNull() : isNullOff(column); }
    qint64 whole(int column) const { return m_row ? WholeNumber(m_row->value(column)) : wholeOff(column); }  // as WholeNumber
    double num(int column) const { return m_row ? Num(m_row->value(column)) : numOff(column); }  // as Num
    // As QVariant::toString. Read off a statement, a text like the one read last (of any column,
    // any row) comes back as that one, shared: the lines of a document carry its number each.
    QString text(int column) const;
    QVariant value(int column) const;

private:
    // Off the statement or a record.
    bool isNullOff(int column) const;
    qint64 wholeOff(int column) const;
    double numOff(int column) const;

    sqlite3_stmt *m_stmt = nullptr;
    const SqlRows::Row *m_row = nullptr;
    const QSqlRecord *m_record = nullptr;
    mutable QString m_text;  // the text read last off the statement
};

// What a read of SqlRowsOf that failed tells: the "OpenTable出错" message (none after a write of a
// batch failed and was told). In Sql.cpp, with the reads it tells for.
void ReportReadFailure(const QSqlError &error, const QString &sql);

// Runs a SELECT and hands each of its rows to `row`, in order. False after the "OpenTable出错"
// message when it failed; rows handed on before a failure are then the caller's to drop.
bool StepRows(const QString &sql, const Params &params, const std::function<void(const RowCells &)> &row);

}  // namespace kalmor
