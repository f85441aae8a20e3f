/*
 * Keeps each grid's column layout in table LPZ, keyed by form name, grid name and column name.
 * LoadGridLayout first writes the grid's current layout if the key has no rows, then applies the
 * stored rows. SaveGridLayout updates widths and positions only, and ShowColumnSetup runs save,
 * dialog and load in that order. System columns stay hidden whatever the table says.
 */
#include "ui/GridLayout.h"

#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Modal.h"
#include "ui/uLPZ.h"

#include <QSqlQuery>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

// The part from the first underscore on is dropped, so "TfrmJHD_2" and "TfrmJHD" share one layout;
// a null form gives an empty name.
QString LayoutFormName(const QWidget *form)
{
    const QString n = form ? form->objectName() : QString();
    const int cut = int(n.indexOf(QLatin1Char('_')));
    return cut < 0 ? n : n.left(cut);
}

const QStringList &SystemColumnNames()
{
    static const QStringList names{
        u"cxGrid1DBTableView1GUID"_s, u"cxGrid1DBTableView1ORDER"_s, u"cxGrid1DBTableView1ID"_s,
        u"cxGrid1DBTableView1ZDBH"_s, u"cxGrid2DBTableView1GUID"_s, u"cxGrid2DBTableView1ORDER"_s,
        u"cxGrid2DBTableView1ID"_s,   u"cxGrid2DBTableView1ZDBH"_s};
    return names;
}

bool IsSystemColumn(const QString &columnName) { return SystemColumnNames().contains(columnName); }

namespace {

const QString kSelectLayout = u"SELECT LMC, ZBT, KD, WZ, XS FROM LPZ WHERE CTMC=? AND WGMC=? ORDER BY WZ ASC, ID ASC"_s;

// The caption goes into both LBT and ZBT, of which loading applies ZBT. A failed insert returns
// before the commit.
bool seedLayout(const QString &ctmc, const QString &wgmc, DataGrid *grid)
{
    Transaction tx;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn &col = grid->model()->columns().at(c);
        if (!ExecSQLText(u"INSERT INTO LPZ (CTMC, WGMC, LMC, LBT, ZBT, KD, WZ, XS) VALUES (?,?,?,?,?,?,?,?)"_s,
                         {ctmc, wgmc, col.name, col.caption, col.caption, grid->columnWidth(c), c,
                          grid->isColumnVisible(c) ? 1 : 0}))
            return false;
    }
    return tx.commit();
}

void hideSystemColumns(DataGrid *grid)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (IsSystemColumn(grid->model()->columns().at(c).name))
            grid->setColumnVisible(c, false);
}

}  // namespace

bool LoadGridLayout(const QWidget *form, DataGrid *grid)
{
    const QString ctmc = LayoutFormName(form);
    const QString wgmc = grid->objectName();
    // This must precede the seeding, which stores the current visibility: system columns are then
    // recorded with XS 0.
    hideSystemColumns(grid);
    const int n = GetSQLRecordCount(u"SELECT ID FROM LPZ WHERE CTMC=? AND WGMC=?"_s, {ctmc, wgmc});
    // A negative count means the query failed; taking it for zero would seed rows that may already
    // exist.
    if (n < 0)
        return false;
    if (n == 0 && !seedLayout(ctmc, wgmc, grid))
        return false;
    QSqlQuery q;
    if (!OpenSQL(q, kSelectLayout, {ctmc, wgmc}))
        return false;
    // Rows arrive by ascending WZ, so columns are placed from the left and later moves do not
    // disturb those already set. A, B, C stored at 2, 0, 1 become B A C, then B C A.
    while (q.next()) {
        const QString lmc = q.value(0).toString();
        const int c = grid->columnIndex(lmc);
        if (c < 0 || grid->model()->columns().at(c).name != lmc)
            continue;  // a column this version no longer has
        grid->setColumnPosition(c, q.value(3).toInt());
        if (!q.value(1).isNull())
            grid->setColumnCaption(c, q.value(1).toString());
        // A null or zero width leaves the column as wide as it is.
        if (!q.value(2).isNull() && q.value(2).toInt() > 0)
            grid->setColumnWidth(c, q.value(2).toInt());
        // A null XS counts as hidden.
        const bool shown = !q.value(4).isNull() && q.value(4).toInt() != 0;
        grid->setColumnVisible(c, shown && !IsSystemColumn(lmc));
    }
    return true;
}

bool SaveGridLayout(const QWidget *form, DataGrid *grid)
{
    const QString ctmc = LayoutFormName(form);
    const QString wgmc = grid->objectName();
    Transaction tx;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Captions and visibility are left alone here, so saving after a drag cannot overwrite
        // them.
        if (!ExecSQLText(u"UPDATE LPZ SET KD=?, WZ=? WHERE CTMC=? AND WGMC=? AND LMC=?"_s,
                         {grid->columnWidth(c), grid->columnPosition(c), ctmc, wgmc,
                          grid->model()->columns().at(c).name}))
            return false;
    }
    return tx.commit();
}

void ShowColumnSetup(QWidget *form, DataGrid *grid)
{
    // Columns dragged or resized on screen are stored first; otherwise the reload after the dialog
    // would put them back to the old values.
    if (!SaveGridLayout(form, grid))
        return;
    TfrmLPZ dlg(form);
    dlg.s_CTMC = LayoutFormName(form);
    dlg.s_WGMC = grid->objectName();
    if (!dlg.LoadLPZ())
        return;
    ExecModal(&dlg);
    // Without b_Ret the grid is left as it is, though the widths and positions saved above remain
    // stored.
    if (dlg.b_Ret)
        LoadGridLayout(form, grid);
}

}  // namespace kalmor::ui
