/*
 * Brings an existing database up to what the program expects: it adds columns missing from DJL and
 * KC, and rows missing from QX together with their CZYQX rows. Each step first looks at what is
 * there, so a repeated start finds nothing left to do, and sends its changes through run as one
 * transaction.
 */
#include "core/SchemaUpgrade.h"

#include "core/Catalogue.h"
#include "core/Database.h"
#include "core/Seeds.h"
#include "core/StockPosting.h"

#include <QSet>

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Whether the table has the column: a statement naming it is accepted.
bool hasColumn(const QString &table, const QString &column)
{
    QSqlQuery q(Db());
    // WHERE 1=0 fetches no rows, so only the names are tested. Call this outside a transaction: on
    // PostgreSQL a refused statement would abort the one in progress.
    return q.exec(u"SELECT %1 FROM %2 WHERE 1=0"_s.arg(column, table));
}

bool run(const QStringList &statements)
{
    QSqlDatabase db = Db();
    if (!db.transaction())
        return false;
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            // Another workstation starting at the same instant may have added it: no harm.
            qWarning().noquote() << sql << "failed:" << q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

}  // namespace

bool AddedLater(const QString &table, const QString &column)
{
    const QString c = table.toUpper() + u'.' + column.toUpper();
    return c == u"DJL.CBCY"_s || c == u"KC.ZJRQ"_s || c == u"KC.ZJLID"_s;
}

bool EnsureCostColumns(Engine)
{
    bool ok = true;
    if (!hasColumn(u"DJL"_s, u"CBCY"_s))
        ok = run({u"ALTER TABLE DJL ADD COLUMN CBCY NUMERIC(19,4)"_s});
    // ZJLID answers for ZJRQ as well, because both columns and their first values are committed
    // together or not at all.
    if (!hasColumn(u"KC"_s, u"ZJLID"_s)) {
        // run stands before "&& ok" so that a failure on DJL does not keep KC from being upgraded.
        ok = run({u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s, u"ALTER TABLE KC ADD COLUMN ZJLID INTEGER"_s,
                  u"UPDATE KC SET ZJLID=%1, ZJRQ=%2"_s.arg(LatestIncomingLineSql(), LatestIncomingDateSql())})
            && ok;
    }
    return ok;
}

bool EnsureCatalogue(Engine e)
{
    QSqlQuery q(Db());
    if (!q.exec(u"SELECT TAG FROM QX"_s))
        return false;
    QSet<int> held;
    while (q.next())
        held.insert(q.value(0).toInt());
    QStringList statements;
    for (const NavButton &b : NavButtons()) {
        if (b.tag == 0 || held.contains(b.tag))
            continue;
        // The QX row has to go in first: the second statement copies its flags to each CZYID
        // already in CZYQX, skipping pairs that exist.
        statements << CatalogueRowStatement(b.tag)
                   << u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) "
                      "SELECT O.CZYID, QX.ID, QX.SY, QX.XZ, QX.XG, QX.SC, QX.DY, QX.SH "
                      "FROM (SELECT DISTINCT CZYID FROM CZYQX) O, QX WHERE QX.TAG=%1 "
                      "AND NOT EXISTS (SELECT 1 FROM CZYQX CQ WHERE CQ.CZYID=O.CZYID AND CQ.QXID=QX.ID)"_s.arg(b.tag);
    }
    if (statements.isEmpty())
        return true;
    const QString resync = Dialect::resyncIdentity(e, u"QX"_s);
    if (!resync.isEmpty())
        statements << resync;
    // Two workstations starting at once: the second runs into the first's keys and rolls back.
    return run(statements);
}

}  // namespace kalmor
