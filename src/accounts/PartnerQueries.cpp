/*
 * Builds the descriptions, SQL included, of four reports on what customers and suppliers owe or
 * are owed; no query is run here. Each public function takes the partner kind and picks the side
 * by comparing it with 1, so another value gets the supplier side. sideOf supplies the document
 * categories and labels of a side, and queryKind the names of its window; the functions then fill
 * in filters, SQL and columns and, where rows open documents, the drill settings. The statement
 * composes its whole SQL text itself, while the other three work with the separate pieces of a
 * query.
 */
#include "accounts/PartnerQueries.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocKinds.h"
#include "core/db/DocTypes.h"
#include "core/books/ReportSql.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

using namespace ui;

namespace {

// The documents of one side of the business.
struct Side {
    // sideOf fills the struct by position, so a field moved or added here has to be moved or added
    // in both of its lists.
    int trade, tradeReturn, settlement, order;
    QString tradeLabel, returnLabel, openingLabel, advanceLabel, moneyLabel;
    // Income and expenses: the category that adds to what the partner owes, and the other one.
    int owedMore, owedLess;
};

Side sideOf(int dwlb)
{
    if (dwlb == 1)
        return {DJLB::Sale, DJLB::SalesReturn, DJLB::Receipt, DJLB::SalesOrder, u"销售单"_s, u"销售退货单"_s,
                u"期初应收"_s, u"期初预收"_s, u"收款单"_s, DJLB::OtherIncome, DJLB::GeneralExpense};
    // The last two values are swapped against the customer side, which turns the signs of other
    // income and general expenses round in the statement.
    return {DJLB::PurchaseReceipt, DJLB::PurchaseReturn, DJLB::Payment, DJLB::PurchaseOrder, u"进货单"_s,
            u"进货退货单"_s, u"期初应付"_s, u"期初预付"_s, u"付款单"_s, DJLB::GeneralExpense, DJLB::OtherIncome};
}

// The form of QString::arg that fills several markers in one pass takes strings only, so category
// numbers go through here first.
QString n(int v) { return QString::number(v); }

ReportFilter labelled(ReportFilter f, const QString &label)
{
    f.label = label;
    return f;
}

// A window of one of the pairs: its names and permission number for customers and for suppliers.
struct Names {
    QString formName, caption;
    int tag;
};

ReportKind queryKind(int dwlb, const Names &customers, const Names &suppliers)
{
    const Names &n = dwlb == 1 ? customers : suppliers;
    return MoneyReportKind(n.formName, n.caption, n.tag, 0, ReportType::Query);
}

}  // namespace

