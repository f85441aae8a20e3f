// kalmor-dbinit: makes the shipped scripts, and initialises an empty database from them.
//
//   kalmor-dbinit --write-sql DIR                       write DIR/sqlite/*.sql and DIR/postgresql/*.sql
//   kalmor-dbinit --sqlite FILE --scripts DIR [--if-missing]
//   kalmor-dbinit --postgres --config kalmor-db.ini --scripts DIR
//   kalmor-dbinit --postgres --host H --port P --database D --user U [--password W] --scripts DIR
#include "core/db/Database.h"
#include "core/db/FileClaim.h"
#include "core/db/ShippedScripts.h"
#include "core/db/SqlScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

using namespace kalmor;

namespace {

int fail(const QString &msg)
{
    QTextStream(stderr) << "kalmor-dbinit: " << msg << "\n";
    return 1;
}

int writeSql(const QString &dir)
{
    for (Engine e : {Engine::SQLite, Engine::Postgres}) {
        const QString sub = dir + QLatin1Char('/') + EngineFolder(e);
        QDir().mkpath(sub);
        for (const auto &[name, text] : ShippedScripts(e)) {
            QFile f(sub + QLatin1Char('/') + name);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fail(QStringLiteral("cannot write %1").arg(f.fileName()));
            f.write(text.toUtf8());
        }
    }
    return 0;
}

int report(const ScriptResult &r)
{
    if (r.batches == 0)
        return fail(QStringLiteral("no statements found"));
    if (r.failed)
        return fail(QStringLiteral("%1 of %2 statements failed").arg(r.failed).arg(r.batches));
    return 0;
}

// Made in a file of its own and renamed into place once whole.
int makeSqlite(const QString &file, const QString &scripts, bool ifMissing)
{
    if (QFileInfo::exists(file))
        return ifMissing ? 0 : fail(QStringLiteral("%1 exists already").arg(file));
    const QString tmp = file + QStringLiteral(".new");
    QFile::remove(tmp);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("init"));
        db.setDatabaseName(tmp);
        if (!db.open())
            return fail(QStringLiteral("cannot create %1").arg(tmp));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        rc = report(RunScriptFolder(db, scripts));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("init"));
    if (rc != 0) {
        QFile::remove(tmp);
        return rc;
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!QFile::rename(tmp, file))
        return fail(QStringLiteral("cannot install %1").arg(file));
    return 0;
}

int initSqlite(const QString &file, const QString &scripts, bool ifMissing)
{
    if (QFileInfo::exists(file)) {
        if (ifMissing)
            return 0;  // a shop's data is never touched
        return fail(QStringLiteral("%1 exists already").arg(file));
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file is made while it is ours alone: a program starting meanwhile waits for it, and
    // two of us at once make it once.
    QString why;
    if (JoinFile(file, nullptr, &why) != ClaimResult::Held || !TakeFileAlone(OtherWork::Unknown, 10000)) {
        LeaveFile();
        return fail(QStringLiteral("another program holds %1 (or %2 cannot be made%3)")
                        .arg(file, ClaimFileOf(file), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    const int rc = makeSqlite(file, scripts, ifMissing);
    LeaveFile();
    return rc;
}

// Why the server refused the connection, in one line that says what to do.
QString connectionFault(const ConnectionSettings &cs, const QString &error)
{
    const QString where = QStringLiteral("%1:%2").arg(cs.host).arg(cs.port);
    if (error.contains(QStringLiteral("role \"%1\" does not exist").arg(cs.user)))
        return QStringLiteral("the role %1 does not exist on the server at %2: create it first (createuser -P %1)").arg(cs.user, where);
    if (error.contains(QStringLiteral("database \"%1\" does not exist").arg(cs.database)))
        return QStringLiteral("the database %1 does not exist on the server at %2: create it owned by %3 "
                              "(createdb -E UTF8 -O %3 %1)")
            .arg(cs.database, where, cs.user);
    if (error.contains(QLatin1String("password authentication failed")) || error.contains(QLatin1String("no password supplied")))
        // The server does not tell a wrong password from a role it does not have.
        return QStringLiteral("the server at %1 refused the password of %2, or has no role %2 (create it with "
                              "createuser -P %2)")
            .arg(where, cs.user);
    if (error.contains(QLatin1String("Connection refused")) || error.contains(QLatin1String("could not connect")) ||
        error.contains(QLatin1String("could not translate host name")) || error.contains(QLatin1String("timeout expired")) ||
        error.contains(QLatin1String("No route to host")))
        return QStringLiteral("cannot reach a PostgreSQL server at %1 (is it running, and listening there?)").arg(where);
    return QStringLiteral("cannot connect to %1 on %2: %3").arg(cs.database, where, error.section(QLatin1Char('\n'), 0, 0).trimmed());
}

// What stands in the way before a single table is made: tables must go into a schema the user
// may create in (the database's owner may; since PostgreSQL 15 nobody else may in "public"),
// and texts are stored as UTF-8.
QString databaseFault(QSqlDatabase db, const ConnectionSettings &cs)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT current_schema(), COALESCE(has_schema_privilege(current_schema(), 'CREATE'), false), "
                               "(SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()), "
                               "pg_encoding_to_char((SELECT encoding FROM pg_database WHERE datname = current_database()))")) ||
        !q.next())
        return QStringLiteral("cannot read the database %1: %2").arg(cs.database, q.lastError().text());
    const QString schema = q.value(0).toString(), owner = q.value(2).toString(), encoding = q.value(3).toString();
    if (schema.isEmpty() || !q.value(1).toBool())
        return QStringLiteral("the user %1 may not create tables in the database %2 (owned by %3): create the database owned "
                              "by %1 (createdb -E UTF8 -O %1 %2)")
            .arg(cs.user, cs.database, owner);
    if (encoding != QLatin1String("UTF8"))
        return QStringLiteral("the database %1 stores texts as %2, not UTF8: create it with createdb -E UTF8 -O %3 %1")
            .arg(cs.database, encoding, cs.user);
    return QString();
}

