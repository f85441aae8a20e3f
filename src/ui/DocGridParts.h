#pragma once
// Pieces the grids of the document window share: the context menu "删除", which deletes the
// current row and is there only while the grid can be edited, and the editable lookup columns
// that show one field of the chosen row (code or name).
#include "ui/GridColumn.h"

#include <QString>
#include <functional>

namespace kalmor::ui {

class DataGrid;

// An editable lookup column named after the grid view and its display field
// ("cxGrid1DBTableView1" + "HPBH"), so that two columns of one id keep their own layouts.
GridColumn NamedLookupColumn(const QString &viewName, const QString &field, const QString &caption,
                             std::shared_ptr<LookupSource> source, const QString &display, int width);

void AddRowDeleteAction(DataGrid *grid, const QString &name, std::function<void(int row)> remove);
// Makes the grid editable or read-only, its menu with it.
void SetRowsEditable(DataGrid *grid, bool on);

}  // namespace kalmor::ui
