#pragma once
#include "core/db/RecordResult.h"
#include "core/db/RecordStamp.h"

#include <QVariantMap>

namespace kalmor {

// The flat master records maintained through a list window, an add/edit dialog and a picker:
// warehouses, units, brands, departments, employees, the three kinds of accounting subject
// kept as flat lists (money accounts, income types, expense types) and the two partner kinds.
enum class MasterKind { CK, DW, PP, BM, ZY, YHZH, SRLX, FYLX, KH, GYS };

struct MasterKindInfo {
    MasterKind kind;
    QString table;      // "CK"
    QString codeField;  // "CKBH"
    QString nameField;  // "CKMC"
    QString codeLabel;  // "仓库编号": list column, dialog label, search box, "...不能为空值"
    QString nameLabel;  // "仓库名称"
    QString inUseMessage;  // refusal of "删除" for a record in use
    int tag;            // permission number of the list window
    QString keyField;   // "LB" (subjects) or "DWLB" (partners): codes and lists run per key value
    int keyValue;       // LB 1..3 or DWLB 1 customer, 2 supplier; 0 without key
};
const MasterKindInfo &MasterInfo(MasterKind kind);

// The next code of the kind: per key value for subjects and partners, else over the table.
QString NewMasterCode(MasterKind kind);

// The values a new row starts with ("新增" and continuous entry): the next code and the kind's
// defaults (employees ZT 0; subjects LB and XTKM 0; partners DWLB, FLID = the kind's root
// category, DQID 1).
QVariantMap NewMasterDefaults(MasterKind kind);

// Leaving the name editor: ZJM := GetPYCode(name) always; for partners also JC := the first 8
// characters of the name while JC is blank.
void ApplyNameDefaults(MasterKind kind, QVariantMap &values);

// "确定" of the add/edit dialog: saves `values` (column -> value; only the columns to write) as a
// new row (id 0) or over row `id`, in one transaction. Checks in order:
//  - code, then name, trimmed, empty -> "<label>不能为空值" (subjects check the name only);
//    partners then category and region: "单位分类不能为空值", "地区不能为空值";
//  - a value that does not fit its column -> "<label>['value']<fault>" ("备注['…']超过255个字符",
//    CheckStoredValues; the field is the column);
//  - partners: the code held by another partner of the same kind -> "单位编号不能重复";
//  - the other flat tables: the code held by another row -> "录入的资料有重复或无效,请检查!";
//  - a system subject (XTKM) is never written: "系统科目不能修改！";
//  - the database refusing the row -> "录入的资料有重复或无效,请检查!".
// ZJM is made from the name when `values` does not carry it. New subjects always get the list's
// LB and XTKM 0, new partners the kind's DWLB; an update never changes LB, XTKM or DWLB.
// An edit dialog passes what it loaded of the row (`loaded`): a row changed or deleted since is
// refused with RecordChangedMessage() before any other check.
RecordResult SaveMasterRecord(MasterKind kind, qint64 id, const QVariantMap &values,
                              const RecordStamp &loaded = RecordStamp());

// The in-use test of "删除", to run before asking "确实删除该数据？": ok true when the row may
// go; otherwise the kind's refusal (message empty when a statement failed and its message
// was already shown). Warehouses count as used by document headers and lines (CKID and CKID2)
// and by stock rows that still hold quantity or value; partners by any DJ row but their
// opening rows (DJLB 20, 21); system subjects can never be deleted.
RecordResult CheckMasterDelete(MasterKind kind, qint64 id);

// Deletes the row with its companion rows in one transaction, repeating the in-use test inside
// it (so nothing can slip in between): warehouses take their stock-alarm limits (KCBJ) and
// empty stock rows, partners their balance row (WLDWZ) and opening rows (DJ of DJLB 20, 21).
RecordResult DeleteMasterRecord(MasterKind kind, qint64 id);

// Removes the partner's balance row and its opening rows (the partner is being deleted).
bool DeletePartnerBalance(qint64 partnerId);

// True for the subjects the database is shipped with (XTKM), which no window modifies or deletes.
bool IsSystemSubject(qint64 id);

}  // namespace kalmor
