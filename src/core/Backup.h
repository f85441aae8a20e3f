#pragma once
#include <QString>

namespace kalmor {

// Writes a consistent copy of the live SQLite database to target: the copy is made in a
// temporary file beside target and renamed over it only when complete, so a failure leaves
// whatever was at target before. False on PostgreSQL (there is no file) or on any failure.
bool BackupDatabaseTo(const QString &target);

// The daily exit backup: creates BackUp/ beside the executable, and when setting TCSBF is on
// writes "DataBack" + today + ".bak" there. Failures are silent, as the user has already left.
void RunExitBackup();

}  // namespace kalmor
