/*
 * Runs actions in separate processes of the same executable, so that they compete for one database
 * over connections of their own. The test's side, RaceWorkers, writes commands to each worker's
 * standard input and reads one-line answers from its standard output; RaceWorkerMain is the loop
 * that answers them. The usual order is start, open, an optional holdAt, arm, go, then result. A
 * line read before result() asks for it is parked in m_pending, so both sides stay in step.
 */
#include "RaceHarness.h"

#include "core/db/Database.h"
#include "core/books/DocumentStore.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kalmor::test {

namespace {

// The table belongs to the process: a worker looks an action up in its own copy, so actions must
// be registered before RaceWorkerMain runs there too. Being built on first use, it can also be
// filled during static initialisation.
QHash<QString, RaceAction> &actions()
{
    static QHash<QString, RaceAction> a;
    return a;
}

// Fields of a line are separated by tabs; a field travels percent-encoded (messages hold line
// breaks).
QString encode(const QString &s) { return QString::fromLatin1(s.toUtf8().toPercentEncoding()); }
QString decode(const QString &s) { return QString::fromUtf8(QByteArray::fromPercentEncoding(s.toLatin1())); }

class WorkerIo {
public:
    WorkerIo() { m_in.open(stdin, QIODevice::ReadOnly); }
    // Blocks until a line comes. At the end of the input it returns an empty text, which ends the
    // worker's loop.
    QString read()
    {
        const QByteArray line = m_in.readLine();
        return QString::fromUtf8(line).trimmed();
    }
    void say(const QString &line)
    {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is buffered; without the flush the test would wait for an answer still
        // held here.
        std::fflush(stdout);
    }

private:
    QFile m_in;
};

}  // namespace

void RegisterRaceAction(const QString &name, RaceAction action) { actions().insert(name, std::move(action)); }

QString StoreOutcome(const StoreResult &r)
{
    switch (r.status) {
    case StoreResult::Done: return u"done"_s;
    case StoreResult::Refused: return u"refused:"_s + r.refusal.messages.join(u"|"_s);
    case StoreResult::Conflict: return u"conflict"_s;
    case StoreResult::Failed: return u"failed"_s;
    }
    return u"failed"_s;
}

int DoneCount(const QList<RaceResult> &results)
{
    int n = 0;
    for (const RaceResult &r : results)
        n += r.ok();
    return n;
}

// Looks through the results in order and returns the first sign of failure. A refused or
// conflicting outcome is not one by itself, but the messages shown with it are still searched.
QString FailureShown(const QList<RaceResult> &results)
{
    for (const RaceResult &r : results) {
        if (r.outcome.startsWith(u"lost"_s) || r.outcome == u"failed"_s)
            return r.outcome;
        for (const QString &m : r.messages)
            if (m.contains(u"出错"_s) || m == ClashMessage())
                return m;
    }
    return QString();
}

// The server's count is cumulative, so a test compares two readings. Sessions hand in their
// statistics by the time they end, hence the wait, up to 10 seconds, for the other sessions of the
// database to go; close the workers' connections first or the whole wait is spent.
qint64 ServerDeadlocks()
{
    if (CurrentEngine() != Engine::Postgres)
        return 0;
    CloseNumbersConnection();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000
           && SqlScalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname=current_database() AND pid<>pg_backend_pid()"_s)
                      .toInt()
               > 0)
        QThread::msleep(20);
    // Within a transaction PostgreSQL may keep serving statistics it has already read; this drops
    // them before the count is taken.
    ExecSQLText(u"SELECT pg_stat_clear_snapshot()"_s);
    return SqlScalar(u"SELECT deadlocks FROM pg_stat_database WHERE datname=current_database()"_s).toLongLong();
}

