/*
 * Loads an operator's rights rows for one module, edits their flags in memory and writes the
 * edited rows back. Edits set a row's changed mark, and saving sends only marked rows, so the list
 * passed to the save should be the one that was loaded and edited.
 */
#include "core/access/Permissions.h"

#include "core/db/Database.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Only cells equal to from are touched, so a row without one stays unmarked. With 0 to 1, the
// flags 0,1,-1,0,1,1 become 1,1,-1,1,1,1.
void setAll(QList<RightRow> &rows, int from, int to)
{
    for (RightRow &r : rows) {
        for (int &f : r.flags) {
            if (f == from) {
                f = to;
                r.changed = true;
            }
        }
    }
}
}  // namespace

const std::array<const char *, kRightFlagCount> &RightFlagColumns()
{
    static const std::array<const char *, kRightFlagCount> cols{"SY", "XZ", "XG", "SC", "DY", "SH"};
    return cols;
}

bool LoadOperatorRights(int czyId, int mkId, QList<RightRow> &rows)
{
    rows.clear();
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT CQ.ID,CQ.QXID,QX.GN,CQ.SY,CQ.XZ,CQ.XG,CQ.SC,CQ.DY,CQ.SH FROM CZYQX CQ "
                     "JOIN QX ON QX.ID=CQ.QXID WHERE CQ.CZYID=? AND QX.MKID=? ORDER BY CQ.ID"_s,
                 {czyId, mkId}))
        return false;
    while (q.next()) {
        RightRow r;
        r.id = q.value(0).toLongLong();
        r.qxId = q.value(1).toInt();
        r.gn = q.value(2).toString();
        // The flags start at the fourth selected column, in the order of RightFlagColumns. NULL is
        // read as 0 and so can be granted like a refused flag.
        for (int i = 0; i < kRightFlagCount; ++i)
            r.flags[i] = q.value(3 + i).isNull() ? 0 : q.value(3 + i).toInt();
        rows << r;
    }
    return true;
}

bool CanEditRightsOf(int czyId) { return czyId > 0 && czyId != CurCZYID; }

bool IsFlagEditable(int value) { return value != -1; }

void ToggleFlag(RightRow &row, int flag)
{
    if (flag < 0 || flag >= kRightFlagCount || !IsFlagEditable(row.flags[flag]))
        return;
    row.flags[flag] = row.flags[flag] == 1 ? 0 : 1;
    row.changed = true;
}

void SelectAllRights(QList<RightRow> &rows) { setAll(rows, 0, 1); }

void ClearAllRights(QList<RightRow> &rows) { setAll(rows, 1, 0); }

bool SaveOperatorRights(int czyId, QList<RightRow> &rows)
{
    if (!CanEditRightsOf(czyId))
        return false;
    Transaction t;
    if (!t.ok())
        return false;
    for (const RightRow &r : rows) {
        if (!r.changed)
            continue;
        Params p;
        for (int f : r.flags)
            p << f;
        p << r.id << czyId;
        // The CZYID condition keeps a row of another operator unchanged even if it is in the list.
        if (!ExecSQLText(u"UPDATE CZYQX SET SY=?,XZ=?,XG=?,SC=?,DY=?,SH=? WHERE ID=? AND CZYID=?"_s, p))
            return false;
    }
    if (!t.commit())
        return false;
    // Marks are cleared only after the commit, so a failed save leaves them set for another
    // attempt.
    for (RightRow &r : rows)
        r.changed = false;
    return true;
}

}  // namespace kalmor