// Joins two row sets: the documents at their signed total, and the money rows with the opposite
// sign. Receipts, payments and orders have no row of their own in the first set, so they count
// only through their money rows. In the test on the advance subjects, COALESCE turns a null KMID
// into 0; without it the NOT would yield null and the row would be lost.
ReportKind PartnerStatementKind(int dwlb)
{
    const Side s = sideOf(dwlb);
    ReportKind k = queryKind(dwlb, {u"frmKHWLDZ"_s, u"客户往来对账"_s, 7405}, {u"frmGYSWLDZ"_s, u"供应商往来对账"_s, 7401});
    // The filters name S, the union built below, so one condition narrows documents and money rows
    // alike.
    k.filters = {DateRangeFilter(u"S.DJRQ"_s), labelled(PartnerFilter(dwlb, u"S.DWID"_s), u"单位"_s)};
    // The documents themselves, then the money rows under the document they belong to (same link
    // key). The numbers are our own constants; the partner kind is bound in each branch.
    const QString documents =
        u"SELECT D.ID AS ID, D.ID AS DJID, D.DWID AS DWID, D.DJLB AS DJLB, D.DJBH AS DJBH, D.DJRQ AS DJRQ, "
        "CASE WHEN D.DJLB IN (%1,%2,%3) THEN -COALESCE(D.JE,0) ELSE COALESCE(D.JE,0) END AS JE "
        "FROM DJ D JOIN WLDW W ON W.ID=D.DWID "
        "WHERE D.SH<>0 AND D.DJLB IN (%4,%5,%6,%1,%7,%3) AND W.DWLB=?"_s
            .arg(n(DJLB::OpeningAdvance), n(s.tradeReturn), n(s.owedLess), n(DJLB::OpeningBalance), n(s.trade),
                 n(s.tradeReturn), n(s.owedMore));
    // "+M.DJLB": the link key finds the few money rows of a document, not the category's index.
    const QString moneyRows =
        u"SELECT M.ID AS ID, D.ID AS DJID, D.DWID AS DWID, M.DJLB AS DJLB, D.DJBH AS DJBH, D.DJRQ AS DJRQ, "
        "CASE WHEN D.DJLB IN (%1,%2) THEN COALESCE(M.JE,0) ELSE -COALESCE(M.JE,0) END AS JE "
        "FROM DJ D JOIN WLDW W ON W.ID=D.DWID JOIN DJ M ON M.ZDBH=D.ZDBH "
        "WHERE D.SH<>0 AND D.DJLB IN (%3,%1,%4,%5,%2,%6) AND W.DWLB=? "
        "AND +M.DJLB=%7 "
        "AND NOT (D.DJLB IN (%3,%1,%4) AND COALESCE(M.KMID,0) IN (2,3))"_s
            .arg(n(s.tradeReturn), n(s.owedLess), n(s.trade), n(s.settlement), n(s.owedMore), n(s.order),
                 MoneyCategorySql(u"D.DJLB"_s));
    // Both branches list the same seven columns in the same order, because UNION matches them by
    // position. A sale of 1000 with a money row of 300 gives +1000 and -300, moving the position
    // by 700; a return of 200 with a money row of 50 gives -200 and +50, so -150.
    k.sql.text = u"SELECT {columns} FROM (%1 UNION ALL %2) S LEFT JOIN WLDW W ON W.ID=S.DWID WHERE 1=1{filters} "
                 "ORDER BY S.ID"_s.arg(documents, moneyRows);
    // One value for the ? of each branch, in the order they stand in the text.
    k.sql.params = {dwlb, dwlb};
    // A money row carries the category of the money entry, not of its document, so the last two
    // cases name it. The first arg call fills %1 to %9 and the second %10 to %14; a new marker has
    // to respect that split.
    const QString label = u"CASE S.DJLB WHEN %1 THEN '%2' WHEN %3 THEN '%4' WHEN %5 THEN '%6' WHEN %7 THEN '%8' "
                          "WHEN %9 THEN '%10' WHEN %11 THEN '%12' WHEN %13 THEN '付款单' "
                          "WHEN %14 THEN '收款单' END"_s
                              .arg(n(DJLB::OpeningBalance), s.openingLabel, n(DJLB::OpeningAdvance), s.advanceLabel,
                                   n(s.trade), s.tradeLabel, n(s.tradeReturn), s.returnLabel, n(DJLB::OtherIncome))
                              .arg(KindCaption(DJLB::OtherIncome), n(DJLB::GeneralExpense), KindCaption(DJLB::GeneralExpense),
                                   n(DJLB::PurchaseMoney), n(DJLB::SalesMoney));
    // ID is the row's own, while DJID is the document's in both branches, so a money row still
    // leads to its document.
    k.keys = {u"S.ID AS ID"_s, u"S.DJID AS DJID"_s};
    k.columns = {Col(u"DWBH"_s, u"W.DWBH"_s, u"单位编号"_s).count(),
                 Col(u"DWMC"_s, u"W.DWMC"_s, u"单位名称"_s, 160),
                 Col(u"DJLB_C"_s, label, u"单据类别"_s),
                 Col(u"DJRQ"_s, u"S.DJRQ"_s, u"单据日期"_s),
                 Col(u"DJBH"_s, u"S.DJBH"_s, u"单据编号"_s, 170),  // the openings' numbers run longer
                 MoneyCol(u"JE"_s, u"S.JE"_s, u"金额"_s)};
    k.drill.idField = u"DJID"_s;
    // Settlements and orders are listed although the documents branch leaves them out, since their
    // money rows carry their DJID.
    k.drill.categories = {s.trade, s.tradeReturn, s.settlement, s.order, DJLB::OtherIncome, DJLB::GeneralExpense};
    const QString side = dwlb == 1 ? u"收"_s : u"付"_s;
    k.drill.refusals = {{DJLB::OpeningBalance, u"此单为期初应%1金额，不能打开单据！"_s.arg(side)},
                        {DJLB::OpeningAdvance, u"此单为期初预%1金额，不能打开单据！"_s.arg(side)}};
    k.drill.cells = {u"DJBH"_s};
    k.setupButton = false;
    return k;
}

