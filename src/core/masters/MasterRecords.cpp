/*
 * Creates, saves and deletes the records of the simple master lists, all driven by one table of
 * MasterKindInfo entries. A save first checks the values by themselves, then opens an action,
 * takes its locks, and only then tests what depends on stored rows: the stamp, the row's list,
 * system subjects and duplicate codes. A delete takes the table lock, repeats the in-use test and
 * removes dependent rows before the record. Refusals with an empty text stand for failed database
 * steps, those with a text for a broken rule.
 */
#include "core/masters/MasterRecords.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/masters/Codes.h"
#include "core/db/Database.h"
#include "core/db/DocTypes.h"
#include "core/masters/PinYin.h"
#include "core/db/RowWrite.h"
#include "core/db/StoredValues.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kSystemSubject = u"系统科目不能修改！"_s;
const QString kSystemSubjectDelete = u"系统科目不能删除！"_s;

// One entry per list. Several lists share a table and are told apart by a key column: KJKM by LB 1
// to 3, WLDW by DWLB 1 or 2. An empty key field means the list has the table to itself, and
// belongs() and NewMasterCode() then leave the key condition out.
const QList<MasterKindInfo> &infos()
{
    static const QList<MasterKindInfo> list = {
        {MasterKind::CK, u"CK"_s, u"CKBH"_s, u"CKMC"_s, u"仓库编号"_s, u"仓库名称"_s, u"此仓库已在单据中使用，不能删除！"_s, 6104, {}, 0},
        {MasterKind::DW, u"DW"_s, u"DWBH"_s, u"DWMC"_s, u"单位编号"_s, u"单位名称"_s, u"此单位已使用，不能删除！"_s, 6113, {}, 0},
        {MasterKind::PP, u"PP"_s, u"PPBH"_s, u"PPMC"_s, u"品牌编号"_s, u"品牌名称"_s, u"此品牌已使用，不能删除！"_s, 6114, {}, 0},
        {MasterKind::BM, u"BM"_s, u"BMBH"_s, u"BMMC"_s, u"部门编号"_s, u"部门名称"_s, u"此部门已使用，不能删除！"_s, 6105, {}, 0},
        {MasterKind::ZY, u"ZY"_s, u"ZYBH"_s, u"ZYXM"_s, u"职员编号"_s, u"职员姓名"_s, u"此职员已使用，不能删除！"_s, 6106, {}, 0},
        {MasterKind::YHZH, u"KJKM"_s, u"KMBH"_s, u"KMMC"_s, u"科目编号"_s, u"科目名称"_s, u"此银行账号已使用，不能删除！"_s, 6107, u"LB"_s, 1},
        {MasterKind::SRLX, u"KJKM"_s, u"KMBH"_s, u"KMMC"_s, u"科目编号"_s, u"科目名称"_s, u"此收入类型已使用，不能删除！"_s, 6108, u"LB"_s, 2},
        {MasterKind::FYLX, u"KJKM"_s, u"KMBH"_s, u"KMMC"_s, u"科目编号"_s, u"科目名称"_s, u"此费用类型已使用，不能删除！"_s, 6109, u"LB"_s, 3},
        {MasterKind::KH, u"WLDW"_s, u"DWBH"_s, u"DWMC"_s, u"单位编号"_s, u"单位名称"_s, u"此单位已使用，不能删除！"_s, 6102, u"DWLB"_s, 1},
        {MasterKind::GYS, u"WLDW"_s, u"DWBH"_s, u"DWMC"_s, u"单位编号"_s, u"单位名称"_s, u"此单位已使用，不能删除！"_s, 6101, u"DWLB"_s, 2},
    };
    return list;
}

bool isSubject(MasterKind k) { return k == MasterKind::YHZH || k == MasterKind::SRLX || k == MasterKind::FYLX; }
bool isPartner(MasterKind k) { return k == MasterKind::KH || k == MasterKind::GYS; }

