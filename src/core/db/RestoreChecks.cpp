#include "core/db/RestoreChecks.h"

#include "core/db/EngineHandle.h"
#include "core/db/Schema.h"
#include "core/db/SchemaUpgrade.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QString columnName(const QString &entry) { return entry.section(u' ', 0, 0); }

// What is wrong with a text as stored, read byte by byte (SQLite's own length() and the like stop
// at a NUL character): 0 nothing, 1 a control character (NUL among them: no window or import
// lets one in), 2 longer than its column, 3 no UTF-8 at all.
enum TextFault { TextFits = 0, TextControl = 1, TextTooLong = 2, TextNotUtf8 = 3 };

int textFaultOf(const unsigned char *p, int n)
{
    qsizetype characters = 0;
    for (int i = 0; i < n; ++characters) {
        const unsigned char c = p[i];
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
                return TextControl;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;   // no overlong form
            high = c == 0xED ? 0x9F : 0xBF;  // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
        } else {
            return TextNotUtf8;
        }
        if (n - i - 1 < more || (more > 0 && (p[i + 1] < low || p[i + 1] > high)))
            return TextNotUtf8;
        for (int k = 2; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return TextNotUtf8;
        i += 1 + more;
    }
    return characters > kTextColumnSize ? TextTooLong : TextFits;
}

void textFaultFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_int(ctx, TextFits);
        return;
    }
    const auto *p = static_cast<const unsigned char *>(sqlite3_value_blob(argv[0]));
    sqlite3_result_int(ctx, textFaultOf(p, sqlite3_value_bytes(argv[0])));
}