// Returns -1 at once in a process that is not a worker, so the caller can go on with its tests; a
// worker returns 0 once its loop has ended.
int RaceWorkerMain()
{
    if (!qEnvironmentVariableIsSet("KALMOR_RACE_WORKER"))
        return -1;
    QStringList messages;
    SetCoreMessageHandler([&messages](const QString &t) { messages << t; });
    WorkerIo io;
    io.say(u"ready"_s);
    QString hold;
    for (;;) {
        const QString line = io.read();
        if (line.isEmpty() || line == "quit"_L1)
            break;
        const QStringList f = line.split(u'\t');
        const QString cmd = f.first();
        if (cmd == "open"_L1) {
            qputenv("KALMOR_HOME", decode(f.value(1)).toUtf8());
            io.say(OpenDatabase() ? u"opened"_s : u"failed"_s);
        } else if (cmd == "close"_L1) {
            CloseDatabase();
            io.say(u"closed"_s);
        } else if (cmd == "hold"_L1) {
            hold = decode(f.value(1));
        } else if (cmd == "run"_L1) {
            const auto it = actions().constFind(f.value(1));
            QStringList args;
            for (const QString &a : f.mid(2))
                args << decode(a);
            // Preparing the action happens before "armed" is said, so its time stays out of the
            // race. An unknown name becomes an outcome the test can read.
            RaceRun run = it == actions().constEnd() ? RaceRun([] { return u"no such action"_s; }) : it.value()(args);
            messages.clear();  // what preparing showed is not the action's
            io.say(u"armed"_s);
            if (io.read() != "go"_L1)
                break;
            bool held = false;
            if (!hold.isEmpty()) {
                // Pauses the action at the first statement containing the hold text: the worker
                // blocks here, inside its action, until any line arrives. The held flag lets later
                // matching statements pass, and the hold is cleared after the run, so it serves
                // one run only.
                SetFailureInjector([&](const QString &sql) {
                    if (!held && sql.contains(hold)) {
                        held = true;
                        io.say(u"held"_s);
                        io.read();  // "release"
                    }
                    return false;
                });
            }
            const QString outcome = run();
            SetFailureInjector({});
            hold.clear();
            QStringList fields{u"result"_s, encode(outcome)};
            for (const QString &m : std::as_const(messages))
                fields << encode(m);
            io.say(fields.join(u'\t'));
        }
    }
    CloseDatabase();
    return 0;
}

RaceWorkers::~RaceWorkers()
{
    for (int i = 0; i < m_workers.size(); ++i) {
        QProcess *p = m_workers[i];
        send(i, u"quit"_s);
        if (!p->waitForFinished(10000))
            p->kill();
        delete p;
    }
}

// All processes are launched before the first "ready" is awaited, so they start up side by side.
// Each worker gets an entry in m_pending at the same index.
bool RaceWorkers::start(int n)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"KALMOR_RACE_WORKER"_s, u"1"_s);
    for (int i = 0; i < n; ++i) {
        auto *p = new QProcess;
        p->setProcessEnvironment(env);
        // Errors go straight to the test's own error output, leaving standard output to the
        // protocol.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        m_workers << p;
        m_pending << QString();
        if (!p->waitForStarted(30000))
            return false;
    }
    for (int i = 0; i < n; ++i)
        if (readLine(i) != "ready"_L1)
            return false;
    return true;
}

// Kills the worker wherever it stands and starts it anew with the environment set in start(). The
// new process has no database open yet, and the old one's parked line is dropped.
bool RaceWorkers::restart(int worker)
{
    QProcess *p = m_workers[worker];
    p->kill();
    p->waitForFinished(10000);
    m_pending[worker].clear();
    p->start(QCoreApplication::applicationFilePath(), {});
    return p->waitForStarted(30000) && readLine(worker) == "ready"_L1;
}

void RaceWorkers::send(int worker, const QString &line)
{
    QProcess *p = m_workers[worker];
    p->write((line + u'\n').toUtf8());
    p->waitForBytesWritten(10000);
}

// Returns an empty text when the worker has ended or the time is up. Lines already received are
// still handed out after the process ends, since canReadLine is asked first.
QString RaceWorkers::readLine(int worker, int ms)
{
    QProcess *p = m_workers[worker];
    QElapsedTimer t;
    t.start();
    while (!p->canReadLine()) {
        if (p->state() != QProcess::Running || t.elapsed() > ms)
            return QString();
        p->waitForReadyRead(100);
    }
    return QString::fromUtf8(p->readLine()).trimmed();
}

bool RaceWorkers::open(const QString &home)
{
    for (int i = 0; i < size(); ++i)
        send(i, u"open\t"_s + encode(home));
    bool ok = true;
    // The read stands before "&& ok" so that each worker's answer is consumed even after one
    // failed; one left behind would be taken for the answer to the next command.
    for (int i = 0; i < size(); ++i)
        ok = readLine(i) == "opened"_L1 && ok;
    return ok;
}

