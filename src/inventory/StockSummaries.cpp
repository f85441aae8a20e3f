// The goods summaries of the stock categories: audited lines totalled per goods and unit, as
// stored, with 明细 opening the category's line detail for the goods of a row.
#include "inventory/StockReports.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace stock {

ReportKind GoodsTotalsKind(const QString &formName, const QString &caption, int tag, int djlb, const QString &where,
                           const Params &params, const QString &detailClass, const LineSums &sums)
{
    const bool adjusted = sums.adjusted;
    ReportKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    k.djlb = djlb;
    k.type = ReportType::Summary;
    k.dateOrder = DateOrder::WarnAndRun;
    // Totals first, names afterwards: the grouping stays on the two keys however many names the
    // layout shows. Only the price adjustment totals its amounts after: the rows grouped over a
    // whole history stay one sum narrower elsewhere.
    k.sql.text = u"SELECT {columns} FROM (SELECT DL.HPID AS HPID, DL.DWID AS DWID, SUM(%1) AS SL, "
                 "SUM(%2) AS JE, SUM(%3) AS FSL"_s.arg(sums.sl, sums.je, sums.fsl)
                 + (adjusted ? u", SUM(DL.ZHJE) AS ZHJE"_s : QString())
                 + u" FROM "_s + sums.from + u" WHERE "_s + where + u"{filters} GROUP BY DL.HPID, DL.DWID) S "
                   "LEFT JOIN HP H ON H.ID=S.HPID LEFT JOIN HPFL F ON F.ID=H.FLID LEFT JOIN DW U ON U.ID=S.DWID "
                   "LEFT JOIN DW FU ON FU.ID=H.FDWID ORDER BY S.HPID, S.DWID"_s;
    k.sql.params = params;
    k.keys = {u"S.HPID AS HPID"_s, u"S.DWID AS DWID"_s};
    // The goods line's columns, totalled: the names are read from the same joins.
    k.columns = StockLineColumns(QString(), QString());
    RemoveColumns(k.columns, {u"DJRQ"_s, u"DJBH"_s, u"WLDWBH"_s, u"WLDWMC"_s, u"CKBH"_s, u"CKMC"_s, u"BZ"_s});
    ColumnOf(k.columns, u"HPBH"_s)->count();
    ColumnOf(k.columns, u"SL"_s)->sql = u"S.SL"_s;
    ColumnOf(k.columns, u"DJ"_s)->sql = RatioOf(u"S.JE"_s, u"S.SL"_s);
    ColumnOf(k.columns, u"JE"_s)->sql = u"S.JE"_s;
    ColumnOf(k.columns, u"FSL"_s)->sql = u"S.FSL"_s;
    if (adjusted) {
        ColumnOf(k.columns, u"SL"_s)->grid.caption = u"调价数量"_s;
        ColumnOf(k.columns, u"DJ"_s)->grid.caption = u"调价前单价"_s;
        ColumnOf(k.columns, u"JE"_s)->grid.caption = u"调价前金额"_s;
        RemoveColumns(k.columns, {u"FDWMC"_s, u"FSL"_s});
        ReportColumn after = MoneyCol(u"ZHJE"_s, u"S.ZHJE"_s, u"调价后金额"_s);
        ReportColumn diff = MoneyCol(u"CEJE"_s, u"S.ZHJE-S.JE"_s, u"调价差额"_s);
        after.grid.footer = diff.grid.footer = FooterKind::None;
        k.columns << PriceCol(u"ZHDJ"_s, RatioOf(u"S.ZHJE"_s, u"S.SL"_s), u"调价后单价"_s) << after << diff;
    }
    k.drill.detailClass = detailClass;
    k.drill.keyField = u"HPID"_s;
    k.drill.keyArg = &ReportArgs::iHPID;
    k.drill.cells = {u"HPBH"_s, u"HPMC"_s};
    return k;
}

}  // namespace stock

