/*
 * Adds, edits, deletes and moves the nodes of five category trees with one set of code, steered by
 * a table of per-tree settings. The public save, delete and move functions each hand a "once"
 * function to RunAction, which begins the transaction, takes the locks, checks, writes and
 * commits, in that order. A refusal with an empty message stands for a failed statement or lock,
 * while one with text is meant for the user. Table and column names are pasted into the SQL from
 * the settings, and values are bound. The descendant walk at the end also guards moves against
 * loops.
 */
#include "core/masters/CategoryTree.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"

#include "core/masters/Codes.h"
#include "core/db/Database.h"
#include "core/masters/MasterRecords.h"
#include "core/masters/PinYin.h"
#include "core/db/RowWrite.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The supplier and customer trees share the table WLDWFL and are told apart only by dwlb (2 and
// 1). The other trees have dwlb 0, which isPartnerTree reads as "no kind column to filter on".
const QList<TreeKindInfo> &infos()
{
    static const QList<TreeKindInfo> list = {
        {TreeKind::HPFL, u"HPFL"_s, u"FLBH"_s, u"FLMC"_s, u"分类编码"_s, u"分类名称"_s, 0, 6115, CodeScope::WholeTable,
         u"此货品分类根节点不能删除！"_s, u"此货品分类已使用，不能删除！"_s},
        {TreeKind::GYSFL, u"WLDWFL"_s, u"FLBH"_s, u"FLMC"_s, u"分类编码"_s, u"分类名称"_s, 2, 6111, CodeScope::PerKind,
         u"此供应商分类根节点不能删除！"_s, u"此供应商分类已使用，不能删除！"_s},
        {TreeKind::KHFL, u"WLDWFL"_s, u"FLBH"_s, u"FLMC"_s, u"分类编码"_s, u"分类名称"_s, 1, 6112, CodeScope::PerKind,
         u"此客户分类根节点不能删除！"_s, u"此客户分类已使用，不能删除！"_s},
        {TreeKind::DQ, u"DQ"_s, u"FLBH"_s, u"FLMC"_s, u"分类编码"_s, u"分类名称"_s, 0, 6110, CodeScope::WholeTable,
         u"此地区根节点不能删除！"_s, u"此地区已使用，不能删除！"_s},
        {TreeKind::KJKM, u"KJKM"_s, u"KMBH"_s, u"KMMC"_s, u"科目编号"_s, u"科目名称"_s, 0, 0, CodeScope::None,
         u"此会计科目根节点不能删除！"_s, u"此会计科目已使用，不能删除！"_s},
    };
    return list;
}

bool isPartnerTree(const TreeKindInfo &i) { return i.dwlb != 0; }

// " AND DWLB=?" for the partner-category trees, so each kind sees only its own nodes.
QString kindCondition(const TreeKindInfo &i, Params &p)
{
    if (!isPartnerTree(i))
        return QString();
    // The value is appended to the parameters already in p, so the returned text must follow their
    // placeholders in the statement, as it does in inTree.
    p << i.dwlb;
    return u" AND DWLB=?"_s;
}

// Is the node a row of this tree? ok false when the statement failed.
bool inTree(const TreeKindInfo &i, qint64 id, bool *ok)
{
    Params p{id};
    const QString sql = u"SELECT ID FROM %1 WHERE ID=?"_s.arg(i.table) + kindCondition(i, p);
    return AnyRow(sql, p, ok);
}

// The statements that find users of a node. Each has a single placeholder, for the node's ID. The
// two partner kinds filter WLDW by DWLB, while a region may be used by partners of either kind and
// so has no such filter.
QStringList inUseStatements(TreeKind k)
{
    switch (k) {
    case TreeKind::HPFL: return {u"SELECT ID FROM HP WHERE FLID=?"_s};
    case TreeKind::GYSFL: return {u"SELECT ID FROM WLDW WHERE DWLB=2 AND FLID=?"_s};
    case TreeKind::KHFL: return {u"SELECT ID FROM WLDW WHERE DWLB=1 AND FLID=?"_s};
    case TreeKind::DQ: return {u"SELECT ID FROM WLDW WHERE DQID=?"_s};
    // Lines name income and expense types too; a subject they use must stay.
    case TreeKind::KJKM: return {u"SELECT ID FROM DJ WHERE KMID=?"_s, u"SELECT ID FROM DJL WHERE KMID=?"_s};
    }
    return {};
}

