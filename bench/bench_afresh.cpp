// The first start on a database an earlier version costed: every goods item's audited lines
// costed afresh from its first line (CostBooksAfresh), beside its floor, on a book of about
// 200,000 documents.
//
// The book is written in bulk (BulkBooks.h: the book of bench_reports: a million rows in DJL, about 196,000 documents,
// the costs its generator gave them) and made what an earlier version leaves: the places in the
// order of posting taken away (their columns dropped) and given back by the program's own
// upgrade as it opens the database, the setting that says which rule the costs follow removed.
// That book is kept aside, and every run starts from it (put back untimed before each).
//
// The floor reads all the audited lines of the book in the order of posting in one statement
// and, in one transaction, writes each line's cost (a moving average per stock row, the arithmetic
// of a book that never goes below 0) and each stock row, every statement prepared once and bound
// per row: what any re-costing of every line must at least do. On PostgreSQL, where a statement
// is a round trip, it writes the costs and the rows in chunks of 10,000, one statement a chunk
// over arrays of the values (UPDATE ... FROM unnest). The two are taken in turns
// (AfreshInTurns: the order swapped every other run); the counters give both means and the ratio,
// and each run is printed on stderr.
//
//   bench_afresh [--engine sqlite|pg|postgresql] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//                [--lines N] [--years N] [--reuse] [--runs N] [google benchmark options]
//
// --lines defaults to 1,000,000 (the size of bench_reports' book); PATH defaults to bench-afresh.db, NAME to kalmor_afresh.
// --reuse takes the book made before (PATH.kept or NAME_kept is put back before each run).
#include "BulkBookMain.h"

#include "core/books/BooksAfresh.h"
#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StockKinds.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>
#include <map>
#include <optional>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

BenchDb g_db;

// What an earlier version leaves: no places, no rule setting. The program's open numbers the
// places again (in the order the documents were made) and finds each stock row's latest line.
bool makeEarlierVersion()
{
    const bool pg = CurrentEngine() == Engine::Postgres;
    QStringList statements{u"DROP INDEX IF EXISTS UX_DJ_SHXH"_s, u"DROP INDEX IF EXISTS IX_DJL_HPID_SHXH"_s,
                           u"ALTER TABLE DJ DROP COLUMN SHXH"_s, u"ALTER TABLE DJL DROP COLUMN SHXH"_s,
                           u"DELETE FROM STSZ WHERE SNAME='CBGZ'"_s};
    if (pg)
        statements << u"DROP SEQUENCE IF EXISTS SHXH_SEQ"_s;
    for (const QString &s : std::as_const(statements)) {
        QSqlQuery q(Db());
        if (!q.exec(s)) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(s), qPrintable(q.lastError().text()));
            return false;
        }
    }
    CloseDatabase();
    if (!OpenBenchDatabase(g_db)) {
        std::fprintf(stderr, "the upgrade on opening failed: %s\n", qPrintable(DatabaseOpenRefusal()));
        return false;
    }
    if (pg)
        SqlScalar(u"ANALYZE"_s);
    return !BooksFollowThisRule();
}

