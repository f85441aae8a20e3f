#pragma once
// On PostgreSQL a restore replaces the books of every workstation at once, so from the moment
// the user confirms it until its load is committed no other workstation may save. Each
// workstation holds a shared session lock on the database for as long as its connection is open
// (taken before it reads or writes anything, given back before it closes); a restore takes the
// same lock exclusively on that very connection, never letting the shared one go first, and
// keeps it until the load is committed. It gets it only when no other workstation holds the
// lock: one still running keeps the restore out at once (waiting for it to leave would let it
// save meanwhile what the restore then replaces). A workstation starting meanwhile waits on the
// lock, saying so, until the restore is done or the wait is given up (OtherWork.h). On SQLite the
// claim on the file does this (FileClaim.h).
#include "core/db/OtherWork.h"

#include <QSqlDatabase>
#include <QString>

namespace kalmor {

enum class JoinResult { Joined, RestoreRunning, Failed };

// Taken by a workstation's connection right after it opened; waits for a running restore to end
// as long as the wait hook says (OtherWork.h).
JoinResult JoinAsWorkstation(QSqlDatabase db);

// Taken by a restore on the program's own connection (which holds the shared lock already): true
// when no other workstation holds the lock, at once, without waiting. Released when that
// connection closes.
bool TakeDatabaseAlone(QSqlDatabase db);

// Gives the lock back before a workstation's connection closes: the server releases a closed
// session's locks only a moment after the program went on, and a restore started right then
// must not find the workstation still there.
void LeaveAsWorkstation(QSqlDatabase db);

// A condition on a row of pg_stat_activity: the session waits for the lock above (a workstation
// starting while a restore holds it, which has read nothing yet), so a restore does not count it
// as connected.
QString WaitsToJoinSql();

}  // namespace kalmor
