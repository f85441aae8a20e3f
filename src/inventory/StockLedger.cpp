// 库存明细, 库存汇总表 and 库存查询: what moved and what is in stock.
//
// The ledger and the movement summary read the rows of core/books/StockMoves: one per line of
// every audited document that moves or revalues stock in a warehouse, two per transfer line (out
// of the sending warehouse, into the receiving one), its quantity, secondary quantity and the
// value it moved the stock by, signed by its direction. A count posts through its loss and
// surplus documents and is not read. The summary adds exactly those rows, so a row is the footer
// of the ledger of its goods and unit, and one warehouse's rows over the whole history are its
// stock in 库存查询.
#include "inventory/StockReports.h"

#include "core/books/StockMoves.h"
#include "core/db/DocKinds.h"
#include "core/db/DocTypes.h"
#include "core/db/StockKinds.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace {

using namespace DJLB;

// The documents whose rows the ledger opens.
const QList<int> kMovingHeaders = StockCategories([](const StockKind &k) { return k.placed; });

// The rows with the names the columns read; the warehouse named is the row's own side.
QString ledgerFrom()
{
    return stockmoves::From()
        + u" LEFT JOIN WLDW W ON W.ID=D.DWID LEFT JOIN HP H ON H.ID=DL.HPID LEFT JOIN HPFL F ON F.ID=H.FLID "
          "LEFT JOIN CK C ON C.ID=%1 LEFT JOIN DW U ON U.ID=DL.DWID LEFT JOIN DW FU ON FU.ID=H.FDWID"_s.arg(
              stockmoves::Warehouse());
}

QString lineLabel()
{
    // Each line category that moves or revalues stock, by its name in the kinds table.
    QString out = u"CASE DL.DJLB"_s;
    for (const int djlb : StockCategories([](const StockKind &k) { return k.move != StockMove::None; }))
        out += u" WHEN %1 THEN '%2'"_s.arg(djlb).arg(KindCaption(djlb));
    return out + u" END"_s;
}

// The warehouse box matches the row's side: a transfer is in the ledger of both its warehouses.
ReportFilter rowWarehouse() { return WarehouseFilter(stockmoves::Warehouse()); }

}  // namespace

ReportKind KCMXKind()
{
    const QString sl = stockmoves::Quantity(u"DL.SL"_s), je = stockmoves::Amount();
    ReportKind k;
    k.formName = u"frmKCMX"_s;
    k.caption = u"库存明细"_s;
    k.tag = 7216;
    k.type = ReportType::Detail;
    k.dateOrder = DateOrder::WarnAndRun;
    k.filters = {DateRangeFilter(), GoodsFilter(), rowWarehouse()};
    k.sql.from = ledgerFrom();
    k.sql.headers = stockmoves::Headers();
    k.sql.where = stockmoves::Lines();
    k.sql.orderBy = u"D.ID, DL.ID, X.FX"_s;
    k.keys = LineKeys();
    k.columns = stock::StockLineColumns(u"供应商编号"_s, u"供应商名称"_s);
    stock::ColumnOf(k.columns, u"DJRQ"_s)->grid.footer = FooterKind::None;
    stock::ColumnOf(k.columns, u"SL"_s)->sql = sl;
    stock::ColumnOf(k.columns, u"DJ"_s)->sql = RatioOf(je, sl);
    stock::ColumnOf(k.columns, u"JE"_s)->sql = je;
    stock::ColumnOf(k.columns, u"FSL"_s)->sql = stockmoves::Quantity(u"DL.FSL"_s);
    k.columns.prepend(Col(u"DJLBC"_s, lineLabel(), u"单据类别"_s).count());
    k.drill.idField = u"DJID"_s;
    k.drill.categories = kMovingHeaders;
    k.drill.cells = {u"DJBH"_s};
    return k;
}

ReportKind KCHZKind()
{
    ReportKind k = stock::GoodsTotalsKind(
        u"frmKCHZ"_s, u"库存汇总表"_s, 7215, 0, stockmoves::Where(), {}, u"TfrmKCMX"_s,
        {.sl = stockmoves::Quantity(u"DL.SL"_s), .je = stockmoves::Amount(), .fsl = stockmoves::Quantity(u"DL.FSL"_s),
         .from = stockmoves::From()});
    k.filters = {DateRangeFilter(), GoodsFilter(), rowWarehouse()};
    return k;
}

ReportKind KCCXKind()
{
    ReportKind k;
    k.formName = u"frmKCCX"_s;
    k.caption = u"库存查询"_s;
    k.tag = 3211;
    k.queryCaption = u"查询(&Q)"_s;
    k.formKeys = true;
    k.type = ReportType::Query;
    k.filters = {WarehouseFilter(u"K.CKID"_s, u"仓库名称"_s), GoodsFilter(u"K.HPID"_s)};
    k.filters[1].label = u"货品名称"_s;
    k.sql.from = u"KC K LEFT JOIN HP H ON H.ID=K.HPID LEFT JOIN CK C ON C.ID=K.CKID"_s;
    k.sql.orderBy = u"K.ID"_s;
    k.keys = {u"K.ID AS ID"_s};
    ReportColumn sl = Col(u"SL"_s, u"ROUND(K.SL,4)"_s, u"数量"_s, 80);
    sl.grid.numeric = true;
    sl.grid.footer = FooterKind::Sum;
    ReportColumn je = MoneyCol(u"JE"_s, u"ROUND(K.JE,2)"_s, u"金额"_s);
    je.grid.format = u"#,##0.00"_s;
    k.columns = {Col(u"CKMC"_s, u"C.CKMC"_s, u"仓库名称"_s, 110).count(),
                 Col(u"HPBH"_s, u"H.HPBH"_s, u"货品编号"_s),
                 Col(u"HPMC"_s, u"H.HPMC"_s, u"货品名称"_s, 140),
                 sl,
                 PriceCol(u"DJ"_s, u"CASE WHEN COALESCE(K.SL,0)=0 THEN NULL ELSE ROUND(1.0*K.JE/K.SL,4) END"_s, u"单位成本"_s),
                 je,
                 Col(u"FSL"_s, u"K.FSL"_s, u"副数量"_s).hidden()};
    k.columns.last().grid.numeric = true;
    return k;
}

}  // namespace kalmor
