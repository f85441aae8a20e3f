#pragma once
// Several workstations at the same instant: worker processes (the test executable started again
// with KALMOR_RACE_WORKER set) that open the test's database and run actions on command.
//
// A suite registers its actions (each prepares on its arguments, then acts when released) and
// calls RaceWorkerMain() first thing in main():
//
//   RegisterRaceAction("sell", [](const QStringList &a) {
//       Document d = ...;                                   // prepared before the release
//       return [d]() mutable { return StoreOutcome(DocumentStore::save(d, true)); };
//   });
//   int main(...) { QCoreApplication app(...); if (int rc = RaceWorkerMain(); rc >= 0) return rc; ... }
//
// The test starts the workers once (RaceWorkers::start), points them at each test's database
// (open), and then either releases them all at once (race: every worker has prepared its action
// and waits; one line to each lets them go together) or steers a held race: one worker stops
// just before a chosen statement of its action (hold), another acts meanwhile, and the first is
// let go (release). Each result is the action's outcome and the messages it showed.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace kalmor {
struct StoreResult;
}

namespace kalmor::test {

using RaceRun = std::function<QString()>;
using RaceAction = std::function<RaceRun(const QStringList &args)>;

void RegisterRaceAction(const QString &name, RaceAction action);

// In a worker process: serves the test's commands until told to quit and answers the exit code;
// -1 in the test process itself.
int RaceWorkerMain();

// "done", "refused:<messages>", "conflict", "failed".
QString StoreOutcome(const StoreResult &r);

struct RaceResult {
    QString outcome;        // what the action answered
    QStringList messages;   // what it showed through the core message hook
    bool ok() const { return outcome == QLatin1String("done"); }
};

// How many of the actions went through.
int DoneCount(const QList<RaceResult> &results);
// Empty when no action failed or lost its worker and none showed a statement's error or gave up
// after clashes (refusals carry the system's own texts); otherwise what went wrong.
QString FailureShown(const QList<RaceResult> &results);

// PostgreSQL: how many deadlocks the server has broken in the test's database (0 on SQLite). Read
// once every other session of the database has ended (a session hands its counts over as it
// ends): close the workers first.
qint64 ServerDeadlocks();

class RaceWorkers {
public:
    RaceWorkers() = default;
    ~RaceWorkers();
    RaceWorkers(const RaceWorkers &) = delete;
    RaceWorkers &operator=(const RaceWorkers &) = delete;

    bool start(int n);
    int size() const { return int(m_workers.size()); }
    // Every worker opens the database of the test's folder (TestDatabase::home()) / closes it.
    bool open(const QString &home);
    void close();

    // Each worker i prepares commands[i] ("action\targ\targ…"), then all are let go together.
    QList<RaceResult> race(const QList<QStringList> &commands);

    // Steps of a held race.
    bool arm(int worker, const QStringList &command);  // prepared, waiting for go
    void go(int worker);
    // Before go: the worker will stop before its first statement containing `at`.
    void holdAt(int worker, const QString &at);
    // After go of a held worker: true once it stopped there; false when its action ended without
    // reaching the statement (its result is kept for result()).
    bool waitHeld(int worker);
    void release(int worker);
    // Gives the other workstation time to run into what the held one holds: returns once the
    // worker's action ended or it waits on a lock (PostgreSQL tells), at most `ms` milliseconds.
    void settle(int worker, int ms = 3000);
    RaceResult result(int worker);
    // Whether the worker's action ended (its result waits for result()), without waiting.
    bool done(int worker) { return finished(worker); }
    // The worker killed at once, as a power cut or kill -9 ends a program (nothing of it runs
    // after), and a fresh one started in its place.
    bool restart(int worker);

private:
    void send(int worker, const QString &line);
    QString readLine(int worker, int ms = 120000);
    bool finished(int worker);

    QList<QProcess *> m_workers;
    QList<QString> m_pending;  // a result line read early, per worker
};

}  // namespace kalmor::test
