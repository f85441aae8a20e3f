/*
 * Turns a grid into sheet columns and rows and hands them to WriteSheet, whose result is returned
 * as it is. The list of shown columns, sorted by screen position, drives both the headings and the
 * cells, so the two stay aligned.
 */
#include "ui/GridExport.h"

#include "core/exchange/Workbook.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <algorithm>

namespace kalmor::ui {

bool ExportGridToWorkbook(const DataGrid *grid, const QString &path, const QString &sheetName, QString *error)
{
    const GridModel *m = grid->model();
    QList<int> shown;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            shown << c;
    // Logical columns 0, 1, 2 standing at positions 2, 0, 1 are written in the order 1, 2, 0.
    std::sort(shown.begin(), shown.end(), [grid](int a, int b) { return grid->columnPosition(a) < grid->columnPosition(b); });
    QList<SheetColumn> columns;
    for (int c : shown) {
        const GridColumn &col = m->columns().at(c);
        // A lookup column stores an id, so it is written as text even when marked numeric.
        const bool number = col.isNumeric() && col.lookupDisplay.isEmpty();
        columns << SheetColumn{grid->columnCaption(c), number ? SheetFormat::Number : SheetFormat::Text,
                               number ? QStringLiteral("0.00##") : QString(), 0};
    }
    QVector<SheetRow> rows;
    rows.reserve(m->rows());
    for (int r = 0; r < m->rows(); ++r) {
        SheetRow row;
        for (int i = 0; i < shown.size(); ++i) {
            const QVariant shownText = m->data(m->index(r, shown[i]), Qt::DisplayRole);
            if (columns[i].format == SheetFormat::Number) {
                // Numbers come from the row, not the display text, so the cell format's rounding
                // stays out; a computed column may have no field there.
                const QVariant v = m->columns().at(shown[i]).compute ? m->columns().at(shown[i]).compute(r)
                                                                     : m->value(r, m->columns().at(shown[i]).field);
                // A null stays an empty cell instead of becoming 0.
                row << (v.isNull() ? QVariant() : QVariant(v.toDouble()));
            } else {
                row << shownText;
            }
        }
        rows << row;
    }
    return WriteSheet(path, sheetName, columns, rows, error);
}

}  // namespace kalmor::ui
