// The nine stock document lists: the headers of one category, audited or not, in the order they
// were made, opening the document of a row.
#include "inventory/StockReports.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace stock {

void RemoveColumns(QList<ReportColumn> &columns, const QStringList &fields)
{
    columns.removeIf([&fields](const ReportColumn &c) { return fields.contains(c.grid.field, Qt::CaseInsensitive); });
}

ReportColumn *ColumnOf(QList<ReportColumn> &columns, const QString &field)
{
    for (ReportColumn &c : columns)
        if (c.grid.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}  // namespace stock

namespace {

// How a list differs from the stock-in list (partner, employee, department, one warehouse).
enum class Shape {
    Partner,       // select list A: the partner columns and box
    NoPartnerBox,  // A without the box (price adjustments: the column stays, empty)
    Supplier,      // A with a supplier box (opening stock)
    TwoWarehouses, // B: issuing and receiving warehouse
    NoPartner,     // C: no partner at all
    Count,         // D: the counter and the warehouse only
};

struct ListDef {
    QString cls, caption;
    int tag, djlb;
    Shape shape;
    QString warehouseLabel;  // the header warehouse's label, empty: "仓        库"
    bool amount = true;
    bool codesShown = false;
    bool singleClick = false;
};

const QList<ListDef> &lists()
{
    static const QList<ListDef> defs{
        {u"TfrmQTRKDCX"_s, u"其他入库单查询"_s, 3201, DJLB::OtherIn, Shape::Partner, {}},
        {u"TfrmQTCKDCX"_s, u"其他出库单查询"_s, 3202, DJLB::OtherOut, Shape::Partner, {}},
        {u"TfrmDBDCX"_s, u"调拨单查询"_s, 3203, DJLB::Transfer, Shape::TwoWarehouses, u"发货仓库"_s},
        {u"TfrmTJDCX"_s, u"调价单查询"_s, 3204, DJLB::PriceAdjust, Shape::NoPartnerBox, {}},
        {u"TfrmZZCFDCX"_s, u"组装拆分单查询"_s, 3205, DJLB::Assembly, Shape::TwoWarehouses, u"发货仓库"_s, false},
        {u"TfrmBSDCX"_s, u"报损单查询"_s, 3206, DJLB::Loss, Shape::NoPartner, u"发货仓库"_s, true, true},
        {u"TfrmBYDCX"_s, u"报溢单查询"_s, 3207, DJLB::Surplus, Shape::NoPartner, u"收货仓库"_s},
        {u"TfrmKCPDCX"_s, u"库存盘点查询"_s, 3208, DJLB::StockCount, Shape::Count, {}, false, false, true},
        {u"TfrmQCKCDCX"_s, u"期初库存单查询"_s, 5201, DJLB::OpeningStock, Shape::Supplier, {}, true, false, true},
    };
    return defs;
}

ReportKind makeList(const ListDef &d)
{
    ReportKind k = DocumentListKind(u"frm"_s + d.cls.mid(4), d.caption, d.tag, d.djlb,
                                    d.shape == Shape::Supplier ? 2 : 0);
    // Begin after end: the message, and the list runs as asked (it finds nothing).
    k.dateOrder = DateOrder::WarnAndRun;
    k.drill.singleClick = d.singleClick;
    QList<ReportFilter> filters;
    for (const ReportFilter &f : std::as_const(k.filters)) {
        if (f.box == FilterBox::Partner && d.shape != Shape::Partner && d.shape != Shape::Supplier)
            continue;
        if (f.box == FilterBox::Department && d.shape == Shape::Count)
            continue;
        ReportFilter g = f;
        if (g.box == FilterBox::Employee && d.shape == Shape::Count)
            g.label = u"盘  点  人"_s;
        if (g.box == FilterBox::Warehouse && !d.warehouseLabel.isEmpty())
            g.label = d.warehouseLabel;
        filters << g;
        if (g.box == FilterBox::Warehouse && d.shape == Shape::TwoWarehouses)
            filters << Warehouse2Filter(u"D.CKID2"_s);
    }
    k.filters = filters;

    QList<ReportColumn> &cols = k.columns;
    if (d.shape == Shape::TwoWarehouses || d.shape == Shape::NoPartner || d.shape == Shape::Count)
        stock::RemoveColumns(cols, {u"DWBH"_s, u"DWMC"_s});
    if (d.shape == Shape::Count) {
        stock::RemoveColumns(cols, {u"BMBH"_s, u"BMMC"_s});
        stock::ColumnOf(cols, u"ZYBH"_s)->grid.caption = u"盘点人编号"_s;
        stock::ColumnOf(cols, u"ZYXM"_s)->grid.caption = u"盘点人"_s;
    }
    if (!d.amount)
        stock::RemoveColumns(cols, {u"JE"_s});
    // Loss and surplus reports keep no total of their own: the amount is their lines'.
    if (d.djlb == DJLB::Loss || d.djlb == DJLB::Surplus)
        stock::ColumnOf(cols, u"JE"_s)->sql = u"(SELECT COALESCE(SUM(L.JE),0) FROM DJL L WHERE L.ZDBH=D.ZDBH)"_s;
    if (d.codesShown)
        for (const QString &f : {u"ZYBH"_s, u"BMBH"_s, u"CKBH"_s})
            stock::ColumnOf(cols, f)->grid.visible = true;
    if (d.shape == Shape::TwoWarehouses) {
        k.sql.from += u" LEFT JOIN CK C2 ON C2.ID=D.CKID2"_s;
        if (d.djlb == DJLB::Transfer)
            stock::ColumnOf(cols, u"BMMC"_s)->grid.caption = u"部门名称"_s;
        stock::ColumnOf(cols, u"CKBH"_s)->grid.caption = u"发货仓库编号"_s;
        stock::ColumnOf(cols, u"CKMC"_s)->grid.caption = u"发货仓库"_s;
        InsertColumnsAfter(cols, u"CKMC"_s,
                           {Col(u"CKBH2"_s, u"C2.CKBH"_s, u"收货仓库编号"_s).hidden(),
                            Col(u"CKMC2"_s, u"C2.CKMC"_s, u"收货仓库"_s)});
    }
    return k;
}

}  // namespace

QStringList StockListClasses()
{
    QStringList out;
    for (const ListDef &d : lists())
        out << d.cls;
    return out;
}

ReportKind StockListKind(const QString &className)
{
    for (const ListDef &d : lists())
        if (d.cls == className)
            return makeList(d);
    return {};
}

}  // namespace kalmor
