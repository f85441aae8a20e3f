/*
 * Lets the operator pick one or several rows of a master table, or add a new one on the way. Each
 * search, whether from the button, from typing or after an add, ends in load(), which asks the
 * virtual searchSql() for the statement and then places the current row. A choice leaves its
 * result in i_ID or s_ID and sets b_Ret, which the opener clears beforehand and reads once the
 * modal run ends. The constructor loads no rows, so the opener has to start the first search.
 */
#include "ui/uMasterXZ.h"

#include "core/access/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/MoveButtons.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/uMasterZJ.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmMasterXZ::TfrmMasterXZ(const MasterTable &table, QWidget *parent)
    : QDialog(parent), cxGrid1DBTableView1(new DataGrid(u"cxGrid1DBTableView1"_s, this)),
      dtCode(SearchBox(this, u"dt"_s + table.codeField)), dtName(SearchBox(this, u"dt"_s + table.nameField)),
      dtZJM(SearchBox(this, u"dtZJM"_s)), btnCX(DialogButton(this, u"btnCX"_s, table.pickerSearchCaption)),
      btnXZ(DialogButton(this, u"btnXZ"_s, u"选中"_s)), btnTC(DialogButton(this, u"btnTC"_s, u"退出"_s)),
      btnAdd(DialogButton(this, u"btnAdd"_s, u"新增"_s)), m_table(table), m_searchBar(new QHBoxLayout)
{
    setObjectName(u"frm"_s + (table.formName.isEmpty() ? table.table : table.formName) + u"XZ"_s);
    setWindowTitle(table.pickerTitle());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(640, 420);

    // A copy, so the footer set on the code column does not reach the table's own column list.
    QList<GridColumn> columns = table.pickerColumns.isEmpty() ? table.listColumns : table.pickerColumns;
    for (GridColumn &c : columns)
        if (c.field.compare(table.codeField, Qt::CaseInsensitive) == 0)
            c.footer = FooterKind::Count;
    cxGrid1DBTableView1->setColumns(columns);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setRowNumbers(false);

    AddLabelled(m_searchBar, table.codeLabel, dtCode);
    AddLabelled(m_searchBar, table.nameLabel, dtName);
    AddLabelled(m_searchBar, table.zjmLabel, dtZJM);
    m_searchBar->addWidget(btnCX);
    m_searchBar->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnXZ);
    buttons->addWidget(btnTC);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_searchBar);
    lay->addWidget(cxGrid1DBTableView1, 1);
    lay->addLayout(buttons);

    btnAdd->setEnabled(HasRight(u"XZ"_s, table.tag));
    connect(btnCX, &QPushButton::clicked, this, &TfrmMasterXZ::btnCXClick);
    // Typing reloads through load(0) directly, without the wait cursor that btnCXClick shows.
    SearchWhileTyping(this, {dtCode, dtName, dtZJM}, [this] { load(0); });
    connect(btnXZ, &QPushButton::clicked, this, &TfrmMasterXZ::btnXZClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmMasterXZ::btnAddClick);
    connect(cxGrid1DBTableView1, &DataGrid::rowDoubleClicked, this, &TfrmMasterXZ::btnXZClick);

    LoadGridLayout(this, cxGrid1DBTableView1);
}

void TfrmMasterXZ::showEvent(QShowEvent *event)
{
    // Waits for the first show so that widgets a derived constructor adds are there too; the flag
    // keeps a later show from installing the keys twice.
    if (!m_keysInstalled) {
        InstallEntryKeys(this);
        m_keysInstalled = true;
    }
    QDialog::showEvent(event);
}

// accept(), reject() and the close box all end here, so the grid layout is saved whichever way the
// picker closes.
void TfrmMasterXZ::done(int result)
{
    SaveGridLayout(this, cxGrid1DBTableView1);
    QDialog::done(result);
}

void TfrmMasterXZ::setMultiSelect(bool on)
{
    cxGrid1DBTableView1->setCheckSelect(on, u"ID"_s);
}

bool TfrmMasterXZ::isMultiSelect() const
{
    return cxGrid1DBTableView1->isCheckSelect();
}

bool TfrmMasterXZ::Locate(qint64 id)
{
    return id != 0 && cxGrid1DBTableView1->locate(u"ID"_s, id);
}

BoundSql TfrmMasterXZ::searchSql() const
{
    return m_table.searchSql(SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

void TfrmMasterXZ::load(qint64 locateId)
{
    GridModel *m = cxGrid1DBTableView1->model();
    const BoundSql s = searchSql();
    // A failed statement empties the grid, so rows of the previous search do not pass for the new
    // result.
    if (!m->open(s.sql, s.params))
        m->clear();
    // Locate(0) is false, so load(0) goes to the first row, as does an ID the new result lacks.
    if (m->rows() > 0 && !Locate(locateId))
        cxGrid1DBTableView1->setCurrentRow(0);
}

void TfrmMasterXZ::btnCXClick()
{
    HourGlass wait;
    load(0);
}

// Only the result of the active mode is written: s_ID with ticked rows, i_ID otherwise. The early
// returns leave b_Ret as it was and the picker open.
void TfrmMasterXZ::btnXZClick()
{
    if (isMultiSelect()) {
        QStringList ids;
        for (const QVariant &k : cxGrid1DBTableView1->checkedKeys())
            ids << k.toString();
        if (ids.isEmpty()) {
            ShowMessage(u"至少选择一条有效数据。"_s, this);
            return;
        }
        s_ID = ids.join(u'|');
    } else {
        // An empty list has nothing to choose.
        if (cxGrid1DBTableView1->currentRow() < 0)
            return;
        i_ID = cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
    }
    b_Ret = true;
    accept();
}

TfrmMasterZJ *TfrmMasterXZ::createDialog()
{
    return m_table.createDialog ? m_table.createDialog(this) : new TfrmMasterZJ(m_table, this);
}

void TfrmMasterXZ::btnAddClick()
{
    // The method is public and can be called without the button, so the right is tested again
    // here.
    if (!btnAdd->isEnabled() || !HasRight(u"XZ"_s, m_table.tag))
        return;
    TfrmMasterZJ *dlg = createDialog();
    dlg->b_Ret = false;
    dlg->BeginInsert();
    ExecModal(dlg);
    // Both results are read before the dialog is deleted. Continuous entry may have saved several
    // rows; the last one is located.
    const bool saved = dlg->b_Ret;
    const qint64 last = dlg->lastSavedId();
    delete dlg;
    if (!saved)
        return;
    if (m_table.afterPickerSave)
        m_table.afterPickerSave();
    // The search texts still apply: when the new row does not match them, the first row becomes
    // current instead.
    load(last);
}

bool RunPicker(TfrmMasterXZ &picker, qint64 current, bool showAdd)
{
    picker.b_Ret = false;
    picker.btnAdd->setVisible(showAdd);
    // click() runs the search before it returns, so the rows are there for Locate.
    picker.btnCX->click();
    picker.Locate(current);
    ExecModal(&picker);
    // On false, i_ID and s_ID still hold whatever they held before, so read them only after true.
    return picker.b_Ret;
}

}  // namespace kalmor::ui
