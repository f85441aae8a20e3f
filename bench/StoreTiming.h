#pragma once
// What the benchmarks of the store share: an un-audit timed with its document put back untimed
// after each, and the statements one action runs listed with their times.
#include "core/books/DocumentStore.h"
#include "core/db/Database.h"

#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstdio>

// Un-audits `doc` once an iteration; `putBack()` (untimed) brings it back for the next.
template <class PutBack>
void TimeUnaudits(benchmark::State &state, qint64 doc, PutBack putBack)
{
    for (auto _ : state) {
        if (!kalmor::DocumentStore::unaudit(doc).ok()) {
            state.SkipWithError("un-audit failed");
            break;
        }
        state.PauseTiming();
        const bool back = putBack();
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("the receipt could not be put back");
            break;
        }
    }
}

// The statements an action runs, as the store's SQL helpers hand them to the driver (a batch runs
// one statement at a time while they are listed), each with the time to the next: what it took,
// and whatever ran between.
struct StatementLog {
    QStringList sql;
    QList<qint64> at;  // one more than sql: the action's end
    bool ok = false;

    void print(int width) const
    {
        for (qsizetype i = 0; i < sql.size(); ++i)
            std::printf("    %7.2f ms  %s\n", (at[i + 1] - at[i]) / 1e6, qPrintable(sql[i].left(width)));
    }
};

template <class Action>
StatementLog RecordStatements(Action action)
{
    StatementLog log;
    QElapsedTimer clock;
    clock.start();
    kalmor::SetFailureInjector([&](const QString &sql) {
        log.sql << sql;
        log.at << clock.nsecsElapsed();
        return false;
    });
    log.ok = action();
    log.at << clock.nsecsElapsed();
    kalmor::SetFailureInjector({});
    return log;
}
