#pragma once
#include "core/db/Database.h"

#include <QString>

namespace kalmor {

// Writes a consistent copy of the live database to target: on SQLite the file itself (one
// snapshot through VACUUM INTO, marked as a backup of ours: RestoreChecks.h), on PostgreSQL a
// custom-format pg_dump. The copy is made in a temporary file beside target and renamed over it
// only when complete, so a failure leaves whatever was at target before and no temporary file
// behind. `storageFailed`, when given, tells a failure because the disk was full or the file
// could not be written from any other. On SQLite the live file is checkpointed afterwards.
bool BackupDatabaseTo(const QString &target, bool *storageFailed = nullptr);

// What the window says when the backup could not be written for lack of room.
inline const QString kBackupStorageFailed = kStorageFull + QStringLiteral("，备份没有写入，数据没有改变。请腾出磁盘空间后再试。");

// The name a manual backup proposes ("DataBack" + today) and the file it writes (the chosen
// name with ".bak" appended, whatever it ends with).
QString DefaultBackupName();
QString ManualBackupFile(const QString &chosen);

// The daily exit backup: creates BackUp/ beside the executable, and when `wanted` (the caller
// reads setting TCSBF) writes "DataBack" + today + ".bak" there, on either engine, as "数据备份"
// does. False when it was to be written and could not be (the caller says so: a shop must not
// believe it is backed up when it is not).
bool RunExitBackup(bool wanted);

// What the frame says when the exit backup could not be written.
inline const QString kExitBackupFailed =
    QStringLiteral("退出时备份失败：今天的备份没有写入BackUp文件夹（磁盘已满、文件夹不能写入或备份程序不能运行）。");

}  // namespace kalmor
