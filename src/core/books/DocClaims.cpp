/*
 * Conditional updates of one document's header, with the expected audited state in the WHERE
 * clause, so the count of changed rows tells whether the claim held. ClaimForAction takes the flag
 * off and hands back the place, which PlaceLines can then write to the lines.
 */
#include "core/books/DocClaims.h"

#include "core/access/Rights.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/DocTypes.h"
#include "core/db/Sql.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

int ClaimAudited(qint64 id, bool from, bool to)
{
    const qint64 auditor = to ? CurCZYID : 0;
    return ExecSQLCount(u"UPDATE DJ SET SH=?, SHID=? WHERE ID=? AND SH=?"_s, {to ? 1 : 0, auditor, id, from ? 1 : 0});
}

bool ClaimAudit(qint64 id, bool insertedHere)
{
    const QString sql = u"UPDATE DJ SET SH=?, SHID=? WHERE ID=? AND SH=?"_s;
    const Params values{1, CurCZYID, id, 0};
    return insertedHere ? ExecSQLText(sql, values) : ExecSQLExpecting(sql, values, 1);
}

int ClaimForAction(qint64 id, bool from, PlaceClaim place, qint64 *shxh, std::optional<qint64> version)
{
    // Draw gives a place only to the posting categories; the CASE has no ELSE, so others get NULL.
    // The fragment adds no placeholder, which keeps the bound values in step.
    const QString placeSql = place == PlaceClaim::Clear ? u", SHXH=NULL"_s
                             : place == PlaceClaim::Draw ? u", SHXH=CASE WHEN DJLB IN (%1) THEN %2 END"_s.arg(
                                                               PostingCategoriesSql(), Dialect::nextPostingPlace(CurrentEngine()))
                                                         : QString();
    bool ok = false;
    Params values{id, from ? 1 : 0};
    if (version)
        values << *version;
    // A NULL version counts as 0, so a caller passing 0 still matches and the row moves to 1.
    const QList<QSqlRecord> rows = SqlRecords(
        u"UPDATE DJ SET SH=0, SHID=0, BBH=COALESCE(BBH,0)+1%1 WHERE ID=? AND SH=?%2 RETURNING SHXH"_s.arg(
            placeSql, version ? u" AND COALESCE(BBH,0)=?"_s : QString()),
        values, &ok);
    if (!ok)
        return -1;
    // A NULL place reads as 0; when no row was claimed, *shxh keeps the caller's value.
    if (!rows.isEmpty())
        *shxh = rows.first().value(0).toLongLong();
    return int(rows.size());
}

bool PlaceLines(const QString &zdbh, qint64 shxh)
{
    return ExecSQLText(u"UPDATE DJL SET SHXH=? WHERE ZDBH=?"_s,
                       {shxh > 0 ? QVariant(shxh) : QVariant(QMetaType(QMetaType::LongLong)), zdbh});
}

}  // namespace kalmor
