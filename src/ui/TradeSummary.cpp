/*
 * Turns a TradeSummary description into a ReportKind: its SQL, key fields, columns and drill-down.
 * An inner statement, aliased S, sums the lines per group, and an outer one joins the names to
 * those sums. The columns refer to S and to the joined aliases H, F, U, FU or W, so an alias
 * renamed in the statement must be renamed in the column lists too. The placeholders {columns} and
 * {filters} stay in the text built here.
 */
#include "ui/TradeSummary.h"

#include "ui/GridModel.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// The line columns a summary totals, under their own names in S.
QStringList sums(const TradeSummary &s)
{
    // These names become the aliases inside S, and figureColumns refers to them as S.SL, S.JE and
    // so on. A field dropped here breaks each column that uses it.
    QStringList fields{u"SL"_s, u"JE"_s, u"ZHJE"_s, u"SHE"_s, u"JSHJ"_s, u"FSL"_s};
    // Only the sum is added here. No column of this report shows S.CBJE, so a caller that sets the
    // flag has to add its own.
    if (s.cost)
        fields << u"CBJE"_s;
    QStringList out;
    // The two-argument arg() fills both places in one pass, so a percent sign inside the LineValue
    // expression is not taken for a place marker.
    for (const QString &f : fields)
        out << u"SUM(%1) AS %2"_s.arg(LineValue(u"DL."_s + f, s.returnCategory), f);
    return out;
}

// The amounts and averages every summary shows, after its names.
QList<ReportColumn> figureColumns(bool quantitiesShown)
{
    ReportColumn sl = QtyCol(u"SL"_s, u"S.SL"_s, u"数量"_s);
    ReportColumn dj = AverageCol(u"DJ"_s, u"S.JE"_s, u"S.SL"_s, u"单价"_s);
    // Hidden columns stay in the list, so both groupings offer the same figures in the same order.
    if (!quantitiesShown) {
        sl.hidden();
        dj.hidden();
    }
    // Ratios are taken from the sums, not averaged over lines: with S.SHE = 13 and S.JSHJ = 113
    // the SHL column is 100*13/(113-13) = 13.
    return {sl,
            dj,
            MoneyCol(u"JE"_s, u"S.JE"_s, u"金额"_s),
            AverageCol(u"ZK"_s, u"S.ZHJE"_s, u"S.JE"_s, u"折扣"_s).hidden(),
            AverageCol(u"ZHDJ"_s, u"S.ZHJE"_s, u"S.SL"_s, u"折后单价"_s).hidden(),
            MoneyCol(u"ZHJE"_s, u"S.ZHJE"_s, u"折后金额"_s).hidden(),
            AverageCol(u"SHL"_s, u"100*S.SHE"_s, u"S.JSHJ-S.SHE"_s, u"税率"_s).hidden(),
            AverageCol(u"HSDJ"_s, u"S.JSHJ"_s, u"S.SL"_s, u"含税单价"_s).hidden(),
            MoneyCol(u"SHE"_s, u"S.SHE"_s, u"税额"_s).hidden(),
            MoneyCol(u"JSHJ"_s, u"S.JSHJ"_s, u"价税合计"_s).hidden()};
}

QList<ReportColumn> goodsColumns()
{
    QList<ReportColumn> c{Col(u"HPBH"_s, u"H.HPBH"_s, u"货品编号"_s).count(),
                          Col(u"HPMC"_s, u"H.HPMC"_s, u"货品名称"_s, 140),
                          Col(u"JC"_s, u"H.JC"_s, u"简称"_s).hidden(),
                          Col(u"ZJM"_s, u"H.ZJM"_s, u"助记码"_s).hidden(),
                          Col(u"FLMC"_s, u"F.FLMC"_s, u"货品分类"_s).hidden(),
                          Col(u"GG"_s, u"H.GG"_s, u"规格"_s).hidden(),
                          Col(u"XH"_s, u"H.XH"_s, u"型号"_s).hidden(),
                          Col(u"CD"_s, u"H.CD"_s, u"产地"_s).hidden(),
                          CalcCol(u"TM"_s, u"条码"_s, 110).hidden(),
                          Col(u"DWMC"_s, u"U.DWMC"_s, u"单位"_s, 60),
                          CalcCol(u"DWMC_JB"_s, u"基本单位"_s).hidden(),
                          CalcCol(u"DWMC_FZ1"_s, u"辅助单位1"_s).hidden(),
                          CalcCol(u"DWGX_FZ1"_s, u"辅助单位1单位关系"_s, 120).format(u"0.####"_s).hidden(),
                          CalcCol(u"DWMC_FZ2"_s, u"辅助单位2"_s).hidden(),
                          CalcCol(u"DWGX_FZ2"_s, u"辅助单位2单位关系"_s, 120).format(u"0.####"_s).hidden(),
                          CalcCol(u"FZSL"_s, u"辅助数量"_s, 110).hidden()};
    c << figureColumns(true);
    c << Col(u"FDWMC"_s, u"FU.DWMC"_s, u"副单位"_s, 60).hidden()
      << QtyCol(u"FSL"_s, u"S.FSL"_s, u"副单位数量"_s).hidden();
    return c;
}

}  // namespace

