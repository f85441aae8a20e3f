#pragma once
// What one report window is: the description the report window frame (ReportWindow) is given.
// Every document list, line detail, summary and query of the program is such a description; a
// new report is a new description, not a new window. A report declares:
//
//   - its name, caption, permission number, document category and type (List, Detail, Summary,
//     Query: how it opens, which buttons it has, whether it remembers its filters for 明细);
//   - its filter boxes in statement order (filters): date range, partner (one kind or both),
//     employee, department, goods, warehouse, receiving warehouse, subject, number, audit state,
//     any box of fixed items with a condition per item (line kind, settlement state), a single
//     end date, a number compared by an operator; each names the column it tests;
//   - its statement (sql): FROM with the joins that attach names, the fixed condition with its
//     bound values, the headers it reads in ID order (lists, line details), GROUP BY and ORDER
//     BY, or a whole text with {columns} and {filters};
//   - the fields it always reads (keys) and its grid columns, each with the expression it reads
//     (only the columns shown are read), caption, visibility, format and footer; a column without
//     an expression is computed from the goods' unit slots (FZSL, TM, DWMC_JB, DWMC_FZ1,
//     DWGX_FZ1, DWMC_FZ2, DWGX_FZ2) from the row's HPID, DWID and SL;
//   - its drill-down (drill): 查看单据 by the header ID field, the categories it opens and the
//     messages it answers some categories with; or 明细 with the detail window, the row's key and
//     the argument it goes into; the columns whose cells drill, by double or single click;
//   - what a begin date after the end date does (dateOrder): stop, or warn and query anyway.
//
// The purchase receipt list, for example (src/purchasing/uJHDCX.cpp):
//
//   ReportKind k = DocumentListKind(u"frmJHDCX"_s, u"进货单查询"_s, 1202, DJLB::PurchaseReceipt, 2);
//
// and a line detail of the lines of receipts and returns, returns negative:
//
//   ReportKind k;
//   k.formName = "frmJHDMX"; k.caption = "进货明细表"; k.type = ReportType::Detail; k.djlb = 2;
//   k.filters = LineFilters(2);                   // date, supplier, employee, ..., number
//   k.sql.from = kLinesFrom;                      // DJ D JOIN DJL DL ... LEFT JOIN HP H ...
//   k.sql.headers = "D.SH<>0 AND D.DJLB IN (2,3)";  // the headers read, in ID order (ReportSql.h)
//   k.sql.orderBy = "D.ID, DL.ID";
//   k.keys = {"D.ID AS DJID", "DL.HPID AS HPID", "DL.DWID AS DWID"};
//   k.columns = {Col("DJRQ", "D.DJRQ", "单据日期").count(), ...,
//                QtyCol("SL", SignedBy("DL.SL", 3), "数量"), CalcCol("FZSL", "辅助数量").hidden()};
//   k.drill.idField = "DJID"; k.drill.categories = {2, 3}; k.drill.cells = {"DJBH"};
//
// (TradeLineKind in ReportPieces.h makes that one.) A summary totals first and names afterwards,
// with ratios of sums, and opens the line detail of a row with the filters of its last query:
//
//   k.type = ReportType::Summary;
//   k.sql.text = "SELECT {columns} FROM (SELECT DL.HPID AS HPID, DL.DWID AS DWID, "
//                "SUM(...) AS SL, SUM(...) AS JE FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH "
//                "WHERE D.SH<>0 AND D.DJLB IN (2,3){filters} GROUP BY DL.HPID, DL.DWID) S "
//                "LEFT JOIN HP H ON H.ID=S.HPID ORDER BY S.HPID, S.DWID";
//   k.keys = {"S.HPID AS HPID", "S.DWID AS DWID"};
//   k.columns = {Col("HPBH", "H.HPBH", "货品编号").count(), ...,
//                PriceCol("DJ", RatioOf("S.JE", "S.SL"), "单价"), MoneyCol("JE", "S.JE", "金额")};
//   k.drill.detailClass = "TfrmJHDMX"; k.drill.keyField = "HPID";
//   k.drill.keyArg = &ReportArgs::iHPID; k.drill.cells = {"HPBH", "HPMC"};
//
// Other needs, in the frame's words: partners of both kinds PartnerFilter(0); a receiving
// warehouse Warehouse2Filter("DL.CKID2"); the line kind of assembly documents
// ChoiceFilter("cbbDJLB", "单据类别", {{"出库", "DL.DJLB=?", 1101}, {"入库", "DL.DJLB=?", 1102}},
// &ReportArgs::iDJLBL, 0); a settlement state ChoiceFilter without argument; an overdue date
// EndDateFilter("D.JZRQ"); alarm limits CompareFilter("XX", "报警下限", "KB.XX"); opening by a
// single click drill.singleClick; opening rows answered with a message drill.refusals; a
// statement of several selects sql.text; the date order of stock and money reports
// DateOrder::WarnAndRun; a goods summary's row handing its unit to the line detail
// UnitFilter() there and drill.detailArgs setting ReportArgs::iDWIDL; a row of documents without
// an employee (or partner, ...) handing -1 for it: the box then shows "(无)" and the detail lists
// the rows whose column is empty or 0.
//
// ReportPieces.h holds the pieces the reports share (the filters of lists and line details, the
// columns of a line, the list of document headers).
#include "core/books/ReportSql.h"
#include "ui/GridColumn.h"
#include "ui/WindowRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kalmor::ui {

