/*
 * Holds the fixed tables behind the navigation window and the permission catalogue, and works out
 * the default right flags of a permission number. The tables are joined by position and by number:
 * a button's tab field is an index into the tab list, the module list runs parallel to that list,
 * and a button's tag is what DefaultRights takes. Nothing here reads or writes the database. Each
 * list is built at its first call and stays unchanged afterwards, so the accessors can be called
 * in any order.
 */
#include "core/db/Catalogue.h"

using namespace Qt::StringLiterals;

namespace kalmor {

// The list is a function-local static: C++ builds it once, even with several threads calling, and
// the reference returned stays good until the program's statics are destroyed. The other list
// accessors here work the same way.
const QStringList &NavTabs()
{
    // The order is data: NavButton::tab counts from 0 in this list, so 4 means "期初". A tab put in
    // anywhere but at the end shifts the meaning of every later index, and the rows of
    // NavButtons() and the entries of PermissionModules() must then move with it.
    static const QStringList tabs{u"进货管理"_s, u"销售管理"_s, u"库存管理"_s, u"往来管理"_s,
                                  u"期初"_s,     u"基础设置"_s, u"报表中心"_s, u"系统维护"_s};
    return tabs;
}

const QStringList &PermissionGroups()
{
    static const QStringList g{u"基本权限"_s, u"其他权限"_s};
    return g;
}

// Runs parallel to NavTabs(): entry i is the module of tab i, and both lists must keep the same
// length and order. Because index 5 is spelled differently in the two, a tab and its module have
// to be matched by index, not by comparing their texts.
const QStringList &PermissionModules()
{
    // The module of the tab "基础设置" is named "基本设置" in the catalogue.
    static const QStringList m{u"进货管理"_s, u"销售管理"_s, u"库存管理"_s, u"往来管理"_s,
                               u"期初"_s,     u"基本设置"_s, u"报表中心"_s, u"系统维护"_s};
    return m;
}

// The nonzero tags are unique, so one of them identifies a button; 0 is shared by several rows and
// identifies none. The thousands digit of a nonzero tag is the tab index plus one: 3105 belongs to
// tab 2, 8107 to tab 7. A new row should keep to this and stand among the rows of its tab, since
// the list is promised in tab order.
const QList<NavButton> &NavButtons()
{
    // Each row fills NavButton by position: tab, caption, tag, window, mode, hidden. In tabs 0 to
    // 4 a query window has the tag of its entry window plus 100 and the same class name with CX
    // added, as 1101 TfrmJDD and 1201 TfrmJDDCX; 3211 has no such partner, nor have 5102 and 5103.
    // The rows marked hidden also have tag 0, but a tag of 0 doesn't imply hidden, as the last two
    // rows show.
    static const QList<NavButton> buttons{
    {0, u"进货订单"_s, 1101, u"TfrmJDD"_s, OpenMode::NewDocument, false},
    {0, u"进货单"_s, 1102, u"TfrmJHD"_s, OpenMode::NewDocument, false},
    {0, u"进货退货单"_s, 1103, u"TfrmJTD"_s, OpenMode::NewDocument, false},
    {0, u"进货订单查询"_s, 1201, u"TfrmJDDCX"_s, OpenMode::SingleInstance, false},
    {0, u"进货单查询"_s, 1202, u"TfrmJHDCX"_s, OpenMode::SingleInstance, false},
    {0, u"进货退货单查询"_s, 1203, u"TfrmJTDCX"_s, OpenMode::SingleInstance, false},
    {1, u"销售订单"_s, 2101, u"TfrmXDD"_s, OpenMode::NewDocument, false},
    {1, u"销售单"_s, 2102, u"TfrmXSD"_s, OpenMode::NewDocument, false},
    {1, u"销售退货单"_s, 2103, u"TfrmXTD"_s, OpenMode::NewDocument, false},
    {1, u"销售订单查询"_s, 2201, u"TfrmXDDCX"_s, OpenMode::SingleInstance, false},
    {1, u"销售单查询"_s, 2202, u"TfrmXSDCX"_s, OpenMode::SingleInstance, false},
    {1, u"销售退货单查询"_s, 2203, u"TfrmXTDCX"_s, OpenMode::SingleInstance, false},
    {2, u"其他入库单"_s, 3101, u"TfrmQTRKD"_s, OpenMode::NewDocument, false},
    {2, u"其他出库单"_s, 3102, u"TfrmQTCKD"_s, OpenMode::NewDocument, false},
    {2, u"调拨单"_s, 3103, u"TfrmDBD"_s, OpenMode::NewDocument, false},
    {2, u"调价单"_s, 3104, u"TfrmTJD"_s, OpenMode::NewDocument, false},
    {2, u"组装拆分单"_s, 3105, u"TfrmZZCFD"_s, OpenMode::NewDocument, false},
    {2, u"报损单"_s, 3106, u"TfrmBSD"_s, OpenMode::NewDocument, false},
    {2, u"报溢单"_s, 3107, u"TfrmBYD"_s, OpenMode::NewDocument, false},
    {2, u"库存盘点"_s, 3108, u"TfrmKCPD"_s, OpenMode::NewDocument, false},
    {2, u"库存总仓报警"_s, 3109, u"TfrmKCZCBJ"_s, OpenMode::SingleInstance, false},
    {2, u"库存分仓报警"_s, 3110, u"TfrmKCFCBJ"_s, OpenMode::SingleInstance, false},
    {2, u"其他入库单查询"_s, 3201, u"TfrmQTRKDCX"_s, OpenMode::SingleInstance, false},
    {2, u"其他出库单查询"_s, 3202, u"TfrmQTCKDCX"_s, OpenMode::SingleInstance, false},
    {2, u"调拨单查询"_s, 3203, u"TfrmDBDCX"_s, OpenMode::SingleInstance, false},
    {2, u"调价单查询"_s, 3204, u"TfrmTJDCX"_s, OpenMode::SingleInstance, false},
    {2, u"组装拆分单查询"_s, 3205, u"TfrmZZCFDCX"_s, OpenMode::SingleInstance, false},
    {2, u"报损单查询"_s, 3206, u"TfrmBSDCX"_s, OpenMode::SingleInstance, false},
    {2, u"报溢单查询"_s, 3207, u"TfrmBYDCX"_s, OpenMode::SingleInstance, false},
    {2, u"库存盘点查询"_s, 3208, u"TfrmKCPDCX"_s, OpenMode::SingleInstance, false},
    {2, u"库存总仓报警查询"_s, 3209, u"TfrmKCZCBJCX"_s, OpenMode::SingleInstance, false},
    {2, u"库存分仓报警查询"_s, 3210, u"TfrmKCFCBJCX"_s, OpenMode::SingleInstance, false},
    {2, u"库存查询"_s, 3211, u"TfrmKCCX"_s, OpenMode::SingleInstance, false},
    {3, u"付款单"_s, 4101, u"TfrmFKD"_s, OpenMode::NewDocument, false},
    {3, u"收款单"_s, 4102, u"TfrmSKD"_s, OpenMode::NewDocument, false},
    {3, u"其他收入单"_s, 4103, u"TfrmQTSRD"_s, OpenMode::NewDocument, false},
    {3, u"一般费用单"_s, 4104, u"TfrmYBFYD"_s, OpenMode::NewDocument, false},
    {3, u"付款单查询"_s, 4201, u"TfrmFKDCX"_s, OpenMode::SingleInstance, false},
    {3, u"收款单查询"_s, 4202, u"TfrmSKDCX"_s, OpenMode::SingleInstance, false},
    {3, u"其他收入单查询"_s, 4203, u"TfrmQTSRDCX"_s, OpenMode::SingleInstance, false},
    {3, u"一般费用单查询"_s, 4204, u"TfrmYBFYDCX"_s, OpenMode::SingleInstance, false},
    {4, u"库存期初单"_s, 5101, u"TfrmQCKCD"_s, OpenMode::NewDocument, false},
    {4, u"期初应收"_s, 5102, u"TfrmQCYS"_s, OpenMode::NewPlain, false},
    {4, u"期初应付"_s, 5103, u"TfrmQCYF"_s, OpenMode::NewPlain, false},
    {4, u"库存期初单查询"_s, 5201, u"TfrmQCKCDCX"_s, OpenMode::SingleInstance, false},
    {5, u"供应商"_s, 6101, u"TfrmGYS"_s, OpenMode::SingleInstance, false},
    {5, u"客户"_s, 6102, u"TfrmKH"_s, OpenMode::SingleInstance, false},
    {5, u"货品"_s, 6103, u"TfrmHP"_s, OpenMode::SingleInstance, false},
    {5, u"仓库"_s, 6104, u"TfrmCK"_s, OpenMode::SingleInstance, false},
    {5, u"部门"_s, 6105, u"TfrmBM"_s, OpenMode::SingleInstance, false},
    {5, u"职员"_s, 6106, u"TfrmZY"_s, OpenMode::SingleInstance, false},
    {5, u"银行账户"_s, 6107, u"TfrmYHZH"_s, OpenMode::SingleInstance, false},
    {5, u"收入类型"_s, 6108, u"TfrmSRLX"_s, OpenMode::SingleInstance, false},
    {5, u"费用类型"_s, 6109, u"TfrmFYLX"_s, OpenMode::SingleInstance, false},
    {5, u"地区"_s, 6110, u"TfrmDQ"_s, OpenMode::SingleInstance, false},
    {5, u"供应商分类"_s, 6111, u"TfrmGYSFL"_s, OpenMode::SingleInstance, false},
    {5, u"客户分类"_s, 6112, u"TfrmKHFL"_s, OpenMode::SingleInstance, false},
    {5, u"单位"_s, 6113, u"TfrmDW"_s, OpenMode::SingleInstance, false},
    {5, u"品牌"_s, 6114, u"TfrmPP"_s, OpenMode::SingleInstance, false},
    {5, u"货品分类"_s, 6115, u"TfrmHPFL"_s, OpenMode::SingleInstance, false},
    {5, u"会计科目"_s, 0, u"TfrmKJKM"_s, OpenMode::SingleInstance, true},
    {6, u"货品进货订单汇总表"_s, 7101, u"TfrmHPJDDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"供应商进货订单汇总表"_s, 7102, u"TfrmGYSJDDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"进货订单明细表"_s, 7103, u"TfrmJDDMX"_s, OpenMode::NewReport, false},
    {6, u"货品进货汇总表"_s, 7104, u"TfrmHPJHDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"供应商进货汇总表"_s, 7105, u"TfrmGYSJHDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"进货明细表"_s, 7106, u"TfrmJHDMX"_s, OpenMode::NewReport, false},
    {6, u"货品销售订单汇总表"_s, 7201, u"TfrmHPXDDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"客户销售订单汇总表"_s, 7202, u"TfrmKHXDDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"销售订单明细表"_s, 7203, u"TfrmXDDMX"_s, OpenMode::NewReport, false},
    {6, u"货品销售汇总表"_s, 7204, u"TfrmHPXSDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"客户销售汇总表"_s, 7205, u"TfrmKHXSDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"销售明细表"_s, 7206, u"TfrmXSDMX"_s, OpenMode::NewReport, false},
    {6, u"职员业绩统计"_s, 0, u"TfrmZYYJTJ"_s, OpenMode::SingleInstance, true},
    {6, u"货品其他入库汇总表"_s, 7301, u"TfrmHPQTRKDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"其他入库明细表"_s, 7302, u"TfrmQTRKDMX"_s, OpenMode::NewReport, false},
    {6, u"货品其他出库汇总表"_s, 7303, u"TfrmHPQTCKDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"其他出库明细表"_s, 7304, u"TfrmQTCKDMX"_s, OpenMode::NewReport, false},
    {6, u"货品调拨汇总表"_s, 7305, u"TfrmHPDBDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"调拨明细表"_s, 7306, u"TfrmDBDMX"_s, OpenMode::NewReport, false},
    {6, u"货品调价汇总表"_s, 7307, u"TfrmHPTJDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"调价明细表"_s, 7308, u"TfrmTJDMX"_s, OpenMode::NewReport, false},
    {6, u"货品组装拆分汇总表"_s, 7309, u"TfrmHPZZCFDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"组装拆分明细表"_s, 7310, u"TfrmZZCFDMX"_s, OpenMode::NewReport, false},
    {6, u"货品报损汇总表"_s, 7311, u"TfrmHPBSDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"报损明细表"_s, 7312, u"TfrmBSDMX"_s, OpenMode::NewReport, false},
    {6, u"货品报溢汇总表"_s, 7313, u"TfrmHPBYDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"报溢明细表"_s, 7314, u"TfrmBYDMX"_s, OpenMode::NewReport, false},
    {6, u"库存汇总表"_s, 7315, u"TfrmKCHZ"_s, OpenMode::SingleInstance, false},
    {6, u"库存明细表"_s, 7316, u"TfrmKCMX"_s, OpenMode::NewReport, false},
    {6, u"供应商往来对账"_s, 7401, u"TfrmGYSWLDZ"_s, OpenMode::SingleInstance, false},
    {6, u"供应商应付预付"_s, 7402, u"TfrmGYSYFYF"_s, OpenMode::SingleInstance, false},
    {6, u"超期应付款"_s, 7403, u"TfrmCQYFKCX"_s, OpenMode::SingleInstance, false},
    {6, u"供应商结算查询"_s, 7404, u"TfrmGYSJSCX"_s, OpenMode::SingleInstance, false},
    {6, u"客户往来对账"_s, 7405, u"TfrmKHWLDZ"_s, OpenMode::SingleInstance, false},
    {6, u"客户应收预收"_s, 7406, u"TfrmKHYSYS"_s, OpenMode::SingleInstance, false},
    {6, u"超期应收款"_s, 7407, u"TfrmCQYSKCX"_s, OpenMode::SingleInstance, false},
    {6, u"客户结算查询"_s, 7408, u"TfrmKHJSCX"_s, OpenMode::SingleInstance, false},
    {6, u"其他收入汇总表"_s, 7409, u"TfrmQTSRDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"其他收入明细表"_s, 7410, u"TfrmQTSRDMX"_s, OpenMode::NewReport, false},
    {6, u"一般费用汇总表"_s, 7411, u"TfrmYBFYDHZ"_s, OpenMode::SingleInstance, false},
    {6, u"一般费用明细表"_s, 7412, u"TfrmYBFYDMX"_s, OpenMode::NewReport, false},
    {7, u"基本资料导入"_s, 8101, u"TfrmZLDR"_s, OpenMode::Modal, false},
    {7, u"系统设置"_s, 8102, u"TfrmXTSZ"_s, OpenMode::Modal, false},
    {7, u"操作员设置"_s, 8103, u"TfrmCZY"_s, OpenMode::SingleInstance, false},
    {7, u"权限设置"_s, 8104, u"TfrmQXSZ"_s, OpenMode::SingleInstance, false},
    {7, u"修改口令"_s, 8105, u"TfrmXGKL"_s, OpenMode::Modal, false},
    {7, u"系统重建"_s, 8106, u"TfrmXTCJ"_s, OpenMode::Modal, false},
    // Backup, restore and compaction: a restore replaces everyone's books, so the window needs a
    // right of its own. Its catalogue row comes after all the others (a database of an older
    // version gets it at start-up: CatalogueUpgrade.h).
    {7, u"数据维护"_s, 8107, u"TfrmBackUp"_s, OpenMode::Modal, false},
    {7, u"关于我们"_s, 0, u"TfrmGY"_s, OpenMode::Modal, false},
    {7, u"退出系统"_s, 0, u""_s, OpenMode::CloseFrame, false},
    };
    return buttons;
}

// Chooses the flags from the number alone, without looking it up in NavButtons(), so an unknown
// number or 0 isn't refused but gets the result of the last line. The values go by position in the
// order sy, xz, xg, sc, dy, sh; all six are plain ints, so a swapped pair would still compile. A 0
// marks a flag that applies and starts at 0.
RightFlags DefaultRights(int tag)
{
    // Both ends belong to the range: in(1101, 1103) holds for 1103 and not for 1104.
    const auto in = [tag](int a, int b) { return tag >= a && tag <= b; };
    // These are exactly the tags whose buttons open with OpenMode::NewDocument, and all six flags
    // apply to them. The ranges are written out by hand: a document added as 4105 would fall
    // through to the last line and have only sy until the range is widened.
    if (in(1101, 1103) || in(2101, 2103) || in(3101, 3108) || in(4101, 4104) || tag == 5101)
        return {0, 0, 0, 0, 0, 0};
    // These two sit directly after the document range 3101 to 3108 but take only sy, xg and dy.
    // Widening that range to 3110 would catch them first, and this test would no longer be
    // reached.
    if (tag == 3109 || tag == 3110)
        return {0, -1, 0, -1, 0, -1};
    // The numbered windows of tab 5, and 8103 from tab 7, take sy, xz, xg and sc but neither dy
    // nor sh. Its neighbours 8102 and 8104 aren't included and get the last line.
    if (in(6101, 6115) || tag == 8103)
        return {0, 0, 0, 0, -1, -1};
    // Everything else has sy alone: the query windows such as 1201, the reports from 7101 on, 5102
    // and 5103, and the rest of tab 7, 8107 included.
    return {0, -1, -1, -1, -1, -1};
}

}  // namespace kalmor
