#pragma once
// Reading a large result straight from the database engine: the rows of a report over years of
// document lines, hundreds of thousands of them. Going through QSqlQuery costs a QVariant and a
// string conversion for every cell of every row, which took longer than the engine itself; here
// the statement runs on the engine's own handle of the program's connection (the same SQLite
// library and libpq that Qt's drivers load), and each cell is handed on once, typed:
//
//   struct Counter : RowSink { ... };          // or PackedRows (ui), which keeps the rows
//   QString error;
//   if (!StreamRows(sql, params, sink, &error)) ... // drop what was handed on; `error` says why
//
// The values are the ones QSqlQuery would give for the same statement: integers, doubles
// (NUMERIC columns too), texts as UTF-8, dates as Julian days (PostgreSQL's DATE; SQLite stores
// dates as text), and anything else as the QVariant Qt's driver makes of it. A statement whose
// result holds a type this reader does not convert itself, another engine, or a connection still
// busy with another result, runs through QSqlQuery instead, with the same outcome.
#include "core/db/Sql.h"

#include <QByteArrayView>
#include <QStringList>

namespace kalmor {

class RowSink {
public:
    virtual ~RowSink() = default;
    // The result's column names, before the first row (also for an empty result).
    virtual void fields(const QStringList &names) = 0;
    // The cells of a row, column 0 first, then rowDone().
    virtual void null(int column) = 0;
    virtual void integer(int column, qint64 value) = 0;
    virtual void real(int column, double value) = 0;
    virtual void text(int column, QByteArrayView utf8) = 0;
    virtual void day(int column, qint64 julianDay) = 0;
    virtual void variant(int column, const QVariant &value) = 0;
    virtual void rowDone() = 0;
};

// Runs a SELECT on the program's connection and hands every row to the sink. False when the
// statement failed, possibly after some rows (error holds the engine's text); the caller drops them
// and tells the user. A value holding a NUL character runs nothing: error is then kNulInText
// (core/db/Sql.h), the words to tell the user.
bool StreamRows(const QString &sql, const Params &params, RowSink &sink, QString *error);

// Hands the rows of an executed QSqlQuery to a sink, each cell as the QVariant it reads as.
void StreamQueryRows(QSqlQuery &query, RowSink &sink);

}  // namespace kalmor
