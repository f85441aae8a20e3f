// kalmor-dbinit: makes the shipped scripts, and initialises an empty database from them.
//
//   kalmor-dbinit --write-sql DIR                       write DIR/sqlite/*.sql and DIR/postgresql/*.sql
//   kalmor-dbinit --sqlite FILE --scripts DIR [--if-missing]
//   kalmor-dbinit --postgres --config kalmor-db.ini --scripts DIR
//   kalmor-dbinit --postgres --host H --port P --database D --user U [--password W] --scripts DIR
#include "core/Database.h"
#include "core/ShippedScripts.h"
#include "core/SqlScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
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

int initSqlite(const QString &file, const QString &scripts, bool ifMissing)
{
    if (QFileInfo::exists(file)) {
        if (ifMissing)
            return 0;  // a shop's data is never touched
        return fail(QStringLiteral("%1 exists already").arg(file));
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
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
        if (!db.open())
            return fail(QStringLiteral("cannot connect to %1 on %2:%3").arg(cs.database, cs.host).arg(cs.port));
        rc = report(RunScriptFolder(db, scripts));
        db.close();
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
