#pragma once
#include <QString>

class QWidget;

namespace kalmor::ui {

class DataGrid;

// Saved column layouts (table LPZ), one row per window, grid and column:
//   CTMC  the window's object name up to its first "_" (every instance of a window shares it)
//   WGMC  the grid's object name ("cxGrid1DBTableView1")
//   LMC   the column's name ("cxGrid1DBTableView1DJBH")
//   LBT/ZBT design and shown caption, KD width, WZ position, XS visible.

// The layout key of a window.
QString LayoutFormName(const QWidget *form);

// The system columns: hidden whatever the layout says, never offered in the column dialog.
bool IsSystemColumn(const QString &columnName);
const QStringList &SystemColumnNames();

// Applies the saved layout, writing one row per column the first time a window's grid is
// shown. Called once the window has described its columns. False when a statement failed
// (the message has been shown; the grid keeps its design layout).
bool LoadGridLayout(const QWidget *form, DataGrid *grid);
// Stores widths and positions (not captions or visibility); columns without a row are skipped.
bool SaveGridLayout(const QWidget *form, DataGrid *grid);
// The column dialog "列配置": saves the layout, lets the user change captions, widths and
// visibility, and applies the result when confirmed.
void ShowColumnSetup(QWidget *form, DataGrid *grid);

}  // namespace kalmor::ui
