/*
 * Shows and changes what each operator may do, module by module. The operator grid and the module
 * grid together choose a set of rights, which loadRights puts into m_rows and showRights copies
 * into the third grid. During an edit m_rows is the working copy: clicks and the select and clear
 * buttons change it, and the grid only mirrors it. Nothing is stored before btnSaveClick, and
 * cancelling loads the stored rights again. While editing, the first two grids are locked, because
 * m_rows belongs to the operator and module chosen at the start.
 */
#include "admin/uQXSZ.h"

#include "core/access/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQXSZ *frmQXSZ = nullptr;

namespace {

const int kFirstFlagColumn = 1;  // after "功能"

// A flag cell: a ticked box for 1, a clear one for 0, and no box at all for -1 (the right does
// not apply to that function). Clicks are the window's business, not the view's.
class RightFlagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Asked at every painting; if it is empty or answers false, the boxes are drawn as disabled.
    std::function<bool()> editable;

    // Draws the cell in two steps: first the plain item with its background and selection, then a
    // check box of its own on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Without this the number of the flag would be drawn along with the box.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const int v = index.data(Qt::EditRole).toInt();
        if (v == -1)
            return;
        QStyleOptionViewItem box = opt;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget);
        // Centres the box in the cell. In a cell 50 wide starting at 0 the centre is 24, so a box
        // 13 wide starts at 24 - 6 = 18.
        box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
        // Both bits are cleared first, as the option may already carry one of them. Only 1 gives a
        // tick; other values left by now give a clear box.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) | (v == 1 ? QStyle::State_On : QStyle::State_Off);
        if (!(editable && editable()))
            box.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
    }
    // Returning false without calling the base class keeps a click from changing the model here;
    // it arrives through the view's clicked signal and goes to ToggleCell.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }
};

}  // namespace

TfrmQXSZ::TfrmQXSZ(QWidget *parent)
    : QWidget(parent), cxGrid1DBTableView1(new ui::DataGrid(u"cxGrid1DBTableView1"_s, this)),
      cxGrid2DBTableView1(new ui::DataGrid(u"cxGrid2DBTableView1"_s, this)),
      cxGrid3DBTableView1(new ui::DataGrid(u"cxGrid3DBTableView1"_s, this)), cxPageControl1(new QTabWidget(this))
{
    setObjectName(u"frmQXSZ"_s);
    setWindowTitle(u"权限设置"_s);
    ui::TrackReference(this, frmQXSZ);

    auto *bar = new QHBoxLayout;
    m_records.create(this, bar, btnFirst, btnPrior, btnNext, btnLast);
    AddToolButtons(this, bar,
                   {{&btnEdit, u"btnEdit"_s, u"修改"_s, [this] { btnEditClick(); }},
                    {&btnSave, u"btnSave"_s, u"保存"_s, [this] { btnSaveClick(); }},
                    {&btnCancel, u"btnCancel"_s, u"取消"_s, [this] { btnCancelClick(); }},
                    {&btnSelectAll, u"btnSelectAll"_s, u"全选"_s, [this] { btnSelectAllClick(); }},
                    {&btnClearAll, u"btnClearAll"_s, u"全清"_s, [this] { btnClearAllClick(); }},
                    {&btnExit, u"btnExit"_s, u"退出"_s, [this] { close(); }}});

    auto *page = new QWidget(cxPageControl1);
    auto *pageLay = new QHBoxLayout(page);
    pageLay->addWidget(cxGrid2DBTableView1, 1);
    pageLay->addWidget(cxGrid3DBTableView1, 3);
    cxPageControl1->addTab(page, u"基本权限"_s);
    auto *body = new QHBoxLayout;
    body->addWidget(cxGrid1DBTableView1, 1);
    body->addWidget(cxPageControl1, 4);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(body, 1);

    cxGrid1DBTableView1->setColumns(
        {ui::TextColumn(u"ID"_s, u"ID"_s, 40, false), ui::TextColumn(u"CZYXM"_s, u"操作员姓名"_s, 120)});
    cxGrid2DBTableView1->setColumns(
        {ui::TextColumn(u"ID"_s, u"ID"_s, 40, false), ui::TextColumn(u"MKMC"_s, u"模块名称"_s, 120)});
    QList<ui::GridColumn> cols{ui::TextColumn(u"GN"_s, u"功能"_s, 160)};
    // The captions are matched to RightFlagColumns() by position, so both have to keep the same
    // order, with at least kRightFlagCount captions.
    const QStringList captions{u"使用"_s, u"新增"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"审核"_s};
    for (int f = 0; f < kRightFlagCount; ++f)
        cols << ui::TextColumn(QLatin1String(RightFlagColumns()[f]), captions[f], 50);
    cxGrid3DBTableView1->setColumns(cols);
    // The view does not take ownership of a column delegate, so the window is its parent and one
    // object serves all the flag columns.
    auto *flags = new RightFlagDelegate(this);
    flags->editable = [this] { return m_editing && CanEditRightsOf(currentOperator()); };
    for (int f = 0; f < kRightFlagCount; ++f)
        cxGrid3DBTableView1->view()->setItemDelegateForColumn(kFirstFlagColumn + f, flags);
    for (ui::DataGrid *g : {cxGrid1DBTableView1, cxGrid2DBTableView1, cxGrid3DBTableView1})
        ui::LoadGridLayout(this, g);

    connect(cxGrid3DBTableView1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &ix) {
        // Turns a column into a flag index: column 0, the function's name, gives -1 and is
        // ignored, while column 3 gives flag 2, "修改".
        const int flag = ix.column() - kFirstFlagColumn;
        if (flag >= 0 && flag < kRightFlagCount)
            ToggleCell(ix.row(), flag);
    });
    // The buttons are refreshed as well, since whether rights may be edited depends on the
    // operator. A change of module has no such effect.
    connect(cxGrid1DBTableView1, &ui::DataGrid::currentRowChanged, this, [this] {
        loadRights();
        RefreshButtons();
    });
    connect(cxGrid2DBTableView1, &ui::DataGrid::currentRowChanged, this, [this] { loadRights(); });
    m_records.connectTo(cxGrid1DBTableView1);
    ui::InstallEntryKeys(this);
    FormCreate();
}

