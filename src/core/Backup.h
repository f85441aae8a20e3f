#pragma once
#include <QString>

namespace kalmor {

// Writes a consistent copy of the live database to target: on SQLite the file itself (one
// snapshot through VACUUM INTO, marked as a backup of ours: RestoreChecks.h), on PostgreSQL a
// custom-format pg_dump. The copy is made in a temporary file beside target and renamed over it
// only when complete, so a failure leaves whatever was at target before and no temporary file
// behind.
bool BackupDatabaseTo(const QString &target);

// The name a manual backup proposes ("DataBack" + today) and the file it writes (the chosen
// name with ".bak" appended, whatever it ends with).
QString DefaultBackupName();
QString ManualBackupFile(const QString &chosen);

// The daily exit backup: creates BackUp/ beside the executable, and when setting TCSBF is on
// writes "DataBack" + today + ".bak" there. Failures are silent, as the user has already left.
// Only the SQLite file is copied: a server keeps its own files.
void RunExitBackup();

}  // namespace kalmor