void RaceWorkers::close()
{
    for (int i = 0; i < size(); ++i)
        send(i, u"close"_s);
    for (int i = 0; i < size(); ++i)
        readLine(i);
}

// The action's name travels as it is, only its arguments are encoded: {"save", "a b"} is sent as
// run, save and a%20b, parted by tabs. The name must therefore hold no tab.
bool RaceWorkers::arm(int worker, const QStringList &command)
{
    QStringList fields{u"run"_s, command.value(0)};
    for (const QString &a : command.mid(1))
        fields << encode(a);
    send(worker, fields.join(u'\t'));
    m_pending[worker].clear();
    return readLine(worker) == "armed"_L1;
}

void RaceWorkers::go(int worker) { send(worker, u"go"_s); }

// Send this before arm(): an armed worker expects "go" and leaves its loop on any other line.
void RaceWorkers::holdAt(int worker, const QString &at) { send(worker, u"hold\t"_s + encode(at)); }

bool RaceWorkers::waitHeld(int worker)
{
    const QString line = readLine(worker);
    if (line == "held"_L1)
        return true;
    // The action ended without reaching the statement, so this line is its result, kept for
    // result().
    m_pending[worker] = line;
    return false;
}

void RaceWorkers::release(int worker) { send(worker, u"release"_s); }

// Asks without waiting. Any full line counts as the end, so for a worker with a hold, waitHeld()
// must have taken its "held" first.
bool RaceWorkers::finished(int worker)
{
    if (!m_pending[worker].isEmpty())
        return true;
    QProcess *p = m_workers[worker];
    if (p->canReadLine() || p->waitForReadyRead(0)) {
        if (p->canReadLine()) {
            m_pending[worker] = QString::fromUtf8(p->readLine()).trimmed();
            return true;
        }
    }
    return false;
}

// Waits until the worker has either finished or is taken to be blocked, at most about ms. It does
// not say which; finished() tells.
void RaceWorkers::settle(int worker, int ms)
{
    QElapsedTimer t;
    t.start();
    const bool pg = CurrentEngine() == Engine::Postgres;
    while (t.elapsed() < ms) {
        if (finished(worker))
            return;
        if (pg) {
            // Another session of this database waits on a lock: the held worker's.
            const int waiting = SqlScalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname=current_database() "
                                          "AND wait_event_type='Lock' AND pid<>pg_backend_pid()"_s)
                                    .toInt();
            if (waiting > 0)
                return;
        } else if (t.elapsed() > 300) {
            return;  // SQLite's writer waits on the file lock; nothing tells, so a moment does
        }
        QThread::msleep(20);
    }
}

// Takes the parked line first, else waits for one. Anything but a result, such as the empty text
// of a dead worker, gives an outcome starting with "lost:", which FailureShown looks for.
RaceResult RaceWorkers::result(int worker)
{
    QString line = m_pending[worker];
    m_pending[worker].clear();
    if (line.isEmpty())
        line = readLine(worker);
    const QStringList f = line.split(u'\t');
    RaceResult r;
    if (f.value(0) != "result"_L1) {
        r.outcome = u"lost:"_s + line;
        return r;
    }
    r.outcome = decode(f.value(1));
    for (const QString &m : f.mid(2))
        r.messages << decode(m);
    return r;
}

// Command i goes to worker i, so there may be no more commands than workers. The results come in
// the order of the commands, not of finishing; the list is empty if a worker could not be armed.
QList<RaceResult> RaceWorkers::race(const QList<QStringList> &commands)
{
    QList<RaceResult> out;
    for (int i = 0; i < commands.size(); ++i)
        if (!arm(i, commands[i]))
            return out;
    // Every worker waits on its line: they go at once.
    for (int i = 0; i < commands.size(); ++i)
        m_workers[i]->write("go\n");
    for (int i = 0; i < commands.size(); ++i)
        m_workers[i]->waitForBytesWritten(10000);
    for (int i = 0; i < commands.size(); ++i)
        out << result(i);
    return out;
}

}  // namespace kalmor::test
