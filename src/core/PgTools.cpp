/*
 * Runs the PostgreSQL client programs pg_dump and pg_restore as child processes and hands back
 * success, standard output and errors. The dump and restore calls go through RunPgTool, which
 * blocks until the program ends. Work on the server also takes PgConnectionArgs, while merely
 * reading a dump file passes empty settings.
 */
#include "core/PgTools.h"

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace kalmor {

ToolRun RunPgTool(const QString &program, const QStringList &args, const ConnectionSettings &cs)
{
    ToolRun r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment and so stays out of the argument list; an inherited
    // one is dropped first, or an empty password here would silently use it.
    env.remove(u"PGPASSWORD"_s);
    if (!cs.password.isEmpty())
        env.insert(u"PGPASSWORD"_s, cs.password);
    env.insert(u"PGCONNECT_TIMEOUT"_s, u"10"_s);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted()) {
        qWarning().noquote() << program << "could not be started:" << p.errorString();
        return r;
    }
    // No time limit: a large dump can take longer than the default 30 seconds.
    p.waitForFinished(-1);
    r.output = p.readAllStandardOutput();
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        qWarning().noquote() << program << "failed:" << r.errors;
    return r;
}

QStringList PgConnectionArgs(const ConnectionSettings &cs)
{
    return {u"--host="_s + cs.host, u"--port="_s + QString::number(cs.port), u"--username="_s + cs.user,
            u"--no-password"_s};
}

bool PgDumpTo(const ConnectionSettings &cs, const QString &file)
{
    return RunPgTool(u"pg_dump"_s,
                     PgConnectionArgs(cs) + QStringList{u"--format=custom"_s, u"--file="_s + file,
                                                        u"--dbname="_s + cs.database},
                     cs)
        .ok;
}

bool PgDumpReadable(const QString &file)
{
    // Writing the archive out as a script to the null device makes pg_restore read its data
    // without needing a database.
    return RunPgTool(u"pg_restore"_s, {u"--file="_s + QProcess::nullDevice(), u"--"_s, file}, {}).ok;
}

QString PgDumpSchema(const QString &file)
{
    const ToolRun r = RunPgTool(u"pg_restore"_s, {u"--schema-only"_s, u"--file=-"_s, u"--"_s, file}, {});
    return r.ok ? QString::fromUtf8(r.output) : QString();
}

bool PgRestoreFrom(const ConnectionSettings &cs, const QString &file)
{
    // In a single transaction the drops made by --clean are rolled back too when a later statement
    // fails.
    return RunPgTool(u"pg_restore"_s,
                     PgConnectionArgs(cs) + QStringList{u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s,
                                                        u"--exit-on-error"_s, u"--no-owner"_s, u"--no-privileges"_s,
                                                        u"--dbname="_s + cs.database, u"--"_s, file},
                     cs)
        .ok;
}

}  // namespace kalmor
