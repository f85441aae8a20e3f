/*
 * A list window for master data, driven by a MasterTable: it supplies the columns, captions, SQL
 * and optional hooks, while this class supplies the grid, search strip, category tree and buttons.
 * Searches, category clicks and refreshes all end in load(), which remembers its statement, so
 * that Refresh() can run the same one again after a save or a delete. Whenever the rows or the
 * current row change, updateButtons() sets the buttons from the operator's rights and the row's
 * lock. The button handlers test that state again before they act.
 */
#include "ui/uMasterList.h"

#include "core/access/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/TreeView.h"
#include "ui/uMasterZJ.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmMasterList::TfrmMasterList(const MasterTable &table, QWidget *parent)
    : QWidget(parent), i_Tag(table.tag), cxGrid1DBTableView1(new DataGrid(u"cxGrid1DBTableView1"_s, this)),
      btnAdd(ToolButton(this, u"btnAdd"_s, u"新增"_s)), btnEdit(ToolButton(this, u"btnEdit"_s, u"修改"_s)),
      btnDel(ToolButton(this, u"btnDel"_s, u"删除"_s)), btnPrint(ToolButton(this, u"btnPrint"_s, u"打印"_s)),
      btnPZ(ToolButton(this, u"btnPZ"_s, u"配置"_s)), btnExit(ToolButton(this, u"btnExit"_s, u"退出"_s)),
      dtCode(SearchBox(this, u"dt"_s + table.codeField)), dtName(SearchBox(this, u"dt"_s + table.nameField)),
      dtZJM(SearchBox(this, u"dtZJM"_s)), btnCX(new QPushButton(table.listSearchCaption, this)), m_table(table),
      m_toolBar(new QHBoxLayout), m_searchBar(new QHBoxLayout)
{
    // Without a form name of its own the window is named after the table.
    setObjectName(u"frm"_s + (table.formName.isEmpty() ? table.table : table.formName));
    setWindowTitle(table.caption);
    // Closing deletes the window, so pointers to it end there.
    setAttribute(Qt::WA_DeleteOnClose);
    btnCX->setObjectName(u"btnCX"_s);
    btnCX->setAutoDefault(false);

    auto *grid = cxGrid1DBTableView1;
    // Works on a copy, since the table's description stays as it is. The code column, matched
    // without regard to case, gets the row count in its footer.
    QList<GridColumn> columns = table.listColumns;
    for (GridColumn &c : columns)
        if (c.field.compare(table.codeField, Qt::CaseInsensitive) == 0)
            c.footer = FooterKind::Count;
    grid->setColumns(columns);
    grid->setFooterVisible(true);
    grid->setRowNumbers(true);

    // toolbar
    moves.create(
        this, m_toolBar, [this] { return cxGrid1DBTableView1->currentRow(); },
        [this] { return cxGrid1DBTableView1->model()->rows(); },
        [this](int row) { cxGrid1DBTableView1->setCurrentRow(row); });
    AddToolGap(m_toolBar);
    m_toolBar->addWidget(btnAdd);
    m_toolBar->addWidget(btnEdit);
    m_toolBar->addWidget(btnDel);
    m_toolBar->addWidget(btnPrint);
    btnPrint->setVisible(false);  // master data has no printing
    AddToolGap(m_toolBar);
    m_toolBar->addWidget(btnPZ);
    AddToolGap(m_toolBar);
    m_toolBar->addWidget(btnExit);
    m_toolBar->addStretch();

    // search strip
    AddLabelled(m_searchBar, table.codeLabel, dtCode);
    AddLabelled(m_searchBar, table.nameLabel, dtName);
    AddLabelled(m_searchBar, table.zjmLabel, dtZJM);
    m_searchBar->addWidget(btnCX);
    m_searchBar->addStretch();

    auto *right = new QWidget(this);
    auto *rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->addWidget(grid, 1);
    rightLay->addLayout(m_searchBar);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_toolBar);
    // The tree exists only for tables with a category query. Otherwise the grid takes the full
    // width, and code that uses the tree has to test the pointer first.
    if (!table.categorySql.sql.isEmpty()) {
        cxDBTreeList1 = new TreeView(this);
        cxDBTreeList1->setObjectName(u"cxDBTreeList1"_s);
        cxDBTreeList1->model()->setColumns(table.categoryColumns);
        cxDBTreeList1->header()->hide();
        auto *split = new QSplitter(this);
        split->addWidget(cxDBTreeList1);
        split->addWidget(right);
        split->setSizes({185, 600});
        split->setStretchFactor(1, 1);
        lay->addWidget(split, 1);
        // Reacts to mouse clicks, not to a change of the current item, so moving through the tree
        // with the arrow keys leaves the grid as it is.
        connect(cxDBTreeList1, &QTreeView::clicked, this, [this] { categoryClick(cxDBTreeList1->currentId()); });
        ReloadCategoryTree();
    } else {
        lay->addWidget(right, 1);
    }

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMasterList::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmMasterList::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmMasterList::btnDelClick);
    connect(btnPZ, &QPushButton::clicked, this, [this] { ShowColumnSetup(this, cxGrid1DBTableView1); });
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseWindow(this); });
    connect(btnCX, &QPushButton::clicked, this, &TfrmMasterList::btnCXClick);
    SearchWhileTyping(this, {dtCode, dtName, dtZJM}, [this] { load(searchSql(), 0); });
    connect(grid, &DataGrid::currentRowChanged, this, [this] { updateButtons(); });
    // A double click follows the button's state, so a locked row or a missing right blocks it too.
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            btnEditClick();
    });

    // Tab reaches the bar's buttons; the row's actions have keys in the grid too.
    SetButtonKey(btnAdd, QKeySequence(Qt::CTRL | Qt::Key_N), this);
    SetButtonKey(btnEdit, QKeySequence(Qt::Key_F2), this);
    SetButtonKey(btnDel, QKeySequence(Qt::Key_Delete), this);
    // Tab reads the window from the list: the grid, the search strip below it, then the bar
    // (the category tree, where there is one, before the grid).
    SetTabChain({cxDBTreeList1, grid->view(), dtCode, dtName, dtZJM, btnCX, moves.btnFirst, moves.btnPrior,
                 moves.btnNext, moves.btnLast, btnAdd, btnEdit, btnDel, btnPZ, btnExit});

    LoadGridLayout(this, grid);
    // Called once by hand so that the shared lists are fresh before the first rows load, then
    // again at each activation.
    activated();
    WhenActivated(this, [this] { activated(); });
    // The first load searches with empty texts. A table without a search function gives an empty
    // statement, and the list starts empty.
    load(m_table.searchSql ? m_table.searchSql(SearchTexts{}) : BoundSql{}, 0);
    InstallEntryKeys(this);
    grid->setFocus();  // a list opens in its grid
}