// A number 0 is not blank, because its text is "0"; null, invalid and whitespace-only values are.
bool blank(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

// The statements whose rows put a record in use; each binds the record's ID once per "?".
QStringList inUseStatements(MasterKind k)
{
    // One row from any of these statements is enough to block a delete. A new column that refers
    // to a master record needs its statement here, or the record could be deleted while still
    // referred to.
    switch (k) {
    case MasterKind::CK:
        // Transfers name the receiving warehouse in CKID2, and stock must never lose its warehouse.
        return {u"SELECT ID FROM DJL WHERE CKID=? OR CKID2=?"_s, u"SELECT ID FROM DJ WHERE CKID=? OR CKID2=?"_s,
                u"SELECT ID FROM KC WHERE CKID=? AND (COALESCE(SL,0)<>0 OR COALESCE(JE,0)<>0 OR COALESCE(FSL,0)<>0)"_s};
    case MasterKind::DW:
        return {u"SELECT ID FROM HP WHERE FDWID=?"_s, u"SELECT ID FROM DDW WHERE DWID=?"_s};
    case MasterKind::PP:
        return {u"SELECT ID FROM HP WHERE PPID=?"_s};
    case MasterKind::BM:
        return {u"SELECT ID FROM DJ WHERE BMID=?"_s};
    case MasterKind::ZY:
        return {u"SELECT ID FROM DJ WHERE JBRID=?"_s};
    case MasterKind::YHZH:
    case MasterKind::SRLX:
    case MasterKind::FYLX:
        return {u"SELECT ID FROM DJ WHERE KMID=?"_s, u"SELECT ID FROM DJL WHERE KMID=?"_s};
    case MasterKind::KH:
    case MasterKind::GYS:
        // Documents with DJLB 20 or 21 do not count as use, so a partner that has only those can
        // still be deleted.
        return {u"SELECT ID FROM DJ WHERE DJLB<>20 AND DJLB<>21 AND DWID=?"_s};
    }
    return {};
}

QStringList companionDeletes(MasterKind k)
{
    switch (k) {
    case MasterKind::CK:
        // By the time these run, the in-use test has refused a warehouse with a nonzero SL, JE or
        // FSL, so the KC rows removed here hold no stock.
        return {u"DELETE FROM KCBJ WHERE CKID=?"_s, u"DELETE FROM KC WHERE CKID=?"_s};
    default:  // a partner's balance and opening rows go through DeletePartnerBalance

        return {};
    }
}

// Is the row one of this list's (its table, and its kind for subjects and partners)?
bool belongs(const MasterKindInfo &i, qint64 id, bool *ok)
{
    // Only table and column names from infos() are put into the SQL text; the ID and the key value
    // are bound. Customer 7 is thus looked up as ID=7 AND DWLB=1, and a supplier with that ID is
    // not found. The ok flag tells a failed query from a missing row.
    QString sql = u"SELECT ID FROM %1 WHERE ID=?"_s.arg(i.table);
    Params p{id};
    if (!i.keyField.isEmpty()) {
        sql += u" AND %1=?"_s.arg(i.keyField);
        p << i.keyValue;
    }
    return AnyRow(sql, p, ok);
}

}  // namespace

const MasterKindInfo &MasterInfo(MasterKind kind)
{
    for (const MasterKindInfo &i : infos())
        if (i.kind == kind)
            return i;
    // Keeps the returned reference valid for a kind without an entry; a new MasterKind needs its
    // own line in infos(), or it would silently work on the first list's table.
    return infos().first();
}

bool IsSystemSubject(qint64 id)
{
    // A null XTKM does not satisfy <>0 in SQL, so such a subject counts as an ordinary one.
    return AnyRow(u"SELECT ID FROM KJKM WHERE ID=? AND XTKM<>0"_s, {id}, nullptr);
}

QString NewMasterCode(MasterKind kind)
{
    const MasterKindInfo &i = MasterInfo(kind);
    // Lists that share a table get their next code from their own rows only, so customers and
    // suppliers are numbered separately.
    return i.keyField.isEmpty() ? GetNextCode(i.table, i.codeField)
                                : GetNextCodeWhere(i.table, i.codeField, i.keyField, i.keyValue);
}

QVariantMap NewMasterDefaults(MasterKind kind)
{
    const MasterKindInfo &i = MasterInfo(kind);
    QVariantMap v;
    v[i.codeField] = NewMasterCode(kind);
    if (kind == MasterKind::ZY)
        v[u"ZT"_s] = 0;
    if (isSubject(kind)) {
        v[u"LB"_s] = i.keyValue;
        v[u"XTKM"_s] = 0;
    }
    if (isPartner(kind)) {
        v[u"DWLB"_s] = i.keyValue;
        v[u"FLID"_s] = i.keyValue;  // the kind's root category has the kind's number as ID
        v[u"DQID"_s] = 1;
    }
    return v;
}