// The floor's pass: every audited line read in the order of posting, its cost written, each
// stock row written at the end; one transaction, statements prepared once.
class AfreshFloor {
public:
    bool run(qint64 &linesWritten)
    {
        QSqlQuery read(Db()), cost(Db()), row(Db());
        read.setForwardOnly(true);
        if (!read.prepare(u"SELECT L.ID, L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL * COALESCE(R.DWGX,1), L.CBJE FROM DJL L "
                          "LEFT JOIN DDW R ON R.HPID=L.HPID AND R.DWID=L.DWID WHERE L.SHXH IS NOT NULL "
                          "ORDER BY L.HPID, L.SHXH, L.ID"_s)
            || !cost.prepare(u"UPDATE DJL SET CBJE=? WHERE ID=?"_s)
            || !row.prepare(u"UPDATE KC SET SL=?, JE=? WHERE CKID=? AND HPID=?"_s))
            return fail(read.lastError().isValid() ? read : cost.lastError().isValid() ? cost : row);
        std::optional<Chunks> chunks;
        if (CurrentEngine() == Engine::Postgres && !chunks.emplace().ok())
            return false;
        Transaction tr;
        if (!read.exec())
            return fail(read);
        struct Row {
            double q = 0, v = 0;
        };
        std::map<std::pair<qint64, qint64>, Row> rows;  // (goods, warehouse)
        const auto out = [&](Row &r, double n, double stored) {
            const double c = Round4(r.q) > 0 ? (Round4(n) < Round4(r.q) ? Round2(r.v * n / r.q) : r.v) : Round2(stored);
            r.q = Round4(r.q - n), r.v = Round2(r.v - c);
            return c;
        };
        // Read whole first: on PostgreSQL a forward-only read streams its rows, and the next
        // statement on the connection would cut it short.
        struct Line {
            qint64 id, hpid, ckid, ckid2;
            int djlb;
            double n, stored;
        };
        std::vector<Line> lines;
        while (read.next())
            lines.push_back(Line{read.value(0).toLongLong(), read.value(2).toLongLong(), read.value(3).toLongLong(),
                                 read.value(4).toLongLong(), read.value(1).toInt(), std::abs(Num(read.value(5))),
                                 std::abs(Num(read.value(6)))});
        read.finish();
        linesWritten = 0;
        for (const Line &l : lines) {
            const qint64 id = l.id, hpid = l.hpid, ckid = l.ckid, ckid2 = l.ckid2;
            const int djlb = l.djlb;
            const double n = l.n, stored = l.stored;
            double c = stored;
            const StockMove move = StockKindOf(djlb).move;
            if (move == StockMove::Across && ckid && ckid2) {
                c = out(rows[{hpid, ckid}], n, stored);
                Row &in = rows[{hpid, ckid2}];
                in.q = Round4(in.q + n), in.v = Round2(in.v + c);
            } else if (ckid && move == StockMove::Out) {
                c = out(rows[{hpid, ckid}], n, stored);
            } else if (ckid && move == StockMove::In) {
                Row &in = rows[{hpid, ckid}];
                in.q = Round4(in.q + n), in.v = Round2(in.v + stored);
            }
            if (chunks) {
                if (!chunks->cost(id, c))
                    return false;
            } else {
                cost.bindValue(0, c);
                cost.bindValue(1, id);
                if (!cost.exec())
                    return fail(cost);
            }
            ++linesWritten;
        }
        for (const auto &[key, r] : rows) {
            if (chunks) {
                if (!chunks->row(key.second, key.first, r.q, r.v))
                    return false;
                continue;
            }
            row.bindValue(0, r.q);
            row.bindValue(1, r.v);
            row.bindValue(2, key.second);
            row.bindValue(3, key.first);
            if (!row.exec())
                return fail(row);
        }
        return (!chunks || chunks->flush()) && tr.commit();
    }

private:
    // On PostgreSQL, where each statement is a round trip: the costs and the stock rows written
    // in chunks of 10,000, each chunk one statement over arrays of its values.
    class Chunks {
    public:
        Chunks()
            : m_cost(Db()), m_row(Db())
        {
            m_ok = m_cost.prepare(u"UPDATE DJL SET CBJE=v.c FROM unnest(?::bigint[], ?::numeric[]) AS v(id, c) "
                                  "WHERE DJL.ID=v.id"_s)
                && m_row.prepare(u"UPDATE KC SET SL=v.q, JE=v.v FROM unnest(?::bigint[], ?::bigint[], ?::numeric[], "
                                 "?::numeric[]) AS v(ckid, hpid, q, v) WHERE KC.CKID=v.ckid AND KC.HPID=v.hpid"_s);
            if (!m_ok)
                fail(m_cost.lastError().isValid() ? m_cost : m_row);
        }
        bool ok() const { return m_ok; }
        bool cost(qint64 id, double c)
        {
            add(m_costs[0], id), add(m_costs[1], c);
            return ++m_costCount < kChunk || flushCosts();
        }
        bool row(qint64 ckid, qint64 hpid, double q, double v)
        {
            add(m_rows[0], ckid), add(m_rows[1], hpid), add(m_rows[2], q), add(m_rows[3], v);
            return ++m_rowCount < kChunk || flushRows();
        }
        bool flush() { return flushCosts() && flushRows(); }

    private:
        static constexpr int kChunk = 10000;
        static void add(QByteArray &list, qint64 v) { list += (list.isEmpty() ? "" : ",") + QByteArray::number(v); }
        static void add(QByteArray &list, double v) { list += (list.isEmpty() ? "" : ",") + QByteArray::number(v, 'f', 4); }
        static bool send(QSqlQuery &q, QByteArray *lists, int n)
        {
            for (int i = 0; i < n; ++i) {
                q.bindValue(i, QString::fromLatin1("{" + lists[i] + "}"));
                lists[i].clear();
            }
            return q.exec() || fail(q);
        }
        bool flushCosts() { return std::exchange(m_costCount, 0) == 0 || send(m_cost, m_costs, 2); }
        bool flushRows() { return std::exchange(m_rowCount, 0) == 0 || send(m_row, m_rows, 4); }

