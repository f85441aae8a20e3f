#pragma once
// Several workstations posting at once: separate processes (this benchmark started again as a
// workstation) on the generated database, released together, each saving and auditing 20-line
// receipts through the store for a fixed time. Prints documents per second in total and how often
// an action ran again after a clash with another workstation; on PostgreSQL the same for as many
// C clients writing the floor's statements (PgFloor.h).
//
//   bench_books --engine pg --reuse --workstations 1,4,8 [--seconds 10]
#include "core/db/Database.h"
#include "core/books/DocumentStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace kalmor::bench {

struct WorkstationCounts {
    qint64 docs = 0, failed = 0, retries = 0;
};

// One workstation: waits for its start line, then saves one document after the other until the
// time is up; prints "docs failed retries". `save` tells whether one went through, `retries` how
// many actions ran again after a clash so far.
inline int RunWorkstation(const std::function<bool()> &save, const std::function<qint64()> &retries, double seconds)
{
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    std::printf("ready\n");
    std::fflush(stdout);
    in.readLine();
    WorkstationCounts c;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        if (save())
            ++c.docs;
        else
            ++c.failed;
    }
    c.retries = retries();
    std::printf("%lld %lld %lld\n", c.docs, c.failed, c.retries);
    std::fflush(stdout);
    return 0;
}

// The same for documents saved through the store.
inline int RunWorkstation(const std::function<Document()> &next, double seconds)
{
    // A save that does not go through says why (the first few), or a failed count would hide it.
    int told = 0;
    return RunWorkstation([&next, &told] {
        Document d = next();
        const StoreResult r = DocumentStore::save(d, true);
        if (!r.ok() && told++ < 5)
            std::fprintf(stderr, "save not done (status %d): %s\n", int(r.status),
                         qPrintable(r.refusal.messages.join(QStringLiteral("; "))));
        return r.ok();
    }, [] { return qint64(ActionRetries()); }, seconds);
}

// Starts n workstations with the given arguments (the benchmark's own, pointing at the same
// database), lets them go together and adds up what they did. With ownWarehouse each is told a
// warehouse of its own (--ws-warehouse k).
inline bool RunWorkstations(int n, const QStringList &args, WorkstationCounts &total, bool ownWarehouse = false)
{
    QList<QProcess *> ws;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList own = args + QStringList{QStringLiteral("--seed"), QString::number(100 + i)};
        if (ownWarehouse)
            own << QStringLiteral("--ws-warehouse") << QString::number(i);
        p->start(QCoreApplication::applicationFilePath(), own);
        ws << p;
    }
    for (QProcess *p : ws) {
        while (ok && !p->canReadLine())
            ok = p->waitForReadyRead(120000);
        ok = ok && p->readLine().trimmed() == "ready";
    }
    for (QProcess *p : ws)
        p->write("go\n");
    for (QProcess *p : ws)
        p->waitForBytesWritten(10000);
    total = WorkstationCounts();
    for (QProcess *p : ws) {
        ok = p->waitForFinished(600000) && p->exitCode() == 0 && ok;
        const QList<QByteArray> f = p->readAllStandardOutput().trimmed().split(' ');
        if (f.size() == 3) {
            total.docs += f[0].toLongLong();
            total.failed += f[1].toLongLong();
            total.retries += f[2].toLongLong();
        } else {
            ok = false;
        }
        delete p;
    }
    return ok;
}

}  // namespace kalmor::bench
