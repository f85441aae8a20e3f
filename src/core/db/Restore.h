#pragma once
#include "core/db/Database.h"

#include <QString>

namespace kalmor {

enum class RestoreResult {
    Restored,       // the live database now holds the backup; the program should end
    Invalid,        // not a database of ours, damaged, of another structure, holding objects we
                    // do not make, values that do not fit their columns, or rows our keys
                    // refuse: nothing changed
    InUse,          // other workstations still use the database: nothing changed
    StorageFailed,  // the disk is full or the database could not be written: nothing changed
    InstallFailed,  // valid, but could not be put in place: nothing changed, the program goes on
};

// The temporary copy a restore validates and installs: "LSDB" + today, beside the live SQLite
// file (the folder Data/) or, for a server's dump, in the folder Data/.
QString RestoreTempFile();

// Replaces the live database by a backup. The backup is first copied to the temporary file and
// checked there: readable throughout, the tables and columns of the live database (a backup of
// an older version may lack what later versions add at start-up), nothing else (no trigger, view
// or other object a backup of ours never holds), and on SQLite every value fitting its column's
// kind. Then only its rows go back, into tables, keys and indexes made afresh by the schema's own
// statements, so a backup that lost an index, or carries one of its own, cannot spoil the
// database: rows that break a key refuse the whole restore. Every key counter continues after
// the largest key the rows hold, whatever counter the backup carried. On SQLite the new database
// is built in a second file beside the live one and renamed over it with the connection closed;
// the process holds the file alone (FileClaim.h) from before the first check until the new file
// is in place and open, so the restore is refused while another process is connected to it, and
// one starting meanwhile waits and then opens the new file. On PostgreSQL it is loaded in one
// transaction, refused at once while another workstation is connected, and no workstation gets
// in from the moment the restore starts until it is committed (WorkstationLock.h); other clients
// of the server (and their locks) are waited for a bounded time. The temporary files are gone
// afterwards on every path, those of interrupted restores too, and the connection is open again
// (on the new database when restored). `detail`, when given, gets why an Invalid backup is
// refused (empty, no database, cut short, another program's, a table missing, a value or a
// counter that does not fit, naming the table and column), or what stood in the way of an
// InstallFailed one when it is known (a right the login lacks); otherwise it is left empty.
RestoreResult RestoreDatabaseFrom(const QString &backupFile, QString *detail = nullptr);

// What the window says when other workstations still use the database, and when the disk is
// full or the database could not be written.
inline const QString kRestoreInUse = QStringLiteral("其他工作站仍连接着数据库，请它们退出本程序后再恢复。数据没有改变。");
inline const QString kRestoreStorageFailed = kStorageFull + QStringLiteral("，恢复没有进行，数据没有改变。请腾出磁盘空间后再试。");

// How long a restore on PostgreSQL waits for other clients of the server (not workstations of
// this program, which keep it out at once) to leave, and for their locks (10 s); tests shorten it.
void SetRestoreWait(int milliseconds);

// Compacts the live database in place: on SQLite VACUUM while this process holds the file alone
// (refused while another process is connected to it), on PostgreSQL VACUUM. The connection is
// open again afterwards.
enum class CompactResult { Compacted, InUse, StorageFailed, Failed };
CompactResult CompactDatabase();
inline const QString kCompactInUse = QStringLiteral("其他工作站仍连接着数据库，请它们退出本程序后再压缩。数据没有改变。");

// Removes what a restore (or a compaction of an earlier version) killed midway left in the
// folder: called only while no restore can be running (this process just claimed the file, or
// holds it alone).
void RemoveRestoreLeftovers(const QString &folder);

// Tests hold a restore at the last moment before the new file is renamed over the live one:
// the failure injector (Database.h) is asked about this text then.
inline const QString kBeforeRename = QStringLiteral("-- the new file renamed over the live one");

}  // namespace kalmor
