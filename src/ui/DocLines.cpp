#include "ui/DocLines.h"

#include "ui/DataGrid.h"

namespace kalmor::ui {

GridModel *DocLines::lineModel() const { return grid()->model(); }

}  // namespace kalmor::ui