// Fills the two choosing grids and selects a first row where none is current. The rights are then
// loaded explicitly, so that the third grid is right whether or not a row change was signalled.
void TfrmQXSZ::FormCreate()
{
    i_Tag = 8104;
    cxGrid1DBTableView1->model()->open(u"SELECT ID,CZYXM FROM CZY ORDER BY ID ASC"_s);
    cxGrid2DBTableView1->model()->open(u"SELECT ID,MKMC FROM QXMK ORDER BY ID ASC"_s);
    for (ui::DataGrid *g : {cxGrid1DBTableView1, cxGrid2DBTableView1})
        if (g->model()->rows() > 0 && g->currentRow() < 0)
            g->setCurrentRow(0);
    loadRights();
    setEditing(false);
}

void TfrmQXSZ::closeEvent(QCloseEvent *event)
{
    for (ui::DataGrid *g : {cxGrid1DBTableView1, cxGrid2DBTableView1, cxGrid3DBTableView1})
        ui::SaveGridLayout(this, g);
    event->accept();
}

int TfrmQXSZ::currentOperator() const { return cxGrid1DBTableView1->currentValue(u"ID"_s).toInt(); }

int TfrmQXSZ::currentModule() const { return cxGrid2DBTableView1->currentValue(u"ID"_s).toInt(); }

// Ignored during an edit: btnSaveClick stores m_rows under the current operator, so moving the
// cursor then would mix up two operators.
void TfrmQXSZ::LocateOperator(int czyId)
{
    if (!m_editing)
        cxGrid1DBTableView1->locate(u"ID"_s, czyId);
}

// Replaces m_rows with the stored rights of the current operator and module, dropping unsaved
// changes. Without an operator or a module the list stays empty, and so does the grid.
void TfrmQXSZ::loadRights()
{
    m_rows.clear();
    const int czy = currentOperator();
    const int mk = currentModule();
    if (czy > 0 && mk > 0)
        LoadOperatorRights(czy, mk, m_rows);
    showRights();
}

