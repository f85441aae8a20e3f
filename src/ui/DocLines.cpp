/*
 * Supplies the single-grid answers by deriving them from grid(), so a subclass with one grid need
 * not override them.
 */
#include "ui/DocLines.h"

#include "ui/DataGrid.h"

namespace kalmor::ui {

GridModel *DocLines::lineModel() const { return grid()->model(); }

QWidget *DocLines::widget() const { return grid(); }

QList<DataGrid *> DocLines::grids() const { return {grid()}; }

DataGrid *DocLines::gridFor(const Refusal &r, int *row) const
{
    *row = r.row;
    return grid();
}

}  // namespace kalmor::ui
