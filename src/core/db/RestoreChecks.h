#pragma once
// What a restore checks of a backup before it takes a single row of it.
#include "core/db/DbStructure.h"
#include "core/db/Dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace kalmor {

// The program marks the SQLite backups it writes with this application id in the file's header
// (PRAGMA application_id), so a restore tells them from a database file copied by other means.
constexpr int kBackupApplicationId = 0x4B4C4D42;  // "KLMB"

// Why a backup's tables and columns do not fit the live database's, as the refusal says it
// ("备份中缺少表SHFS"); empty when they fit: the same tables with the same columns, except that
// a backup made by an older version may lack the tables and the columns later versions add at
// start-up (the start-up after the restore adds them again). A database holding none of our
// tables is another program's.
QString BackupStructureFault(const DbStructure &live, const DbStructure &backup);

// Why a file is no backup a restore on `engine` can take, as far as its bytes tell before it is
// opened: empty, no database at all, a backup of the other engine, or (SQLite) cut short: a
// length that is not a whole number of pages, or short of the page count its header gives (SQLite
// would read the missing end as zeros, and rows would come back changed without a word). Empty
// when nothing is wrong so far.
QString BackupFileFault(const QString &file, Engine engine);

// The reasons a refused restore gives for what is wrong with the file itself.
inline const QString kBackupUnreadable = QStringLiteral("不能读取备份文件（文件不存在或不能打开）");
inline const QString kBackupEmpty = QStringLiteral("备份文件是空的");
inline const QString kBackupNoDatabase = QStringLiteral("文件不是数据库，也不是本程序的备份");
inline const QString kBackupCutShort = QStringLiteral("备份文件不完整，被截短了（文件的长度与其中记录的页数不符）");
inline const QString kDumpCutShort = QStringLiteral("备份文件不完整，被截短了（文件在备份的数据写完之前就结束了）");
inline const QString kDumpDamaged = QStringLiteral("备份文件已损坏，其中的数据不能完整读出（文件的内容被改动过或写坏了）");
inline const QString kBackupDamaged = QStringLiteral("备份文件已损坏，其中的数据不能完整读出");
inline const QString kBackupForeign = QStringLiteral("文件是其他程序的数据库，不是本程序的备份");

// What a refusal says of a counter that left no room for another row, document number or
// posting: the table's keys (ID), the document numbering (BHJS.XH), the order of audit (DJ.SHXH).
QString CounterAtEndFault(const QString &table, const QString &column);
// The counters besides the keys, as (table, column).
QList<std::pair<QString, QString>> CountersBesideKeys();
// The largest value a counter may hold in a backup: the next one must still fit its column.
constexpr qint64 kCounterEnd = 2147483647LL;

// Whether the backup holds a column (both names in any case).
bool StructureHasColumn(const DbStructure &s, const QString &table, const QString &column);

// Of a SQLite backup open on db, with the structure read from it: the first value that does not
// fit its column's kind (text or a blob in a number column, an impossible date, a yes/no that is
// no integer, a number or text PostgreSQL would not hold, a text holding a control character or
// a NUL, as no window or import lets in, or bytes that are no UTF-8), or a counter at its end
// (CounterAtEndFault); as the refusal names it: "表KC的列SL中有不符合该列类型的值'abc'". Empty
// when everything fits; a failing statement answers as a fault too.
QString SqliteValueFault(QSqlDatabase db, const DbStructure &backup);

// Of a SQLite backup open on db: document lines (DJL) whose document (DJ, by ZDBH) is not there,
// as the refusal names the first: OrphanLinesFault. Empty when every line has its document. (The
// settlement's own rows in DJL carry no ZDBH: they belong to no document's lines.)
QString SqliteOrphanLines(QSqlDatabase db);
QString OrphanLinesFault(const QString &zdbh);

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
