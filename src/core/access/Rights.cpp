/*
 * Decides what the current operator may do from his CZYQX rows, matched to a permission number
 * through QX.TAG. Both checks let kAdministratorId through without a query and answer false when
 * the statement fails. They differ on duplicates: one takes the first row, the other demands a
 * single row.
 */
#include "core/access/Rights.h"

#include "core/db/Seeds.h"
#include "core/db/Sql.h"

#include <QSqlDatabase>

namespace kalmor {

QString CurCZYXM;

namespace {
bool isFlag(const QString &f)
{
    static const QStringList flags{"SY", "XZ", "XG", "SC", "DY", "SH"};
    return flags.contains(f);
}
}  // namespace

bool HasRight(const QString &rightField, int tag)
{
    // This precedes the flag name check, so the administrator gets true even for an unknown name.
    if (CurCZYID == kAdministratorId)
        return true;
    if (!isFlag(rightField))
        return false;
    QSqlQuery q;
    // The flag name comes from the whitelist above, never from input.
    const QString sql = QStringLiteral("SELECT CQ.%1 FROM CZYQX CQ WHERE EXISTS(SELECT ID FROM QX WHERE ID=CQ.QXID AND TAG=?) "
                                       "AND CQ.CZYID=? ORDER BY CQ.ID ASC")
                            .arg(rightField);
    if (!OpenSQL(q, sql, {tag, CurCZYID}))
        return false;
    return q.next() && !q.value(0).isNull() && q.value(0).toInt() == 1;
}

bool NavigationAllows(int tag)
{
    if (CurCZYID == kAdministratorId)
        return true;
    QSqlQuery q;
    if (!OpenSQL(q, QStringLiteral("SELECT CQ.SY FROM CZYQX CQ WHERE EXISTS(SELECT ID FROM QX WHERE ID=CQ.QXID AND TAG=?) "
                                   "AND CQ.CZYID=? ORDER BY CQ.ID ASC"),
                 {tag, CurCZYID}))
        return false;
    int rows = 0;
    int sy = 0;
    while (q.next()) {
        ++rows;
        // NULL becomes a value that cannot pass for 1. Two rows that both say 1 still give false,
        // since rows ends at 2.
        sy = q.value(0).isNull() ? -99 : q.value(0).toInt();
    }
    return rows == 1 && sy == 1;
}

}  // namespace kalmor
