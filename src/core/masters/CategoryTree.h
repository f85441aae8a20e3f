#pragma once
#include "core/db/RecordResult.h"
#include "core/db/RecordStamp.h"

#include <QList>
#include <QVariantMap>

namespace kalmor {

// The category trees: goods categories HPFL, partner categories WLDWFL (one tree per partner
// kind DWLB), regions DQ and accounting subjects KJKM. A node keeps its parent's ID in PID (0 on
// the top level). Each tree but KJKM has a root row with code "00000" that cannot be edited,
// deleted or given a sibling; children may be added under it.
enum class TreeKind { HPFL, GYSFL, KHFL, DQ, KJKM };

// How codes are kept unique within a tree.
enum class CodeScope { None, PerKind, WholeTable };

struct TreeKindInfo {
    TreeKind kind;
    QString table;      // "HPFL"
    QString codeField;  // "FLBH" ("KMBH" for subjects)
    QString nameField;  // "FLMC" ("KMMC")
    QString codeLabel;  // "分类编码": what the empty-field refusal names ("...不能为空值"); the region
                        // dialog labels its editors "地区编码", "地区名称" but refuses with these
    QString nameLabel;  // "分类名称"
    int dwlb;           // partner kind of the two partner-category trees, else 0
    int tag;            // permission number of the tree window
    CodeScope codeScope;
    QString rootMessage;   // refusal of deleting the root row
    QString inUseMessage;  // refusal of deleting a node in use
};
const TreeKindInfo &TreeInfo(TreeKind kind);

inline const QString kRootCode = QStringLiteral("00000");
inline const QString kHasChildren = QStringLiteral("有下级，不能删除！");

// The next code of the tree (per partner kind for partner categories). The seeded root's
// "00000" counts, so the first node below a fresh root gets "00001".
QString NewTreeCode(TreeKind kind);

// True when the row is the tree's root (its code is "00000").
bool IsTreeRoot(TreeKind kind, qint64 id);

// The parent a new node gets. "下级" (child): the focused node. "同级" (sibling): the focused
// node's parent; when that is empty the window's remembered parent stays. A sibling of the root
// is refused. Returns -1 when refused (the root, or a node of another partner kind).
qint64 ParentForNewNode(TreeKind kind, qint64 focusedId, bool child, qint64 rememberedParent);

// "确定" of the tree dialog: inserts a node under `parentId` (id 0) or updates node `id`, in one
// transaction. Checks in order: code (not for subjects) and name empty -> "分类编码不能为空值",
// "分类名称不能为空值" ("科目名称不能为空值" for subjects); a value that does not fit its column ->
// "<label>['value']<fault>" (CheckStoredValues); the root row is never edited
// ("根节点不能修改！"); a system subject is never written ("系统科目不能修改！"); partner categories
// and regions refuse a code another node holds ("分类编号不能重复"; partner categories within the
// kind); the parent must be the root or a node of the same tree; the database refusing the row
// -> "录入的资料有重复或无效,请检查!". New rows get PID (and DWLB for partner categories); an
// update never changes PID or DWLB (MoveTreeNode does). ZJM is made from the name when absent.
// The edit dialog passes what it loaded of the node: a node changed or deleted since is refused
// with RecordChangedMessage().
RecordResult SaveTreeNode(TreeKind kind, qint64 id, qint64 parentId, const QVariantMap &values,
                          const RecordStamp &loaded = RecordStamp());

// The refusals of "删除" in order: "有下级，不能删除！", the root message, the in-use message.
// ok true when the node may go; message empty when a statement failed (already reported).
RecordResult CheckTreeNodeDelete(TreeKind kind, qint64 id);
// Deletes the node in one transaction, repeating the checks inside it.
RecordResult DeleteTreeNode(TreeKind kind, qint64 id);

// Moves a node under another one (dragging a node in the tree). Refused when the new parent is
// the node itself or one of its descendants ("不能移动到自己的下级！"), when the node is the root,
// or when the new parent is not a node of the same tree.
RecordResult MoveTreeNode(TreeKind kind, qint64 id, qint64 newParentId);

// Appends "," + id and then, depth first and in ID order at each level, "," + the ID of every
// descendant to `list` (",1,2,4,9" for 1 with children 4 and 2 where 4 has child 9). A node met
// a second time (a loop in PID) is not followed again. False when a statement failed.
// `table` is one of HPFL, WLDWFL, DQ, KJKM.
bool CollectChildIDs(const QString &table, qint64 id, QString &list);
// The same as a list of IDs (the category itself first), for binding an IN condition.
QList<qint64> CollectChildIDList(const QString &table, qint64 id, bool *ok = nullptr);

}  // namespace kalmor
