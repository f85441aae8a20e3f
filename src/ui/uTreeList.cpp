/*
 * Runs the window of one category tree: search, movement, adding, editing, deleting and dragging.
 * Searches and successful changes all end in load, which queries the nodes, focuses one and sets
 * the buttons. Refresh repeats the last search, so a change keeps the filter the user had. The
 * click handlers for adding, editing and deleting rely on the enabled states set by updateButtons,
 * which is where rights and the root rule are applied; moveNode tests its right itself because a
 * drag has no button.
 */
#include "ui/uTreeList.h"

#include "core/masters/Pickers.h"
#include "core/access/Rights.h"
#include "ui/KeyNavigation.h"
#include "ui/MdiHost.h"
#include "ui/MasterTable.h"
#include "ui/Messages.h"
#include "ui/TreeDrag.h"
#include "ui/TreeView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmTreeList::TfrmTreeList(const TreeTable &table, QWidget *parent)
    : QWidget(parent), i_Tag(table.info().tag), i_DWLB(table.info().dwlb), cxDBTreeList1(new TreeView(this)),
      btnTJ(ToolButton(this, u"btnTJ"_s, u"同级"_s)), btnXJ(ToolButton(this, u"btnXJ"_s, u"下级"_s)),
      btnEdit(ToolButton(this, u"btnEdit"_s, u"修改"_s)), btnDel(ToolButton(this, u"btnDel"_s, u"删除"_s)),
      btnPrint(ToolButton(this, u"btnPrint"_s, u"打印"_s)), btnExit(ToolButton(this, u"btnExit"_s, u"退出"_s)),
      m_table(table)
{
    setObjectName(u"frm"_s + table.info().table);
    setWindowTitle(table.caption);
    // Closing destroys the window, so it has to be created with new, and pointers to it end with
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    cxDBTreeList1->setObjectName(u"cxDBTreeList1"_s);
    cxDBTreeList1->model()->setColumns(table.treeColumns);
    if (table.treeColumns.size() <= 1)
        cxDBTreeList1->header()->hide();

    auto *bar = new QHBoxLayout;
    // MoveButtons works in row numbers while the tree is focused by node ID, hence the idOf
    // conversion in the last function.
    moves.create(
        this, bar, [this] { return cxDBTreeList1->currentRow(); }, [this] { return cxDBTreeList1->model()->rows(); },
        [this](int row) { cxDBTreeList1->setCurrentId(cxDBTreeList1->model()->idOf(row)); });
    AddToolGap(bar);
    for (QPushButton *b : {btnTJ, btnXJ, btnEdit, btnDel, btnPrint})
        bar->addWidget(b);
    // Stays hidden, although updateButtons goes on setting its enabled state from the right DY.
    btnPrint->setVisible(false);
    AddToolGap(bar);
    bar->addWidget(btnExit);
    bar->addStretch();

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(cxDBTreeList1, 1);
    // Without the strip the three boxes and btnCX stay nullptr, and the tab chain below receives
    // them as such. btnCXClick reads the boxes unchecked, so call it only on a window that has the
    // strip.
    if (table.searchStrip) {
        auto *search = new QHBoxLayout;
        auto boxOf = [this, search](const QString &name, const QString &label) {
            QLineEdit *e = SearchBox(this, name);
            AddLabelled(search, label, e);
            return e;
        };
        dtFLBH = boxOf(u"dtFLBH"_s, u"分类编号"_s);
        dtFLMC = boxOf(u"dtFLMC"_s, u"分类名称"_s);
        dtZJM = boxOf(u"dtZJM"_s, u"助记码"_s);
        btnCX = new QPushButton(table.searchCaption, this);
        btnCX->setObjectName(u"btnCX"_s);
        btnCX->setAutoDefault(false);
        search->addWidget(btnCX);
        search->addStretch();
        lay->addLayout(search);
        connect(btnCX, &QPushButton::clicked, this, &TfrmTreeList::btnCXClick);
        SearchWhileTyping(this, {dtFLBH, dtFLMC, dtZJM},
                          [this] { load(dtFLBH->text(), dtFLMC->text(), dtZJM->text(), 0); });
    }

    connect(btnTJ, &QPushButton::clicked, this, &TfrmTreeList::btnTJClick);
    connect(btnXJ, &QPushButton::clicked, this, &TfrmTreeList::btnXJClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmTreeList::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmTreeList::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseWindow(this); });
    connect(cxDBTreeList1, &TreeView::currentIdChanged, this, [this] { updateButtons(); });
    connect(cxDBTreeList1, &TreeView::nodeDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            btnEditClick();
    });
    EnableTreeDrag(cxDBTreeList1, [this](qint64 id, qint64 parentId) { return moveNode(id, parentId); });

    ReopenSharedList(u"CZY"_s);
    WhenActivated(this, [] { ReopenSharedList(u"CZY"_s); });
    // Runs after the search strip and the connections are in place; three empty texts and ID 0
    // give the opening view with the first row focused.
    load({}, {}, {}, 0);
    InstallEntryKeys(this);
    // Tab reaches the bar's buttons; the node's actions have keys in the tree too.
    SetButtonKey(btnEdit, QKeySequence(Qt::Key_F2), this);
    SetButtonKey(btnDel, QKeySequence(Qt::Key_Delete), this);
    // Tab reads the window from the tree: the search strip below it, then the bar.
    SetTabChain({cxDBTreeList1, dtFLBH, dtFLMC, dtZJM, btnCX, moves.btnFirst, moves.btnPrior, moves.btnNext,
                 moves.btnLast, btnTJ, btnXJ, btnEdit, btnDel, btnExit});
    cxDBTreeList1->setFocus();  // the tree opens with the keyboard
}

