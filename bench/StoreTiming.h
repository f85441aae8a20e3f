#pragma once
// What the benchmarks of the store share: an un-audit timed with its document put back untimed
// after each, a document saved again at its place with another price, the statements one action
// runs listed with their times, and a floor's statements prepared once.
#include "core/books/DocumentStore.h"
#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QElapsedTimer>
#include <QSqlQuery>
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

// The document saved again at its place with the other price of its first line (10 and 11 in
// turn), which costs every later line of its goods again.
inline bool SaveAgainWithOtherPrice(qint64 doc, double &price)
{
    std::optional<kalmor::Document> d = kalmor::DocumentStore::load(doc);
    if (!d)
        return false;
    price = price == 10 ? 11 : 10;
    kalmor::DocLine &l = d->lines[0];
    l.DJ = l.ZHDJ = l.HSDJ = price;
    l.JE = l.ZHJE = l.JSHJ = kalmor::Round4(l.sl() * price);
    return kalmor::DocumentStore::save(*d, true).ok();
}

// The un-audited document put back at its place `place` in the order of posting: audited (at the
// end of the order), moved back, and saved again there with the other price.
inline bool PutBackAtPlace(qint64 doc, qint64 place, double &price)
{
    const QString zdbh = kalmor::SqlScalar(QStringLiteral("SELECT ZDBH FROM DJ WHERE ID=?"), {doc}).toString();
    return kalmor::DocumentStore::audit(doc).ok()
        && kalmor::ExecSQLText(QStringLiteral("UPDATE DJ SET SHXH=? WHERE ID=?"), {place, doc})
        && kalmor::ExecSQLText(QStringLiteral("UPDATE DJL SET SHXH=? WHERE ZDBH=?"), {place, zdbh})
        && SaveAgainWithOtherPrice(doc, price);
}

// A floor's statement, prepared once on the program's connection.
inline bool PrepareFloorStatement(QSqlQuery &q, const QString &sql)
{
    q = QSqlQuery(kalmor::Db());
    q.setForwardOnly(true);
    if (q.prepare(sql))
        return true;
    std::fprintf(stderr, "floor statement refused: %s\n", qPrintable(sql));
    return false;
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
