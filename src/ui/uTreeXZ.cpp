/*
 * Lets the user search a category tree by name, choose one node and add missing ones on the way.
 * The constructor runs no query: the tree stays empty until a search, so an opener loads it first
 * and calls Locate afterwards. Only btnXZClick reports a choice, through i_ID and b_Ret; every
 * other way out leaves them untouched. Adding a node reloads the tree by the same load that the
 * search uses.
 */
#include "ui/uTreeXZ.h"

#include "core/masters/Pickers.h"
#include "core/access/Rights.h"
#include "ui/KeyNavigation.h"
#include "ui/MoveButtons.h"
#include "ui/Messages.h"
#include "ui/TreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmTreeXZ::TfrmTreeXZ(const TreeTable &table, QWidget *parent)
    : QDialog(parent), i_DWLB(table.info().dwlb), dtFLMC(new QLineEdit(this)), cxDBTreeList1(new TreeView(this)),
      btnCX(DialogButton(this, u"btnCX"_s, table.pickerSearchCaption)), btnXZ(DialogButton(this, u"btnXZ"_s, u"选中"_s)),
      btnTC(DialogButton(this, u"btnTC"_s, u"退出"_s)), btnADD(DialogButton(this, u"btnADD"_s, u"新增同级"_s)),
      btnSUB(DialogButton(this, u"btnSUB"_s, u"新增下级"_s)), m_table(table)
{
    setObjectName(u"frm"_s + table.info().table + u"XZ"_s);
    setWindowTitle(table.pickerTitle());
    resize(360, 460);
    dtFLMC->setObjectName(u"dtFLMC"_s);
    cxDBTreeList1->setObjectName(u"cxDBTreeList1"_s);
    cxDBTreeList1->model()->setColumns(table.treeColumns);
    if (table.treeColumns.size() <= 1)
        cxDBTreeList1->header()->hide();

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(table.info().nameLabel, this));
    search->addWidget(dtFLMC, 1);
    search->addWidget(btnCX);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnADD);
    buttons->addWidget(btnSUB);
    buttons->addStretch();
    buttons->addWidget(btnXZ);
    buttons->addWidget(btnTC);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(cxDBTreeList1, 1);
    lay->addLayout(buttons);

    connect(btnCX, &QPushButton::clicked, this, &TfrmTreeXZ::btnCXClick);
    SearchWhileTyping(this, {dtFLMC}, [this] { load(0); });
    connect(btnXZ, &QPushButton::clicked, this, &TfrmTreeXZ::btnXZClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnADD, &QPushButton::clicked, this, &TfrmTreeXZ::btnADDClick);
    connect(btnSUB, &QPushButton::clicked, this, &TfrmTreeXZ::btnSUBClick);
    connect(cxDBTreeList1, &TreeView::nodeDoubleClicked, this, &TfrmTreeXZ::btnXZClick);
    connect(cxDBTreeList1, &TreeView::currentIdChanged, this, &TfrmTreeXZ::updateButtons);
    // No search has run yet, so this gives the add buttons their state for a tree without nodes.
    updateButtons();
    InstallEntryKeys(this);
}

// False for 0 and for a node the current search did not find; load then falls back to the first
// row. A later search moves the focus again.
bool TfrmTreeXZ::Locate(qint64 id)
{
    return id != 0 && cxDBTreeList1->setCurrentId(id);
}

// Reads the name box at the time of the call. A node just added under a name that does not match
// the box is thus missing, and the first row is focused instead.
void TfrmTreeXZ::load(qint64 locateId)
{
    const BoundSql s = TreePickerSQL(m_table.kind, dtFLMC->text());
    TreeModel *m = cxDBTreeList1->model();
    // Clears the nodes when the query fails, so none from an earlier search can be chosen.
    if (!m->open(s.sql, s.params))
        m->setRows({}, {});
    cxDBTreeList1->expandAll();
    if (m->rows() > 0 && !Locate(locateId))
        cxDBTreeList1->setCurrentId(m->idOf(0));
    updateButtons();
}

void TfrmTreeXZ::btnCXClick()
{
    HourGlass wait;
    load(0);
}

void TfrmTreeXZ::updateButtons()
{
    const bool add = HasRight(u"XZ"_s, m_table.info().tag);
    const bool root = cxDBTreeList1->currentValue(m_table.info().codeField).toString() == kRootCode;
    // A sibling needs a focused node other than the root, whereas btnSUB below needs only the
    // right and stays usable in an empty tree.
    btnADD->setEnabled(add && cxDBTreeList1->currentId() != 0 && !root);
    btnSUB->setEnabled(add);
}

// Without a focused node the dialog stays open. The result is stored before accept, as the opener
// reads it once the modal run ends. b_Ret is not reset here, so an opener that reuses the picker
// must clear it first.
void TfrmTreeXZ::btnXZClick()
{
    const qint64 id = cxDBTreeList1->currentId();
    if (id == 0)
        return;
    i_ID = id;
    b_Ret = true;
    accept();
}

void TfrmTreeXZ::addNode(bool child)
{
    // The picker remembers no parent between adds, so the last argument is 0 where the list window
    // passes lPID.
    const qint64 parentId = ParentForNewNode(m_table.kind, cxDBTreeList1->currentId(), child, 0);
    if (parentId < 0)
        return;
    const qint64 last = AddTreeNode(this, m_table, parentId);
    if (last == 0)
        return;
    // The function may be unset. It runs before the reload, and not at all when the dialog saved
    // nothing.
    if (m_table.afterPickerAdd)
        m_table.afterPickerAdd();
    load(last);
}

void TfrmTreeXZ::btnADDClick()
{
    if (btnADD->isEnabled())
        addNode(false);
}

void TfrmTreeXZ::btnSUBClick()
{
    if (btnSUB->isEnabled())
        addNode(true);
}

}  // namespace kalmor::ui
