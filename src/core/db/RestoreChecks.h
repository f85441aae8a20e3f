#pragma once
// What a restore checks of a backup before it takes a single row of it.
#include "core/db/DbStructure.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace kalmor {

// The program marks the SQLite backups it writes with this application id in the file's header
// (PRAGMA application_id), so a restore tells them from a database file copied by other means.
constexpr int kBackupApplicationId = 0x4B4C4D42;  // "KLMB"

// Whether a backup's tables and columns fit the live database's: the same tables with the same
// columns in order, except that a backup made by an older version may lack the tables and the
// columns later versions add at start-up (the start-up after the restore adds them again).
bool BackupStructureFits(const DbStructure &live, const DbStructure &backup);

// Whether the backup holds a column (both names in any case).
bool StructureHasColumn(const DbStructure &s, const QString &table, const QString &column);

// Of a SQLite backup open on db, with the structure read from it: the first value that does not
// fit its column's kind (text or a blob in a number column, an impossible date, a yes/no that is
// no integer, a number or text PostgreSQL would not hold), or a table whose keys (ID) left no
// room for another row; as the refusal names it: "表KC的列SL中有不符合该列类型的值'abc'". Empty
// when everything fits; a failing statement answers as a fault too.
QString SqliteValueFault(QSqlDatabase db, const DbStructure &backup);

// Where a file chosen to restore from comes from, as far as its first bytes tell.
enum class BackupOrigin {
    Ours,       // a backup this program wrote (or a PostgreSQL dump)
    WalCopy,    // a SQLite database in write-ahead-log mode copied as a file: what was still in
                // its log (the -wal file beside it) is not in the copy
    Unmarked,   // a SQLite database without the mark: a backup of an older version, or a copy
    Unknown,    // not a database at all (the restore refuses it)
};
struct BackupFileInfo {
    BackupOrigin origin = BackupOrigin::Unknown;
    QDateTime modified;  // when the file was last written
};
BackupFileInfo InspectBackupFile(const QString &file);

}  // namespace kalmor
