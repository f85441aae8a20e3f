#pragma once
// Pieces the report descriptions share: the filter panels of document lists and line details,
// the list of document headers, and the columns of goods lines.
#include "ui/ReportKind.h"

namespace kalmor::ui {

// A document header with its partner, employee, department and header warehouse named.
inline const QString kHeadersFrom = QStringLiteral(
    "DJ D LEFT JOIN WLDW W ON W.ID=D.DWID LEFT JOIN ZY Z ON Z.ID=D.JBRID LEFT JOIN BM B ON B.ID=D.BMID "
    "LEFT JOIN CK C ON C.ID=D.CKID");

// Document lines joined to their header on the link key (the header's category condition keeps
// the money rows of the same key out), with the names of the header's partner, the goods, its
// category and secondary unit, the line's warehouse and unit. A join nothing reads costs
// nothing: both engines leave out a left join on a key that no column uses.
inline const QString kLinesFrom = QStringLiteral(
    "DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN WLDW W ON W.ID=D.DWID LEFT JOIN HP H ON H.ID=DL.HPID "
    "LEFT JOIN HPFL F ON F.ID=H.FLID LEFT JOIN CK C ON C.ID=DL.CKID LEFT JOIN DW U ON U.ID=DL.DWID "
    "LEFT JOIN DW FU ON FU.ID=H.FDWID");

// Date range, partner, employee, department, header warehouse, number and audit state.
QList<ReportFilter> ListFilters(int partnerKind);
// Date range, partner, employee, department, goods, line warehouse and number, and the unit a
// goods summary's row hands on (no box).
QList<ReportFilter> LineFilters(int partnerKind);

// The list of the headers of one category ("进货单查询" and its kin): date, number, partner,
// employee, department, warehouse, amount, remark and audit flag; unaudited documents included;
// 查看单据 and a double-click on the number open a document of that category.
ReportKind DocumentListKind(const QString &formName, const QString &caption, int tag, int djlb, int partnerKind);

// A line column as the window reads it: as stored (returnCategory 0), or negative on documents
// of the return category in a window that shows a category with its returns.
QString LineValue(const QString &column, int returnCategory);

// The margin of sales lines, or of their sums, under the alias `from` ("DL", "S"): the amount
// before tax less the cost. The cost is before tax too, and the VAT collected is owed to the tax
// office, so goods sold at their cost earn nothing. Every margin and margin rate is taken from it.
QString SaleMargin(const QString &from);

// The columns of a trade document line, in grid order: date (count), number, partner code and
// name, goods (code, name, short name, mnemonic, category, 规格, 型号, origin, barcode),
// warehouse, unit and the goods' units, multi-unit quantity, quantity, price, amount, discount,
// discounted price and amount, tax rate, price with tax, tax, amount with tax, delivery date,
// received or delivered quantity, secondary unit and quantity, remark. Quantities and amounts
// are read through LineValue; prices, discount and tax rate as stored.
struct TradeLineCaptions {
    QString partnerCode;  // "供应商编号"
    QString partnerName;  // "供应商名称"
    QString executed;     // "收货数量" / "发货数量"
};
QList<ReportColumn> TradeLineColumns(int returnCategory, const TradeLineCaptions &captions);
// The line detail of audited trade documents of the given categories (a category with its
// returns, returns negative, or one category as stored): the trade line columns, the line
// filters, lines in document order and in their order within a document; 查看单据 and a
// double-click on the number open the document of a line.
ReportKind TradeLineKind(const QString &formName, const QString &caption, int tag, const QList<int> &categories,
                         int returnCategory, int partnerKind, const TradeLineCaptions &captions);
// Puts columns after the column of a field (at the end when there is none).
void InsertColumnsAfter(QList<ReportColumn> &columns, const QString &field, const QList<ReportColumn> &more);
// The keys every line report reads: the header's ID (查看单据), the goods and the unit.
QStringList LineKeys();

}  // namespace kalmor::ui