void ApplyNameDefaults(MasterKind kind, QVariantMap &values)
{
    const QString name = values.value(MasterInfo(kind).nameField).toString();
    // ZJM is replaced on each call, even one typed by hand, whereas JC is filled only while it is
    // blank and only for partners.
    values[u"ZJM"_s] = GetPYCode(name);
    if (isPartner(kind) && values.value(u"JC"_s).toString().trimmed().isEmpty())
        values[u"JC"_s] = FirstCharacters(name, 8);  // by characters: an emoji is never cut in two
}

// An id of 0 inserts, any other updates that row. Checks that need only the values come first, so
// a plain input mistake is reported without opening a transaction or taking locks.
RecordResult SaveMasterRecord(MasterKind kind, qint64 id, const QVariantMap &input, const RecordStamp &loaded)
{
    const MasterKindInfo &i = MasterInfo(kind);
    QVariantMap values = input;
    // The row is chosen by the id argument alone; an ID in the caller's map must not reach
    // WriteRow as a column to write.
    values.remove(u"ID"_s);
    const QString code = values.value(i.codeField).toString().trimmed();
    // Subjects may be saved without a code, which is why the code lock and the duplicate test
    // below leave them out too.
    if (!isSubject(kind) && code.isEmpty())
        return RecordResult::refused(i.codeLabel + u"不能为空值"_s, i.codeField);
    if (values.value(i.nameField).toString().trimmed().isEmpty())
        return RecordResult::refused(i.nameLabel + u"不能为空值"_s, i.nameField);
    if (isPartner(kind)) {
        if (blank(values.value(u"FLID"_s)))
            return RecordResult::refused(u"单位分类不能为空值"_s, u"FLID"_s);
        if (blank(values.value(u"DQID"_s)))
            return RecordResult::refused(u"地区不能为空值"_s, u"DQID"_s);
    }
    // Tests for the key, not for a value: a caller that passes an empty ZJM keeps it empty, and
    // only one that leaves it out gets the derived code.
    if (!values.contains(u"ZJM"_s))
        values[u"ZJM"_s] = GetPYCode(values.value(i.nameField).toString());
    // The kind of a row is the list's, never the caller's.
    if (isSubject(kind)) {
        values.remove(u"LB"_s);
        values.remove(u"XTKM"_s);
        // On an update neither LB nor XTKM is among the values written, so an edit can't move a
        // subject to another list or change its system mark.
        if (id == 0) {
            values[u"LB"_s] = i.keyValue;
            values[u"XTKM"_s] = 0;
        }
    }
    if (isPartner(kind)) {
        values.remove(u"DWLB"_s);
        if (id == 0)
            values[u"DWLB"_s] = i.keyValue;
    }
    // Every value fits its column, whoever saves: the database is never left to refuse it (or,
    // SQLite, to keep it and refuse the backups made of it).
    const RecordResult bad = CheckStoredValues(i.table, values, {{i.codeField, i.codeLabel}, {i.nameField, i.nameLabel}});
    // Must stay after the block above has settled the kind columns, so that the values checked are
    // the very ones written.
    if (!bad.ok)
        return bad;

    return RunAction(
        [&](Action &a) {
            if (!a.begin())
                return RecordResult::refused(kDuplicateOrInvalid);
            // The code stays ours from its check to the commit; a partner names its category
            // and region, which a tree's delete must not take away meanwhile.
            LockSet &locks = a.locks();
            // The lock has to be held before ValueTaken runs. Otherwise two users saving the same
            // new code could both find it free and both go on to write it.
            if (!isSubject(kind))
                locks.code(i.table, values.value(i.codeField).toString(), i.keyValue);
            if (isPartner(kind)) {
                locks.table(u"WLDWFL"_s, false);
                locks.table(u"DQ"_s, false);
            }
            if (!locks.take())
                return RecordResult::refused(QString());
            // Compared under the locks and inside the transaction, and before the other stored-row
            // checks, so a user with outdated data hears of the change first and not of some fault
            // that follows from it.
            if (const auto changed = StampRefusal(loaded))
                return *changed;
            if (id != 0) {
                bool ok = true;
                // A row that is gone or belongs to another list gives the general message; a
                // failed query gives an empty one.
                if (!belongs(i, id, &ok))  // gone, or a row of another list
                    return RecordResult::refused(ok ? kDuplicateOrInvalid : QString());
                if (isSubject(kind) && IsSystemSubject(id))
                    return RecordResult::refused(kSystemSubject);
            }
            // The key field and value go along, so the test concerns this list: a customer and a
            // supplier may hold the same code.
            if (!isSubject(kind)) {
                bool ok = true;
                const bool taken =
                    ValueTaken(i.table, i.codeField, values.value(i.codeField), id, i.keyField, i.keyValue, &ok);
                if (!ok)
                    return RecordResult::refused(QString());
                if (taken)
                    return RecordResult::refused(isPartner(kind) ? u"单位编号不能重复"_s : kDuplicateOrInvalid, i.codeField);
            }
            // Has to be set before WriteRow, the statement that can run into a unique index.
            a.countUniqueViolationsAsClashes();
            const qint64 saved = WriteRow(i.table, id, values);
            // Success is reported only after the commit; a failed write and a failed commit give
            // the same message.
            if (saved <= 0 || !a.commit())
                return RecordResult::refused(kDuplicateOrInvalid);
            return RecordResult::success(saved);
        },
        [] { return RecordResult::refused(QString()); });
}

