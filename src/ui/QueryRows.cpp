/*
 * Drains an executed query into memory, leaving it past its last row.
 */
#include "ui/QueryRows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kalmor::ui {

QueryRows ReadAllRows(QSqlQuery &query)
{
    QueryRows out;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        out.fields << rec.fieldName(i).toUpper();
    const int n = int(out.fields.size());
    // next() comes first, so a row the caller already stands on is not included.
    while (query.next()) {
        QVector<QVariant> r(n);
        for (int i = 0; i < n; ++i)
            r[i] = query.value(i);
        out.rows.append(std::move(r));
    }
    return out;
}

}  // namespace kalmor::ui
