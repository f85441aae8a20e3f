/*
 * Assembles complete report descriptions for document lists and for line details from shared
 * filters, keys and columns. DocumentListKind works on headers, while TradeLineKind combines
 * LineFilters, LineKeys and TradeLineColumns over document lines. Column expressions and filters
 * refer to table aliases such as D, DL, W and H, so they must agree with the FROM text used beside
 * them. The descriptions are returned by value, and a report can still adjust one, for instance
 * with InsertColumnsAfter.
 */
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

// The list order is the order of the conditions in the statement. The warehouse is tested on the
// header (D.CKID), whereas line details test the one on the line.
QList<ReportFilter> ListFilters(int partnerKind)
{
    return {DateRangeFilter(), PartnerFilter(partnerKind), EmployeeFilter(), DepartmentFilter(),
            WarehouseFilter(u"D.CKID"_s), NumberFilter(), AuditFilter()};
}

// UnitFilter adds no visible box; it narrows the rows to the unit handed over by a summary row, as
// long as the goods box still holds that row's goods.
QList<ReportFilter> LineFilters(int partnerKind)
{
    return {DateRangeFilter(), PartnerFilter(partnerKind), EmployeeFilter(), DepartmentFilter(),
            GoodsFilter(), WarehouseFilter(u"DL.CKID"_s), NumberFilter(), UnitFilter()};
}

ReportKind DocumentListKind(const QString &formName, const QString &caption, int tag, int djlb, int partnerKind)
{
    ReportKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    k.djlb = djlb;
    k.type = ReportType::List;
    k.filters = ListFilters(partnerKind);
    k.sql.from = kHeadersFrom;
    // Audit state is not restricted here, so unaudited documents are listed too and the audit box
    // can ask for either state.
    k.sql.headers = u"D.DJLB=?"_s;
    k.sql.headerParams = {djlb};
    k.sql.orderBy = u"D.ID"_s;
    // No grid column carries the header ID, so it is read as a key; its alias must match
    // drill.idField below.
    k.keys = {u"D.ID AS ID"_s};
    k.columns = {Col(u"DJRQ"_s, u"D.DJRQ"_s, u"单据日期"_s).count(),
                 Col(u"DJBH"_s, u"D.DJBH"_s, u"单据编号"_s, 140),
                 Col(u"DWBH"_s, u"W.DWBH"_s, u"单位编号"_s).hidden(),
                 Col(u"DWMC"_s, u"W.DWMC"_s, u"单位名称"_s, 160),
                 Col(u"ZYBH"_s, u"Z.ZYBH"_s, u"经办人编号"_s).hidden(),
                 Col(u"ZYXM"_s, u"Z.ZYXM"_s, u"经办人"_s),
                 Col(u"BMBH"_s, u"B.BMBH"_s, u"部门编号"_s).hidden(),
                 Col(u"BMMC"_s, u"B.BMMC"_s, u"部门"_s),
                 Col(u"CKBH"_s, u"C.CKBH"_s, u"仓库编号"_s).hidden(),
                 Col(u"CKMC"_s, u"C.CKMC"_s, u"仓库"_s),
                 MoneyCol(u"JE"_s, u"D.JE"_s, u"金额"_s),
                 Col(u"BZ"_s, u"D.BZ"_s, u"备注"_s, 160),
                 CheckCol(u"SH"_s, u"D.SH"_s, u"审核状态"_s)};
    k.drill.idField = u"ID"_s;
    k.drill.categories = {djlb};
    k.drill.cells = {u"DJBH"_s};
    return k;
}

// A returnCategory of 0 means the report has no returns and the column is read unchanged.
// Otherwise SignedBy makes the return lines negative: with category 3, a returned quantity of 5
// counts as -5.
QString LineValue(const QString &column, int returnCategory)
{
    return returnCategory ? SignedBy(column, returnCategory) : column;
}

// A missing amount counts as 0, so 100 with a NULL cost gives 100 instead of NULL. Both %1 marks
// take the same alias, and the outer parentheses keep the difference whole inside a larger
// expression.
QString SaleMargin(const QString &from)
{
    return u"(COALESCE(%1.ZHJE,0)-COALESCE(%1.CBJE,0))"_s.arg(from);
}