void TfrmMasterList::ReloadCategoryTree()
{
    if (!cxDBTreeList1)
        return;
    cxDBTreeList1->model()->open(m_table.categorySql.sql, m_table.categorySql.params);
    cxDBTreeList1->expandAll();
}

// Shows the rows of a statement and picks the current one. An empty or failing statement clears
// the grid, so no rows of an earlier search stay behind. locateId 0 means no particular row; with
// it, or when the id isn't among the rows, the first row becomes current.
void TfrmMasterList::load(const BoundSql &s, qint64 locateId)
{
    m_current = s;
    GridModel *m = cxGrid1DBTableView1->model();
    if (s.sql.isEmpty() || !m->open(s.sql, s.params))
        m->clear();
    if (m->rows() > 0 && !(locateId != 0 && cxGrid1DBTableView1->locate(u"ID"_s, locateId)))
        cxGrid1DBTableView1->setCurrentRow(0);
    // Needed for an empty result too, where no row is made current above and the buttons still
    // have to go grey.
    updateButtons();
}

// The remembered search stays in force, so a record that no longer matches it drops out of the
// list, and the first row is taken instead.
void TfrmMasterList::Refresh(qint64 locateId)
{
    load(m_current, locateId);
}

// 0 stands for "no current row"; the edit and delete handlers stop on it.
qint64 TfrmMasterList::currentId() const
{
    return cxGrid1DBTableView1->currentRow() < 0 ? 0 : cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
}

// A copy of the current row by field name, for the lock test and the edit dialog; empty when there
// is no current row.
QVariantMap TfrmMasterList::currentRowValues() const
{
    QVariantMap v;
    const int row = cxGrid1DBTableView1->currentRow();
    if (row < 0)
        return v;
    const GridModel *m = cxGrid1DBTableView1->model();
    for (const QString &f : m->fields())
        v.insert(f, m->value(row, f));
    return v;
}