        QSqlQuery m_cost, m_row;
        QByteArray m_costs[2], m_rows[4];
        int m_costCount = 0, m_rowCount = 0;
        bool m_ok = false;
    };

private:
    static bool fail(const QSqlQuery &q)
    {
        std::fprintf(stderr, "floor statement failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
};

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void afreshInTurns(benchmark::State &state)
{
    std::vector<double> store, floor;
    qint64 written = 0;
    // How long the start's progress dialog goes untold: from the start to the first report, and
    // the longest between two: what the window waits to paint.
    double firstGap = 0, longestGap = 0;
    for (auto _ : state) {
        double took[2] = {0, 0};  // store, floor
        for (int turn = 0; turn < 2; ++turn) {
            const bool storeTurn = (turn == 0) == (store.size() % 2 == 0);
            if (!RestoreBenchDatabase(g_db)) {
                state.SkipWithError("the book could not be put back");
                return;
            }
            QElapsedTimer t, sinceTold;
            t.start();
            sinceTold.start();
            bool first = true;
            const auto told = [&](int, int) {
                double &gap = first ? firstGap : longestGap;
                gap = std::max(gap, double(sinceTold.nsecsElapsed()) / 1e6);
                first = false;
                sinceTold.restart();
            };
            const bool done = storeTurn ? CostBooksAfresh(told).isEmpty() : AfreshFloor().run(written);
            took[storeTurn ? 0 : 1] = double(t.nsecsElapsed()) / 1e9;
            if (!done || (storeTurn && !BooksFollowThisRule())) {
                state.SkipWithError(storeTurn ? "costing afresh failed" : "the floor failed");
                return;
            }
        }
        std::fprintf(stderr, "run %zu: afresh %.0f ms, floor %.0f ms, ratio %.2f\n", store.size() + 1, took[0] * 1000,
                     took[1] * 1000, took[0] / took[1]);
        state.SetIterationTime(took[0]);
        store.push_back(took[0]);
        floor.push_back(took[1]);
    }
    state.counters["afresh_ms"] = medianOf(store) * 1000;
    state.counters["floor_ms"] = medianOf(floor) * 1000;
    std::vector<double> ratios;
    for (size_t i = 0; i < store.size(); ++i)
        ratios.push_back(store[i] / floor[i]);
    state.counters["ratio"] = medianOf(ratios);
    state.counters["lines"] = double(written);
    state.counters["first_told_ms"] = firstGap;
    state.counters["longest_untold_ms"] = longestGap;
}

}  // namespace

int main(int argc, char **argv)
{
    // The defaults of this benchmark, before the command line's.
    std::vector<char *> args{argv[0]};
    char fileOpt[] = "--file", fileVal[] = "bench-afresh.db", dbOpt[] = "--db", dbVal[] = "kalmor_afresh",
         linesOpt[] = "--lines", linesVal[] = "1000000";
    for (char *a : {fileOpt, fileVal, dbOpt, dbVal, linesOpt, linesVal})
        args.push_back(a);
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    BulkBench b(n, args.data());
    if (!b.ok)
        return 1;
    g_db = b.args.db;
    if (!b.args.reuse) {
        if (!makeEarlierVersion()) {
            std::fprintf(stderr, "the book could not be made an earlier version's\n");
            return 1;
        }
        if (!KeepBenchDatabase(g_db)) {
            std::fprintf(stderr, "the book could not be kept aside\n");
            return 1;
        }
    } else {
        CloseDatabase();  // runs start from the book kept aside
    }
    if (!RestoreBenchDatabase(g_db))
        return 1;
    std::fprintf(stderr, "%lld documents, %lld audited lines in the order of posting, %lld goods, %lld stock rows\n",
                 SqlScalar(u"SELECT COUNT(*) FROM DJ"_s).toLongLong(),
                 SqlScalar(u"SELECT COUNT(*) FROM DJL WHERE SHXH IS NOT NULL"_s).toLongLong(),
                 SqlScalar(u"SELECT COUNT(DISTINCT HPID) FROM DJL WHERE SHXH IS NOT NULL"_s).toLongLong(),
                 SqlScalar(u"SELECT COUNT(*) FROM KC"_s).toLongLong());
    benchmark::RegisterBenchmark("AfreshInTurns", afreshInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(runs);
    b.runBenchmarks();
    return 0;
}
