#pragma once
// On PostgreSQL a restore replaces the books of every workstation at once, so it must have the
// database to itself from the moment it finds it alone until its load is committed. Each
// workstation holds a shared session lock on the database for as long as its connection is open
// (taken before it reads or writes anything); a restore takes the same lock exclusively, which
// it gets only once no workstation holds it, and keeps it until the load is committed. A
// workstation starting meanwhile waits on the lock a bounded time and is then told a restore is
// running. SQLite has nothing to take here.
#include <QSqlDatabase>
#include <QString>

namespace kalmor {

enum class JoinResult { Joined, RestoreRunning, Failed };

// Taken by a workstation's connection right after it opened; waits up to waitMs for a running
// restore to end.
JoinResult JoinAsWorkstation(QSqlDatabase db, int waitMs);

// Taken by a restore on a connection of its own: true once no workstation holds the shared lock
// (waiting up to waitMs). Released when that connection closes.
bool TakeDatabaseAlone(QSqlDatabase db, int waitMs);

// A condition on pg_stat_activity's pid: the session waits for the lock above (a workstation
// starting while a restore holds it), so a restore does not count it as connected.
QString WaitsToJoinSql(const QString &pidColumn);

// How long a starting workstation waits for a running restore (5 s); tests shorten it.
void SetJoinWait(int milliseconds);
int JoinWait();

// What a workstation that could not join says.
inline const QString kRestoreRunning = QStringLiteral("另一个工作站正在恢复数据，请在恢复完成后再启动本程序。");

}  // namespace kalmor
