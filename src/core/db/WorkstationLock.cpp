#include "core/db/WorkstationLock.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The key of the lock: kind 16 in the top byte, beside the action locks' kinds 1-8
// (ActionLocks.cpp), so it never meets one of theirs. pg_locks shows a bigint key as its high
// and low halves (classid, objid) with objsubid 1.
constexpr qint64 kKey = (qint64(16) << 56) | 1;
constexpr qint64 kKeyHigh = qint64(16) << 24;
constexpr qint64 kKeyLow = 1;

// A wait on the lock is asked about again after this long (the message shown meanwhile).
constexpr int kWaitStepMs = 200;
// How a session waiting for the lock calls itself in pg_stat_activity between two waits on it.
const QString kWaitingName = u"kalmor: waits for a restore"_s;

// Takes the lock in the given mode, waiting up to waitMs: "granted", "timeout" or "failed".
QString takeLock(QSqlDatabase db, const QString &function, int waitMs)
{
    QSqlQuery q(db);
    if (!q.exec(u"SET lock_timeout = %1"_s.arg(qMax(1, waitMs))))
        return u"failed"_s;
    const bool ok = q.exec(u"SELECT %1(%2)"_s.arg(function).arg(kKey));
    const QString code = q.lastError().nativeErrorCode();
    QSqlQuery(db).exec(u"RESET lock_timeout"_s);
    if (ok)
        return u"granted"_s;
    if (code != u"55P03"_s)
        qWarning().noquote() << function << "not granted:" << q.lastError().text();
    return code == u"55P03"_s ? u"timeout"_s : u"failed"_s;
}

}  // namespace

JoinResult JoinAsWorkstation(QSqlDatabase db)
{
    OtherWorkWait wait;
    bool named = false;
    for (;;) {
        const QString r = takeLock(db, u"pg_advisory_lock_shared"_s, kWaitStepMs);
        if (r == u"granted"_s) {
            if (named)
                QSqlQuery(db).exec(u"RESET application_name"_s);
            return JoinResult::Joined;
        }
        if (r != u"timeout"_s)
            return JoinResult::Failed;
        // Between two waits on the lock the session is not seen waiting: its name tells.
        if (!named)
            named = QSqlQuery(db).exec(u"SET application_name = '%1'"_s.arg(kWaitingName));
        if (!wait.goOn(OtherWork::Restore))
            return JoinResult::RestoreRunning;
    }
}

bool TakeDatabaseAlone(QSqlDatabase db)
{
    // Our own shared hold never stands in the way of our exclusive one: a session's locks do not
    // conflict with each other.
    QSqlQuery q(db);
    if (!q.exec(u"SELECT pg_try_advisory_lock(%1)"_s.arg(kKey)) || !q.next()) {
        qWarning().noquote() << "pg_try_advisory_lock failed:" << q.lastError().text();
        return false;
    }
    return q.value(0).toBool();
}

void LeaveAsWorkstation(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT pg_advisory_unlock_all()"_s))
        qWarning().noquote() << "pg_advisory_unlock_all failed:" << q.lastError().text();
}

QString WaitsToJoinSql()
{
    return u"(pid IN (SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND classid = %1 "
           "AND objid = %2 AND objsubid = 1) OR application_name = '%3')"_s.arg(kKeyHigh).arg(kKeyLow).arg(kWaitingName);
}

}  // namespace kalmor