qint64 TfrmTreeList::currentId() const
{
    return cxDBTreeList1->currentId();
}

// Remembers the texts before querying, so Refresh repeats this search even if the query failed.
void TfrmTreeList::load(const QString &code, const QString &name, const QString &zjm, qint64 locateId)
{
    m_code = code;
    m_name = name;
    m_zjm = zjm;
    const BoundSql s = TreeSearchSQL(m_table.kind, SearchTexts{code, name, zjm});
    TreeModel *m = cxDBTreeList1->model();
    // A failed query empties the tree; otherwise the nodes of the previous search would stay and
    // look like the result.
    if (!m->open(s.sql, s.params))
        m->setRows({}, {});
    if (m_table.expand)
        cxDBTreeList1->expandAll();
    // With locateId 7 in the result, setCurrentId succeeds and the focus stays there. If 7 is
    // filtered out or deleted, or locateId is 0, the first row is taken. An empty result focuses
    // nothing.
    if (m->rows() > 0 && !(locateId != 0 && cxDBTreeList1->setCurrentId(locateId)))
        cxDBTreeList1->setCurrentId(m->idOf(0));
    // Needed besides the currentIdChanged connection: with an empty result no node is focused
    // here, yet the buttons still have to change.
    updateButtons();
}

// Takes the texts of the last load, not what the boxes hold now. A node that does not match them
// is missing from the result, and the first row gets the focus.
void TfrmTreeList::Refresh(qint64 locateId)
{
    load(m_code, m_name, m_zjm, locateId);
}

void TfrmTreeList::btnCXClick()
{
    HourGlass wait;
    load(dtFLBH->text(), dtFLMC->text(), dtZJM->text(), 0);
}

// Virtual, but the constructor already reaches it through load, and at that point C++ calls this
// version even for a derived class. An override has to be run once more after construction.
void TfrmTreeList::updateButtons()
{
    const int count = cxDBTreeList1->model()->rows();
    const int row = cxDBTreeList1->currentRow();
    moves.update(row, count);
    const bool add = HasRight(u"XZ"_s, i_Tag);
    btnXJ->setEnabled(add);
    // With no focused node there is no code to compare with the root's, so only the two add
    // buttons can be on here.
    if (count == 0 || row < 0) {
        btnTJ->setEnabled(add);
        btnEdit->setEnabled(false);
        btnDel->setEnabled(false);
        btnPrint->setEnabled(false);
        return;
    }
    // The root is recognised by its code, not by its ID, so the query must deliver the code field.
    // On the root "下级" keeps the state set above, which lets first-level nodes be added.
    const bool root = cxDBTreeList1->currentValue(m_table.info().codeField).toString() == kRootCode;
    btnTJ->setEnabled(!root && add);
    btnEdit->setEnabled(!root && HasRight(u"XG"_s, i_Tag));
    btnDel->setEnabled(!root && HasRight(u"SC"_s, i_Tag));
    btnPrint->setEnabled(HasRight(u"DY"_s, i_Tag));
}

// Finds the parent, runs the add dialog and focuses the last node saved. A negative parent stops
// the add, while 0 goes through as a parent.
void TfrmTreeList::addNode(bool child)
{
    const qint64 parentId = ParentForNewNode(m_table.kind, currentId(), child, lPID);
    if (parentId < 0)
        return;
    // Kept before the dialog opens, so even a cancelled add leaves this parent as the one offered
    // to ParentForNewNode next time.
    lPID = parentId;
    // 0 means nothing was saved, and the tree is left as it is.
    if (const qint64 last = AddTreeNode(this, m_table, parentId))
        Refresh(last);
}

void TfrmTreeList::btnTJClick()
{
    // The handler is public and can be called without a click, so the button's state is tested
    // here too.
    if (btnTJ->isEnabled())
        addNode(false);
}

void TfrmTreeList::btnXJClick()
{
    if (btnXJ->isEnabled())
        addNode(true);
}

void TfrmTreeList::btnEditClick()
{
    const qint64 id = currentId();
    if (!btnEdit->isEnabled() || id == 0)
        return;
    // The dialog starts from the values held by the tree, not from a new read. The query therefore
    // has to supply ZJM and BZ even where no column shows them.
    QVariantMap row;
    for (const QString &f : {m_table.info().codeField, m_table.info().nameField, u"ZJM"_s, u"BZ"_s})
        row.insert(f, cxDBTreeList1->currentValue(f));
    if (EditTreeNode(this, m_table, id, row))
        Refresh(id);
}

void TfrmTreeList::btnDelClick()
{
    const qint64 id = currentId();
    if (!btnDel->isEnabled() || id == 0)
        return;
    // Read while the node still exists, since the focus goes to its parent after the deletion. A
    // value that is no number becomes 0, which leads to the first row.
    const qint64 parentId = cxDBTreeList1->currentValue(u"PID"_s).toLongLong();
    const TreeKind kind = m_table.kind;
    // The lambdas hold locals by reference and are valid only during this call.
    if (ConfirmAndDelete(
            this, [&] { return CheckTreeNodeDelete(kind, id); }, [&] { return DeleteTreeNode(kind, id); }))
        Refresh(parentId);
}

bool TfrmTreeList::moveNode(qint64 id, qint64 newParentId)
{
    if (!HasRight(u"XG"_s, i_Tag))
        return false;
    // ShowRefusal returning true means the move was refused, so there is nothing to reload.
    if (ShowRefusal(MoveTreeNode(m_table.kind, id, newParentId), this))
        return false;
    // Focuses the moved node at its new place, provided the current search still finds it.
    Refresh(id);
    return true;
}

}  // namespace kalmor::ui
