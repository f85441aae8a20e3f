#pragma once
#include "core/masters/MasterRecords.h"
#include "core/masters/Pickers.h"
#include "core/db/RecordResult.h"
#include "ui/GridColumn.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;

namespace kalmor::ui {

class LookupSource;
class TfrmMasterZJ;

// One editor of a master record's add/edit dialog, in tab order.
//   Text    a line box ("dbdt" + field)
//   Combo   a drop-down list of `items` that also takes free text ("cbb" + field)
//   Lookup  a LookupEdit over `lookup` showing `lookupDisplay` ("cbb" + field)
//   Date    a date box that may stay empty ("dbdt" + field)
//   Check   a check box stored as 1/0 ("chk" + field); `label` is its text
// `doubleClick` runs when the editor is double-clicked (a lookup box opening its picker).
struct MasterField {
    enum class Kind { Text, Combo, Lookup, Date, Check };
    QString field;
    QString label;
    Kind kind = Kind::Text;
    QStringList items;
    std::shared_ptr<LookupSource> lookup;
    QString lookupDisplay;
    QList<GridColumn> dropColumns;
    std::function<void(TfrmMasterZJ *dialog)> doubleClick;
};

// Short builders of the editor kinds.
MasterField TextField(const QString &field, const QString &label);
MasterField ComboField(const QString &field, const QString &label, const QStringList &items);
// A lookup editor names its drop-down columns (LookupColumns.h): code, name and mnemonic code.
MasterField LookupField(const QString &field, const QString &label, std::shared_ptr<LookupSource> source,
                        const QString &displayField, const QList<GridColumn> &dropColumns,
                        std::function<void(TfrmMasterZJ *)> doubleClick = {});
MasterField DateField(const QString &field, const QString &label);
MasterField CheckField(const QString &field, const QString &label);

// The description of one master table: everything the list window (TfrmMasterList), its
// add/edit dialog (TfrmMasterZJ) and its picker (TfrmMasterXZ) need. A table of the flat kinds
// starts from MasterTableOf(kind), which wires the record rules of core; a window family then
// sets its captions and columns and replaces what differs.
//
//   MasterTable t = MasterTableOf(MasterKind::CK);
//   t.caption = "仓库"; t.pickerCaption = "选择仓库";
//   t.listColumns = {TextColumn("ID", "ID", 40, false), TextColumn("CKBH", "仓库编号"), ...};
//   t.fields = {TextField("CKBH", "仓库编号"), TextField("CKMC", "仓库名称"), ...};
struct MasterTable {
    // --- what the table is
    QString table;      // "CK"
    QString codeField;  // "CKBH"
    QString nameField;  // "CKMC"
    int tag = 0;        // permission number: rights of 新增/修改/删除 (XZ/XG/SC) in lists and pickers
    // The windows' names ("frm" + name, "frm" + name + "XZ"), which key their saved column
    // layouts: the table name when empty (one table with two window families sets its own).
    QString formName;

    // --- captions
    QString caption;        // list window
    QString dialogCaption;  // add/edit dialog (the list caption when empty)
    QString pickerCaption;  // picker (the list caption when empty)
    QString codeLabel;      // search box of the code ("仓库编号")
    QString nameLabel;      // search box of the name
    QString zjmLabel = QStringLiteral("助记码");
    QString listSearchCaption = QStringLiteral("查询(&Q)");
    QString pickerSearchCaption = QStringLiteral("查询(&Q)");

    // --- grids and editors
    QList<GridColumn> listColumns;    // the list's grid; the footer counts under the code column
    QList<GridColumn> pickerColumns;  // the picker's grid (the list's columns when empty)
    QList<MasterField> fields;        // the dialog's editors in tab order

    // --- rules (MasterTableOf fills them from core)
    // Rows of the list and picker: all rows for empty texts; texts are bound, never pasted.
    std::function<BoundSql(const SearchTexts &texts)> searchSql;
    // Values of a new row ("新增") and of the next row of continuous entry (by default the code only).
    std::function<QVariantMap()> newDefaults;
    std::function<QVariantMap()> nextDefaults;
    // Leaving the name editor: fills ZJM (and whatever else follows the name) in `values`.
    std::function<void(QVariantMap &values)> nameLeft;
    // "确定": saves the row (id 0 inserts); refusals carry the message and the field to focus.
    // `loaded` is what the dialog loaded of a stored row: a row changed or deleted since is
    // refused, never saved over.
    std::function<RecordResult(qint64 id, const QVariantMap &values, const RecordStamp &loaded)> save;
    // "删除": the in-use test before the question, then the delete with its companion rows in
    // one transaction.
    std::function<RecordResult(qint64 id)> checkDelete;
    std::function<RecordResult(qint64 id)> deleteRecord;

    // --- hooks
    // A row whose 修改 and 删除 stay disabled whatever the rights (system subjects).
    std::function<bool(const QVariantMap &row)> rowLocked;
    // The list window became active (reopen the shared lookups its columns show).
    std::function<void()> activate;
    // After the list's dialog saved a row / after the picker's "新增" saved one (reopen the
    // shared list of the table so lookup boxes elsewhere know the new rows).
    std::function<void()> afterListSave;
    std::function<void()> afterPickerSave;
    // The dialog class (goods has its own with a units grid); a plain TfrmMasterZJ when empty.
    std::function<TfrmMasterZJ *(QWidget *parent)> createDialog;

    // --- category tree on the list's left (goods, partners); none when categorySql is empty
    BoundSql categorySql;                  // nodes (ID, PID, ...) in ID order
    QList<GridColumn> categoryColumns;     // shown in the tree, no headers
    // Rows of the list when a node is clicked (the node and its descendants).
    std::function<BoundSql(qint64 categoryId)> categoryFilterSql;

    QString dialogTitle() const { return dialogCaption.isEmpty() ? caption : dialogCaption; }
    QString pickerTitle() const { return pickerCaption.isEmpty() ? caption : pickerCaption; }
};

// A table of one of the flat kinds, with the rules of core (codes, defaults, mnemonic, save,
// in-use test, delete), the tag and the code and name labels; captions, columns and editors
// are left to the window family.
MasterTable MasterTableOf(MasterKind kind);

// Shows the message of a refusal (none when a failed statement already showed its own); true
// when `r` is a refusal.
bool ShowRefusal(const RecordResult &r, QWidget *parent);
// "删除" of the lists and trees: the in-use test `check`, then "确实删除该数据？" (caption "删除",
// OK and Cancel), then `remove`. True when the row went.
bool ConfirmAndDelete(QWidget *parent, const std::function<RecordResult()> &check,
                      const std::function<RecordResult()> &remove);

// Reopens the process-wide lookup list of a table ("SELECT * FROM <table> ORDER BY ID"), which
// lookup boxes and lookup columns of every window share (LookupSource::shared(table)).
// `table` is one of our own table names. False after the message when the statement failed.
bool ReopenSharedList(const QString &table);

}  // namespace kalmor::ui