namespace {

struct SummaryDef {
    QString cls, caption;
    int tag, djlb;
    QString detail;
};

const QList<SummaryDef> &summaries()
{
    static const QList<SummaryDef> defs{
        {u"TfrmHPQTRKDHZ"_s, u"货品其他入库汇总表"_s, 7301, DJLB::OtherIn, u"TfrmQTRKDMX"_s},
        {u"TfrmHPQTCKDHZ"_s, u"货品其他出库汇总表"_s, 7303, DJLB::OtherOut, u"TfrmQTCKDMX"_s},
        {u"TfrmHPDBDHZ"_s, u"货品调拨汇总表"_s, 7305, DJLB::Transfer, u"TfrmDBDMX"_s},
        {u"TfrmHPTJDHZ"_s, u"货品调价汇总表"_s, 7307, DJLB::PriceAdjust, u"TfrmTJDMX"_s},
        {u"TfrmHPZZCFDHZ"_s, u"货品组装拆分汇总表"_s, 7309, DJLB::Assembly, u"TfrmZZCFDMX"_s},
        {u"TfrmHPBSDHZ"_s, u"货品报损汇总表"_s, 7311, DJLB::Loss, u"TfrmBSDMX"_s},
        {u"TfrmHPBYDHZ"_s, u"货品报溢汇总表"_s, 7313, DJLB::Surplus, u"TfrmBYDMX"_s},
    };
    return defs;
}

ReportKind makeSummary(const SummaryDef &d)
{
    ReportKind k = stock::GoodsTotalsKind(u"frm"_s + d.cls.mid(4), d.caption, d.tag, d.djlb, u"D.SH<>0 AND D.DJLB=?"_s,
                                          {d.djlb}, d.detail, {.adjusted = d.djlb == DJLB::PriceAdjust});
    // The panel of the summary: the line detail's boxes, the warehouse after the partner.
    const ReportKind detail = StockDetailKind(d.detail);
    for (const ReportFilter &f : detail.filters) {
        ReportFilter g = f;
        if (g.box == FilterBox::Warehouse)
            g.picker = true;
        if (g.box == FilterBox::Employee || g.box == FilterBox::Department)
            g.label.clear();
        k.filters << g;
    }
    if (d.djlb == DJLB::OtherIn || d.djlb == DJLB::OtherOut) {
        const auto at = [&k](FilterBox box) {
            for (qsizetype i = 0; i < k.filters.size(); ++i)
                if (k.filters.at(i).box == box)
                    return i;
            return qsizetype(-1);
        };
        k.filters.move(at(FilterBox::Warehouse), at(FilterBox::Partner) + 1);
    }
    if (d.djlb == DJLB::Assembly) {
        // 规格 and 型号 next to the name; the amount total as a whole number.
        QList<ReportColumn> &cols = k.columns;
        ReportColumn gg = *stock::ColumnOf(cols, u"GG"_s), xh = *stock::ColumnOf(cols, u"XH"_s);
        gg.grid.visible = xh.grid.visible = true;
        stock::RemoveColumns(cols, {u"GG"_s, u"XH"_s});
        InsertColumnsAfter(cols, u"HPMC"_s, {gg, xh});
        stock::ColumnOf(cols, u"DWMC_FZ1"_s)->grid.caption = u"辅助1单位"_s;
        stock::ColumnOf(cols, u"DWMC_FZ2"_s)->grid.caption = u"辅助2单位"_s;
        stock::ColumnOf(cols, u"DWGX_FZ1"_s)->grid.caption = u"辅助1单位关系"_s;
        stock::ColumnOf(cols, u"DWGX_FZ2"_s)->grid.caption = u"辅助2单位关系"_s;
        stock::ColumnOf(cols, u"JE"_s)->grid.footerFormat = u"0"_s;
    } else {
        stock::ColumnOf(k.columns, u"DWMC_FZ1"_s)->grid.caption = u"辅助1单位"_s;
        stock::ColumnOf(k.columns, u"DWMC_FZ2"_s)->grid.caption = u"辅助2单位"_s;
    }
    return k;
}

}  // namespace

QStringList StockSummaryClasses()
{
    QStringList out;
    for (const SummaryDef &d : summaries())
        out << d.cls;
    return out;
}

ReportKind StockSummaryKind(const QString &className)
{
    for (const SummaryDef &d : summaries())
        if (d.cls == className)
            return makeSummary(d);
    return {};
}

}  // namespace kalmor
