#include "core/db/SqliteKept.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <sqlite3.h>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

struct Kept {
    sqlite3_stmt *stmt = nullptr;
    quint64 used = 0;
    // The fields of its rows as last made (shapeOf), the value types of the first row they were
    // made from, and how often the library had prepared it again by then (the schema changed):
    // the same types at the next first row of the same statement make the same fields.
    QSqlRecord shape;
    std::vector<int> shapeTypes;
    int shapePrepared = -1;
};

// The statements prepared on the connection `g_db`, by statement text; as many as the driver's
// kept queries (PreparedQuery), the least used finalized beyond that.
std::unordered_map<QString, Kept> g_kept;
sqlite3 *g_db = nullptr;
quint64 g_uses = 0;
constexpr size_t kKept = 256;

void finalizeAll()
{
    for (auto &[sql, k] : g_kept)
        sqlite3_finalize(k.stmt);
    g_kept.clear();
}

Kept *kept(sqlite3 *db, const QString &sql)
{
    if (db != g_db) {
        finalizeAll();
        g_db = db;
    }
    auto it = g_kept.find(sql);
    if (it == g_kept.end()) {
        if (g_kept.size() >= kKept) {
            const auto oldest = LeastUsedKept(g_kept);
            sqlite3_finalize(oldest->second.stmt);
            g_kept.erase(oldest);
        }
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK
            || !stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        it = g_kept.emplace(sql, Kept{stmt, 0, {}, {}, -1}).first;
    }
    it->second.used = ++g_uses;
    return &it->second;
}

// The value type Qt's driver gives a column declared so.
QMetaType declaredType(const QString &declared)
{
    const QString t = declared.toLower();
    if (t == "integer"_L1 || t == "int"_L1)
        return QMetaType(QMetaType::Int);
    if (t == "double"_L1 || t == "float"_L1 || t == "real"_L1 || t.startsWith("numeric"_L1))
        return QMetaType(QMetaType::Double);
    if (t == "blob"_L1)
        return QMetaType(QMetaType::QByteArray);
    if (t == "boolean"_L1 || t == "bool"_L1)
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

// The fields as Qt's driver makes them at the first row: the declared type, else (an expression)
// the type of the first row's value.
QSqlRecord shapeOf(sqlite3_stmt *stmt)
{
    QSqlRecord shape;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
        const QString table = QString::fromUtf8(sqlite3_column_table_name(stmt, i)).remove(u'"');
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
        const int stored = sqlite3_column_type(stmt, i);
        QMetaType type;
        if (!declared.isEmpty())
            type = declaredType(declared);
        else if (stored == SQLITE_INTEGER)
            type = QMetaType(QMetaType::Int);
        else if (stored == SQLITE_FLOAT)
            type = QMetaType(QMetaType::Double);
        else if (stored == SQLITE_BLOB)
            type = QMetaType(QMetaType::QByteArray);
        else if (stored == SQLITE_TEXT)
            type = QMetaType(QMetaType::QString);
        QSqlField field(name, type, table);
        field.setSqlType(stored);
        shape.append(field);
    }
    return shape;
}

// The fields at the first row of a run, made again only when its value types differ from the row
// they were last made from (names, tables and declared types stay with the prepared statement).
const QSqlRecord &shapeAtFirstRow(Kept &k)
{
    const int n = sqlite3_column_count(k.stmt);
    const int prepared = sqlite3_stmt_status(k.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    bool same = k.shapePrepared == prepared && k.shapeTypes.size() == size_t(n);
    for (int i = 0; same && i < n; ++i)
        same = k.shapeTypes[size_t(i)] == sqlite3_column_type(k.stmt, i);
    if (!same) {
        k.shape = shapeOf(k.stmt);
        k.shapePrepared = prepared;
        k.shapeTypes.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            k.shapeTypes[size_t(i)] = sqlite3_column_type(k.stmt, i);
    }
    return k.shape;
}

QVariant valueOf(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL: return QVariant(QMetaType(QMetaType::QString));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
    }
}

QSqlError sqliteError(sqlite3 *db, int code)
{
    return QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                     QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError, QString::number(code));
}

}  // namespace

int BindSqliteValue(sqlite3_stmt *stmt, int i, const QVariant &v)
{
    if (BindsAsNull(v))
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(stmt, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, i, v.toLongLong());
    default: break;
    }
    QString s;
    if (v.typeId() == QMetaType::QDateTime)
        s = v.toDateTime().toString(Qt::ISODateWithMs);
    else if (v.typeId() == QMetaType::QTime)
        s = v.toTime().toString(u"hh:mm:ss.zzz"_s);
    else
        s = v.toString();
    const QByteArray u = s.toUtf8();
    return sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

namespace {

// Binds the values, steps the statement (at most `limit` rows, 0: all), handing each row to
// `onRow(kept, stmt, index)` while the statement stands on it, and finishes it, as
// RunKeptOnSqlite says.
template <typename OnRow>
bool stepKept(const QString &sql, const Params &params, qsizetype limit, KeptResult &out, OnRow &&onRow)
{
    sqlite3 *db = SqliteHandle();
    if (!db)
        return false;
    Kept *k = kept(db, sql);
    sqlite3_stmt *stmt = k ? k->stmt : nullptr;
    if (!stmt || sqlite3_bind_parameter_count(stmt) != params.size())
        return false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (BindSqliteValue(stmt, int(i) + 1, params.at(i)) != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    out = KeptResult();
    if (InjectedFailure(sql)) {
        sqlite3_clear_bindings(stmt);
        return true;
    }
    int rc = SQLITE_OK;
    qsizetype taken = 0;
    while ((limit == 0 || taken < limit) && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(*k, stmt, taken++);
    // A failed step tells its error when the statement is reset.
    const int reset = sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK) {
        out.rows.clear();
        out.error = sqliteError(db, reset != SQLITE_OK ? reset : rc);
        return true;
    }
    out.ran = true;
    out.affected = sqlite3_changes(db);
    return true;
}

}  // namespace

bool RunKeptOnSqlite(const QString &sql, const Params &params, qsizetype limit, KeptResult &out)
{
    return stepKept(sql, params, limit, out, [&out, limit](Kept &k, sqlite3_stmt *stmt, qsizetype taken) {
        if (taken == 0) {
            out.rows = SqlRows(shapeAtFirstRow(k));
            // A few rows' room to start with: the reads of many rows grow it seldom.
            out.rows.reserve(limit > 0 ? std::min<qsizetype>(limit, 32) : 32);
        }
        for (int i = 0, n = out.rows.columns(); i < n; ++i)
            out.rows.append(valueOf(stmt, i));
    });
}

bool StepKeptOnSqlite(const QString &sql, const Params &params, const std::function<void(sqlite3_stmt *)> &row,
                      KeptResult &out)
{
    return stepKept(sql, params, 0, out, [&row](Kept &, sqlite3_stmt *stmt, qsizetype) { row(stmt); });
}

QVariant SqliteColumnValue(sqlite3_stmt *stmt, int column) { return valueOf(stmt, column); }

void ForgetSqliteKept()
{
    finalizeAll();
    g_db = nullptr;
}

}  // namespace kalmor
