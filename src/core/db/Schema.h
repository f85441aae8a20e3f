#pragma once
#include "core/db/Dialect.h"

#include <QList>
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>

namespace kalmor {

// Column kinds of the database. Dates that mean a day are DATE, the making times TIMESTAMP;
// yes/no columns are SMALLINT 1/0; every amount, quantity, price and rate is NUMERIC(19,4).
enum class ColKind { AutoNumber, Long, Text, Date, Timestamp, YesNo, Dec };

// Characters a text column holds (VARCHAR of this size).
constexpr int kTextColumnSize = 255;

struct ColumnDef {
    QString name;
    ColKind kind;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    // Made at start-up when a database of an older version lacks it (and so possibly missing
    // from a backup such a version made).
    bool addedLater = false;
    bool hasColumn(const QString &col) const;
    ColKind kindOf(const QString &col) const;
};

// Every table and column the program makes, in one place; the shipped scripts are made from it,
// and a backup carries each of them.
const QList<TableDef> &SchemaTables();
const TableDef *FindTable(const QString &name);

// The characters a text column holds, for the editors of that column to stop at; 0 for a column
// of another kind, or one the schema does not know.
int TextColumnLength(const QString &table, const QString &column);

// The name as it stands in SQL: ORDER is the one reserved word among our columns.
QString ColumnSql(const QString &column);

// The place of each audited document that posts stock in the order of posting (DJ.SHXH): its
// unique key and, on PostgreSQL, the sequence the places are drawn from (SQLite's single writer
// takes the next above the last). Part of SchemaStatements.
QStringList PostingOrderStatements(Engine e);

// A correlated sub-query over a stock row KC: the ID of the latest line, in the order of posting,
// of an audited document that brought its goods into its warehouse. What KC.ZJLID holds.
QString LatestIncomingLineSql();

// Idempotent statements that create every missing table and index.
QStringList SchemaStatements(Engine e);

// The statement that creates one table, with only the columns `present` accepts (all of them
// when it is empty): a restore makes the tables of a backup as that backup holds them.
using ColumnFilter = std::function<bool(const QString &table, const QString &column)>;
QString TableStatement(const TableDef &t, Engine e, const ColumnFilter &present = {});

// Of statements that make indexes ("CREATE ... INDEX ... ON T (...) [WHERE ...]"), whether every
// column of T the statement names is one `present` accepts.
bool IndexNamesOnly(const QString &statement, const ColumnFilter &present);

// What an older database needs to catch up with the indexes above, given the names (in lower
// case) of the indexes it holds: retired ones dropped, missing non-unique ones made. Unique keys
// are left to their own step, which names the duplicates standing in their way.
QStringList IndexCatchUpStatements(Engine e, const QSet<QString> &existing);

}  // namespace kalmor