ReportColumn AverageCol(const QString &field, const QString &dividend, const QString &divisor, const QString &caption)
{
    // Rounding and format go together: 10/3 is held and shown as 3.333333, while 2.5 shows without
    // trailing zeros.
    return PriceCol(field, u"ROUND(%1,6)"_s.arg(RatioOf(dividend, divisor)), caption).format(u"0.######"_s);
}

ReportKind TradeSummaryKind(const TradeSummary &s)
{
    ReportKind k;
    k.formName = s.formName;
    k.caption = s.caption;
    k.tag = s.tag;
    k.djlb = s.categories.value(0);
    k.type = ReportType::Summary;
    k.filters = LineFilters(s.partnerKind);
    QStringList marks;
    // One mark and one parameter per category, in the same order: {2, 3} gives "?,?" with the
    // values 2 and 3. These marks stand before {filters} in the statement, so their values must
    // come first in the parameters.
    for (const int c : s.categories) {
        marks << u"?"_s;
        k.sql.params << c;
    }
    const bool byGoods = s.group == SummaryGroup::GoodsUnit;
    // Both groupings give S a DWID, but with different meanings: the unit of the line (DL) for
    // goods, the partner of the header (D) otherwise. That is why the outer statement joins DW in
    // one case and WLDW in the other.
    const QString group = byGoods ? u"DL.HPID, DL.DWID"_s : u"D.DWID"_s;
    const QString totals = u"SELECT %1, %2 FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH WHERE D.SH<>0 AND D.DJLB IN (%3)"
                           "{filters} GROUP BY %4"_s
                               .arg(byGoods ? u"DL.HPID AS HPID, DL.DWID AS DWID"_s : u"D.DWID AS DWID"_s,
                                    sums(s).join(u", "_s), marks.join(u','), group);
    if (byGoods) {
        // The LEFT JOINs keep a group whose goods, category or unit row is missing, so its amounts
        // still appear, with empty names.
        k.sql.text = u"SELECT {columns} FROM (%1) S LEFT JOIN HP H ON H.ID=S.HPID LEFT JOIN HPFL F ON F.ID=H.FLID "
                     "LEFT JOIN DW U ON U.ID=S.DWID LEFT JOIN DW FU ON FU.ID=H.FDWID ORDER BY S.HPID, S.DWID"_s.arg(totals);
        // No displayed column carries these IDs. The drill-down reads HPID and DWID from the rows
        // by these aliases, so both keys have to be selected.
        k.keys = {u"S.HPID AS HPID"_s, u"S.DWID AS DWID"_s};
        k.columns = goodsColumns();
        k.drill.keyField = u"HPID"_s;
        k.drill.keyArg = &ReportArgs::iHPID;
        // The row is one unit of the goods: its detail lists the lines of that unit alone, so it
        // adds up to the row.
        k.drill.detailArgs = [](ReportArgs &a, const GridModel *rows, int row) {
            a.iDWIDL = row < 0 ? 0 : rows->value(row, u"DWID"_s).toInt();
        };
        k.drill.cells = {u"HPBH"_s, u"HPMC"_s};
    } else {
        k.sql.text = u"SELECT {columns} FROM (%1) S LEFT JOIN WLDW W ON W.ID=S.DWID ORDER BY S.DWID"_s.arg(totals);
        // The partner's ID reaches the rows only through this key, which keyField below names.
        k.keys = {u"S.DWID AS DWID"_s};
        // Quantities of different goods and units do not add up to a figure of any meaning:
        // the quantity and its prices are there for the user to show, as the amounts after
        // discount and with tax are.
        k.columns = {Col(u"WLDWBH"_s, u"W.DWBH"_s, s.partnerCode).count(),
                     Col(u"WLDWMC"_s, u"W.DWMC"_s, s.partnerName, 180)};
        k.columns << figureColumns(false);
        k.columns << QtyCol(u"FSL"_s, u"S.FSL"_s, u"副单位数量"_s).hidden();
        k.drill.keyField = u"DWID"_s;
        k.drill.keyArg = &ReportArgs::iDWID;
        k.drill.cells = {u"WLDWBH"_s, u"WLDWMC"_s};
    }
    k.drill.detailClass = s.detailClass;
    return k;
}

}  // namespace kalmor::ui
