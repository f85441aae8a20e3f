// The window kit at shop size: a grid over 100,000 rows (load, open, scroll) and the lookup
// editor filtering 50,000 goods per keystroke.
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/NumberFormat.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGridRows = 100000;
constexpr int kGoods = 50000;

// A document-line table of 100,000 rows in a private SQLite file.
QSqlDatabase &linesDb()
{
    static QTemporaryDir dir;
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench"_s);
        d.setDatabaseName(dir.filePath(u"bench.db"_s));
        d.open();
        QSqlQuery q(d);
        q.exec(u"CREATE TABLE DJL (ID INTEGER PRIMARY KEY, ZDBH VARCHAR(255), DJBH VARCHAR(255), DJRQ DATE, "
               "HPID INTEGER, HPMC VARCHAR(255), SL NUMERIC(19,4), DJ NUMERIC(19,4), JE NUMERIC(19,4), BZ VARCHAR(255))"_s);
        d.transaction();
        q.prepare(u"INSERT INTO DJL (ZDBH, DJBH, DJRQ, HPID, HPMC, SL, DJ, JE, BZ) VALUES (?,?,?,?,?,?,?,?,?)"_s);
        for (int i = 0; i < kGridRows; ++i) {
            q.addBindValue(u"ZD%1"_s.arg(i / 5));
            q.addBindValue(u"JH2024%1"_s.arg(i / 5, 6, 10, QLatin1Char('0')));
            q.addBindValue(u"2024-05-%1"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.addBindValue(i % kGoods);
            q.addBindValue(u"货品%1号"_s.arg(i % kGoods));
            q.addBindValue(i % 17 + 1);
            q.addBindValue(12.5 + i % 100);
            q.addBindValue((i % 17 + 1) * (12.5 + i % 100));
            q.addBindValue(u"备注"_s);
            q.exec();
        }
        d.commit();
        return d;
    }();
    return db;
}

QList<GridColumn> lineColumns()
{
    GridColumn date = TextColumn(u"DJRQ"_s, u"单据日期"_s, 90);
    date.footer = FooterKind::Count;
    GridColumn sl = NumberColumn(u"SL"_s, u"数量"_s, u"0.####"_s, 70, FooterKind::Sum);
    sl.footerFormat = kWholeFormat;
    return {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(u"DJBH"_s, u"单据编号"_s, 120), date,
            TextColumn(u"HPMC"_s, u"货品名称"_s, 160), sl, NumberColumn(u"DJ"_s, u"单价"_s, kMoneyFormat, 80),
            NumberColumn(u"JE"_s, u"金额"_s, kSignedMoneyFormat, 100, FooterKind::Sum), TextColumn(u"BZ"_s, u"备注"_s)};
}

void loadLines(GridModel *m)
{
    QSqlQuery q(linesDb());
    q.setForwardOnly(true);
    q.exec(u"SELECT * FROM DJL ORDER BY ID"_s);
    m->loadFrom(q);
}

// A shown grid over every line.
void openLines(DataGrid &grid)
{
    grid.resize(1000, 700);
    grid.setColumns(lineColumns());
    loadLines(grid.model());
    grid.show();
}

// Query, load every row into the model, show the grid with its footer.
void BM_GridOpen100k(benchmark::State &state)
{
    linesDb();
    for (auto _ : state) {
        DataGrid grid(u"cxGrid1DBTableView1"_s);
        openLines(grid);
        benchmark::DoNotOptimize(grid.grab());  // first paint, footer sums included
    }
    state.counters["rows"] = kGridRows;
}
BENCHMARK(BM_GridOpen100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page down and a repaint of the visible rows, over the whole 100,000 rows.
void BM_GridScrollPage(benchmark::State &state)
{
    DataGrid grid(u"cxGrid1DBTableView1"_s);
    openLines(grid);
    QScrollBar *bar = grid.view()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * bar->pageStep()) % std::max(1, bar->maximum()));
        benchmark::DoNotOptimize(grid.view()->viewport()->grab());  // paints the visible rows
    }
}
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMicrosecond);

