#pragma once
// The stock reports, each a description on the report window frame (ui/ReportWindow):
//   document lists "其他入库单查询" … "期初库存单查询" (one per stock category),
//   line details "其他入库明细表" … "报溢单明细" and the goods summaries that open them,
//   the stock ledger "库存明细", the movement summary "库存汇总表", the current stock "库存查询",
//   and the alarm queries "库存总仓报警查询", "库存分仓报警查询".
// RegisterStockReports (RegisterStockReports.cpp) registers them under their class names.
#include "ui/ReportKind.h"

namespace kalmor {

// The lists by class ("TfrmQTRKDCX"); an empty kind for a name that is none of them.
ui::ReportKind StockListKind(const QString &className);
// The line details by class ("TfrmQTRKDMX").
ui::ReportKind StockDetailKind(const QString &className);
// The goods summaries by class ("TfrmHPQTRKDHZ").
ui::ReportKind StockSummaryKind(const QString &className);
// 库存明细 (ledger), 库存汇总表 (movement summary), 库存查询 (current stock).
ui::ReportKind KCMXKind();
ui::ReportKind KCHZKind();
ui::ReportKind KCCXKind();
// 库存总仓报警查询, 库存分仓报警查询.
ui::ReportKind KCZCBJCXKind();
ui::ReportKind KCFCBJCXKind();

// Class names of each family, in navigation order.
QStringList StockListClasses();
QStringList StockDetailClasses();
QStringList StockSummaryClasses();

// Pieces the families share.
namespace stock {
// Drops the columns of these fields.
void RemoveColumns(QList<ui::ReportColumn> &columns, const QStringList &fields);
// The column of a field (nullptr when none).
ui::ReportColumn *ColumnOf(QList<ui::ReportColumn> &columns, const QString &field);
// The goods line columns of the stock reports: the trade line's without its trade fields
// (discount, tax, delivery, executed quantity), partner code and name captioned as given.
QList<ui::ReportColumn> StockLineColumns(const QString &partnerCode, const QString &partnerName);
// What a goods summary adds up of each line (expressions over DL.): as stored unless said.
struct LineSums {
    QString sl = QStringLiteral("DL.SL"), je = QStringLiteral("DL.JE"), fsl = QStringLiteral("DL.FSL");
    bool adjusted = false;  // a price adjustment's: the amounts after it (ZHJE) too
    // Where the lines come from: the headers D and their lines DL, and what else `where` and
    // the sums read.
    QString from = QStringLiteral("DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH");
};
// A summary of audited lines per goods and line unit: quantity, average price (amount over
// quantity), amount and secondary quantity summed (with sums.adjusted: the amounts after a price
// adjustment and the difference). `where` selects the lines (D. and DL. columns, "?" bound to
// params); the filters go into the same inner select. 明细 and a double-click on the goods open
// detailClass with the filters of the last query and the goods of the row.
ui::ReportKind GoodsTotalsKind(const QString &formName, const QString &caption, int tag, int djlb,
                               const QString &where, const Params &params, const QString &detailClass,
                               const LineSums &sums = {});
}  // namespace stock

}  // namespace kalmor
