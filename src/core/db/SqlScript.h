#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kalmor {

// Files under dir (and its subfolders) whose extension is ext, letter case ignored; ".*" takes all.
QStringList ListFilesRecursive(const QString &dir, const QString &ext);

// A script's batches: lines up to a line reading "GO" (any case, spaces ignored), blank lines
// dropped; lines after the last "GO" belong to no batch.
QStringList SplitSqlBatches(const QString &text);

struct ScriptResult {
    int batches = 0;
    int failed = 0;
    bool readable = true;
};

// Runs every batch of one script on db, each on its own; a failing batch does not stop the rest.
ScriptResult RunSQLScript(QSqlDatabase db, const QString &fileName);

// The scripts folder of the engine in use: Sql/sqlite or Sql/postgresql beside the executable.
QString ScriptFolderFor(const QString &appPath, bool postgres);

}  // namespace kalmor

namespace kalmor {
// Runs every script of a folder in name order; the summed result.
ScriptResult RunScriptFolder(QSqlDatabase db, const QString &dir);
}  // namespace kalmor
