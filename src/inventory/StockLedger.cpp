// 库存明细, 库存汇总表 and 库存查询: what moved and what is in stock.
//
// The ledger and the movement summary read the audited documents that move stock on their own
// lines: receipts, returns, sales, other stock-in and -out, assembly, loss, surplus and opening
// stock. Transfers, price adjustments and counts are not read (a transfer moves nothing in
// total, an adjustment no quantity, a count posts through its loss and surplus documents). Both
// show what each line moved in stock: its quantity, secondary quantity and cost (CBJE, never a
// selling amount; a line coming in less its cost variance CBCY) signed by its direction, the
// price being that per unit. The
// summary adds exactly those signed values, so a row is the footer of the ledger of its goods
// and unit: an incoming 8 and an outgoing 5 make 3.
#include "inventory/StockReports.h"

#include "core/db/DocTypes.h"
#include "core/db/StockKinds.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace {

using namespace DJLB;

// The documents the ledger reads: those that move stock on their own lines (a transfer moves
// nothing in total, a price adjustment no quantity).
const QList<int> kMovingHeaders = StockCategories([](const StockKind &k) {
    return k.placed && k.move != StockMove::Across && k.move != StockMove::Revalue;
});
const QList<int> kOutgoingLines = StockCategories([](const StockKind &k) { return k.move == StockMove::Out; });

QString intList(const QList<int> &values)
{
    QStringList out;
    for (const int v : values)
        out << QString::number(v);
    return out.join(u',');
}

// The lines that move stock: audited headers of the moving categories, goods lines only.
QString movingHeaders() { return u"D.SH<>0 AND D.DJLB IN (%1)"_s.arg(intList(kMovingHeaders)); }
QString goodsLines()
{
    return u"DL.DJLB IN (%1,%2,%3)"_s.arg(intList(kMovingHeaders)).arg(AssemblyOut).arg(AssemblyIn);
}
QString movingLines() { return movingHeaders() + u" AND "_s + goodsLines(); }

// What a line moved the stock by: its cost, less its cost variance where it came in and filled
// a transfer's shortage at a cost other than the transfer's.
const QString kMoved = u"(DL.CBJE-COALESCE(DL.CBCY,0))"_s;

// A line's column with the sign of its direction: what went out of stock negative.
QString byDirection(const QString &column)
{
    return u"CASE WHEN DL.DJLB IN (%1) THEN -(%2) ELSE %2 END"_s.arg(intList(kOutgoingLines), column);
}

QString lineLabel()
{
    static const QList<std::pair<int, QString>> labels{
        {PurchaseReceipt, u"进货单"_s}, {PurchaseReturn, u"进货退货单"_s}, {Sale, u"销售单"_s},
        {SalesReturn, u"销售退货单"_s}, {OtherIn, u"其他入库单"_s},      {OtherOut, u"其他出库单"_s},
        {AssemblyOut, u"组装拆分单"_s}, {AssemblyIn, u"组装拆分单"_s},  {Loss, u"报损单"_s},
        {Surplus, u"报溢单"_s},         {OpeningStock, u"期初库存"_s}};
    QString out = u"CASE DL.DJLB"_s;
    for (const auto &[djlb, text] : labels)
        out += u" WHEN %1 THEN '%2'"_s.arg(djlb).arg(text);
    return out + u" END"_s;
}

}  // namespace

ReportKind KCMXKind()
{
    ReportKind k;
    k.formName = u"frmKCMX"_s;
    k.caption = u"库存明细"_s;
    k.tag = 7216;
    k.type = ReportType::Detail;
    k.dateOrder = DateOrder::WarnAndRun;
    k.filters = {DateRangeFilter(), GoodsFilter(), WarehouseFilter(u"DL.CKID"_s)};
    k.sql.from = kLinesFrom;
    k.sql.headers = movingHeaders();
    k.sql.where = goodsLines();
    k.sql.orderBy = u"D.ID, DL.ID"_s;
    k.keys = LineKeys();
    k.columns = stock::StockLineColumns(u"供应商编号"_s, u"供应商名称"_s);
    stock::ColumnOf(k.columns, u"DJRQ"_s)->grid.footer = FooterKind::None;
    stock::ColumnOf(k.columns, u"SL"_s)->sql = byDirection(u"DL.SL"_s);
    stock::ColumnOf(k.columns, u"DJ"_s)->sql = RatioOf(kMoved, u"DL.SL"_s);
    stock::ColumnOf(k.columns, u"JE"_s)->sql = byDirection(kMoved);
    stock::ColumnOf(k.columns, u"FSL"_s)->sql = byDirection(u"DL.FSL"_s);
    k.columns.prepend(Col(u"DJLBC"_s, lineLabel(), u"单据类别"_s).count());
    k.drill.idField = u"DJID"_s;
    k.drill.categories = kMovingHeaders;
    k.drill.cells = {u"DJBH"_s};
    return k;
}

ReportKind KCHZKind()
{
    ReportKind k = stock::GoodsTotalsKind(u"frmKCHZ"_s, u"库存汇总表"_s, 7215, 0, movingLines(), {}, u"TfrmKCMX"_s,
                                          {.sl = byDirection(u"DL.SL"_s), .je = byDirection(kMoved),
                                           .fsl = byDirection(u"DL.FSL"_s)});
    k.filters = {DateRangeFilter(), GoodsFilter(), WarehouseFilter(u"DL.CKID"_s)};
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
