// The stock line details: the lines of the audited documents of one stock category, quantities
// and amounts as stored; 查看单据 opens the document of a line.
#include "inventory/StockReports.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace stock {

// Takes the trade line columns and drops the fields below, so that the stock details and the
// ledger start from one column set. The caller supplies the captions of the two partner columns.
QList<ReportColumn> StockLineColumns(const QString &partnerCode, const QString &partnerName)
{
    QList<ReportColumn> cols = TradeLineColumns(0, {partnerCode, partnerName, QString()});
    RemoveColumns(cols, {u"ZK"_s, u"ZHDJ"_s, u"ZHJE"_s, u"SHL"_s, u"HSDJ"_s, u"SHE"_s, u"JSHJ"_s, u"JHRQ"_s, u"SHSL"_s});
    return cols;
}

}  // namespace stock

namespace {

enum class Shape {
    Partner,        // the partner columns and box
    NoPartner,      // neither
    Transfer,       // issuing and receiving warehouse
    Assembly,       // one line kind at a time
    PriceAdjust,    // the price before and after, no amounts
};

struct DetailDef {
    QString cls, caption;
    int tag, djlb;
    Shape shape;
    // Handed to WarehouseFilter as its last argument; four of the seven reports turn it off.
    bool warehousePicker = true;
};

// Built on the first call and kept for the life of the program, so references to its entries stay
// valid.
const QList<DetailDef> &details()
{
    static const QList<DetailDef> defs{
        {u"TfrmQTRKDMX"_s, u"其他入库明细表"_s, 7302, DJLB::OtherIn, Shape::Partner, false},
        {u"TfrmQTCKDMX"_s, u"其他出库单明细"_s, 7304, DJLB::OtherOut, Shape::Partner, false},
        {u"TfrmDBDMX"_s, u"调拨明细表"_s, 7306, DJLB::Transfer, Shape::Transfer},
        {u"TfrmTJDMX"_s, u"调价明细表"_s, 7308, DJLB::PriceAdjust, Shape::PriceAdjust, false},
        {u"TfrmZZCFDMX"_s, u"组装拆分单明细"_s, 7310, DJLB::Assembly, Shape::Assembly, false},
        {u"TfrmBSDMX"_s, u"报损单明细"_s, 7312, DJLB::Loss, Shape::NoPartner},
        {u"TfrmBYDMX"_s, u"报溢单明细"_s, 7314, DJLB::Surplus, Shape::NoPartner},
    };
    return defs;
}

// Sets up what the seven reports share, then lets the shape remove, add or recaption columns and
// filters.
ReportKind makeDetail(const DetailDef &d)
{
    ReportKind k;
    // Drops the leading "Tfrm", so TfrmDBDMX gives frmDBDMX.
    k.formName = u"frm"_s + d.cls.mid(4);
    k.caption = d.caption;
    k.tag = d.tag;
    k.djlb = d.djlb;
    k.type = ReportType::Detail;
    k.dateOrder = DateOrder::WarnAndRun;
    k.sql.from = kLinesFrom;
    // The placeholder is filled from headerParams on the next line; the two have to agree in
    // number and order.
    k.sql.headers = u"D.SH<>0 AND D.DJLB=?"_s;
    k.sql.headerParams = {d.djlb};
    k.sql.orderBy = u"D.ID, DL.ID"_s;
    k.keys = LineKeys();
    k.drill.idField = u"DJID"_s;
    k.drill.categories = {d.djlb};
    k.drill.cells = {u"DJBH"_s};

    k.columns = stock::StockLineColumns(u"往来单位编号"_s, u"往来单位名称"_s);
    QList<ReportColumn> &cols = k.columns;
    // ColumnOf returns null for a field that is not there, so DWMC must stay among the columns
    // StockLineColumns leaves.
    stock::ColumnOf(cols, u"DWMC"_s)->grid.caption = u"单位名称"_s;
    if (d.shape != Shape::Partner)
        stock::RemoveColumns(cols, {u"WLDWBH"_s, u"WLDWMC"_s});

    k.filters = {DateRangeFilter()};
    if (d.shape == Shape::Partner)
        k.filters << PartnerFilter(0);
    k.filters << EmployeeFilter() << DepartmentFilter() << GoodsFilter();
    if (d.shape == Shape::Assembly) {
        // At this point the list holds date range, employee, department and goods. Its size is 4,
        // so these are index 1, the employee, and index 2, the department. Appending another
        // filter before this step would shift both.
        k.filters[k.filters.size() - 3].label = u"经  办 人"_s;
        k.filters[k.filters.size() - 2].label = u"部    门"_s;
    }
    k.filters << WarehouseFilter(u"DL.CKID"_s, d.shape == Shape::Transfer ? u"发货仓库"_s : QString(), d.warehousePicker);
    if (d.shape == Shape::Transfer)
        k.filters << Warehouse2Filter(u"DL.CKID2"_s);
    k.filters << NumberFilter();
    if (d.shape == Shape::Assembly)
        k.filters << ChoiceFilter(u"cbbDJLB"_s, u"单据类别"_s,
                                  {{u"出库"_s, u"DL.DJLB=?"_s, DJLB::AssemblyOut}, {u"入库"_s, u"DL.DJLB=?"_s, DJLB::AssemblyIn}},
                                  &ReportArgs::iDJLBL, 0);

    if (d.shape == Shape::Transfer) {
        // The receiving warehouse columns inserted below read from C2, so the query fails without
        // this join.
        k.sql.from += u" LEFT JOIN CK C2 ON C2.ID=DL.CKID2"_s;
        stock::ColumnOf(cols, u"CKBH"_s)->grid.caption = u"发货仓库编号"_s;
        stock::ColumnOf(cols, u"CKMC"_s)->grid.caption = u"发货仓库名称"_s;
        InsertColumnsAfter(cols, u"CKMC"_s,
                           {Col(u"CKBH2"_s, u"C2.CKBH"_s, u"收货仓库编号"_s).hidden(),
                            Col(u"CKMC2"_s, u"C2.CKMC"_s, u"收货仓库名称"_s, 110)});
    }
    if (d.shape == Shape::PriceAdjust) {
        stock::ColumnOf(cols, u"DJ"_s)->grid.caption = u"原单价"_s;
        // StockLineColumns took ZHDJ out; here it returns with its own caption as the new price,
        // directly after the old one.
        InsertColumnsAfter(cols, u"DJ"_s, {PriceCol(u"ZHDJ"_s, u"DL.ZHDJ"_s, u"新单价"_s)});
        stock::RemoveColumns(cols, {u"JE"_s, u"FDWMC"_s, u"FSL"_s});
    }
    return k;
}

}  // namespace

QStringList StockDetailClasses()
{
    QStringList out;
    for (const DetailDef &d : details())
        out << d.cls;
    return out;
}

// Finds the definition by exact, case-sensitive name and builds a new description on each call. An
// unknown name gives a default-constructed ReportKind, not an error.
ReportKind StockDetailKind(const QString &className)
{
    for (const DetailDef &d : details())
        if (d.cls == className)
            return makeDetail(d);
    return {};
}

}  // namespace kalmor
