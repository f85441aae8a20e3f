#pragma once
#include "core/masters/MasterRecords.h"
#include "ui/GridColumn.h"

#include <QList>

namespace kalmor::ui {

// The drop-down columns of the lookup boxes of one kind, wherever they stand (header box, grid
// cell, report filter, add/edit dialog): code, name and mnemonic code, so that a box finds a row
// by any of the three ("zc" finds 总仓, "lm" 李明, "xj" 现金). Each list shows the mnemonic
// column, so what the typing matched is in view.
QList<GridColumn> MasterDropColumns(MasterKind kind);  // CK, DW, PP, BM, ZY, subjects, partners
QList<GridColumn> WarehouseDropColumns();
QList<GridColumn> EmployeeDropColumns();
QList<GridColumn> DepartmentDropColumns();
QList<GridColumn> UnitDropColumns();
QList<GridColumn> BrandDropColumns();
QList<GridColumn> SubjectDropColumns();
QList<GridColumn> PartnerDropColumns();
// Goods: code, name, mnemonic; with `withSize` also the size and model 规格 (the line cells).
QList<GridColumn> GoodsDropColumns(bool withSize = false);
// The category trees (goods and partner categories, FLBH/FLMC/ZJM) and the regions.
QList<GridColumn> CategoryDropColumns();
QList<GridColumn> RegionDropColumns();

}  // namespace kalmor::ui