// Changes nothing, so it can be called before asking the user to confirm. Its answer may be
// outdated by the time the delete starts, which is why deleteOnce calls it again under the table
// lock.
RecordResult CheckMasterDelete(MasterKind kind, qint64 id)
{
    const MasterKindInfo &i = MasterInfo(kind);
    if (isSubject(kind) && IsSystemSubject(id))
        return RecordResult::refused(kSystemSubjectDelete);
    bool ok = true;
    // A failed query must not pass for "not used", so ok is tested before the answer is.
    const bool used = AnyUse(inUseStatements(kind), id, &ok);
    if (!ok)
        return RecordResult::refused(QString());
    return used ? RecordResult::refused(i.inUseMessage) : RecordResult::success(id);
}

namespace {
// Declared ahead because DeleteMasterRecord calls it before its definition.
RecordResult deleteOnce(Action &a, MasterKind kind, qint64 id);
}

RecordResult DeleteMasterRecord(MasterKind kind, qint64 id)
{
    return RunAction([&](Action &a) { return deleteOnce(a, kind, id); }, [] { return RecordResult::refused(QString()); });
}

namespace {

// The body of one delete, run by RunAction. Each early return leaves before commit(), so the
// deletes count only when the last one has also succeeded.
RecordResult deleteOnce(Action &a, MasterKind kind, qint64 id)
{
    const MasterKindInfo &i = MasterInfo(kind);
    if (!a.begin())
        return RecordResult::refused(QString());
    // No document may take the record up between the in-use test and the delete: documents hold
    // the table shared while they run.
    LockSet &locks = a.locks();
    // Exclusive, unlike the shared locks a partner's save takes on its category and region tables.
    locks.table(i.table, true);
    if (!locks.take())
        return RecordResult::refused(QString());
    // A subject or partner of another list is not this list's to delete.
    bool ok = true;
    // Also stops a record that has already been deleted; without this test the delete below would
    // match no row and still report success.
    if (!belongs(i, id, &ok))
        return RecordResult::refused(QString());
    const RecordResult check = CheckMasterDelete(kind, id);
    if (!check.ok)
        return check;
    // Dependent rows go first and the record last, so no statement leaves rows pointing at a
    // record that is already gone.
    for (const QString &sql : companionDeletes(kind))
        if (!ExecSQLText(sql, {id}))
            return RecordResult::refused(QString());
    if ((kind == MasterKind::KH || kind == MasterKind::GYS) && !DeletePartnerBalance(id))
        return RecordResult::refused(QString());
    if (!ExecSQLText(u"DELETE FROM %1 WHERE ID=?"_s.arg(i.table), {id}) || !a.commit())
        return RecordResult::refused(QString());
    return RecordResult::success(id);
}

}  // namespace

// Stops at the first statement that fails and opens no transaction of its own. Call it inside one,
// as deleteOnce does, or a failure halfway could leave the balance row gone and the opening
// documents still there.
bool DeletePartnerBalance(qint64 partnerId)
{
    return ExecSQLText(u"DELETE FROM WLDWZ WHERE DWID=?"_s, {partnerId})
        && ExecSQLText(u"DELETE FROM DJ WHERE DJLB=? AND DWID=?"_s, {DJLB::OpeningBalance, partnerId})
        && ExecSQLText(u"DELETE FROM DJ WHERE DJLB=? AND DWID=?"_s, {DJLB::OpeningAdvance, partnerId});
}

}  // namespace kalmor