// The function the checks below call on the connection of the backup.
bool installTextFault(QSqlDatabase db)
{
    sqlite3 *h = SqliteHandleOf(db);
    return h && sqlite3_create_function_v2(h, "kalmor_text_fault", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                           textFaultFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The entry of a table in a structure whatever the case of its name (SQLite keeps the name as
// declared, PostgreSQL folds it to lower case).
const QStringList *tableIn(const DbStructure &s, const QString &table)
{
    for (auto it = s.constBegin(); it != s.constEnd(); ++it)
        if (it.key().compare(table, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// A value of the column that does not fit its kind: the limits every write of the program keeps
// (texts of at most 255 characters, numbers below 10^15, integers within 32 bits, SMALLINT for
// yes/no), and the types SQLite would otherwise keep whatever they are. A date must be a real
// day of the calendar (SQLite's date() takes 2024-02-31 as it stands; julianday() moves it on to
// March). NULL fits wherever the schema allows it.
QString misfit(const QString &c, ColKind kind)
{
    switch (kind) {
    case ColKind::AutoNumber:
    case ColKind::Long:
        return u"typeof(%1) NOT IN ('integer','null') OR %1 < -2147483648 OR %1 > 2147483647"_s.arg(c);
    case ColKind::YesNo: return u"typeof(%1) <> 'integer' OR %1 < -32768 OR %1 > 32767"_s.arg(c);
    case ColKind::Dec: return u"typeof(%1) NOT IN ('integer','real','null') OR abs(%1) >= 1e15"_s.arg(c);
    case ColKind::Text: return u"typeof(%1) NOT IN ('text','null') OR kalmor_text_fault(%1) <> 0"_s.arg(c);
    case ColKind::Date:
    case ColKind::Timestamp:
        return u"%1 IS NOT NULL AND (typeof(%1) <> 'text' OR datetime(%1) IS NULL "
               "OR date(julianday(%1)) IS NOT substr(%1, 1, 10))"_s.arg(c);
    }
    return u"0"_s;
}

}  // namespace

bool StructureHasColumn(const DbStructure &s, const QString &table, const QString &column)
{
    const QStringList *cols = tableIn(s, table);
    if (!cols)
        return false;
    for (const QString &e : *cols)
        if (columnName(e).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString BackupStructureFault(const DbStructure &live, const DbStructure &backup)
{
    bool anyOfOurs = false;
    for (auto it = backup.constBegin(); it != backup.constEnd(); ++it)
        anyOfOurs = anyOfOurs || live.contains(it.key());
    if (!anyOfOurs)
        return kBackupForeign;
    for (auto it = backup.constBegin(); it != backup.constEnd(); ++it)
        if (!live.contains(it.key()))
            return u"备份中有本程序没有的表%1"_s.arg(it.key().toUpper());
    for (auto it = live.constBegin(); it != live.constEnd(); ++it) {
        const QString table = it.key().toUpper();
        const TableDef *t = FindTable(it.key());
        if (!backup.contains(it.key())) {
            if (t && t->addedLater)
                continue;
            return u"备份中缺少表%1"_s.arg(table);
        }
        // A column added later may be missing from the backup, a retired one from either side.
        QStringList expected, held;
        for (const QString &col : it.value()) {
            const QString name = columnName(col);
            if (StructureHasColumn(backup, it.key(), name) || !(AddedLater(it.key(), name) || RetiredColumn(it.key(), name)))
                expected << col;
        }
        for (const QString &col : backup.value(it.key()))
            if (!RetiredColumn(it.key(), columnName(col)) || StructureHasColumn(live, it.key(), columnName(col)))
                held << col;
        // Rows go back by column name: the order of the columns does not matter (a retired
        // column a restore put back stands last).
        for (const QString &col : expected) {
            if (held.contains(col))
                continue;
            const QString name = columnName(col);
            if (!StructureHasColumn(backup, it.key(), name))
                return u"备份的表%1中缺少列%2"_s.arg(table, name.toUpper());
            return u"备份的表%1中列%2的类型不同"_s.arg(table, name.toUpper());
        }
        for (const QString &col : held)
            if (!expected.contains(col))
                return u"备份的表%1中有本程序没有的列%2"_s.arg(table, columnName(col).toUpper());
    }
    return QString();
}

QString BackupFileFault(const QString &file, Engine engine)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return kBackupUnreadable;
    const qint64 size = f.size();
    if (size == 0)
        return kBackupEmpty;
    const QByteArray head = f.read(100);
    const bool sqlite = head.startsWith(QByteArray("SQLite format 3", 16));
    const bool dump = head.startsWith("PGDMP");
    if (engine == Engine::Postgres) {
        if (sqlite)
            return u"文件是本机数据库文件（SQLite）的备份，不能恢复到数据库服务器"_s;
        return dump ? QString() : kBackupNoDatabase;
    }
    if (dump)
        return u"文件是数据库服务器（PostgreSQL）的备份，不能恢复到本机的数据库文件"_s;
    if (!sqlite)
        return kBackupNoDatabase;
    if (head.size() < 100)
        return kBackupCutShort;
    // The header: page size at 16 (1 stands for 65536), the change counter at 24, the page count
    // at 28, valid while the number at 92 equals the change counter.
    const auto at = [&head](int offset) { return qFromBigEndian<quint32>(head.constData() + offset); };
    const quint32 stored = qFromBigEndian<quint16>(head.constData() + 16);
    const qint64 page = stored == 1 ? 65536 : stored;
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0)
        return kBackupDamaged;
    const qint64 pages = at(28);
    if (size % page != 0 || (pages > 0 && at(24) == at(92) && size < pages * page))
        return kBackupCutShort;
    return QString();
}

QString CounterAtEndFault(const QString &table, const QString &column)
{
    const QString t = table.toUpper(), c = column.toUpper();
    if (c == u"ID"_s)
        return u"表%1的编号（ID）已到最大值，不能再增加记录"_s.arg(t);
    if (t == u"BHJS"_s)
        return u"表%1的单据编号计数（%2）已到最大值，不能再给单据编号"_s.arg(t, c);
    return u"表%1的审核顺序（%2）已到最大值，不能再审核单据"_s.arg(t, c);
}

QList<std::pair<QString, QString>> CountersBesideKeys() { return {{u"BHJS"_s, u"XH"_s}, {u"DJ"_s, u"SHXH"_s}}; }

QString SqliteValueFault(QSqlDatabase db, const DbStructure &backup)
{
    if (!installTextFault(db))
        return u"不能检查备份中的文字"_s;
    for (auto it = backup.constBegin(); it != backup.constEnd(); ++it) {
        const TableDef *t = FindTable(it.key());
        if (!t)
            continue;
        // One pass over the table: per column whether some value misfits, then the largest value
        // of each counter (the key first).
        QStringList checks;
        QList<const ColumnDef *> cols;
        for (const ColumnDef &c : t->columns) {
            if (!StructureHasColumn(backup, t->name, c.name))
                continue;
            checks << u"MAX(CASE WHEN %1 THEN 1 ELSE 0 END)"_s.arg(misfit(ColumnSql(c.name), c.kind));
            cols << &c;
        }
        QStringList counters{u"ID"_s};
        for (const auto &[table, column] : CountersBesideKeys())
            if (table == t->name && StructureHasColumn(backup, table, column))
                counters << column;
        for (const QString &c : counters)
            checks << u"MAX(%1)"_s.arg(c);
        QSqlQuery q(db);
        if (!ExecQuiet(q, u"SELECT %1 FROM %2"_s.arg(checks.join(u", "_s), t->name)) || !q.next())
            return u"不能读取表%1"_s.arg(t->name);
        for (int i = 0; i < cols.size(); ++i) {
            if (q.value(i).toInt() == 0)
                continue;
            const QString c = ColumnSql(cols[i]->name);
            QSqlQuery v(db);
            QString shown;
            int textFault = TextFits;
            if (ExecQuiet(v, u"SELECT quote(%1), CASE WHEN typeof(%1) = 'text' THEN kalmor_text_fault(%1) ELSE 0 END, %1 "
                             "FROM %2 WHERE %3 LIMIT 1"_s.arg(c, t->name, misfit(c, cols[i]->kind))) &&
                v.next()) {
                shown = v.value(0).toString();
                textFault = v.value(1).toInt();
                // quote() stops at a NUL character: the text as read, its control characters shown.
                if (textFault == TextControl)
                    shown = Bracketed(v.value(2).toString());
            }
            if (StoredCharacters(shown) > 40)
                shown = FirstCharacters(shown, 40) + u"…"_s;
            if (textFault == TextControl)
                return u"表%1的列%2中有含控制字符（或空字符）的文字%3"_s.arg(t->name, cols[i]->name, shown);
            if (textFault == TextNotUtf8)
                return u"表%1的列%2中有不是有效文字（UTF-8）的值"_s.arg(t->name, cols[i]->name);
            return u"表%1的列%2中有不符合该列类型的值%3"_s.arg(t->name, cols[i]->name, shown);
        }
        // The next row must get a key, the next document a number and a place in the order of
        // audit: a counter at the end of its range would refuse every one of them.
        for (int i = 0; i < counters.size(); ++i) {
            const QVariant largest = q.value(int(cols.size()) + i);
            if (!largest.isNull() && largest.toLongLong() >= kCounterEnd)
                return CounterAtEndFault(t->name, counters.at(i));
        }
    }
    return QString();
}

QString SqliteOrphanLines(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ExecQuiet(q, u"SELECT L.ZDBH FROM DJL L WHERE L.ZDBH <> '' AND NOT EXISTS (SELECT 1 FROM DJ H WHERE H.ZDBH = L.ZDBH) "
                      "LIMIT 1"_s))
        return u"不能读取表DJL"_s;
    return q.next() ? OrphanLinesFault(q.value(0).toString()) : QString();
}

QString OrphanLinesFault(const QString &zdbh)
{
    return u"备份中有单据明细没有其单据（表DJL中ZDBH为%1的明细在表DJ中没有单据）"_s.arg(Bracketed(zdbh));
}

BackupFileInfo InspectBackupFile(const QString &file)
{
    BackupFileInfo info;
    const QFileInfo fi(file);
    info.modified = fi.lastModified();
    QFile f(file);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return info;
    const QByteArray head = f.read(100);
    if (head.startsWith("PGDMP")) {
        info.origin = BackupOrigin::Ours;
    } else if (head.size() == 100 && head.startsWith(QByteArray("SQLite format 3", 16))) {
        // Bytes 18 and 19 are 2 for a database in write-ahead-log mode; a backup of ours is a
        // VACUUM INTO copy, which never is. The application id stands at offset 68.
        const quint32 appId = qFromBigEndian<quint32>(head.constData() + 68);
        if (head.at(18) == 2 || head.at(19) == 2)
            info.origin = BackupOrigin::WalCopy;
        else
            info.origin = appId == quint32(kBackupApplicationId) ? BackupOrigin::Ours : BackupOrigin::Unmarked;
    }
    return info;
}

}  // namespace kalmor
