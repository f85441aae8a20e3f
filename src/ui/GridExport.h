#pragma once
// A grid written to a workbook as the operator sees it: its shown columns in their order under
// their captions, every row, numbers as numbers and looked-up ids as their names.
#include <QString>

namespace kalmor::ui {

class DataGrid;

// False with `error` set when the file could not be written (an existing one is left as it was).
bool ExportGridToWorkbook(const DataGrid *grid, const QString &path, const QString &sheetName, QString *error);

}  // namespace kalmor::ui
