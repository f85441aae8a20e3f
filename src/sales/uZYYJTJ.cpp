#include "sales/uZYYJTJ.h"

#include "core/db/DocTypes.h"
#include "ui/GridModel.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZYYJTJ *frmZYYJTJ = nullptr;

ui::ReportKind ZYYJTJKind()
{
    using namespace ui;
    ReportKind k;
    k.formName = u"frmZYYJTJ"_s;
    k.caption = u"职员业绩统计"_s;
    k.tag = 7113;
    k.djlb = DJLB::SalesReturn;  // what its 明细 shows
    k.type = ReportType::Summary;
    // The line filters and the audit state, whose item goes on to 明细. Only audited documents
    // count, so "未审" finds nothing here, while the return lines it opens show what it says.
    k.filters = LineFilters(1);
    k.filters.insert(k.filters.size() - 1, AuditFilter());
    // A line's share of what its document had settled: summed over the lines of a document it is
    // the settled amount, and a goods or warehouse filter takes the part of its lines. The store
    // writes 0 for no employee, other writers may leave it empty: both are "no employee".
    const QString settled = SignedBy(u"CASE WHEN COALESCE(D.JE,0)=0 THEN 0 ELSE 1.0*DL.JSHJ*D.YJSJE/D.JE END"_s,
                                     DJLB::SalesReturn);
    // The lines are totalled per category and employee first, in the order the index of the
    // headers by category and employee (IX_DJ_DJLB_JBRID_DJRQ) hands them over, so no line waits in a
    // sort; the few totals are then put together per employee.
    k.sql.text = u"SELECT {columns} FROM (SELECT NULLIF(T.JBRID,0) AS JBRID, SUM(T.XSJE) AS XSJE, "
                 "SUM(T.THJE) AS THJE, ROUND(SUM(T.YSJE),4) AS YSJE FROM (SELECT D.DJLB, D.JBRID, "
                 "SUM(CASE WHEN D.DJLB=%1 THEN DL.JSHJ ELSE 0 END) AS XSJE, "
                 "SUM(CASE WHEN D.DJLB=%2 THEN DL.JSHJ ELSE 0 END) AS THJE, SUM(%3) AS YSJE "
                 "FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH WHERE D.SH<>0 AND D.DJLB IN (%1,%2){filters} "
                 "GROUP BY D.DJLB, D.JBRID) T GROUP BY NULLIF(T.JBRID,0)) S LEFT JOIN ZY Z ON Z.ID=S.JBRID "
                 "ORDER BY CASE WHEN S.JBRID IS NULL THEN 0 ELSE 1 END, S.JBRID"_s.arg(DJLB::Sale)
                     .arg(DJLB::SalesReturn)
                     .arg(settled);
    k.keys = {u"S.JBRID AS JBRID"_s};
    k.columns = {Col(u"ZYBH"_s, u"Z.ZYBH"_s, u"经办人编号"_s).count(),
                 Col(u"ZYXM"_s, u"Z.ZYXM"_s, u"经办人"_s),
                 MoneyCol(u"XSJE"_s, u"S.XSJE"_s, u"销售金额"_s),
                 MoneyCol(u"THJE"_s, u"S.THJE"_s, u"退货金额"_s),
                 MoneyCol(u"JXSJE"_s, u"S.XSJE-S.THJE"_s, u"净销售额"_s),
                 MoneyCol(u"YSJE"_s, u"S.YSJE"_s, u"已收金额"_s),
                 MoneyCol(u"WSJE"_s, u"S.XSJE-S.THJE-S.YSJE"_s, u"未收金额"_s),
                 PriceCol(u"HKL"_s, u"ROUND(%1,2)"_s.arg(RatioOf(u"100*S.YSJE"_s, u"S.XSJE-S.THJE"_s)), u"回款率(%)"_s)};
    k.drill.detailClass = u"TfrmXTDMX"_s;
    k.drill.keyField = u"JBRID"_s;
    k.drill.keyArg = &ReportArgs::iJBRID;
    // The row of documents without an employee lists the returns without one.
    k.drill.detailArgs = [](ReportArgs &a, const GridModel *rows, int row) {
        if (row >= 0 && rows->value(row, u"JBRID"_s).isNull())
            a.iJBRID = -1;
    };
    k.drill.cells = {u"ZYBH"_s, u"ZYXM"_s};
    return k;
}

TfrmZYYJTJ::TfrmZYYJTJ(QWidget *owner) : ReportWindow(ZYYJTJKind(), owner)
{
    ui::TrackReference(this, frmZYYJTJ);
}

}  // namespace kalmor
