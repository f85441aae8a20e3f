/*
 * Reads the schema's tables one after another and flattens each row, in ID order, to text led by
 * its table's name, so that two lists can be compared directly.
 */
#include "DbSnapshot.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"

#include <QSqlRecord>

namespace kalmor::test {

QStringList DatabaseSnapshot() { return DatabaseSnapshot(Db()); }

QStringList DatabaseSnapshot(QSqlDatabase db)
{
    QStringList out;
    for (const TableDef &t : SchemaTables()) {
        QSqlQuery q;
        // A table that cannot be read discards the rows gathered so far: the result is then one
        // text naming that table.
        if (!OpenQueryOn(db, q, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(t.name)))
            return {QStringLiteral("unreadable ") + t.name};
        while (q.next()) {
            QStringList row{t.name};
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

}  // namespace kalmor::test