// The filter and the open column share one expression, so they cannot disagree: a total of 1000
// with 300 settled and no stored WJSJE gives 700. The filter tests it unsigned, since the sign of
// a return does not change whether it is zero.
ReportKind SettlementQueryKind(int dwlb)
{
    const Side s = sideOf(dwlb);
    ReportKind k = queryKind(dwlb, {u"frmKHJSCX"_s, u"客户结算查询"_s, 7408}, {u"frmGYSJSCX"_s, u"供应商结算查询"_s, 7404});
    k.queryCaption = u"查询(&Q)"_s;
    // What is open, as stored or as the total less what is settled. An opening row is settled by
    // nothing (payments and receipts go against the balance): it has no settled or open amount,
    // and only the list without a settlement state shows it.
    const QString open = u"COALESCE(D.WJSJE,D.JE-COALESCE(D.YJSJE,0))"_s;
    const QString notOpening = u"D.DJLB<>%1 AND "_s.arg(DJLB::OpeningBalance);
    const auto unlessOpening = [](const QString &e) { return u"CASE WHEN D.DJLB=%1 THEN NULL ELSE %2 END"_s.arg(DJLB::OpeningBalance).arg(e); };
    k.filters = {DateRangeFilter(), PartnerFilter(dwlb), EmployeeFilter(), DepartmentFilter(), NumberFilter(),
                 ChoiceFilter(u"cbbSKQK"_s, u"收款情况"_s,
                              {{u"未结清"_s, notOpening + open + u"<>0"_s, 0}, {u"已结清"_s, notOpening + open + u"=0"_s, 1}})};
    // The columns below rely on this clause to supply the aliases D, W, Z and B.
    k.sql.from = kHeadersFrom;
    k.sql.where = u"W.DWLB=?"_s;
    k.sql.params = {dwlb};
    // A null total fails the last test just as zero does, so neither is listed. The three ? take
    // their values from headerParams, apart from the one in where.
    k.sql.headers = u"D.SH<>0 AND D.DJLB IN (?,?,?) AND D.JE<>0"_s;
    k.sql.headerParams = {s.trade, s.tradeReturn, DJLB::OpeningBalance};
    k.sql.orderBy = u"D.ID"_s;
    k.keys = {u"D.ID AS ID"_s};
    const auto signedBy = [&s](const QString &e) { return SignedBy(e, s.tradeReturn); };
    k.columns = {Col(u"DJBH"_s, u"D.DJBH"_s, u"单据编号"_s, 140).count(),
                 Col(u"DJRQ"_s, u"D.DJRQ"_s, u"单据日期"_s),
                 Col(u"DJLB_C"_s,
                     u"CASE D.DJLB WHEN %1 THEN '%2' WHEN %3 THEN '%4' ELSE '%5' END"_s.arg(
                         n(s.trade), s.tradeLabel, n(s.tradeReturn), s.returnLabel, s.openingLabel),
                     u"单据类型"_s),
                 Col(u"DWBH"_s, u"W.DWBH"_s, u"单位编号"_s).hidden(),
                 Col(u"DWMC"_s, u"W.DWMC"_s, u"单位名称"_s, 160),
                 Col(u"JBR"_s, u"Z.ZYXM"_s, u"经办人"_s).hidden(),
                 Col(u"BMMC"_s, u"B.BMMC"_s, u"部门"_s).hidden(),
                 MoneyCol(u"JE"_s, signedBy(u"D.JE"_s), u"金额"_s),
                 MoneyCol(u"YJSJE"_s, unlessOpening(signedBy(u"COALESCE(D.YJSJE,0)"_s)), u"已结算金额"_s),
                 MoneyCol(u"WJSJE"_s, unlessOpening(signedBy(open)), u"未结算金额"_s),
                 Col(u"BZ"_s, u"D.BZ"_s, u"备注"_s, 160)};
    k.drill.idField = u"ID"_s;
    k.drill.categories = {s.trade, s.tradeReturn};
    k.drill.refusals = {{DJLB::OpeningBalance, u"此单为期初应%1，不可调取单据"_s.arg(dwlb == 1 ? u"收"_s : u"付"_s)}};
    k.drill.cells = {u"DJBH"_s};
    return k;
}