// Jump to the last row and paint it (Ctrl+End on a long list).
void BM_GridJumpToEnd(benchmark::State &state)
{
    DataGrid grid(u"cxGrid1DBTableView1"_s);
    openLines(grid);
    bool end = false;
    for (auto _ : state) {
        grid.setCurrentRow(end ? kGridRows - 1 : 0);
        end = !end;
        benchmark::DoNotOptimize(grid.view()->viewport()->grab());
    }
}
BENCHMARK(BM_GridJumpToEnd)->Unit(benchmark::kMicrosecond);

std::shared_ptr<LookupSource> goodsSource()
{
    static std::shared_ptr<LookupSource> s = [] {
        auto src = std::make_shared<LookupSource>();
        QVector<QVector<QVariant>> rows;
        rows.reserve(kGoods);
        const QStringList words{u"钻机"_s, u"螺丝"_s, u"扳手"_s, u"电线"_s, u"开关"_s, u"灯泡"_s, u"胶带"_s};
        const QStringList initials{u"ZJ"_s, u"LS"_s, u"BS"_s, u"DX"_s, u"KG"_s, u"DP"_s, u"JD"_s};
        for (int i = 0; i < kGoods; ++i) {
            const int w = i % words.size();
            rows.append({i + 1, u"%1"_s.arg(i + 1, 5, 10, QLatin1Char('0')), u"%1%2型"_s.arg(words.at(w)).arg(i),
                         initials.at(w) + QString::number(i % 1000), u"规格%1"_s.arg(i % 300)});
        }
        src->setRows({u"ID"_s, u"HPBH"_s, u"HPMC"_s, u"ZJM"_s, u"GG"_s}, rows);
        return src;
    }();
    return s;
}

QList<GridColumn> goodsColumns()
{
    return {TextColumn(u"HPBH"_s, u"货品编号"_s), TextColumn(u"HPMC"_s, u"货品名称"_s, 160),
            TextColumn(u"ZJM"_s, u"助记码"_s), TextColumn(u"GG"_s, u"规格"_s, 80, false)};
}

// The user types "z", "zj", "zj1", "zj12" and clears the box again: one filter per keystroke,
// each as the box runs it (including the drop-down's model).
void BM_LookupTyping50k(benchmark::State &state)
{
    LookupEdit box;
    box.setSource(goodsSource(), u"HPMC"_s, goodsColumns());
    box.showPopup();  // the drop-down's model is refreshed on each keystroke too
    const QStringList keys{u"z"_s, u"zj"_s, u"zj1"_s, u"zj12"_s, QString()};
    int i = 0;
    for (auto _ : state) {
        box.applyFilter(keys.at(i++ % keys.size()), LookupEdit::FilterMode::VisibleColumns);
        benchmark::DoNotOptimize(box.filteredRows().size());
    }
    box.hidePopup();
}
BENCHMARK(BM_LookupTyping50k)->Unit(benchmark::kMicrosecond);

// The worst keystroke: a first letter over all 50,000 rows, nothing narrowed before.
void BM_LookupFirstKey50k(benchmark::State &state)
{
    auto src = goodsSource();
    const QStringList fields{u"HPBH"_s, u"HPMC"_s, u"ZJM"_s};
    src->filter(u"x"_s, fields);  // folded texts built once per load, as in use
    for (auto _ : state)
        benchmark::DoNotOptimize(src->filter(u"螺"_s, fields).size());
}
BENCHMARK(BM_LookupFirstKey50k)->Unit(benchmark::kMicrosecond);

// Taking the focus after the goods list was reloaded: the box builds the folded texts once, so
// that no keystroke pays for it.
void BM_LookupPrepareAfterReload50k(benchmark::State &state)
{
    auto src = goodsSource();
    const QStringList fields{u"HPBH"_s, u"HPMC"_s, u"ZJM"_s};
    for (auto _ : state) {
        state.PauseTiming();
        LookupSource fresh;
        QVector<QVector<QVariant>> rows;
        rows.reserve(src->rowCount());
        for (int r = 0; r < src->rowCount(); ++r)
            rows.append({src->value(r, 0), src->value(r, 1), src->value(r, 2), src->value(r, 3), src->value(r, 4)});
        fresh.setRows(src->fields(), std::move(rows));
        state.ResumeTiming();
        fresh.prepare(fields);
    }
}
BENCHMARK(BM_LookupPrepareAfterReload50k)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
