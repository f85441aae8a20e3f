/*
 * Runs PostgreSQL's client programs as child processes, blocking the caller until they exit, and
 * reports success, output and error text in a ToolRun. Dumping, checking and listing an archive
 * differ only in the arguments they hand to RunPgTool. Loading rows needs two programs at once, so
 * PgLoadData builds its own pair, with pg_restore writing SQL straight into psql. Both paths take
 * the password from the same environment helper.
 */
#include "core/db/PgTools.h"

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The inherited PGPASSWORD is removed first, so with an empty password in `cs` the child gets none
// instead of the one this program was started with. PGCONNECT_TIMEOUT is in seconds.
QProcessEnvironment toolEnvironment(const ConnectionSettings &cs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"PGPASSWORD"_s);
    if (!cs.password.isEmpty())
        env.insert(u"PGPASSWORD"_s, cs.password);
    env.insert(u"PGCONNECT_TIMEOUT"_s, u"10"_s);
    return env;
}

}  // namespace

ToolRun RunPgTool(const QString &program, const QStringList &args, const ConnectionSettings &cs)
{
    ToolRun r;
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(cs));
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted()) {
        qWarning().noquote() << program << "could not be started:" << p.errorString();
        return r;
    }
    // No time limit, since a dump may take long; QProcess gathers both output streams meanwhile,
    // so a full pipe does not stall the child.
    p.waitForFinished(-1);
    r.output = p.readAllStandardOutput();
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    // The exit code means something only after a normal exit. With code 1, `ok` is false but
    // `output` and `errors` stay filled.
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

ToolRun PgDumpTo(const ConnectionSettings &cs, const QString &file)
{
    return RunPgTool(u"pg_dump"_s,
                     PgConnectionArgs(cs) + QStringList{u"--format=custom"_s, u"--file="_s + file,
                                                        u"--dbname="_s + cs.database},
                     cs);
}

bool PgDumpReadable(const QString &file, QString *errors)
{
    // Without --dbname pg_restore connects to no server and writes the archive out as SQL, here to
    // the null device, which makes it read the data too. The "--" keeps a file name starting with
    // a dash from being taken as an option.
    const ToolRun r = RunPgTool(u"pg_restore"_s, {u"--file="_s + QProcess::nullDevice(), u"--"_s, file}, {});
    if (errors)
        *errors = r.errors;
    return r.ok;
}

QString PgDumpSchema(const QString &file)
{
    const ToolRun r = RunPgTool(u"pg_restore"_s, {u"--schema-only"_s, u"--file=-"_s, u"--"_s, file}, {});
    return r.ok ? QString::fromUtf8(r.output) : QString();
}

QString PgDumpList(const QString &file)
{
    const ToolRun r = RunPgTool(u"pg_restore"_s, {u"--list"_s, u"--"_s, file}, {});
    return r.ok ? QString::fromUtf8(r.output) : QString();
}

ToolRun PgLoadData(const ConnectionSettings &cs, const QString &file, const QString &before, const QString &after)
{
    ToolRun r;
    QProcess rows, psql;
    psql.setProcessEnvironment(toolEnvironment(cs));
    psql.setStandardOutputFile(QProcess::nullDevice());
    rows.setStandardInputFile(QProcess::nullDevice());
    rows.setStandardOutputProcess(&psql);
    // The data alone: the tables, keys and indexes are the ones `before` and `after` make.
    rows.setProgram(u"pg_restore"_s);
    rows.setArguments({u"--data-only"_s, u"--no-owner"_s, u"--no-privileges"_s, u"--file=-"_s, u"--"_s, file});
    psql.setProgram(u"psql"_s);
    // psql carries out --command and --file in the order given: `before`, the rows from standard
    // input, then `after`. ON_ERROR_STOP makes a failing statement end psql with a nonzero code
    // instead of going on to the next.
    psql.setArguments(PgConnectionArgs(cs) + QStringList{u"--no-psqlrc"_s, u"--quiet"_s, u"--single-transaction"_s,
                                                         u"--set=ON_ERROR_STOP=1"_s, u"--set=VERBOSITY=verbose"_s,
                                                         u"--dbname="_s + cs.database, u"--command="_s + before,
                                                         u"--file=-"_s, u"--command="_s + after});
    psql.start();
    rows.start();
    if (!psql.waitForStarted() || !rows.waitForStarted()) {
        qWarning().noquote() << "pg_restore or psql could not be started";
        rows.kill();
        psql.kill();
        rows.waitForFinished();
        psql.waitForFinished();
        return r;
    }
    rows.waitForFinished(-1);
    psql.waitForFinished(-1);
    r.errors = QString::fromLocal8Bit(psql.readAllStandardError()) + QString::fromLocal8Bit(rows.readAllStandardError());
    // Either program can fail while the other exits with 0, so both are checked.
    r.ok = psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0 && rows.exitStatus() == QProcess::NormalExit &&
           rows.exitCode() == 0;
    if (!r.ok)
        qWarning().noquote() << "loading the backup failed:" << r.errors;
    return r;
}

}  // namespace kalmor
