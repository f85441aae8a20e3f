#pragma once
#include <QRegularExpression>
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

// Copies a file, overwriting `to`, and says which side failed: a file that cannot be read is the
// source's fault, one that cannot be written (a full disk, a folder that takes no files) is not.
enum class CopyResult { Copied, SourceFailed, TargetFailed };
CopyResult CopyFileChecked(const QString &from, const QString &to);

// A temporary file of ours not written to for this long is the leftover of a run that was
// killed or lost its power: the next run removes it.
constexpr int kStaleTemporarySeconds = 3600;
// Removes the files of `folder` whose names match `pattern` and that are stale by the above.
// The pattern names our own temporary files only: a folder the user chose holds theirs too.
void RemoveStaleTemporaries(const QString &folder, const QRegularExpression &pattern);

}  // namespace kalmor
