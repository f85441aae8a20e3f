#pragma once
#include "core/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kalmor {

struct ToolRun {
    bool ok = false;        // started and exited with 0
    QByteArray output;      // standard output, unless it went to a file
    QString errors;         // standard error, for the log
};

// Runs one PostgreSQL client program (pg_dump, pg_restore) with its arguments as a list, never
// through a shell. The password travels in the child's PGPASSWORD, never on a command line,
// and the tools never stop to ask for one.
ToolRun RunPgTool(const QString &program, const QStringList &args, const ConnectionSettings &cs);

// Connection arguments for the server of cs (host, port, user, no password prompt).
QStringList PgConnectionArgs(const ConnectionSettings &cs);

// A custom-format dump of the database of cs into file.
ToolRun PgDumpTo(const ConnectionSettings &cs, const QString &file);
// Reads the whole archive (every data block) without a server: false for a file that is not a
// dump or is cut short (`errors`, when given, gets what pg_restore said).
bool PgDumpReadable(const QString &file, QString *errors = nullptr);
// The schema part of a dump as SQL text; empty when the file cannot be read.
QString PgDumpSchema(const QString &file);
// The table of contents of a dump (pg_restore --list); empty when the file cannot be read.
QString PgDumpList(const QString &file);
// Loads the rows of a dump into the database of cs through psql, in one transaction with the
// statements `before` and `after` (each a text of statements ended by ";"): before, the rows,
// after, then COMMIT. Any error rolls the whole back and leaves the database as it was. Errors
// carry the SQLSTATE of the failing statement ("ERROR:  55P03: ...").
ToolRun PgLoadData(const ConnectionSettings &cs, const QString &file, const QString &before, const QString &after);

}  // namespace kalmor