// Guards CollectChildIDList, which pastes its table argument into SQL: only a name from the
// settings passes, in any letter case.
bool isTreeTable(const QString &table)
{
    for (const TreeKindInfo &i : infos())
        if (i.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

const TreeKindInfo &TreeInfo(TreeKind kind)
{
    for (const TreeKindInfo &i : infos())
        if (i.kind == kind)
            return i;
    return infos().first();
}

QString NewTreeCode(TreeKind kind)
{
    const TreeKindInfo &i = TreeInfo(kind);
    // Partner kinds count separately, so the supplier and the customer tree can both hand out
    // "00001".
    return isPartnerTree(i) ? GetNextCodeWhere(i.table, i.codeField, u"DWLB"_s, i.dwlb) : GetNextCode(i.table, i.codeField);
}

bool IsTreeRoot(TreeKind kind, qint64 id)
{
    const TreeKindInfo &i = TreeInfo(kind);
    return AnyRow(u"SELECT ID FROM %1 WHERE ID=? AND %2=?"_s.arg(i.table, i.codeField), {id, kRootCode}, nullptr);
}

qint64 ParentForNewNode(TreeKind kind, qint64 focusedId, bool child, qint64 rememberedParent)
{
    const TreeKindInfo &i = TreeInfo(kind);
    if (focusedId == 0)  // an empty tree: only the subject tree may start a top level
        return kind == TreeKind::KJKM ? 0 : -1;
    bool ok = true;
    if (!inTree(i, focusedId, &ok) || !ok)
        return -1;
    // The child case is answered before the root test, because the root accepts children but no
    // siblings.
    if (child)
        return focusedId;
    if (IsTreeRoot(kind, focusedId))
        return -1;
    const QVariant pid = SqlScalar(u"SELECT PID FROM %1 WHERE ID=?"_s.arg(i.table), {focusedId});
    // Only a NULL PID falls back to the remembered parent. A PID of 0 is a real answer, the top
    // level, and is returned as it is.
    return pid.isNull() ? rememberedParent : pid.toLongLong();
}

namespace {

// One attempt at inserting (id 0) or updating a node. The checks on the input alone come before
// the transaction; those that read the database run inside it, once the locks are held. It edits a
// copy of the input, so the caller's map stays as passed.
RecordResult saveTreeNodeOnce(Action &a, TreeKind kind, qint64 id, qint64 parentId, const QVariantMap &input,
                              const RecordStamp &loaded)
{
    const TreeKindInfo &i = TreeInfo(kind);
    QVariantMap values = input;
    // Dropped so that the caller's map can neither move a node nor change its kind. PID and DWLB
    // are set again further down, for new rows only.
    values.remove(u"ID"_s);
    values.remove(u"PID"_s);
    values.remove(u"DWLB"_s);
    if (kind == TreeKind::KJKM) {
        values.remove(u"XTKM"_s);  // the system flag is the shipped database's, never ours
        values.remove(u"LB"_s);
    }
    const QString code = values.value(i.codeField).toString().trimmed();
    if (kind != TreeKind::KJKM && code.isEmpty())
        return RecordResult::refused(i.codeLabel + u"不能为空值"_s, i.codeField);
    if (values.value(i.nameField).toString().trimmed().isEmpty())
        return RecordResult::refused(i.nameLabel + u"不能为空值"_s, i.nameField);
    // The test is for presence, not for content: a ZJM passed in empty is kept and not filled from
    // the name.
    if (!values.contains(u"ZJM"_s))
        values[u"ZJM"_s] = GetPYCode(values.value(i.nameField).toString());
    const RecordResult bad = CheckStoredValues(i.table, values, {{i.codeField, i.codeLabel}, {i.nameField, i.nameLabel}});
    if (!bad.ok)
        return bad;

    if (!a.begin())
        return RecordResult::refused(kDuplicateOrInvalid);
    // The code stays ours from its check to the commit; the parent stays (a delete in the tree
    // holds it exclusively).
    LockSet &locks = a.locks();
    // The lock has the same reach as the uniqueness test below: one partner kind, or the whole
    // table with 0. Subjects have no unique code and lock none.
    if (i.codeScope != CodeScope::None)
        locks.code(i.table, code, i.codeScope == CodeScope::PerKind ? i.dwlb : 0);
    locks.table(i.table, false);
    if (!locks.take())
        return RecordResult::refused(QString());
    // Compared only now, with the table lock held, so a delete or move of the node cannot slip in
    // between this test and the write.
    if (const auto changed = StampRefusal(loaded))
        return *changed;
    bool ok = true;
    if (id != 0) {
        // A false answer has two causes: with ok still true the node is not in this tree and the
        // user is told; with ok false the statement failed and the message stays empty.
        if (!inTree(i, id, &ok))
            return RecordResult::refused(ok ? kDuplicateOrInvalid : QString());
        if (IsTreeRoot(kind, id))
            return RecordResult::refused(u"根节点不能修改！"_s);
        if (kind == TreeKind::KJKM && IsSystemSubject(id))
            return RecordResult::refused(u"系统科目不能修改！"_s);
    } else {
        // Parent 0 means the top level, which only subjects may use. Nodes of the other trees need
        // an existing parent in the same tree, which for partner categories includes the same
        // kind.
        const bool parentOk = parentId == 0 ? kind == TreeKind::KJKM : inTree(i, parentId, &ok);
        if (!ok)
            return RecordResult::refused(QString());
        if (!parentOk)
            return RecordResult::refused(kDuplicateOrInvalid);
        values[u"PID"_s] = parentId;
        if (isPartnerTree(i))
            values[u"DWLB"_s] = i.dwlb;
    }
    if (i.codeScope != CodeScope::None) {
        const bool perKind = i.codeScope == CodeScope::PerKind;
        const bool taken = ValueTaken(i.table, i.codeField, code, id, perKind ? u"DWLB"_s : QString(),
                                      perKind ? QVariant(i.dwlb) : QVariant(), &ok);
        if (!ok)
            return RecordResult::refused(QString());
        if (taken)
            return RecordResult::refused(u"分类编号不能重复"_s, i.codeField);
    }
    a.countUniqueViolationsAsClashes();
    const qint64 saved = WriteRow(i.table, id, values);
    if (saved <= 0 || !a.commit())
        return RecordResult::refused(kDuplicateOrInvalid);
    return RecordResult::success(saved);
}

// Deleting and moving a node: nothing may take the node up, or hang a node below it, meanwhile.
bool lockTree(const TreeKindInfo &i)
{
    LockSet locks;
    locks.table(i.table, true);
    return locks.take();
}

}  // namespace

RecordResult SaveTreeNode(TreeKind kind, qint64 id, qint64 parentId, const QVariantMap &input,
                          const RecordStamp &loaded)
{
    return RunAction([&](Action &a) { return saveTreeNodeOnce(a, kind, id, parentId, input, loaded); },
                     [] { return RecordResult::refused(QString()); });
}

// Gives the first refusal that applies: children, root, system subject, use. A root that still has
// children is therefore refused for the children. deleteTreeNodeOnce runs the same checks again
// under its lock.
RecordResult CheckTreeNodeDelete(TreeKind kind, qint64 id)
{
    const TreeKindInfo &i = TreeInfo(kind);
    bool ok = true;
    // The ID<>? part keeps a row whose PID is its own ID from counting as its own child.
    if (AnyRow(u"SELECT ID FROM %1 WHERE PID=? AND ID<>?"_s.arg(i.table), {id, id}, &ok))
        return RecordResult::refused(kHasChildren);
    // AnyRow is false both for "no children" and for a failed statement. Without this test a
    // failed read would pass for a node without children.
    if (!ok)
        return RecordResult::refused(QString());
    if (IsTreeRoot(kind, id))
        return RecordResult::refused(i.rootMessage);
    if (kind == TreeKind::KJKM && IsSystemSubject(id))
        return RecordResult::refused(u"系统科目不能删除！"_s);
    const bool used = AnyUse(inUseStatements(kind), id, &ok);
    if (!ok)
        return RecordResult::refused(QString());
    return used ? RecordResult::refused(i.inUseMessage) : RecordResult::success(id);
}

namespace {
// Declared ahead because the public functions that wrap them come before their bodies.
RecordResult deleteTreeNodeOnce(Action &a, TreeKind kind, qint64 id);
RecordResult moveTreeNodeOnce(Action &a, TreeKind kind, qint64 id, qint64 newParentId);
}  // namespace

RecordResult DeleteTreeNode(TreeKind kind, qint64 id)
{
    return RunAction([&](Action &a) { return deleteTreeNodeOnce(a, kind, id); }, [] { return RecordResult::refused(QString()); });
}

RecordResult MoveTreeNode(TreeKind kind, qint64 id, qint64 newParentId)
{
    return RunAction([&](Action &a) { return moveTreeNodeOnce(a, kind, id, newParentId); },
                     [] { return RecordResult::refused(QString()); });
}

namespace {

RecordResult deleteTreeNodeOnce(Action &a, TreeKind kind, qint64 id)
{
    const TreeKindInfo &i = TreeInfo(kind);
    if (!a.begin() || !lockTree(i))
        return RecordResult::refused(QString());
    bool ok = true;
    // The DELETE below names the row by ID alone, so this test is what keeps one partner tree from
    // deleting a node of the other.
    if (!inTree(i, id, &ok))
        return RecordResult::refused(QString());
    // An answer the user got earlier may be out of date. Under the exclusive table lock this one
    // holds until the commit.
    const RecordResult check = CheckTreeNodeDelete(kind, id);
    if (!check.ok)
        return check;
    if (!ExecSQLText(u"DELETE FROM %1 WHERE ID=?"_s.arg(i.table), {id}) || !a.commit())
        return RecordResult::refused(QString());
    return RecordResult::success(id);
}

// Hangs a node under another parent, or at the top level for a subject moved to parent 0. All
// reads happen under the exclusive table lock, so the tree cannot change between the descendant
// test and the update.
RecordResult moveTreeNodeOnce(Action &a, TreeKind kind, qint64 id, qint64 newParentId)
{
    const TreeKindInfo &i = TreeInfo(kind);
    if (!a.begin() || !lockTree(i))
        return RecordResult::refused(QString());
    bool ok = true, parentOk = true;
    const bool nodeOk = inTree(i, id, &ok);
    // The second lookup reuses ok, so it runs only when the first succeeded; otherwise it could
    // overwrite the failure.
    if (ok)
        parentOk = newParentId == 0 ? kind == TreeKind::KJKM : inTree(i, newParentId, &ok);
    if (!ok)
        return RecordResult::refused(QString());
    if (!nodeOk || !parentOk || IsTreeRoot(kind, id))
        return RecordResult::refused(kDuplicateOrInvalid);
    // The list starts with the node itself, so the single test below covers both the node and its
    // descendants. If 1 has children 2 and 4, and 4 has child 9, moving 1 under 9 is refused,
    // while moving 9 under 2 goes through.
    const QList<qint64> branch = CollectChildIDList(i.table, id, &ok);
    if (!ok)
        return RecordResult::refused(QString());
    if (branch.contains(newParentId))
        return RecordResult::refused(u"不能移动到自己的下级！"_s);
    // Only this row changes. The descendants name their own parents and so come along with it.
    if (!ExecSQLText(u"UPDATE %1 SET PID=? WHERE ID=?"_s.arg(i.table), {newParentId, id}) || !a.commit())
        return RecordResult::refused(QString());
    return RecordResult::success(id);
}

}  // namespace

// Walks the tree with one query per node. When a statement fails, the IDs gathered so far are
// still returned, so a caller that needs the full list must look at ok.
QList<qint64> CollectChildIDList(const QString &table, qint64 id, bool *ok)
{
    QList<qint64> out;
    if (ok)
        *ok = true;
    if (!isTreeTable(table)) {
        if (ok)
            *ok = false;
        return out;
    }
    // Depth first, children in ID order; an explicit stack keeps a deep tree off the call stack.
    QSet<qint64> seen;
    QList<qint64> stack{id};
    while (!stack.isEmpty()) {
        const qint64 node = stack.takeLast();
        if (seen.contains(node))
            continue;  // a loop in PID: this node is listed already
        seen.insert(node);
        out << node;
        QSqlQuery q;
        if (!OpenSQL(q, u"SELECT ID FROM %1 WHERE PID=? ORDER BY ID"_s.arg(table), {node})) {
            if (ok)
                *ok = false;
            return out;
        }
        QList<qint64> children;
        while (q.next())
            children << q.value(0).toLongLong();
        // Pushed in reverse because the stack is read from its end. For children 2 and 4, 4 goes
        // on first and 2 is taken first, so the branch of 2 is finished before 4 is begun.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (!seen.contains(*it))
                stack << *it;
    }
    return out;
}

// Adds to whatever the list already holds, with a comma before each ID, the first included. After
// a failed statement the list holds the part collected until then.
bool CollectChildIDs(const QString &table, qint64 id, QString &list)
{
    bool ok = true;
    for (const qint64 n : CollectChildIDList(table, id, &ok))
        list += u","_s + QString::number(n);
    return ok;
}

}  // namespace kalmor
