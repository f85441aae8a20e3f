// The goods sheet at shop size: 10,000 goods with three unit slots each, read from an .xlsx
// file, checked and written in one import (what "打开文件" and "导入" do), and shown and written
// to a workbook again ("显示货品数据", "导出"); the import of rows already read (checks and writes)
// and, on PostgreSQL, its floor: the rows it wrote sent again with COPY. On a fresh database of
// either engine:
//
//   build/bench_dataimport                                   # SQLite
//   build/bench_dataimport --pg 127.0.0.1:5432:postgres      # PostgreSQL (a server you run)
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/exchange/MasterExchange.h"
#include "core/db/MessageHook.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGoods = 10000;
QTemporaryDir *g_dir = nullptr;

QString sheetFile() { return g_dir->filePath(u"货品.xlsx"_s); }

// Ten thousand goods with a base unit, a box and a case, prices and barcodes in every slot.
ExchangeRows goodsRows()
{
    ExchangeRows rows;
    rows.reserve(kGoods);
    for (int i = 0; i < kGoods; ++i) {
        ExchangeRow r(33);
        const QString n = u"%1"_s.arg(i, 5, 10, QChar(u'0'));
        r[0] = u"B"_s + n;
        r[1] = u"矿泉水%1号"_s.arg(i);
        r[3] = u"KQS"_s + n;
        r[4] = u"550ml"_s;
        r[6] = u"广东"_s;
        const double price = 1 + (i % 97) / 4.0;
        const int slotCols[3] = {7, 14, 22};
        const double ratio[3] = {1, 12, 48};
        for (int s = 0; s < 3; ++s) {
            const int c = slotCols[s];
            r[c] = u"00%1"_s.arg(s + 1);
            int p = c + 1;
            if (s > 0)
                r[p++] = ratio[s];
            for (int k = 0; k < 5; ++k)
                r[p + k] = price * ratio[s] * (1 - k * 0.05);
            r[p + 5] = u"69%1%2"_s.arg(s).arg(n);
        }
        r[30] = u"001"_s;
        r[31] = u"整箱出售"_s;
        r[32] = u"01"_s;
        rows << r;
    }
    return rows;
}

bool clearGoods() { return ExecSQLText(u"DELETE FROM DDW"_s) && ExecSQLText(u"DELETE FROM HP"_s); }

void BM_ImportGoods10k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearGoods();
        state.ResumeTiming();
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
        const ExchangeImport r = ImportExchangeRows(ExchangeEntity::HP, read.rows);
        if (!r.ok || r.imported != kGoods) {
            state.SkipWithError(qPrintable(u"import failed: "_s + r.message + r.lines.value(0)));
            break;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kGoods, benchmark::Counter::kIsRate);
}

// The import of rows already read: the checks and the writes, what the floor below is set against.
void BM_CheckWriteGoods10k(benchmark::State &state)
{
    const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
    for (auto _ : state) {
        state.PauseTiming();
        clearGoods();
        state.ResumeTiming();
        const ExchangeImport r = ImportExchangeRows(ExchangeEntity::HP, read.rows);
        if (!r.ok || r.imported != kGoods) {
            state.SkipWithError(qPrintable(u"import failed: "_s + r.message + r.lines.value(0)));
            break;
        }
    }
}

// The floor on PostgreSQL: the very rows the import wrote (goods and their slot rows, IDs
// included), sent again with COPY in one transaction, their text made beforehand.
QByteArray copyOut(PGconn *conn, const QByteArray &command)
{
    QByteArray out;
    PGresult *r = PQexec(conn, command.constData());
    const bool copying = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    char *buf = nullptr;
    int n;
    while (copying && (n = PQgetCopyData(conn, &buf, 0)) > 0) {
        out.append(buf, n);
        PQfreemem(buf);
    }
    while ((r = PQgetResult(conn)))
        PQclear(r);
    return out;
}

bool copyIn(PGconn *conn, const QByteArray &command, const QByteArray &text)
{
    PGresult *r = PQexec(conn, command.constData());
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    bool ok = copying && PQputCopyData(conn, text.constData(), int(text.size())) == 1 && PQputCopyEnd(conn, nullptr) == 1;
    while ((r = PQgetResult(conn))) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    return ok;
}