class GridModel;

enum class ReportType {
    List,     // one row per document header; one window; opens the document of a row
    Detail,   // one row per document line; a new window per request with its arguments
    Summary,  // totals per group; one window; 明细 opens the line detail of a group with the
              // filters of the last query
    Query,    // any other statement (stock, statements, balances, alarms); one window
};

// A begin date after the end date.
enum class DateOrder {
    Stop,        // the message, the focus on the begin date, no query
    WarnAndRun,  // the message, then the query runs with the dates as they are
};

enum class FilterBox {
    DateRange,   // "时间范围" (or the label) check box with the begin and end dates (bCh, tBegin, tEnd)
    Partner,     // cbbDWID (iDWID)
    Employee,    // cbbJBRID (iJBRID)
    Department,  // cbbBMID (iBMID)
    Goods,       // cbbHPID (iHPID)
    Warehouse,   // cbbCKID (iCKID)
    Warehouse2,  // cbbCKID2, the receiving warehouse (iCKID2)
    Subject,     // cbbKMID, income or expense types (iKMID)
    Number,      // dtDJBH, text found anywhere in the column (sDJBH)
    Choice,      // a box of fixed items, each with its own condition (audit state, line kind)
    EndDate,     // one date, rows up to it (tEnd); no check box
    Compare,     // a number and an operator (">", "<", "=") compared with the column
    Unit,        // no box: the lines' unit the window was opened with (iDWIDL), applied while the
                 // goods box holds the goods it came with (a goods summary's row: goods and unit)
};

// An item of a Choice box: its text, its condition (our own text, without "AND"; a "?" in it is
// bound to `value`) and the value it gives the box's argument.
struct ReportChoice {
    QString text;
    QString condition;
    int value = 0;
};

struct ReportFilter {
    FilterBox box = FilterBox::Number;
    QString column;       // the column tested ("D.DWID", "DL.CKID", "D.DJRQ")
    QString label;        // empty: the box's usual label
    QString name;         // object name; empty: the box's usual name (cbbDWID, dtDJBH, ...)
    int partnerKind = 0;  // Partner: 1 customers, 2 suppliers, 0 both kinds
    int subjectKind = 0;  // Subject: the subjects offered (KJKM.LB: 2 income, 3 expense types)
    bool picker = true;   // a double-click opens the box's picker
    // Choice: the items; the argument carrying the chosen item's value (nullptr: none) and the
    // item shown when the argument matches none (-1: no item).
    QList<ReportChoice> items;
    int ReportArgs::*arg = nullptr;
    int initialItem = -1;
};

// One grid column: how it is shown and the expression that reads it. Columns hidden by the
// user's layout are not read; a column without an expression is computed (see above).
struct ReportColumn {
    GridColumn grid;
    QString sql;

    ReportColumn &hidden() { grid.visible = false; return *this; }
    ReportColumn &count() { grid.footer = FooterKind::Count; return *this; }
    ReportColumn &sum(const QString &format = QString())
    {
        grid.footer = FooterKind::Sum;
        grid.footerFormat = format;
        return *this;
    }
    ReportColumn &width(int w) { grid.width = w; return *this; }
    ReportColumn &format(const QString &f) { grid.format = f; grid.numeric = true; return *this; }
};

