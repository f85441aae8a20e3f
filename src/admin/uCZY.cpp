/*
 * Shows the operators in a grid with the current one's data in boxes beside it, and adds, changes,
 * disables or deletes them. The window is in one of three states: in Browse the boxes follow the
 * grid row, while in Insert and Edit the boxes are open and the grid is locked. setState is the
 * switch between them, and RefreshButtons derives from state and row which buttons work. Saving
 * and deleting go through SaveOperator and DeleteOperator, after which openOperators reads the
 * list again. The administrator can be neither edited nor deleted here.
 */
#include "admin/uCZY.h"

#include "ui/RecordButtons.h"
#include "admin/uQXSZ.h"
#include "core/access/Operators.h"
#include "core/access/Rights.h"
#include "core/db/Seeds.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/MasterEditors.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmCZY *frmCZY = nullptr;

namespace {

QLineEdit *editor(QWidget *parent, const QString &name, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

TfrmCZY::TfrmCZY(QWidget *parent)
    : QWidget(parent), cxGrid1DBTableView1(new ui::DataGrid(u"cxGrid1DBTableView1"_s, this)),
      dbdtCZYXM(editor(this, u"dbdtCZYXM"_s)), dbdtMM(editor(this, u"dbdtMM"_s, true)),
      dtQRMM(editor(this, u"dtQRMM"_s, true)), dbdtBZ(editor(this, u"dbdtBZ"_s)),
      dbckTY(new QCheckBox(u"停用"_s, this))
{
    setObjectName(u"frmCZY"_s);
    setWindowTitle(u"操作员设置"_s);
    ui::TrackReference(this, frmCZY);
    dbckTY->setObjectName(u"dbckTY"_s);
    ui::LimitToColumn(dbdtCZYXM, u"CZY"_s, u"CZYXM"_s);
    ui::LimitToColumn(dbdtBZ, u"CZY"_s, u"BZ"_s);

    auto *bar = new QHBoxLayout;
    // The button pointers have no initial value. They are filled in here and by AddToolButtons,
    // which has to happen before FormCreate, as RefreshButtons uses them.
    m_records.create(this, bar, btnFirst, btnPrior, btnNext, btnLast);
    AddToolButtons(this, bar,
                   {{&btnAdd, u"btnAdd"_s, u"新增"_s, [this] { btnAddClick(); }},
                    {&btnEdit, u"btnEdit"_s, u"修改"_s, [this] { btnEditClick(); }},
                    {&btnDel, u"btnDel"_s, u"删除"_s, [this] { btnDelClick(); }},
                    {&btnSave, u"btnSave"_s, u"保存"_s, [this] { btnSaveClick(); }},
                    {&btnCancel, u"btnCancel"_s, u"取消"_s, [this] { btnCancelClick(); }},
                    {&btnQX, u"btnQX"_s, u"权限"_s, [this] { btnQXClick(); }},
                    {&btnExit, u"btnExit"_s, u"退出"_s, [this] { close(); }}});

    auto *form = new QFormLayout;
    form->addRow(u"*操作员姓名"_s, dbdtCZYXM);
    form->addRow(u"密码"_s, dbdtMM);
    form->addRow(u"确认密码"_s, dtQRMM);
    form->addRow(u"备注"_s, dbdtBZ);
    form->addRow(QString(), dbckTY);
    auto *body = new QHBoxLayout;
    body->addWidget(cxGrid1DBTableView1, 1);
    body->addLayout(form);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(body, 1);

    cxGrid1DBTableView1->setColumns({ui::TextColumn(u"ID"_s, u"ID"_s, 40, false),
                                     ui::TextColumn(u"CZYBH"_s, u"操作员编号"_s, 80, false),
                                     ui::TextColumn(u"CZYXM"_s, u"操作员姓名"_s, 140),
                                     ui::TextColumn(u"BZ"_s, u"备注"_s, 200)});
    // Comes after setColumns, as a stored layout needs the columns it applies to.
    ui::LoadGridLayout(this, cxGrid1DBTableView1);

    connect(cxGrid1DBTableView1, &ui::DataGrid::currentRowChanged, this, [this] {
        // During an insert or edit a row change must not overwrite what is being typed.
        if (m_state == State::Browse)
            showCurrent();
        RefreshButtons();
    });
    m_records.connectTo(cxGrid1DBTableView1);
    ui::InstallEntryKeys(this);
    // Comes last: it fills the grid, so widgets and connections have to be in place.
    FormCreate();
}

void TfrmCZY::FormCreate()
{
    i_Tag = 8103;
    openOperators(0);
    setState(State::Browse);
}

void TfrmCZY::closeEvent(QCloseEvent *event)
{
    ui::SaveGridLayout(this, cxGrid1DBTableView1);
    event->accept();
}

// A null value converts to 0, which btnDelClick takes as no operator to delete.
int TfrmCZY::currentId() const { return cxGrid1DBTableView1->currentValue(u"ID"_s).toInt(); }

// Reads the operators again and puts the cursor on locateId, where 0 asks for no particular one.
// The first row is taken only if that row was not found and the grid has no current row: with 5
// rows and current row -1, row 0 is chosen. The boxes and buttons are refreshed even when reading
// failed; the result tells the caller which it was.
bool TfrmCZY::openOperators(int locateId)
{
    // The password column holds a hash that nobody needs to see; it is not even read.
    const bool ok = cxGrid1DBTableView1->model()->open(u"SELECT ID,CZYBH,CZYXM,BZ,TY FROM CZY ORDER BY ID ASC"_s);
    if (!(locateId && cxGrid1DBTableView1->locate(u"ID"_s, locateId)) && cxGrid1DBTableView1->model()->rows() > 0 &&
        cxGrid1DBTableView1->currentRow() < 0)
        cxGrid1DBTableView1->setCurrentRow(0);
    showCurrent();
    RefreshButtons();
    return ok;
}

void TfrmCZY::showCurrent()
{
    dbdtCZYXM->setText(cxGrid1DBTableView1->currentValue(u"CZYXM"_s).toString());
    dbdtBZ->setText(cxGrid1DBTableView1->currentValue(u"BZ"_s).toString());
    dbckTY->setChecked(cxGrid1DBTableView1->currentValue(u"TY"_s).toInt() != 0);
    // Passwords are never shown, not even hidden behind dots: empty boxes keep the stored one.
    dbdtMM->clear();
    dtQRMM->clear();
}

// Opens or locks the boxes and does the reverse with the grid. With the grid locked the row cannot
// be changed by hand during an edit, so currentId() in btnSaveClick is still the operator whose
// data was loaded into the boxes.
void TfrmCZY::setState(State s)
{
    m_state = s;
    const bool editing = s != State::Browse;
    for (QLineEdit *e : {dbdtCZYXM, dbdtMM, dtQRMM, dbdtBZ})
        e->setReadOnly(!editing);
    dbckTY->setEnabled(editing);
    cxGrid1DBTableView1->setEnabled(!editing);
    RefreshButtons();
}

void TfrmCZY::RefreshButtons()
{
    const int rows = cxGrid1DBTableView1->model()->rows();
    const int row = cxGrid1DBTableView1->currentRow();
    const bool browse = m_state == State::Browse;
    // Rows without a current one are possible, so both are tested before currentId() is compared.
    const bool any = rows > 0 && row >= 0;
    const bool admin = any && currentId() == kAdministratorId;
    m_records.refresh(cxGrid1DBTableView1, browse);
    btnAdd->setEnabled(browse);
    btnEdit->setEnabled(browse && any && !admin);
    btnDel->setEnabled(browse && any && !admin);
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    // The permissions window opens only for someone allowed to use it.
    btnQX->setEnabled(browse && any && HasRight(u"SY"_s, 8104));
    btnExit->setEnabled(browse);
}

// Empties the boxes but leaves the grid row where it is, so that cancelling can show that operator
// again.
void TfrmCZY::btnAddClick()
{
    dbdtCZYXM->clear();
    dbdtBZ->clear();
    dbckTY->setChecked(false);
    dbdtMM->clear();
    dtQRMM->clear();
    setState(State::Insert);
    dbdtCZYXM->setFocus();
}

void TfrmCZY::btnEditClick()
{
    // The method is public and can be called without the button, so the rule is tested again here.
    if (currentId() == kAdministratorId)
        return;
    setState(State::Edit);
    dbdtCZYXM->setFocus();
}

// Collects the boxes into an OperatorData and saves it, with id 0 standing for a new operator.
// Every result but Saved returns with the state unchanged, so the entries stay in the boxes and
// can be corrected. Where a particular box is at fault it gets the focus.
void TfrmCZY::btnSaveClick()
{
    OperatorData op;
    op.id = m_state == State::Insert ? 0 : currentId();
    op.czyxm = dbdtCZYXM->text();
    op.bz = dbdtBZ->text();
    op.ty = dbckTY->isChecked();
    switch (SaveOperator(op, dbdtMM->text(), dtQRMM->text())) {
    case OperatorSave::EmptyName:
        ui::ShowMessage(u"操作员姓名不能为空值"_s, this);
        dbdtCZYXM->setFocus();
        return;
    case OperatorSave::Mismatch:
        ui::ShowMessage(u"密码与确认密码不一致"_s, this);
        dtQRMM->setFocus();
        return;
    case OperatorSave::BadText: {
        // The result of the save does not say which text was bad, so the check is run again for
        // its message and field.
        const RecordResult bad = CheckOperatorTexts(op);
        ui::ShowMessage(bad.message, this);
        (bad.field == u"BZ"_s ? dbdtBZ : dbdtCZYXM)->setFocus();
        return;
    }
    case OperatorSave::Invalid: ui::ShowMessage(u"录入的资料有重复或无效,请检查!"_s, this); return;
    case OperatorSave::Refused:
    case OperatorSave::Failed: return;  // the statement's message was shown; the row stays in edit
    case OperatorSave::Saved: break;
    }
    // Set directly before the reload, so that row changes during it count as browsing and fill the
    // boxes. setState afterwards locks the boxes and frees the grid.
    m_state = State::Browse;
    openOperators(op.id);
    setState(State::Browse);
}

void TfrmCZY::btnCancelClick()
{
    setState(State::Browse);
    // Puts the stored values back over whatever was typed and empties the password boxes.
    showCurrent();
}

// Deletes the current operator after a check for use and a question. The administrator and an
// empty selection are passed over silently.
void TfrmCZY::btnDelClick()
{
    const int id = currentId();
    if (id <= 0 || id == kAdministratorId)
        return;
    const int used = OperatorUsage(id);
    // A negative number is no count, so nothing is known about the use and the deletion is given
    // up.
    if (used < 0)
        return;
    if (used > 0) {
        ui::ShowMessage(u"此操作员已使用，不能删除！"_s, this);
        return;
    }
    if (!ui::ConfirmDestructive(u"确实删除该数据？"_s, u"删除"_s, this))
        return;
    const int row = cxGrid1DBTableView1->currentRow();
    switch (DeleteOperator(id)) {
    // Possible in spite of the check above: the operator may have come into use while the question
    // stood open.
    case OperatorDelete::InUse: ui::ShowMessage(u"此操作员已使用，不能删除！"_s, this); return;
    case OperatorDelete::Refused:
    case OperatorDelete::Failed: return;
    case OperatorDelete::Deleted: break;
    }
    openOperators(0);
    const int n = cxGrid1DBTableView1->model()->rows();
    // Keeps the cursor near the deleted row. Deleting row 4 of 5 leaves 4 rows, and qMin(4, 3)
    // selects the new last one; deleting row 1 stays on row 1, now the next operator.
    if (n > 0)
        cxGrid1DBTableView1->setCurrentRow(qMin(row, n - 1));
}

// Opens the permissions window, and moves it to the current operator only if this call created it.
// One that was already open keeps the operator it shows.
void TfrmCZY::btnQXClick()
{
    if (!btnQX->isEnabled())
        return;
    const int id = currentId();
    // Has to be read before the window is opened, as its constructor hands frmQXSZ to
    // TrackReference.
    const bool fresh = frmQXSZ == nullptr;
    auto *w = qobject_cast<TfrmQXSZ *>(ui::OpenSingleInstance(u"TfrmQXSZ"_s, this));
    // The cast gives null when no window of that class came back, for example when opening was
    // refused.
    if (w && fresh)
        w->LocateOperator(id);
}

}  // namespace kalmor
