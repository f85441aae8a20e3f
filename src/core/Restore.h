#pragma once
#include <QString>

namespace kalmor {

enum class RestoreResult {
    Restored,       // the live database now holds the backup; the program should end
    Invalid,        // not a database of ours, damaged, or of another structure: nothing changed
    InstallFailed,  // valid, but could not be put in place: nothing changed, the program goes on
};

// The temporary copy a restore validates and installs: "LSDB" + today, beside the live SQLite
// file (the folder Data/) or, for a server's dump, in the folder Data/.
QString RestoreTempFile();

// Replaces the live database by a backup. The backup is first copied to the temporary file,
// checked there (readable throughout, same tables and columns as the live database), and then
// that very copy is installed: on SQLite by an atomic rename over the live file with the
// connection closed, on PostgreSQL by pg_restore in one transaction. The temporary file is gone
// afterwards on every path, and the connection is open again (on the new database when restored).
RestoreResult RestoreDatabaseFrom(const QString &backupFile);

// Compacts the live database: on SQLite VACUUM INTO a temporary file beside it that is renamed
// over it (never a copy over the live file), on PostgreSQL VACUUM. The connection is open again
// afterwards.
bool CompactDatabase();

}  // namespace kalmor
