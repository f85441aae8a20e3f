#include "core/SchemaUpgrade.h"

#include "core/Database.h"
#include "core/StockPosting.h"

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
    if (!hasColumn(u"KC"_s, u"ZJLID"_s)) {
        ok = run({u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s, u"ALTER TABLE KC ADD COLUMN ZJLID INTEGER"_s,
                  u"UPDATE KC SET ZJLID=%1, ZJRQ=%2"_s.arg(LatestIncomingLineSql(), LatestIncomingDateSql())})
            && ok;
    }
    return ok;
}

}  // namespace kalmor
