#pragma once
#include "ui/MasterTable.h"

#include <QDialog>
#include <QHash>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace kalmor::ui {

// The add/edit dialog of a master table: the table's editors, "确定" (btnQD) and "退出" (btnQX).
//
// The opener's side:
//   TfrmMasterZJ *dlg = table.createDialog ? table.createDialog(this) : new TfrmMasterZJ(table, this);
//   dlg->b_Ret = false;
//   dlg->BeginInsert();              // or dlg->BeginEdit(id, rowValues)
//   ExecModal(dlg);
//   if (dlg->b_Ret) refresh and locate dlg->lastSavedId();
//   delete dlg;
//
// "确定" saves through the table's `save` rule (nothing is written when it refuses: its message
// is shown and its field takes the focus). "修改" starts from the row as stored now (the list's
// copy may be older) and keeps what it loaded (loadRecord): the save goes through only while
// the stored row is still that, so an edit another workstation saved meanwhile is never
// overwritten in silence; the dialog says so and stays open, and reopened it starts afresh. After an edit the dialog closes; after an insert it
// goes on with the next new row (continuous entry): the editors are emptied, the table's
// `nextDefaults` filled in and the name takes the focus. "退出", the close box and F5 drop the
// row being edited; rows saved before stay, and b_Ret stays true once one row was saved.
// Leaving the name editor runs the table's `nameLeft` rule (the mnemonic ZJM, always); a short
// name JC that the old name had filled in is filled in again from the corrected one.
// The dialog opens in its first box, the text selected; Tab and Enter go through the boxes
// before they reach the buttons, and Enter on a button presses it. A lookup box or date box
// left holding what it cannot take says so at once in its own words ("地区[xyz]不存在"), and
// "确定" asks them again before anything else.
//
// A dialog with more than the table's editors (goods with its units grid) derives from this
// class, adds its widgets to bodyLayout() and overrides startRow() and saveRow().
class TfrmMasterZJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterZJ(const MasterTable &table, QWidget *parent = nullptr);

    bool b_Ret = false;     // a row was saved
    bool b_Insert = false;  // continuous entry (the dialog was opened by "新增")

    // Starts a new row with the table's newDefaults, or with `defaults` when given.
    void BeginInsert(const QVariantMap &defaults);
    void BeginInsert();
    // Edits a stored row; `row` holds its values as the opener shows them (column -> value), which
    // give way to the values stored now.
    void BeginEdit(qint64 id, const QVariantMap &row);

    const MasterTable &table() const { return m_table; }
    qint64 currentId() const { return m_id; }
    qint64 lastSavedId() const { return m_lastSaved; }
    // What BeginEdit loaded of the stored row (empty for a new row).
    const RecordStamp &loaded() const { return m_loaded; }

    // The editor of a field (nullptr when the dialog has none) and its value.
    QWidget *editor(const QString &field) const { return m_editors.value(field.toUpper()); }
    QVariant fieldValue(const QString &field) const;
    void setFieldValue(const QString &field, const QVariant &value);
    // Everything "确定" would save: the editors' values and the new row's defaults that have no
    // editor.
    virtual QVariantMap values() const;

    QPushButton *btnQD;
    QPushButton *btnQX;

    void btnQDClick();

protected:
    // Reads the stored row being edited: by default the table's row over the dialog's editors.
    virtual RecordStamp loadRecord(qint64 id);
    // Called once the editors show the row (new or stored); id 0 for a new row.
    virtual void startRow(qint64 id);
    // Saves the row; the table's `save` rule by default.
    virtual RecordResult saveRow(qint64 id, const QVariantMap &values);
    // The name editor lost the focus.
    virtual void nameLeft();

    QGridLayout *editorLayout() const { return m_grid; }
    QVBoxLayout *bodyLayout() const { return m_body; }

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QVariantMap &values);
    void buttonsLastInTabOrder();
    // The first editor the operator can type into, in the table's order.
    QWidget *firstBox() const;

    MasterTable m_table;
    QHash<QString, QWidget *> m_editors;  // by upper-case field
    QVariantMap m_hidden;                  // defaults of a new row without an editor
    RecordStamp m_loaded;
    qint64 m_id = 0;
    qint64 m_lastSaved = 0;
    bool m_keysInstalled = false;
    QString m_nameEntered;  // the name as it was when its box was entered
    QGridLayout *m_grid;
    QVBoxLayout *m_body;
};

}  // namespace kalmor::ui
