/*
 * Fills in ReportKind values that describe the money document reports; no query runs here. The two
 * list builders take DocumentListKind's description and then reorder its columns and replace its
 * filters, while the line detail and the summary start from MoneyReportKind and bring their own
 * SQL. Column and key expressions name the table aliases of the FROM text (D for headers, DL for
 * lines), so the two have to change together.
 */
#include "accounts/MoneyReports.h"

#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

using namespace ui;

namespace {

// The columns of `from` with these fields, in this order.
QList<ReportColumn> columnsOf(const QList<ReportColumn> &from, const QStringList &fields)
{
    // The outer loop runs over the fields, so their order decides the result's. A field that
    // `from` lacks is skipped without notice. The columns are copies: changing them leaves `from`
    // as it was.
    QList<ReportColumn> out;
    for (const QString &f : fields)
        for (const ReportColumn &c : from)
            if (c.grid.field == f)
                out << c;
    return out;
}

}  // namespace

ReportKind MoneyReportKind(const QString &formName, const QString &caption, int tag, int djlb, ReportType type)
{
    ReportKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    k.djlb = djlb;
    k.type = type;
    k.dateOrder = DateOrder::WarnAndRun;
    return k;
}

ReportKind SettlementDocListKind(const QString &formName, const QString &caption, int tag, int djlb,
                                 int partnerKind, const QString &dateCaption)
{
    ReportKind k = DocumentListKind(formName, caption, tag, djlb, partnerKind);
    k.dateOrder = DateOrder::WarnAndRun;
    k.queryCaption = u"查询(&Q)"_s;
    // Money moves no goods and is listed whether audited or not: no warehouse, no audit state.
    k.filters = {DateRangeFilter(), PartnerFilter(partnerKind), EmployeeFilter(), DepartmentFilter(), NumberFilter()};
    // Built beside k.columns, which is still the source for the second columnsOf call below and is
    // replaced only at the end.
    QList<ReportColumn> columns = columnsOf(k.columns, {u"DJRQ"_s, u"DJBH"_s});
    columns << Col(u"JZRQ"_s, u"D.JZRQ"_s, dateCaption);
    columns << columnsOf(k.columns, {u"DWBH"_s, u"DWMC"_s, u"ZYBH"_s, u"ZYXM"_s, u"BMBH"_s, u"BMMC"_s, u"BZ"_s, u"JE"_s});
    // last() is the amount because JE is the last field asked for above; a field added after it
    // would take this caption and width instead.
    columns.last().grid.caption = u"本次结算金额"_s;
    columns.last().width(110);
    k.columns = columns;
    return k;
}

ReportKind IncomeDocListKind(const QString &formName, const QString &caption, int tag, int djlb)
{
    ReportKind k = DocumentListKind(formName, caption, tag, djlb, 0);
    k.dateOrder = DateOrder::WarnAndRun;
    // Income and expenses may name a customer or a supplier; they move no goods.
    k.filters = {DateRangeFilter(), PartnerFilter(0), EmployeeFilter(), DepartmentFilter(), NumberFilter(), AuditFilter()};
    // Left joins keep the documents that name no partner or no maker. Columns copied from the base
    // list keep their expressions, so the aliases those use must exist here too.
    k.sql.from = u"DJ D LEFT JOIN WLDW W ON W.ID=D.DWID LEFT JOIN CZY C ON C.ID=D.ZDRID"_s;
    k.keys << u"D.DJLB AS DJLB"_s;
    QList<ReportColumn> columns = columnsOf(k.columns, {u"DJRQ"_s, u"DJBH"_s});
    columns << Col(u"ZDBH"_s, u"D.ZDBH"_s, u"制单编号"_s, 140).hidden() << Col(u"DWBH"_s, u"W.DWBH"_s, u"单位编号"_s);
    columns << columnsOf(k.columns, {u"DWMC"_s, u"JE"_s, u"BZ"_s});
    columns << Col(u"ZDRXM"_s, u"C.CZYXM"_s, u"制单人"_s) << columnsOf(k.columns, {u"SH"_s});
    k.columns = columns;
    return k;
}

