#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace kalmor::test {

// Every row of every table of the schema (the numbering counter too), one text per row: two
// equal snapshots mean the same data (within one engine). Of the program's connection, or of
// another database open on db.
QStringList DatabaseSnapshot();
QStringList DatabaseSnapshot(QSqlDatabase db);

}  // namespace kalmor::test
