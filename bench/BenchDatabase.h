#pragma once
// The database a benchmark generates its book into: a SQLite file, or a database (re)created on
// a PostgreSQL server, initialised from the shipped scripts and opened as the program opens it.
#include "core/db/AppPath.h"
#include "core/db/Database.h"
#include "core/db/SqlScript.h"

#include <QFile>
#include <cstdio>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace kalmor::bench {

struct BenchDb {
    bool pg = false;
    QString file = QStringLiteral("bench-books.db");
    QString server = QStringLiteral("127.0.0.1:5432:postgres");  // HOST:PORT:USER
    QString dbName = QStringLiteral("kalmor_bench");
};

// The value of --engine: "sqlite", or "pg" / "postgresql" for a PostgreSQL server; anything else
// is refused with a message (false), rather than quietly writing a SQLite file.
inline bool ParseEngineArg(const QString &value, BenchDb &db)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("sqlite")) {
        db.pg = false;
        return true;
    }
    if (v == QLatin1String("pg") || v == QLatin1String("postgresql")) {
        db.pg = true;
        return true;
    }
    std::fprintf(stderr, "--engine takes sqlite, pg or postgresql, not \"%s\"\n", qPrintable(value));
    return false;
}

inline ConnectionSettings PgSettings(const BenchDb &o)
{
    const QStringList p = o.server.split(QLatin1Char(':'));
    ConnectionSettings cs;
    cs.engine = Engine::Postgres;
    cs.host = p.value(0);
    cs.port = p.value(1).toInt();
    cs.user = p.value(2);
    cs.password.clear();
    cs.database = o.dbName;
    return cs;
}

// Opens a database generated before.
inline bool OpenBenchDatabase(const BenchDb &o)
{
    ConnectionSettings cs = ReadConnectionSettings(GetAppPath());
    if (o.pg) {
        cs = PgSettings(o);
    } else {
        cs.engine = Engine::SQLite;
        cs.sqlitePath = o.file;
    }
    return OpenDatabase(cs);
}

// Runs the statements one after the other on the server's maintenance database (making, copying
// or dropping a database needs a session on none of those), stopping at the first that fails,
// which is said on stderr when `quiet` is not set. True when all ran.
inline bool RunOnPgAdmin(const BenchDb &o, const QStringList &statements, bool quiet = false)
{
    ConnectionSettings a = PgSettings(o);
    a.database = QStringLiteral("postgres");
    bool ok = true;
    {
        QSqlDatabase admin = OpenExtraConnection(QStringLiteral("bench_admin"), a);
        QSqlQuery q(admin);
        for (const QString &sql : statements) {
            if (!(ok = q.exec(sql))) {
                if (!quiet)
                    std::fprintf(stderr, "%s failed: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
                break;
            }
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    return ok;
}

// A SQLite file and its write-ahead log and index, gone.
inline void RemoveSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// Makes an empty database from the shipped scripts and opens it.
inline bool CreateBenchDatabase(const BenchDb &o)
{
    const QString scripts = ScriptFolderFor(GetAppPath(), o.pg);
    ConnectionSettings cs;
    bool ok = false;
    if (o.pg) {
        cs = PgSettings(o);
        RunOnPgAdmin(o, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(o.dbName)}, true);
        if (!RunOnPgAdmin(o, {QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(o.dbName)}))
            return false;
    } else {
        RemoveSqliteFile(o.file);
        cs.engine = Engine::SQLite;
        cs.sqlitePath = o.file;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(o.pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                    QStringLiteral("bench_init"));
        if (o.pg) {
            db.setHostName(cs.host);
            db.setPort(cs.port);
            db.setUserName(cs.user);
            db.setDatabaseName(cs.database);
        } else {
            db.setDatabaseName(o.file);
        }
        ok = db.open() && RunScriptFolder(db, scripts).failed == 0;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_init"));
    return ok && OpenDatabase(cs);
}

// The book as it stands, kept aside (KeepBenchDatabase) and put back (RestoreBenchDatabase), so
// that each benchmark saving documents starts from the same book: a receipt of random goods fills
// the shortages it meets, and one measured after the others' receipts found most of them filled.
// The program's connections close meanwhile and open again on the book put back.
inline QString KeptBenchName(const BenchDb &o)
{
    return o.pg ? o.dbName + QStringLiteral("_kept") : o.file + QStringLiteral(".kept");
}

// On the server: `from` copied to `to` (dropped first), no session on either.
inline bool CopyPgDatabase(const BenchDb &o, const QString &from, const QString &to)
{
    return RunOnPgAdmin(o, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(to),
                            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(to, from)});
}

inline bool CopySqliteFile(const QString &from, const QString &to)
{
    RemoveSqliteFile(to);
    if (!QFile::copy(from, to))
        return false;
    // The write-ahead log goes with the file where a connection left one.
    return !QFile::exists(from + QStringLiteral("-wal")) || QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
}

inline bool KeepBenchDatabase(const BenchDb &o)
{
    CloseDatabase();
    const bool kept = o.pg ? CopyPgDatabase(o, o.dbName, KeptBenchName(o)) : CopySqliteFile(o.file, KeptBenchName(o));
    return OpenBenchDatabase(o) && kept;
}

inline bool RestoreBenchDatabase(const BenchDb &o)
{
    CloseDatabase();
    const bool back = o.pg ? CopyPgDatabase(o, KeptBenchName(o), o.dbName) : CopySqliteFile(KeptBenchName(o), o.file);
    return OpenBenchDatabase(o) && back;
}

inline void DropKeptBenchDatabase(const BenchDb &o)
{
    if (o.pg)
        RunOnPgAdmin(o, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(KeptBenchName(o))});
    else
        RemoveSqliteFile(KeptBenchName(o));
}

}  // namespace kalmor::bench
