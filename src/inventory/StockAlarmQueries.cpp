// 库存总仓报警查询 and 库存分仓报警查询: the goods whose stock has reached a saved limit.
//
// A goods with no stock row holds 0. The whole-stock limits are compared with the goods' total
// over all warehouses (the quantity the window shows), the per-warehouse ones with the stock of
// their own warehouse. A side without a limit never alarms.
#include "inventory/StockReports.h"

#include "core/books/StockAlarms.h"

using namespace Qt::StringLiterals;
using namespace kalmor::ui;

namespace kalmor {

namespace {

const QString kReached = u"((KB.XX IS NOT NULL AND COALESCE(%1,0)<=KB.XX) OR (KB.SX IS NOT NULL AND COALESCE(%1,0)>=KB.SX))"_s;

ReportKind alarmKind(const QString &formName, const QString &caption, int tag)
{
    ReportKind k;
    k.formName = formName;
    k.caption = caption;
    k.tag = tag;
    k.type = ReportType::Query;
    k.queryCaption = u"查询(&Q)"_s;
    k.filters = {GoodsFilter(u"KB.HPID"_s), CompareFilter(u"XX"_s, u"报警下限"_s, u"KB.XX"_s),
                 CompareFilter(u"SX"_s, u"报警上线"_s, u"KB.SX"_s)};
    k.filters[0].label = u"货品名称"_s;
    k.sql.orderBy = u"KB.ID"_s;
    k.keys = {u"KB.ID AS ID"_s};
    k.columns = {Col(u"HPBH"_s, u"H.HPBH"_s, u"货品编号"_s).count(), Col(u"HPMC"_s, u"H.HPMC"_s, u"货品名称"_s, 140),
                 PriceCol(u"SL"_s, u"COALESCE(S.SL,0)"_s, u"库存数量"_s), PriceCol(u"XX"_s, u"KB.XX"_s, u"报警下限"_s),
                 PriceCol(u"SX"_s, u"KB.SX"_s, u"报警上线"_s)};
    return k;
}

}  // namespace

ReportKind KCZCBJCXKind()
{
    ReportKind k = alarmKind(u"frmKCZCBJCX"_s, u"库存总仓报警查询"_s, 3209);
    k.sql.from = u"KCBJ KB LEFT JOIN HP H ON H.ID=KB.HPID "
                 "LEFT JOIN (SELECT HPID, SUM(SL) AS SL FROM KC GROUP BY HPID) S ON S.HPID=KB.HPID"_s;
    k.sql.where = u"KB.DJLB=? AND "_s + kReached.arg(u"S.SL"_s);
    k.sql.params = {AlarmLimit::WholeStock};
    return k;
}

ReportKind KCFCBJCXKind()
{
    ReportKind k = alarmKind(u"frmKCFCBJCX"_s, u"库存分仓报警查询"_s, 3210);
    k.filters.prepend(WarehouseFilter(u"KB.CKID"_s, u"仓库名称"_s));
    k.sql.from = u"KCBJ KB LEFT JOIN HP H ON H.ID=KB.HPID LEFT JOIN CK C ON C.ID=KB.CKID "
                 "LEFT JOIN KC S ON S.CKID=KB.CKID AND S.HPID=KB.HPID"_s;
    k.sql.where = u"KB.DJLB=? AND "_s + kReached.arg(u"S.SL"_s);
    k.sql.params = {AlarmLimit::PerWarehouse};
    k.columns.first().grid.footer = FooterKind::None;
    k.columns.prepend(Col(u"CKMC"_s, u"C.CKMC"_s, u"仓库名称"_s, 110));
    k.columns.prepend(Col(u"CKBH"_s, u"C.CKBH"_s, u"仓库编号"_s).count());
    return k;
}

}  // namespace kalmor