// One row for each document line: the inner join to DJL drops headers without lines, while the
// left joins keep lines whose handler or subject is missing.
ReportKind IncomeDetailKind(const QString &formName, const QString &caption, int tag, int djlb, int subjectKind)
{
    ReportKind k = MoneyReportKind(formName, caption, tag, djlb, ReportType::Detail);
    k.filters = {DateRangeFilter(), PartnerFilter(0), EmployeeFilter(), DepartmentFilter(), SubjectFilter(subjectKind)};
    // The link key meets the header's lines only: its money rows are headers (DJ), not lines.
    k.sql.from = u"DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN ZY Z ON Z.ID=D.JBRID LEFT JOIN KJKM K ON K.ID=DL.KMID"_s;
    k.sql.headers = u"D.SH<>0 AND D.DJLB=?"_s;
    k.sql.headerParams = {djlb};
    k.sql.orderBy = u"D.ID, DL.ID"_s;
    // ID tells the rows apart; DJID is the document a row belongs to and repeats for its lines.
    // The drill below opens by DJID.
    k.keys = {u"DL.ID AS ID"_s, u"D.ID AS DJID"_s};
    k.columns = {Col(u"DJRQ"_s, u"D.DJRQ"_s, u"单据日期"_s).count(),
                 Col(u"DJBH"_s, u"D.DJBH"_s, u"单据编号"_s, 140),
                 Col(u"ZYBH"_s, u"Z.ZYBH"_s, u"经办人编号"_s),
                 Col(u"ZYXM"_s, u"Z.ZYXM"_s, u"经办人姓名"_s),
                 Col(u"KMBH"_s, u"K.KMBH"_s, u"科目编号"_s),
                 Col(u"KMMC"_s, u"K.KMMC"_s, u"科目名称"_s, 120),
                 MoneyCol(u"JE"_s, u"DL.JE"_s, u"金额"_s),
                 Col(u"BZ"_s, u"DL.BZ"_s, u"备注"_s, 160)};
    k.drill.idField = u"DJID"_s;
    k.drill.categories = {djlb};
    k.drill.cells = {u"DJBH"_s};
    return k;
}

// The inner SELECT groups the audited lines by KMID, so lines of 30 and 20 on one subject give one
// row of 50. The left join keeps the group whose KMID is null, with no code or name.
ReportKind IncomeSummaryKind(const QString &formName, const QString &caption, int tag, int djlb,
                             const QString &detailClass)
{
    ReportKind k = MoneyReportKind(formName, caption, tag, djlb, ReportType::Summary);
    k.filters = {DateRangeFilter(), PartnerFilter(0), EmployeeFilter(), DepartmentFilter()};
    // Totals first, names afterwards; the lines without a subject make one row, first on both
    // engines.
    k.sql.text = u"SELECT {columns} FROM (SELECT DL.KMID AS KMID, SUM(DL.JE) AS JE FROM DJ D JOIN DJL DL ON "
                 "DL.ZDBH=D.ZDBH WHERE D.SH<>0 AND D.DJLB=?{filters} GROUP BY DL.KMID) S "
                 "LEFT JOIN KJKM K ON K.ID=S.KMID ORDER BY COALESCE(S.KMID,0)"_s;
    // The category's placeholder stands before {filters} in the text, so its value comes before
    // those the filters bind.
    k.sql.params = {djlb};
    k.keys = {u"S.KMID AS KMID"_s};
    k.columns = {Col(u"KMBH"_s, u"K.KMBH"_s, u"科目编号"_s).count(),
                 Col(u"KMMC"_s, u"K.KMMC"_s, u"科目名称"_s, 140),
                 MoneyCol(u"JE"_s, u"S.JE"_s, u"金额"_s)};
    k.drill.detailClass = detailClass;
    // The row's KMID, selected as a key above, is handed to the detail report as its iKMID
    // argument.
    k.drill.keyField = u"KMID"_s;
    k.drill.keyArg = &ReportArgs::iKMID;
    k.drill.cells = {u"KMBH"_s, u"KMMC"_s};
    return k;
}

}  // namespace kalmor
