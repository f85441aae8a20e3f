#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDialog;
class QWidget;

namespace kalmor::ui {

class DataGrid;
class GridModel;
class LookupEdit;

// The callers' side of the pickers: every document, report and master-data window that needs a
// goods item, partner, warehouse, department, employee, category or accounting subject opens the
// picker through one of these routines, which create the picker by class name, prepare it, run
// it modally, read its choice and free it. A cancelled picker changes nothing.
//
// Three families:
//   document pickers  write the choice into a header box (the box's valueChanged carries it into
//                     the header); they do nothing while the box is read-only or disabled.
//   filter pickers    set a filter box of a list or report window; the add buttons are hidden.
//   line pickers      write into the current line of a line grid, or, when the current line is a
//                     fresh one without a choice yet (or there is none), add one line per choice.
//
//   // header box of a purchase receipt
//   connect(cbbDWID, &LookupEdit::doubleClicked, this, [this] { PickSupplierForDoc(cbbDWID, this); });
//   // goods column of its line grid
//   connect(grid, &DataGrid::rowDoubleClicked, this, [this](int, int col) {
//       if (grid->model()->columns().at(col).field == "HPID") PickGoodsForLine(grid, this); });
//   // report filter box
//   connect(cbbHPID, &LookupEdit::doubleClicked, this, [this] { PickGoodsForFilter(cbbHPID, this); });
//
// The picker windows' side of the contract (every picker registered under its class name keeps
// it; OpenPicker relies on nothing else):
//   - the window is a QDialog registered with RegisterWindow ("TfrmHPXZ", ...);
//   - the master-data pickers (TfrmMasterXZ) return b_Ret, i_ID and s_ID, the tree pickers
//     (TfrmTreeXZ) b_Ret and i_ID; any other picker keeps them as Qt properties: "b_Ret"
//     (bool, confirmed), the chosen ID ("i_HPID", "i_GYSID", "i_KHID", "i_WLDWID", "i_CKID",
//     "i_BMID", "i_JBRID", "i_KMID", ...) and the "|"-joined ID list of multi-select ("s_HPID",
//     "s_KMID");
//   - the inputs "i_DWLB" (partner kind) and "i_DJLB" (document category) are Qt properties;
//   - its search button is a child QAbstractButton named "btnCX" (the picker does not load
//     itself: the routine clicks it after setting the inputs);
//   - its add buttons are children named "btnAdd" ("新增"), "btnAddGys"/"btnAddKh" (the partner
//     picker over both kinds) and "btnADD"/"btnSUB" (the category tree pickers);
//   - its rows are in a DataGrid (located through DataGrid::locate on "ID"; multi-select turns on
//     DataGrid::setCheckSelect) or, for the tree pickers, a TreeView (TreeView::setCurrentId).

// --- the general routine -------------------------------------------------------------------------

struct PickRequest {
    QString className;          // "TfrmHPXZ"
    QString resultField;        // "i_HPID"
    QString listField;          // "s_HPID": read in multi-select mode
    QVariantMap inputs;         // set as properties before the search, e.g. {"i_DWLB", 2}
    QStringList showButtons;    // add buttons shown ("btnAdd", ...)
    QStringList hideButtons;    // add buttons hidden
    qint64 locateId = 0;        // the current choice; 0 opens unpositioned
    bool multiSelect = false;   // check boxes in the picker's grid
};

struct PickResult {
    bool ok = false;            // confirmed (b_Ret)
    qint64 id = 0;              // single choice
    QString idList;             // multi-select: the chosen IDs joined by "|", in the picker's order
    QList<qint64> ids;          // the same as numbers
};

// Creates the picker, sets b_Ret false and the inputs, shows or hides the buttons, runs its
// search, locates the current choice, runs it modally, reads the result and frees it.
// Not ok when the class is not registered or the picker was cancelled.
PickResult OpenPicker(const PickRequest &request, QWidget *parent = nullptr);

// --- document pickers: a header box; the add buttons visible ------------------------------------

// Suppliers (TfrmGYSXZ, i_DWLB 2), customers (TfrmKHXZ, i_DWLB 1), partners of both kinds
// (TfrmWLDWXZ, "新增供应商" and "新增客户" shown), warehouses (TfrmCKXZ; the box may be bound to
// CKID or CKID2), departments (TfrmBMXZ), employees (TfrmZYXZ). Each locates the box's current
// value and, when confirmed, sets the box's value to the choice (which emits valueChanged).
// Returns true when the box was set.
bool PickSupplierForDoc(LookupEdit *box, QWidget *parent = nullptr);
bool PickCustomerForDoc(LookupEdit *box, QWidget *parent = nullptr);
bool PickPartnerForDoc(LookupEdit *box, QWidget *parent = nullptr);
bool PickWarehouseForDoc(LookupEdit *box, QWidget *parent = nullptr);
bool PickDepartmentForDoc(LookupEdit *box, QWidget *parent = nullptr);
bool PickEmployeeForDoc(LookupEdit *box, QWidget *parent = nullptr);

// --- filter pickers: a filter box; the add buttons hidden ---------------------------------------

bool PickGoodsForFilter(LookupEdit *box, QWidget *parent = nullptr);      // single selection
bool PickSupplierForFilter(LookupEdit *box, QWidget *parent = nullptr);
bool PickCustomerForFilter(LookupEdit *box, QWidget *parent = nullptr);
bool PickPartnerForFilter(LookupEdit *box, QWidget *parent = nullptr);
bool PickPartnerForReport(LookupEdit *box, QWidget *parent = nullptr);
bool PickWarehouseForFilter(LookupEdit *box, QWidget *parent = nullptr);
bool PickDepartmentForFilter(LookupEdit *box, QWidget *parent = nullptr);
bool PickEmployeeForFilter(LookupEdit *box, QWidget *parent = nullptr);
// Subjects (TfrmKJKMXZ) offered for a document category (i_DJLB: 1, 4, 17, 18 money accounts;
// 2, 3, 15 with the advance paid; 5, 6, 16 with the advance received; 1701 income types; 1801
// expense types), single selection.
bool PickSubjectForFilter(LookupEdit *box, int djlb, QWidget *parent = nullptr);

// --- line pickers --------------------------------------------------------------------------------

// A line "awaits a choice" when the grid has no current row, or its current row's field is empty
// or 0 (a line the grid has just appended). Then the picker allows several choices: the first
// goes into that fresh line, and one more line is appended per further choice (AppendLinesForIDs).
// On a line that holds a choice the picker allows one, located on it, which replaces the line's.
// Every value is written with GridModel::setValue, so the window's new-line defaults (rowAppended)
// and change handling (valueChanged: base unit, last price, ...) run as if typed.

// Goods (TfrmHPXZ, "新增" shown) into HPID. True when something was written.
bool PickGoodsForLine(DataGrid *lines, QWidget *parent = nullptr);
// Subjects (TfrmKJKMXZ, "新增" hidden) of the document category into KMID (money rows, income and
// expense lines).
bool PickSubjectForLine(DataGrid *lines, int djlb, QWidget *parent = nullptr);
// A warehouse (TfrmCKXZ) into the named field ("CKID" or "CKID2") of the current line; reloads the
// warehouse list first, so a warehouse added in the picker is known to the grid's lookups.
bool PickWarehouseForLine(DataGrid *lines, const QString &field, QWidget *parent = nullptr);

// --- list helpers --------------------------------------------------------------------------------

// Appends one line per ID of a "|"-joined list, in order, and sets `field` to the ID. With
// `firstRow` >= 0 the first ID goes into that row instead of a new one. Runs with the hourglass
// and the grid's painting held; the last written row becomes current. Returns the rows written.
QList<int> AppendLinesForIDs(DataGrid *lines, const QString &field, const QString &idList, int firstRow = -1);
inline QList<int> AddGoodsLines(DataGrid *lines, const QString &idList, int firstRow = -1)
{
    return AppendLinesForIDs(lines, QStringLiteral("HPID"), idList, firstRow);
}
inline QList<int> AppendSubjectLines(DataGrid *lines, const QString &idList, int firstRow = -1)
{
    return AppendLinesForIDs(lines, QStringLiteral("KMID"), idList, firstRow);
}

// --- the shared lists behind lookup boxes and lookup columns -------------------------------------
// LookupSource::shared(<name>) of the data module: "HP" goods (GetGoodsListSQL), "WLDW" partners,
// "CK" warehouses. Each reload shows the usual message and returns false when it fails.

// The partners of one kind (1 customers, 2 suppliers); document and report windows call it when
// they are activated.
bool OpenPartnerList(int dwlb);
// Partners of both kinds, customers first (after a partner was added in TfrmWLDWXZ).
bool OpenAllPartnerList();
// The goods list of the documents' goods columns.
bool OpenGoodsList();
// All warehouses.
bool OpenWarehouseList();

}  // namespace kalmor::ui
