#pragma once
#include <QString>

namespace kalmor {

// Puts a finished file in place of target in one step: the file's data is flushed to disk
// first, then rename(2) swaps it in, then the folder entry is flushed. A crash at any moment
// leaves either the old target or the new one, never a torn mix. Both must be in one folder.
bool ReplaceFileAtomically(const QString &finished, const QString &target);

// The journal files SQLite keeps beside a database (-wal, -shm, -journal). A write-ahead log
// left beside a file that was replaced would be replayed into the new file and tear it, so
// they go before a replacement and after a temporary database is done with.
bool RemoveSqliteSidecars(const QString &dbFile);

// Removes a temporary database file together with its journal files.
void RemoveTemporaryDatabase(const QString &dbFile);

}  // namespace kalmor