// YSYF and YUSYF hold the two balances for both partner kinds, so only the captions depend on
// dwlb. The inner join leaves out a balance row that has no partner record.
ReportKind BalanceQueryKind(int dwlb)
{
    ReportKind k = queryKind(dwlb, {u"frmKHYSYS"_s, u"客户应收预收"_s, 7406}, {u"frmGYSYFYF"_s, u"供应商应付预付"_s, 7402});
    k.queryCaption = u"查询(&Q)"_s;
    k.filters = {labelled(PartnerFilter(dwlb, u"WZ.DWID"_s), u"单位名称"_s)};
    k.sql.from = u"WLDWZ WZ JOIN WLDW W ON W.ID=WZ.DWID"_s;
    k.sql.where = u"W.DWLB=?"_s;
    k.sql.params = {dwlb};
    k.sql.orderBy = u"WZ.ID"_s;
    k.keys = {u"WZ.ID AS ID"_s};
    k.columns = {Col(u"DWBH"_s, u"W.DWBH"_s, u"单位编号"_s).count(),
                 Col(u"DWMC"_s, u"W.DWMC"_s, u"单位名称"_s, 180),
                 MoneyCol(u"YSYF"_s, u"WZ.YSYF"_s, dwlb == 1 ? u"应收金额"_s : u"应付金额"_s),
                 MoneyCol(u"YUSYF"_s, u"WZ.YUSYF"_s, dwlb == 1 ? u"预收金额"_s : u"预付金额"_s)};
    k.setupButton = false;
    return k;
}

ReportKind OverdueQueryKind(int dwlb)
{
    const Side s = sideOf(dwlb);
    // This n hides the number helper n() for the rest of the function.
    const Names n = dwlb == 1 ? Names{u"frmCQYSKCX"_s, u"超期应收款查询"_s, 7407} : Names{u"frmCQYFKCX"_s, u"超期应付款查询"_s, 7403};
    // The list of the trade documents, narrowed to what is overdue, with the agreed date and the
    // amount still open.
    ReportKind k = DocumentListKind(n.formName, n.caption, n.tag, s.trade, dwlb);
    // Type and filters are replaced outright, whereas the headers condition is only extended, so
    // the restrictions set by DocumentListKind stay in force.
    k.type = ReportType::Query;
    k.filters = {EndDateFilter(u"D.JZRQ"_s), PartnerFilter(dwlb), EmployeeFilter(), DepartmentFilter(),
                 WarehouseFilter(u"D.CKID"_s), NumberFilter()};
    // A null WJSJE counts as 0 here, which leaves the document out of the list.
    k.sql.headers += u" AND D.SH<>0 AND COALESCE(D.WJSJE,0)>0"_s;
    // BMMC and JE are column names given by DocumentListKind, so a renaming there has to be
    // followed here.
    InsertColumnsAfter(k.columns, u"BMMC"_s, {Col(u"JZRQ"_s, u"D.JZRQ"_s, dwlb == 1 ? u"收款日期"_s : u"付款日期"_s)});
    InsertColumnsAfter(k.columns, u"JE"_s, {MoneyCol(u"WJSJE"_s, u"D.WJSJE"_s, u"未结算金额"_s)});
    return k;
}

}  // namespace kalmor
