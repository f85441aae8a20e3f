#pragma once
// What the stock posting reads to run the books of a goods item: its stock rows with their latest
// incoming line, its lines after a place and, walking back, before one, and the latest incoming
// line before a place. Statements and the reading of their rows; the posting (BookPosting,
// GoodsBook) decides what to read.
#include "core/books/BookPosting.h"
#include "core/books/StockBook.h"
#include "core/books/UnitSlots.h"
#include "core/db/ReadTogether.h"
#include "core/db/RowCells.h"
#include "core/db/Sql.h"
#include "core/db/StockKey.h"

#include <QHash>
#include <optional>
#include <utility>

namespace kalmor::books {

// Lines read by the walk back in one go: few at first (a walk rarely goes back more than a few
// dozen lines, and a goods item may have years of them), more on each page after.
constexpr int kFirstPage = 100;
constexpr int kPage = 500;

// A stock row as read, with its latest incoming line.
struct StockRow {
    double q = 0, v = 0;
    qint64 zhxh = 0;
    std::optional<BookLatest> latest;
    bool latestKnown = true;  // false: the row names a line no longer posted (taken back meanwhile)
};

// The columns of a stock row read with its latest line, FROM included. With the latest line's
// quantity in base units, or (`slotted`) its quantity and unit, whose ratio the goods' unit slots
// give (UnitSlots): the server's sub-query per row took about half of the read's time.
QString StockColumns(bool slotted = false);
// The rows read in StockColumns; `units` when they were read slotted.
void TakeStockRows(const SqlRows &records, QHash<StockKey, StockRow> &rows, const UnitSlots *units = nullptr);

// The goods of some lines, in key order, and the stock rows of the lines' pairs, in one statement.
struct StockRowsRead {
    QList<qint64> goods, warehouses;
    void add(qint64 hpid, qint64 ckid, qint64 ckid2, int djlb);
    BoundSql sql(bool slotted);
};

// The columns of LineColumnsSql with the line's unit in place of its ratio, for the reads of many
// lines of a few goods (the walk back, the lines after a correction): their ratios and base
// units come from the goods' slots, read once (UnitSlots).
QString SlottedColumnsSql(const QString &line);
// A line read in LineColumnsSql or SlottedColumnsSql, its unit's ratio given.
PostedLine PostedLineOf(const RowCells &r, double ratio);
PostedLine PostedLineOf(const SqlRows::Row &r, double ratio);
PostedLine PostedLineOf(const QSqlRecord &r, double ratio);
// A line read in SlottedColumnsSql, its ratio and base unit from the goods' slots.
PostedLine ReadSlottedLine(const RowCells &r, const UnitSlots &units);
PostedLine ReadSlottedLine(const SqlRows::Row &r, const UnitSlots &units);
// The same in two steps, for lines read before the goods' slots are: the line as its unit
// counted 1, with its unit (DWID; none when null), then its ratio and base unit from the slots.
struct UnslottedLine {
    PostedLine line;
    std::optional<qint64> dwid;
};
UnslottedLine ReadUnslottedLine(const RowCells &r);
PostedLine Slotted(UnslottedLine line, const UnitSlots &units);

// A page of the lines before a place, latest first: of one goods item, before a place (or at it,
// below a line ID), its document's own lines left out. The place is bounded on its own, so that
// SQLite reads the goods' lines down the index in their order and stops at the page's end, where
// a condition of either place or line read every line of the goods and sorted them.
// Parameters: goods, link key, place, place, line ID.
QString WalkBackSql(int lines);
// The lines of a goods item at or after a place, its document's own left out, in order.
// Parameters: goods, place, link key.
QString LinesAfterSql();

// The latest incoming line of a goods item before a place, into one warehouse or (ckid 0) any.
OneRead LatestSql(qint64 hpid, qint64 from, qint64 ckid);
// A sale line as the unit cost of its goods (per base unit) it stands at, in LatestSql's columns.
OneRead SaleUnitSql(qint64 saleLine);
// The row of SaleUnitSql: none when the line has no quantity.
std::optional<double> SaleUnitOf(const SqlRows::Row &r);
// The row of LatestSql.
BookLatest LatestOf(const SqlRows::Row &r);
BookLatest LatestOf(const QSqlRecord &r);

}  // namespace kalmor::books