void BM_CopyGoods10k_Floor(benchmark::State &state)
{
    PGconn *conn = PgHandle();
    if (!conn) {
        state.SkipWithError("COPY is PostgreSQL's");
        return;
    }
    clearGoods();
    const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
    if (!ImportExchangeRows(ExchangeEntity::HP, read.rows).ok) {
        state.SkipWithError("no goods");
        return;
    }
    const QByteArray hp = "HP (ID,HPBH,HPMC,JC,ZJM,GG,XH,CD,FDWID,BZ,FLID)";
    const QByteArray ddw = "DDW (HPID,XM,DWID,DWGX,LSJ,ZDSJ,YSSJ1,YSSJ2,YSSJ3,TM)";
    const QByteArray goods = copyOut(conn, "COPY " + hp + " TO STDOUT"), slotRows = copyOut(conn, "COPY " + ddw + " TO STDOUT");
    for (auto _ : state) {
        state.PauseTiming();
        clearGoods();
        state.ResumeTiming();
        PQclear(PQexec(conn, "BEGIN"));
        const bool ok = copyIn(conn, "COPY " + hp + " FROM STDIN", goods) && copyIn(conn, "COPY " + ddw + " FROM STDIN", slotRows);
        PQclear(PQexec(conn, ok ? "COMMIT" : "ROLLBACK"));
        if (!ok) {
            state.SkipWithError("COPY failed");
            break;
        }
    }
}

// The parts of the import: reading the file, and checking the rows without writing them.
void BM_ReadGoods10k(benchmark::State &state)
{
    for (auto _ : state) {
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
        if (read.rows.size() != kGoods) {
            state.SkipWithError("read failed");
            break;
        }
    }
}

void BM_CheckGoods10k(benchmark::State &state)
{
    clearGoods();
    const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
    ExchangeRows bad = read.rows;
    bad.last()[32] = u"no such category"_s;  // one finding: checked, never written
    for (auto _ : state) {
        const ExchangeImport r = ImportExchangeRows(ExchangeEntity::HP, bad);
        if (r.lines.size() != 1) {
            state.SkipWithError("check failed");
            break;
        }
    }
}

void BM_ExportGoods10k(benchmark::State &state)
{
    clearGoods();
    const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, sheetFile());
    if (!ImportExchangeRows(ExchangeEntity::HP, read.rows).ok) {
        state.SkipWithError("no goods");
        return;
    }
    const QString out = g_dir->filePath(u"导出.xlsx"_s);
    for (auto _ : state) {
        ExchangeRows rows;
        QString error;
        if (!LoadExchangeRows(ExchangeEntity::HP, rows) || rows.size() != kGoods ||
            !ExportExchangeRows(ExchangeEntity::HP, out, rows, &error)) {
            state.SkipWithError(qPrintable(u"export failed: "_s + error));
            break;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // The fresh database comes from the test harness: SQLite, or PostgreSQL with --pg.
    std::vector<char *> rest{argv[0]};
    qputenv("KALMOR_TEST_ENGINE", "sqlite");
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg" && i + 1 < argc) {
            qputenv("KALMOR_TEST_ENGINE", "pg");
            qputenv("KALMOR_TEST_PG", argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    QCoreApplication app(argc, argv);
    SetCoreMessageHandler([](const QString &t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
    QTemporaryDir dir;
    g_dir = &dir;
    test::TestDatabase db;
    if (!db.create()) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    CurCZYID = 1;
    for (const auto &[code, name] : {std::pair{u"001"_s, u"瓶"_s}, {u"002"_s, u"盒"_s}, {u"003"_s, u"箱"_s}})
        ExecSQLText(u"INSERT INTO DW (DWBH, DWMC) VALUES (?, ?)"_s, {code, name});
    ExecSQLText(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1, '01', '饮料')"_s);
    QString error;
    if (!ExportExchangeRows(ExchangeEntity::HP, sheetFile(), goodsRows(), &error)) {
        std::fprintf(stderr, "cannot write the sheet: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "%s, %d goods with three unit slots\n", test::TestDatabase::isPostgres() ? "PostgreSQL" : "SQLite",
                 kGoods);

    benchmark::RegisterBenchmark("ImportGoods10k_ReadCheckWrite", BM_ImportGoods10k)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ImportGoods10k_CheckWrite", BM_CheckWriteGoods10k)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("CopyGoods10k_Floor", BM_CopyGoods10k_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ReadGoods10k_XlsxOnly", BM_ReadGoods10k)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("CheckGoods10k_Refused", BM_CheckGoods10k)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ExportGoods10k_ShowWrite", BM_ExportGoods10k)->Unit(benchmark::kMillisecond)->UseRealTime();
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.drop();
    CloseDatabase();
    return 0;
}
