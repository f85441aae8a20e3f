#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace kalmor::ui {

// A query's whole result held in memory: field names in upper case, then the rows.
struct QueryRows {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
};

// Reads every remaining row of an executed query.
QueryRows ReadAllRows(QSqlQuery &query);

}  // namespace kalmor::ui
