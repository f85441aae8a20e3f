#pragma once
#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace kalmor::ui {

class LookupSource;

// What the footer shows under a column.
enum class FooterKind { None, Count, Sum };

// One column of a DataGrid: which field it shows, how, and whether it can be edited.
//
//   GridColumn c;
//   c.field = "JE"; c.caption = "金额"; c.width = 90;
//   c.format = kSignedMoneyFormat; c.footer = FooterKind::Sum; c.editable = true;
//
// `name` is the column's component name, the LMC of the saved layout; when empty the grid
// names it after itself and the field ("cxGrid1DBTableView1" + "DJBH"), which is how the
// system columns (ID, ZDBH, GUID, ORDER) are recognised and kept hidden.
struct GridColumn {
    QString field;             // row field shown (case-insensitive)
    QString caption;           // design caption (LBT)
    int width = 80;            // design width in pixels
    bool visible = true;       // design visibility
    bool editable = false;     // only in editable grids
    QString format;            // cell format (FormatFloat); empty shows the value as it is
    bool numeric = false;      // right-aligned, edited as a number (set by a non-empty format too)
    bool checkBox = false;     // yes/no column shown as a check box (SMALLINT 1/0)
    FooterKind footer = FooterKind::None;
    QString footerFormat;      // empty: the cell format (sums), plain number (counts)
    QString name;              // component name (LMC); see above
    QColor background;         // cells drawn on this colour; invalid: the grid's own
    int maxLength = 0;         // characters its text editor takes, as stored (StoredTextColumn); 0: any

    // A lookup column stores an id and shows the lookup row's `lookupDisplay` field. Editing
    // it opens a LookupEdit over the same rows unless `editor` says otherwise.
    std::shared_ptr<LookupSource> lookup;
    QString lookupDisplay;
    // A lookup cell left holding a text that names no row (not exactly one row's code, name or
    // mnemonic code) is refused in the cell, "<caption>[text]不存在", and keeps its editor; with
    // lookupTakesText the row's edit hook gets the cell emptied instead and reads the text
    // itself (a barcode typed into a goods cell), saying so when it finds nothing.
    bool lookupTakesText = false;

    // An editor made for one row (a unit box that offers the units of that row's goods).
    // The widget's USER property carries the value (LookupEdit: the id).
    std::function<QWidget *(QWidget *parent, int row)> editor;

    // A column computed from its row when painted (the multi-unit text of a report line); its
    // field need not be in the rows.
    std::function<QVariant(int row)> compute;

    bool isNumeric() const { return numeric || !format.isEmpty(); }
};

// Short builders for the common cases.
GridColumn TextColumn(const QString &field, const QString &caption, int width = 80, bool visible = true);
GridColumn NumberColumn(const QString &field, const QString &caption, const QString &format, int width = 80,
                        FooterKind footer = FooterKind::None);
GridColumn LookupColumn(const QString &field, const QString &caption, std::shared_ptr<LookupSource> source,
                        const QString &displayField, int width = 100);
GridColumn CheckColumn(const QString &field, const QString &caption, int width = 50);
// A text typed into the grid and stored in the column of the same name of `table` (a line's
// remark, DJL.BZ): editable, its editor stopping at the length of that column, so that nothing
// is typed the store would refuse.
GridColumn StoredTextColumn(const QString &table, const QString &field, const QString &caption, int width = 80);

}  // namespace kalmor::ui