// Partner fields are named WLDWBH and WLDWMC here because DWMC is the name of the line's unit,
// unlike in DocumentListKind, where DWMC is the partner's name.
QList<ReportColumn> TradeLineColumns(int returnCategory, const TradeLineCaptions &captions)
{
    // Applied to quantities and amounts so that footers come out net: 10 bought and 3 returned sum
    // to 7. Prices, rates and SHSL are read without it.
    const auto v = [returnCategory](const QString &column) { return LineValue(column, returnCategory); };
    return {Col(u"DJRQ"_s, u"D.DJRQ"_s, u"单据日期"_s).count(),
            Col(u"DJBH"_s, u"D.DJBH"_s, u"单据编号"_s, 140),
            Col(u"WLDWBH"_s, u"W.DWBH"_s, captions.partnerCode),
            Col(u"WLDWMC"_s, u"W.DWMC"_s, captions.partnerName, 160),
            Col(u"HPBH"_s, u"H.HPBH"_s, u"货品编号"_s),
            Col(u"HPMC"_s, u"H.HPMC"_s, u"货品名称"_s, 140),
            Col(u"JC"_s, u"H.JC"_s, u"简称"_s).hidden(),
            Col(u"ZJM"_s, u"H.ZJM"_s, u"助记码"_s).hidden(),
            Col(u"FLMC"_s, u"F.FLMC"_s, u"货品分类"_s).hidden(),
            Col(u"GG"_s, u"H.GG"_s, u"规格"_s).hidden(),
            Col(u"XH"_s, u"H.XH"_s, u"型号"_s).hidden(),
            Col(u"CD"_s, u"H.CD"_s, u"产地"_s).hidden(),
            CalcCol(u"TM"_s, u"条码"_s, 110).hidden(),
            Col(u"CKBH"_s, u"C.CKBH"_s, u"仓库编号"_s).hidden(),
            Col(u"CKMC"_s, u"C.CKMC"_s, u"仓库名称"_s),
            Col(u"DWMC"_s, u"U.DWMC"_s, u"单位"_s, 60),
            CalcCol(u"DWMC_JB"_s, u"基本单位"_s).hidden(),
            CalcCol(u"DWMC_FZ1"_s, u"辅助单位1"_s).hidden(),
            CalcCol(u"DWGX_FZ1"_s, u"辅助单位1单位关系"_s, 120).format(u"0.####"_s).hidden(),
            CalcCol(u"DWMC_FZ2"_s, u"辅助单位2"_s).hidden(),
            CalcCol(u"DWGX_FZ2"_s, u"辅助单位2单位关系"_s, 120).format(u"0.####"_s).hidden(),
            CalcCol(u"FZSL"_s, u"辅助数量"_s, 110).hidden(),
            QtyCol(u"SL"_s, v(u"DL.SL"_s), u"数量"_s),
            PriceCol(u"DJ"_s, u"DL.DJ"_s, u"单价"_s),
            MoneyCol(u"JE"_s, v(u"DL.JE"_s), u"金额"_s),
            PriceCol(u"ZK"_s, u"DL.ZK"_s, u"折扣"_s, 60).hidden(),
            PriceCol(u"ZHDJ"_s, u"DL.ZHDJ"_s, u"折后单价"_s).hidden(),
            MoneyCol(u"ZHJE"_s, v(u"DL.ZHJE"_s), u"折后金额"_s).hidden(),
            PriceCol(u"SHL"_s, u"DL.SHL"_s, u"税率"_s, 60).hidden(),
            PriceCol(u"HSDJ"_s, u"DL.HSDJ"_s, u"含税单价"_s).hidden(),
            MoneyCol(u"SHE"_s, v(u"DL.SHE"_s), u"税额"_s).hidden(),
            MoneyCol(u"JSHJ"_s, v(u"DL.JSHJ"_s), u"价税合计"_s).hidden(),
            Col(u"JHRQ"_s, u"DL.JHRQ"_s, u"交货日期"_s).hidden(),
            QtyCol(u"SHSL"_s, u"DL.SHSL"_s, captions.executed).hidden(),
            Col(u"FDWMC"_s, u"FU.DWMC"_s, u"副单位"_s, 60).hidden(),
            QtyCol(u"FSL"_s, v(u"DL.FSL"_s), u"副单位数量"_s).hidden(),
            Col(u"BZ"_s, u"DL.BZ"_s, u"备注"_s, 160)};
}

ReportKind TradeLineKind(const QString &formName, const QString &caption, int tag, const QList<int> &categories,
                         int returnCategory, int partnerKind, const TradeLineCaptions &captions)
{
    ReportKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    // The first category stands for the whole report, so the order of the list matters.
    k.djlb = categories.value(0);
    k.type = ReportType::Detail;
    k.filters = LineFilters(partnerKind);
    k.sql.from = kLinesFrom;
    // One mark and one bound value per category, added in step: {2, 3} gives "IN (?,?)" with 2 and
    // 3 in headerParams.
    QStringList marks;
    for (const int c : categories) {
        marks << u"?"_s;
        k.sql.headerParams << c;
    }
    // Headers in ID order and the lines of each in theirs (the lines' index is by document and
    // ID): years of lines come out in the wanted order without a sort.
    k.sql.headers = u"D.SH<>0 AND D.DJLB IN (%1)"_s.arg(marks.join(u','));
    k.sql.orderBy = u"D.ID, DL.ID"_s;
    k.keys = LineKeys();
    k.columns = TradeLineColumns(returnCategory, captions);
    k.drill.idField = u"DJID"_s;
    // Every category that is read can also be opened from its row.
    k.drill.categories = categories;
    k.drill.cells = {u"DJBH"_s};
    return k;
}

// The field is matched without regard to case; if it occurs twice the last one counts, and if it
// is absent the columns go to the end.
void InsertColumnsAfter(QList<ReportColumn> &columns, const QString &field, const QList<ReportColumn> &more)
{
    qsizetype at = columns.size();
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).grid.field.compare(field, Qt::CaseInsensitive) == 0)
            at = i + 1;
    // Advancing the position keeps the given order: X and Y inserted after B in A, B, C give A, B,
    // X, Y, C.
    for (const ReportColumn &c : more)
        columns.insert(at++, c);
}

// DJID is what the drill-down opens the document by; HPID and DWID are needed by the computed unit
// columns, even when the layout hides the goods and unit columns.
QStringList LineKeys() { return {u"D.ID AS DJID"_s, u"DL.HPID AS HPID"_s, u"DL.DWID AS DWID"_s}; }

}  // namespace kalmor::ui
