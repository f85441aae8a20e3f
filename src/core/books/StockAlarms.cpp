/*
 * Reads, checks and saves the lower and upper stock limits of goods. A save goes from the limit
 * check and the right check, which need no transaction, to the locks, then to the checks on stored
 * rows, and last to the upsert. Whole-stock limits store a null warehouse but are matched and
 * locked as warehouse 0 throughout.
 */
#include "core/books/StockAlarms.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/db/Money.h"
#include "core/access/Rights.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kLimitsReversed = u"报警下限不能高于等于报警上线,请检查!"_s;
const QString kPostRefused = u"录入的资料有重复或无效,请检查!"_s;
const QString kNoRight = u"对不起,你没有该权限!"_s;

// A limit that was not entered is stored as null, which keeps it apart from a limit of 0.
QVariant limit(const std::optional<double> &v) { return v ? QVariant(Round4(*v)) : QVariant(QMetaType(QMetaType::Double)); }

}  // namespace

BoundSql AlarmLimitRowsSql(int djlb, qint64 ckid)
{
    // Whole-stock rows carry no warehouse; the key reads it as 0 (the unique index does too).
    return {u"SELECT H.ID AS HPID, H.HPBH AS HPBH, H.HPMC AS HPMC, KB.ID AS ID, KB.XX AS XX, KB.SX AS SX "
            "FROM HP H LEFT JOIN KCBJ KB ON KB.HPID=H.ID AND KB.DJLB=? AND COALESCE(KB.CKID,0)=? "
            "ORDER BY H.ID"_s,
            {djlb, djlb == AlarmLimit::WholeStock ? 0 : ckid}};
}

QString CheckAlarmLimits(std::optional<double> xx, std::optional<double> sx)
{
    // Compared as they will be stored: 5.00001 and 5.00002 both round to 5.0000 and are refused.
    if (xx && sx && !(Round4(*xx) < Round4(*sx)))
        return kLimitsReversed;
    return {};
}

RecordStamp AlarmLimitStamp(int djlb, qint64 hpid, qint64 ckid, bool *ok)
{
    const qint64 wh = djlb == AlarmLimit::WholeStock ? 0 : ckid;
    return RecordStamp::take({StampPart{u"KCBJ"_s, {u"XX"_s, u"SX"_s}, u"DJLB=? AND HPID=? AND COALESCE(CKID,0)=?"_s,
                                        {djlb, hpid, wh}, u"ID"_s, false}},
                             ok);
}

QString SaveAlarmLimit(int tag, int djlb, qint64 hpid, qint64 ckid, std::optional<double> xx, std::optional<double> sx,
                       const RecordStamp &loaded)
{
    const QString refused = CheckAlarmLimits(xx, sx);
    if (!refused.isEmpty())
        return refused;
    if (!HasRight(u"XG"_s, tag))
        return kNoRight;
    const bool whole = djlb == AlarmLimit::WholeStock;
    return RunAction(
        [&](Action &a) {
            if (!a.begin())
                return kPostRefused;
            // The goods and the warehouse stay while the limit is written (their deletes take the
            // limits with them); a limit of goods or a warehouse deleted meanwhile is refused.
            LockSet &locks = a.locks();
            locks.alarmLimit(djlb, hpid, whole ? 0 : ckid);
            locks.table(u"HP"_s, false);
            locks.table(u"CK"_s, false);
            bool ok = locks.take();
            const bool goods = ok && SqlScalar(u"SELECT COUNT(*) FROM HP WHERE ID=?"_s, {hpid}, &ok).toInt() > 0;
            // Whole-stock limits name no warehouse, so only the goods must exist for them.
            const bool warehouse = ok && (whole || SqlScalar(u"SELECT COUNT(*) FROM CK WHERE ID=?"_s, {ckid}, &ok).toInt() > 0);
            if (!ok || !goods || !warehouse)
                return kPostRefused;
            // The stamp is compared only once the locks are held, so another save of the same
            // limit cannot slip in between the comparison and the upsert.
            if (const auto changed = StampRefusal(loaded))
                return changed->message.isEmpty() ? kPostRefused : changed->message;
            // The conflict key repeats the COALESCE because null warehouses would otherwise count
            // as different and let a second whole-stock row in. An existing row gets only new
            // limits; its ZDRID and ZDSJ stay from the first save.
            ok = ExecSQLText(u"INSERT INTO KCBJ (HPID,CKID,DJLB,XX,SX,ZDRID,ZDSJ) VALUES (?,?,?,?,?,?,?) "
                             "ON CONFLICT (DJLB,HPID,COALESCE(CKID,0)) DO UPDATE SET XX=excluded.XX, SX=excluded.SX"_s,
                             {hpid, whole ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(ckid), djlb, limit(xx),
                              limit(sx), a.operatorId(), QDate::currentDate()});
            if (!ok || !a.commit())
                return kPostRefused;
            return QString();
        },
        [] { return kPostRefused; });
}

}  // namespace kalmor