void TfrmMasterList::updateButtons()
{
    const int count = cxGrid1DBTableView1->model()->rows();
    const int row = cxGrid1DBTableView1->currentRow();
    moves.update(row, count);
    // Adding always needs the add right, also into an empty list.
    btnAdd->setEnabled(HasRight(u"XZ"_s, i_Tag));
    if (count == 0 || row < 0) {
        btnEdit->setEnabled(false);
        btnDel->setEnabled(false);
        btnPrint->setEnabled(false);
        return;
    }
    // The lock hook is optional, and the row's values are gathered only when there is one. A
    // locked row blocks editing and deleting whatever the operator's rights are.
    const bool locked = m_table.rowLocked && m_table.rowLocked(currentRowValues());
    btnEdit->setEnabled(!locked && HasRight(u"XG"_s, i_Tag));
    btnDel->setEnabled(!locked && HasRight(u"SC"_s, i_Tag));
    btnPrint->setEnabled(HasRight(u"DY"_s, i_Tag));
}

BoundSql TfrmMasterList::searchSql() const
{
    return m_table.searchSql(SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

void TfrmMasterList::btnCXClick()
{
    HourGlass wait;
    load(searchSql(), 0);
}

void TfrmMasterList::categoryClick(qint64 categoryId)
{
    // Id 0 is no category: the click then leaves the rows as they are, as it does for a table
    // without a category filter.
    if (!m_table.categoryFilterSql || categoryId == 0)
        return;
    load(m_table.categoryFilterSql(categoryId), 0);
}

// A table may bring its own dialog; otherwise the general one is built from the same description.
TfrmMasterZJ *TfrmMasterList::createDialog()
{
    return m_table.createDialog ? m_table.createDialog(this) : new TfrmMasterZJ(m_table, this);
}

// Runs the dialog for a new record or for the current row. b_Ret is cleared before and read after,
// so it tells whether this run saved something.
bool TfrmMasterList::runDialog(bool insert)
{
    TfrmMasterZJ *dlg = createDialog();
    dlg->b_Ret = false;
    if (insert)
        dlg->BeginInsert();
    else
        dlg->BeginEdit(currentId(), currentRowValues());
    ExecModal(dlg);
    // Both results have to be taken before the dialog is deleted. The id then makes the last saved
    // record the current row.
    const bool saved = dlg->b_Ret;
    const qint64 last = dlg->lastSavedId();
    delete dlg;
    if (saved) {
        Refresh(last);
        // Runs after the refresh, and only when something was saved.
        if (m_table.afterListSave)
            m_table.afterListSave();
    }
    return saved;
}

void TfrmMasterList::btnAddClick()
{
    if (!btnAdd->isEnabled())
        return;
    runDialog(true);
}

void TfrmMasterList::btnEditClick()
{
    if (!btnEdit->isEnabled() || currentId() == 0)
        return;
    runDialog(false);
}

void TfrmMasterList::btnDelClick()
{
    const qint64 id = currentId();
    if (!btnDel->isEnabled() || id == 0)
        return;
    // The grid goes on at the row that followed the deleted one.
    const int row = cxGrid1DBTableView1->currentRow();
    // The neighbour is chosen before the delete and kept by ID, as row numbers shift afterwards.
    // Of 5 rows, deleting row 2 goes on at row 3, and deleting the last, row 4, goes back to row
    // 3. With a single row next is -1 and nextId 0, which locates nothing.
    const GridModel *m = cxGrid1DBTableView1->model();
    const int next = row + 1 < m->rows() ? row + 1 : row - 1;
    const qint64 nextId = next >= 0 ? m->value(next, u"ID"_s).toLongLong() : 0;
    // The list is reloaded only when the record was really deleted; after a refusal the current
    // row stays.
    if (ConfirmAndDelete(
            this, [&] { return m_table.checkDelete(id); }, [&] { return m_table.deleteRecord(id); }))
        Refresh(nextId);
}

// Reopens the shared list on each activation, so changes made in other windows show up here; the
// table's own hook follows.
void TfrmMasterList::activated()
{
    ReopenSharedList(u"CZY"_s);
    if (m_table.activate)
        m_table.activate();
}

void TfrmMasterList::closeEvent(QCloseEvent *e)
{
    // Column changes made in the grid are kept at closing; the constructor loads them again for
    // the next window.
    SaveGridLayout(this, cxGrid1DBTableView1);
    QWidget::closeEvent(e);
}

}  // namespace kalmor::ui