// Runs the scripts in one transaction and stops at the first statement refused: nothing is left
// half made, and the one line says which statement and why.
int runScriptsOnce(QSqlDatabase db, const QString &scripts)
{
    QSqlQuery q(db);
    // The scripts drop indexes of older versions "if exists": no notice when there is none.
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    if (!q.exec(QStringLiteral("BEGIN")))
        return fail(QStringLiteral("cannot start a transaction: %1").arg(q.lastError().text()));
    int batches = 0;
    for (const QString &file : ListFilesRecursive(scripts, QStringLiteral(".sql"))) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file));
        const QStringList statements = SplitSqlBatches(QString::fromUtf8(f.readAll()));
        for (int i = 0; i < statements.size(); ++i) {
            ++batches;
            QSqlQuery s(db);
            if (!s.exec(statements.at(i))) {
                const QString why = s.lastError().databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return fail(QStringLiteral("statement %1 of %2 refused, nothing was made: %3")
                                .arg(i + 1)
                                .arg(QFileInfo(file).fileName(), why));
            }
        }
    }
    if (batches == 0) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("no statements found in %1").arg(scripts));
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(QStringLiteral("the scripts could not be committed: %1").arg(q.lastError().text()));
    return 0;
}

int initPostgres(const ConnectionSettings &cs, const QString &scripts)
{
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("init"));
        db.setHostName(cs.host);
        db.setPort(cs.port);
        db.setDatabaseName(cs.database);
        db.setUserName(cs.user);
        db.setPassword(cs.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) {
            rc = fail(connectionFault(cs, db.lastError().text()));
        } else {
            const QString fault = databaseFault(db, cs);
            rc = fault.isEmpty() ? runScriptsOnce(db, scripts) : fail(fault);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("init"));
    return rc;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto take = [&args](const QString &opt) {
        const int i = args.indexOf(opt);
        if (i < 0 || i + 1 >= args.size())
            return QString();
        return args.at(i + 1);
    };
    if (args.contains(QStringLiteral("--write-sql")))
        return writeSql(take(QStringLiteral("--write-sql")));
    const QString scripts = take(QStringLiteral("--scripts"));
    if (scripts.isEmpty())
        return fail(QStringLiteral("--scripts DIR is required"));
    if (args.contains(QStringLiteral("--sqlite")))
        return initSqlite(take(QStringLiteral("--sqlite")), scripts, args.contains(QStringLiteral("--if-missing")));
    if (args.contains(QStringLiteral("--postgres"))) {
        ConnectionSettings cs;
        const QString config = take(QStringLiteral("--config"));
        if (!config.isEmpty()) {
            const QFileInfo fi(config);
            // The connection file is read the same way the program reads it.
            QString dir = fi.absolutePath() + QLatin1Char('/');
            if (fi.fileName() != ConnectionFileName())
                return fail(QStringLiteral("the connection file must be named %1").arg(ConnectionFileName()));
            cs = ReadConnectionSettings(dir);
        } else {
            cs.engine = Engine::Postgres;
            cs.password = DefaultDatabasePassword();
            for (const auto &[opt, field] : {std::pair{"--host", &cs.host}, {"--database", &cs.database},
                                             {"--user", &cs.user}, {"--password", &cs.password}}) {
                const QString v = take(QLatin1String(opt));
                if (!v.isEmpty())
                    *field = v;
            }
            const QString port = take(QStringLiteral("--port"));
            if (!port.isEmpty())
                cs.port = port.toInt();
        }
        return initPostgres(cs, scripts);
    }
    return fail(QStringLiteral("say --write-sql, --sqlite or --postgres"));
}