// Rebuilds the third grid from m_rows, one grid row for each entry in the same order. ToggleCell
// relies on this, as it uses the same index for both.
void TfrmQXSZ::showRights()
{
    ui::GridModel *m = cxGrid3DBTableView1->model();
    // Remembered because the model is emptied below; it is restored only if the new list is long
    // enough.
    const int row = cxGrid3DBTableView1->currentRow();
    QStringList fields{u"ID"_s, u"GN"_s};
    for (const char *f : RightFlagColumns())
        fields << QLatin1String(f);
    m->clear();
    m->setFields(fields);
    for (const RightRow &r : m_rows) {
        QVariantMap v{{u"ID"_s, r.id}, {u"GN"_s, r.gn}};
        for (int f = 0; f < kRightFlagCount; ++f)
            v.insert(QLatin1String(RightFlagColumns()[f]), r.flags[f]);
        m->appendRow(v);
    }
    m->acceptChanges();
    if (row >= 0 && row < m->rows())
        cxGrid3DBTableView1->setCurrentRow(row);
}

// Changes one flag in m_rows and copies the result to the grid, so that the two stay equal. The
// row is checked here, but the flag is not: callers have to pass 0 to kRightFlagCount - 1, as the
// click handler does.
void TfrmQXSZ::ToggleCell(int row, int flag)
{
    if (!m_editing || !CanEditRightsOf(currentOperator()) || row < 0 || row >= m_rows.size())
        return;
    ToggleFlag(m_rows[row], flag);
    cxGrid3DBTableView1->model()->setValue(row, QLatin1String(RightFlagColumns()[flag]), m_rows[row].flags[flag]);
}

// Enters or leaves editing and locks the operator and module grids meanwhile.
void TfrmQXSZ::setEditing(bool on)
{
    m_editing = on;
    cxGrid1DBTableView1->setEnabled(!on);
    cxGrid2DBTableView1->setEnabled(!on);
    RefreshButtons();
    // The model has not changed, yet the delegate draws the boxes enabled or disabled by
    // m_editing, so a repaint has to be asked for.
    cxGrid3DBTableView1->view()->viewport()->update();
}

void TfrmQXSZ::RefreshButtons()
{
    const bool browse = !m_editing;
    m_records.refresh(cxGrid1DBTableView1, browse);
    btnEdit->setEnabled(browse && cxGrid1DBTableView1->currentRow() >= 0 && CanEditRightsOf(currentOperator()));
    for (QPushButton *b : {btnSave, btnCancel, btnSelectAll, btnClearAll})
        b->setEnabled(m_editing);
}

void TfrmQXSZ::btnEditClick()
{
    if (m_editing || !CanEditRightsOf(currentOperator()))
        return;
    setEditing(true);
}

// Stores m_rows, that is, the rights of the one module shown, for the current operator. Editing
// ends only after a successful save.
void TfrmQXSZ::btnSaveClick()
{
    if (!m_editing)
        return;
    cxGrid3DBTableView1->postEdit();
    if (!SaveOperatorRights(currentOperator(), m_rows))
        return;  // the statement's message was shown; the changes stay pending
    setEditing(false);
}

void TfrmQXSZ::btnCancelClick()
{
    // Loading again is what undoes the edit, as toggling changed m_rows itself.
    loadRights();
    setEditing(false);
}

// Works on m_rows, so it reaches the functions of the shown module only, and it can still be
// cancelled. The whole grid is then rebuilt, since many flags may have changed.
void TfrmQXSZ::btnSelectAllClick()
{
    if (!m_editing || !CanEditRightsOf(currentOperator()))
        return;
    SelectAllRights(m_rows);
    showRights();
}

// The counterpart of btnSelectAllClick, under the same conditions and likewise pending until
// saved.
void TfrmQXSZ::btnClearAllClick()
{
    if (!m_editing || !CanEditRightsOf(currentOperator()))
        return;
    ClearAllRights(m_rows);
    showRights();
}

}  // namespace kalmor
