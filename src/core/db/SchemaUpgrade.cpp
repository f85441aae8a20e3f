#include "core/db/SchemaUpgrade.h"

#include "core/db/Catalogue.h"
#include "core/db/Database.h"
#include "core/db/DocTypes.h"
#include "core/db/Schema.h"
#include "core/db/Seeds.h"

#include <QSet>

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

struct Added {
    const char *table, *column;
};

// In the order they came: a step below relies on the columns before it.
const Added kAdded[] = {{"DJL", "CBCY"}, {"KC", "ZJLID"}, {"DJ", "SHXH"},
                        {"DJL", "SHXH"}, {"KC", "ZHXH"},  {"DJ", "BBH"}};

bool accepted(const QString &sql)
{
    QSqlQuery q(Db());
    return q.exec(sql);
}

// Whether the table has the column: a statement naming it is accepted.
bool hasColumn(const Added &a)
{
    return accepted(u"SELECT %1 FROM %2 WHERE 1=0"_s.arg(QLatin1String(a.column), QLatin1String(a.table)));
}

// The added columns the database lacks; one statement when it has them all.
QList<Added> missingColumns()
{
    QStringList probes;
    for (const Added &a : kAdded)
        probes << u"SELECT 0 FROM (SELECT %1 FROM %2 WHERE 1=0) T%3"_s.arg(QLatin1String(a.column), QLatin1String(a.table))
                      .arg(probes.size());
    QList<Added> out;
    if (accepted(probes.join(u" UNION ALL "_s)))
        return out;
    for (const Added &a : kAdded)
        if (!hasColumn(a))
            out << a;
    return out;
}

// The audited documents that post stock numbered in the order they were made, their lines
// carrying the place too; then the latest incoming line of each stock row found in that order.
QStringList numberingSql(Engine e)
{
    QStringList out{
        u"UPDATE DJ SET SHXH=R.N FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY CASE WHEN ZDSJ IS NULL THEN 0 ELSE 1 END, "
        "ZDSJ, ID) AS N FROM DJ WHERE SH<>0 AND DJLB IN (%1)) R WHERE DJ.ID=R.ID"_s.arg(PostingCategoriesSql()),
        u"UPDATE DJL SET SHXH=H.SHXH FROM DJ H WHERE H.ZDBH=DJL.ZDBH AND H.SHXH IS NOT NULL AND H.DJLB IN (%1)"_s.arg(
            PostingCategoriesSql())};
    out << PostingOrderStatements(e);
    if (e == Engine::Postgres)
        out << u"SELECT setval('SHXH_SEQ', M) FROM (SELECT MAX(SHXH) AS M FROM DJ WHERE SHXH IS NOT NULL) X WHERE M IS NOT NULL"_s;
    out << u"CREATE INDEX IF NOT EXISTS IX_DJL_HPID_SHXH ON DJL (HPID,SHXH) WHERE SHXH IS NOT NULL"_s
        << u"UPDATE KC SET ZJLID=%1"_s.arg(LatestIncomingLineSql());
    return out;
}

QStringList upgradeSql(Engine e, const QList<Added> &missing)
{
    QStringList out;
    bool places = false;
    for (const Added &a : missing) {
        const QString type = qstrcmp(a.column, "CBCY") == 0 ? u"NUMERIC(19,4)"_s : u"INTEGER"_s;
        out << u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(QLatin1String(a.table), QLatin1String(a.column), type);
        places = places || (qstrcmp(a.table, "DJ") == 0 && qstrcmp(a.column, "SHXH") == 0);
    }
    if (places)
        out << numberingSql(e);
    return out;
}

// Runs the statements in one transaction; the first refusal's text when one fails.
QString runAll(const QStringList &statements)
{
    QSqlDatabase db = Db();
    if (!db.transaction())
        return db.lastError().text();
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QString why = q.lastError().text();
            qWarning().noquote() << sql << "failed:" << why;
            db.rollback();
            return why.isEmpty() ? sql : why;
        }
    }
    return db.commit() ? QString() : db.lastError().text();
}

QString cannotUpgrade(const QString &why)
{
    return u"数据库需要升级到本版本才能使用，但不能修改其中的数据表：\n%1\n"
           "请用数据表的所有者（创建这个数据库的用户）登录启动一次本程序完成升级，"
           "或由数据库管理员把这些数据表的所有权交给当前用户，然后重新启动。"_s.arg(why.trimmed());
}

}  // namespace

bool AddedLater(const QString &table, const QString &column)
{
    for (const Added &a : kAdded)
        if (table.compare(QLatin1String(a.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RetiredColumn(const QString &table, const QString &column, QString *type)
{
    const bool retired =
        table.compare(u"KC"_s, Qt::CaseInsensitive) == 0 && column.compare(u"ZJRQ"_s, Qt::CaseInsensitive) == 0;
    if (retired && type)
        *type = u"DATE"_s;
    return retired;
}

bool SyncPostingSequence()
{
    if (CurrentEngine() != Engine::Postgres)
        return true;
    // Only when it stands behind what is stored: moving it while others draw could hand a place
    // out twice.
    return accepted(u"SELECT setval('SHXH_SEQ', M) FROM (SELECT MAX(SHXH) AS M FROM DJ WHERE SHXH IS NOT NULL) X "
                    "WHERE M > (SELECT last_value FROM SHXH_SEQ)"_s);
}

QString UpgradeOlderDatabase(Engine e)
{
    const QList<Added> missing = missingColumns();
    if (missing.isEmpty()) {
        // A PostgreSQL database restored from a dump made without the sequence gets it back.
        if (e == Engine::Postgres && !SyncPostingSequence()) {
            const QString why = runAll(PostingOrderStatements(e));
            if (!why.isEmpty() || !SyncPostingSequence())
                return cannotUpgrade(why.isEmpty() ? u"SHXH_SEQ"_s : why);
        }
        return QString();
    }
    const QString why = runAll(upgradeSql(e, missing));
    // Another workstation starting at the same instant may have upgraded it meanwhile.
    if (why.isEmpty() || missingColumns().isEmpty())
        return QString();
    return cannotUpgrade(why);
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
    return runAll(statements).isEmpty();
}

}  // namespace kalmor