// Shown as it is read.
ReportColumn Col(const QString &field, const QString &sql, const QString &caption, int width = 90);
// An amount: ",0.00;-,0.00", summed in the footer.
ReportColumn MoneyCol(const QString &field, const QString &sql, const QString &caption, int width = 100);
// A quantity: as it is read, summed in the footer as a whole number ("0").
ReportColumn QtyCol(const QString &field, const QString &sql, const QString &caption, int width = 80);
// A price or a rate: right-aligned, up to four decimals, no footer.
ReportColumn PriceCol(const QString &field, const QString &sql, const QString &caption, int width = 80);
// A yes/no flag shown as a check box.
ReportColumn CheckCol(const QString &field, const QString &sql, const QString &caption, int width = 60);
// Computed from the goods' unit slots: FZSL, TM, DWMC_JB, DWMC_FZ1, DWGX_FZ1, DWMC_FZ2, DWGX_FZ2.
ReportColumn CalcCol(const QString &field, const QString &caption, int width = 90);

struct ReportDrill {
    // 查看单据: the field holding the header ID ("ID" in lists, "DJID" in line details); empty
    // when the report opens no document.
    QString idField;
    // The categories whose documents it opens; empty: every category that has a window.
    QList<int> categories;
    // Categories answered with a message instead of a window (opening balances).
    QHash<int, QString> refusals;
    // 明细: the line-detail window opened with the filters of the last query and the row's key
    // (keyField) in the argument keyArg; detailArgs may set further arguments from the row.
    QString detailClass;
    QString keyField;
    int ReportArgs::*keyArg = nullptr;
    std::function<void(ReportArgs &args, const GridModel *rows, int row)> detailArgs;
    // Fields whose cells drill when double-clicked (or clicked once, with singleClick); the
    // hand cursor shows over them.
    QStringList cells;
    bool singleClick = false;
    // The 查看单据 or 明细 button is shown (some lists open their documents by the cell alone).
    bool button = true;
};

struct ReportKind {
    QString formName;  // object name and column-layout key ("frmJHDMX")
    QString caption;   // window caption ("进货明细表")
    int tag = 0;       // i_Tag
    int djlb = 0;      // i_DJLB: the category reported on (a line detail may get it as argument)
    ReportType type = ReportType::List;
    DateOrder dateOrder = DateOrder::Stop;
    QList<ReportFilter> filters;  // in statement order
    ReportStatement sql;
    QStringList keys;             // "D.ID AS DJID": read whatever the layout shows
    QList<ReportColumn> columns;
    ReportDrill drill;
    bool setupButton = true;  // "配置" is offered (the layout is kept either way)
    bool formKeys = false;    // Enter moves to the next box, F5 closes the window
    // The search button's caption: "查询&Q", or "查询(&Q)" where the window writes it so.
    QString queryCaption = QStringLiteral("查询&Q");
};

// --- filters -----------------------------------------------------------------------------------

ReportFilter DateRangeFilter(const QString &column = QStringLiteral("D.DJRQ"));
// Partners of one kind ("供  应  商", "客        户") or of both ("往来单位").
ReportFilter PartnerFilter(int partnerKind, const QString &column = QStringLiteral("D.DWID"));
ReportFilter EmployeeFilter(const QString &column = QStringLiteral("D.JBRID"), const QString &label = QString());
ReportFilter DepartmentFilter(const QString &column = QStringLiteral("D.BMID"));
ReportFilter GoodsFilter(const QString &column = QStringLiteral("DL.HPID"));
ReportFilter WarehouseFilter(const QString &column, const QString &label = QString(), bool picker = true);
ReportFilter Warehouse2Filter(const QString &column, const QString &label = QStringLiteral("收货仓库"));
ReportFilter SubjectFilter(int subjectKind, const QString &column = QStringLiteral("DL.KMID"));
ReportFilter NumberFilter(const QString &column = QStringLiteral("D.DJBH"));
// "审核状态": "已审", "未审" (iSH holds the item, -1 none).
ReportFilter AuditFilter(const QString &column = QStringLiteral("D.SH"));
ReportFilter ChoiceFilter(const QString &name, const QString &label, const QList<ReportChoice> &items,
                          int ReportArgs::*arg = nullptr, int initialItem = -1);
ReportFilter EndDateFilter(const QString &column, const QString &label = QStringLiteral("结束日期"));
ReportFilter CompareFilter(const QString &name, const QString &label, const QString &column);
ReportFilter UnitFilter(const QString &column = QStringLiteral("DL.DWID"));

// The document window class of a category ("TfrmJHD" for 2), empty for a category without one:
// its row's in the table of document kinds (core/db/DocKinds), which every report opens
// documents through.
QString DocumentWindowClass(int djlb);

}  // namespace kalmor::ui
