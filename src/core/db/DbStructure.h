#pragma once
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kalmor {

// The shape of a database as a restore compares it: every user table with its columns in
// order, each column as "name type" the way the engine declares it. Two databases fit each
// other when their structures are equal.
using DbStructure = QMap<QString, QStringList>;

// From an open SQLite database (sqlite_ tables left out).
bool ReadSqliteStructure(QSqlDatabase db, DbStructure &out);

// From an open PostgreSQL database: the tables of the connection's current schema, each column's
// type as the server formats it (the same text a schema dump prints).
bool ReadPgStructure(QSqlDatabase db, DbStructure &out, QString *schema = nullptr);

// From the CREATE TABLE statements of a PostgreSQL schema dump, keeping the tables of one schema.
DbStructure ParsePgDumpStructure(const QString &ddl, const QString &schema);

// What a database holds that the program does not make itself besides its tables and their
// keys and indexes, as a refusal names it ("备份中有本程序不建立的对象：触发器T_EMPTY_KC"); empty
// when nothing. SQLite: no trigger or view; a dump's table of contents (the lines pg_restore
// --list prints): nothing but tables, their data, sequences, keys and indexes, all in `schema`.
// A trigger restored with the data would run on every posting after.
QString SqliteForeignObject(QSqlDatabase db);
QString PgDumpForeignObject(const QString &listing, const QString &schema);

}  // namespace kalmor
