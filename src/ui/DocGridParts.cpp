/*
 * Makes lookup columns with names of their own and ties a grid's row-delete menu to whether the
 * grid can be edited.
 */
#include "ui/DocGridParts.h"

#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

GridColumn NamedLookupColumn(const QString &viewName, const QString &field, const QString &caption,
                             std::shared_ptr<LookupSource> source, const QString &display, int width)
{
    GridColumn c = LookupColumn(field, caption, std::move(source), display, width);
    c.name = viewName + display;
    c.editable = true;
    return c;
}

void AddRowDeleteAction(DataGrid *grid, const QString &name, std::function<void(int row)> remove)
{
    auto *del = new QAction(u"删除"_s, grid->view());
    del->setObjectName(name);
    grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->view()->addAction(del);
    // The row is read when the action fires, not when it is added; on an empty grid remove is
    // handed -1.
    QObject::connect(del, &QAction::triggered, grid, [grid, remove = std::move(remove)] { remove(grid->currentRow()); });
}

void SetRowsEditable(DataGrid *grid, bool on)
{
    grid->setEditable(on);
    // Switches each action on the view, so one added there for another purpose is hidden as well.
    for (QAction *a : grid->view()->actions())
        a->setVisible(on);
}

}  // namespace kalmor::ui
