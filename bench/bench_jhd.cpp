// The purchase receipt window with a stored receipt of 200 lines: opening it by number (header,
// lines, lookups, barcodes and unit texts) and saving it again as an auditor (reverse, write,
// post, in one transaction). On a copy of the shipped empty database, offscreen.
#include "app/Startup.h"
#include "core/db/Database.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocumentStore.h"
#include "core/db/Money.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "purchasing/uJHD.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Must not exceed kGoods: prepare() gives line i the i-th of the goods it inserted, so no two
// lines share one.
constexpr int kLines = 200;
constexpr int kGoods = 5000;  // goods in the lookup list the window reads when it opens
QString g_sourceDb;
QString g_number;

// kGoods goods with a box unit, one supplier, and one audited receipt of 200 lines.
bool prepare(QTemporaryDir &dir)
{
    // The copy goes under a Data folder in the temporary directory, and KALMOR_HOME names that
    // directory before OpenDatabase() runs, because the call itself takes no path.
    QDir(dir.path()).mkpath(u"Data"_s);
    QFile::copy(g_sourceDb, dir.filePath(u"Data/DB.db"_s));
    qputenv("KALMOR_HOME", dir.path().toUtf8());
    if (!kalmor::OpenDatabase())
        return false;
    kalmor::CurCZYID = 1;
    using kalmor::InsertReturningId;
    // One transaction holds all the master rows, about 15,000 inserts, so they are not committed
    // one by one. It is committed before the receipt is saved.
    kalmor::Transaction tr;
    const qint64 ge = InsertReturningId(u"INSERT INTO DW (DWBH,DWMC) VALUES ('01','个') RETURNING ID"_s);
    const qint64 xiang = InsertReturningId(u"INSERT INTO DW (DWBH,DWMC) VALUES ('02','箱') RETURNING ID"_s);
    const qint64 supplier = InsertReturningId(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00001','供应商',2,2) RETURNING ID"_s);
    QList<qint64> goods;
    for (int i = 0; i < kGoods; ++i) {
        const qint64 id = InsertReturningId(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES (?,?,1) RETURNING ID"_s,
                                            {u"%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"货品%1"_s.arg(i)});
        // Each good gets two unit rows: slot 0 is the base unit with ratio 1 and a barcode, slot 1
        // the box with ratio 12 and none.
        kalmor::ExecSQLText(u"INSERT INTO DDW (HPID,XM,DWID,DWGX,TM) VALUES (?,0,?,1,?)"_s, {id, ge, u"69%1"_s.arg(i)});
        kalmor::ExecSQLText(u"INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,1,?,12)"_s, {id, xiang});
        goods << id;
    }
    tr.commit();
    kalmor::Document doc;
    doc.header.DJLB = 2;
    doc.header.DWID = supplier;
    doc.header.CKID = 1;
    doc.header.YY = u"应付"_s;
    doc.header.DJBH = kalmor::CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
    doc.header.ZDBH = kalmor::CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
    for (int i = 0; i < kLines; ++i) {
        kalmor::DocLine l;
        l.DJLB = 2;
        l.HPID = goods.at(i);
        l.CKID = 1;
        l.DWID = i % 2 ? xiang : ge;
        l.SL = 1 + i % 7;
        l.DJ = 10 + i;
        l.JE = kalmor::Round4(*l.SL * l.DJ);
        l.ZHDJ = l.DJ;
        l.ZHJE = l.HSDJ = 0;
        l.ZHJE = *l.JE;
        l.JSHJ = *l.JE;
        l.CBJE = *l.JE;
        l.GUID = kalmor::NewGUIDString();
        doc.lines << l;
    }
    const kalmor::StoreResult r = kalmor::DocumentStore::save(doc, true);
    // The benchmarks find the receipt by this DJBH, not by its ZDBH.
    g_number = doc.header.DJBH;
    return r.ok();
}

void BM_OpenReceipt200(benchmark::State &state)
{
    // The library may call this function several times while it settles the iteration count, and
    // each call builds its own database, outside the timed loop. Declared first, the directory
    // outlives the window and is removed only after CloseDatabase().
    QTemporaryDir dir;
    if (!prepare(dir)) {
        state.SkipWithError("no receipt");
        return;
    }
    for (auto _ : state) {
        auto *w = new kalmor::TfrmJHD(nullptr, g_number);
        benchmark::DoNotOptimize(w->document().lines.size());
        // Inside the loop, so the figure covers closing the window as well as opening it.
        delete w;
    }
    kalmor::CloseDatabase();
}
BENCHMARK(BM_OpenReceipt200)->Unit(benchmark::kMillisecond);

// The store alone, for comparison: what the window adds to a save is the rest.
void BM_StoreSaveReceipt200(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!prepare(dir)) {
        state.SkipWithError("no receipt");
        return;
    }
    // Loaded once, untimed; 2 is the DJLB that prepare() stored. Every iteration then saves over
    // the same receipt.
    std::optional<kalmor::Document> doc = kalmor::DocumentStore::load(2, g_number);
    for (auto _ : state)
        if (!kalmor::DocumentStore::save(*doc, true).ok()) {
            state.SkipWithError("save failed");
            break;
        }
    kalmor::CloseDatabase();
}
BENCHMARK(BM_StoreSaveReceipt200)->Unit(benchmark::kMillisecond);

void BM_SaveReceipt200(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!prepare(dir)) {
        state.SkipWithError("no receipt");
        return;
    }
    kalmor::ui::MessageRecorder quiet;
    // One window serves all iterations and its opening is not timed. Each iteration is an edit
    // click followed by a save click.
    auto *w = new kalmor::TfrmJHD(nullptr, g_number);
    for (auto _ : state) {
        w->btnEditClick();
        if (!w->btnSaveClick()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // Reached after a failed save too, since the loop breaks rather than returns; the window goes
    // before the database closes.
    delete w;
    kalmor::CloseDatabase();
}
BENCHMARK(BM_SaveReceipt200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kalmor::PrepareApplication(app);
    // applicationDirPath() needs the application object, and prepare() needs the path, so it is
    // set between the two.
    g_sourceDb = QCoreApplication::applicationDirPath() + u"/Data/DB.db"_s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
