/*
 * Edits the lower and upper alarm limits of one goods item at a time, with one class serving both
 * the whole stock and the single warehouse. FormActivate or a change of warehouse leads to
 * openLimits, which fills the goods grid; showRow then copies the focused row into the boxes, and
 * setEditing sets buttons and locks. 修改 must come before 保存: it stores in m_loaded the stamp of
 * the limits that the save is checked against.
 */
#include "inventory/uKCBJ.h"

#include "ui/RecordButtons.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "core/books/StockAlarms.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/MdiHost.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"
#include "ui/NumberFormat.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kInvalid = u"录入的资料有重复或无效,请检查!"_s;

// Replaces the grid's rows by those of the query. When the query fails the grid is emptied, so
// rows of an earlier selection cannot pass for the new one.
bool load(ui::DataGrid *grid, const BoundSql &s)
{
    QSqlQuery q;
    if (!OpenSQL(q, s.sql, s.params)) {
        grid->model()->clear();
        return false;
    }
    grid->model()->setRows(ui::PackedRows::read(q));
    return true;
}

QLineEdit *limitBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    auto *v = new QDoubleValidator(e);
    // The validator and limitOf both use the C locale, so 2.5 is read the same way whatever the
    // system's decimal sign.
    v->setLocale(QLocale::c());
    e->setValidator(v);
    e->setMinimumWidth(120);
    return e;
}

// The limit a box holds: nothing for an empty box; ok false for a text that is no number.
std::optional<double> limitOf(const QLineEdit *box, bool &ok)
{
    const QString t = box->text().trimmed();
    // An empty box is valid and means no limit, which is not the same as a limit of 0.
    if (t.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const double v = QLocale::c().toDouble(t, &isNumber);
    // ok is only ever lowered, so both boxes can share one flag: a bad lower limit still counts
    // after the upper one has parsed.
    ok = ok && isNumber;
    return v;
}

}  // namespace

AlarmLimitEditor::AlarmLimitEditor(int djlb, QWidget *owner)
    : QWidget(owner), m_djlb(djlb), m_moves(new RecordButtons)
{
    const bool perWarehouse = djlb == AlarmLimit::PerWarehouse;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(perWarehouse ? u"frmKCFCBJ"_s : u"frmKCZCBJ"_s);
    setWindowTitle(perWarehouse ? u"库存分仓报警"_s : u"库存总仓报警"_s);
    // The rights check and SaveAlarmLimit both take this tag, so each of the two windows is asked
    // about under its own.
    i_Tag = perWarehouse ? 3110 : 3109;

    auto *bar = new QHBoxLayout;
    m_moves->create(this, bar, btnFirst, btnPrior, btnNext, btnLast);
    bar->addSpacing(12);
    btnEdit = AddToolButton(this, bar, u"btnEdit"_s, u"修改"_s);
    bar->addSpacing(12);
    btnSave = AddToolButton(this, bar, u"btnSave"_s, u"保存"_s);
    btnCancel = AddToolButton(this, bar, u"btnCancel"_s, u"取消"_s);
    bar->addSpacing(12);
    btnClose = AddToolButton(this, bar, u"btnClose"_s, u"退出"_s);
    bar->addStretch();

    gridKCBJ = new ui::DataGrid(perWarehouse ? u"cxGrid2DBTableView1"_s : u"cxGrid1DBTableView1"_s, this);
    ui::GridColumn hpbh = ui::TextColumn(u"HPBH"_s, u"货品编号"_s, 100);
    hpbh.footer = ui::FooterKind::Count;
    gridKCBJ->setColumns({ui::TextColumn(u"ID"_s, u"ID"_s, 50, false), hpbh, ui::TextColumn(u"HPMC"_s, u"货品名称"_s, 180),
                          ui::NumberColumn(u"XX"_s, u"报警下限"_s, u"0.####"_s, 100),
                          ui::NumberColumn(u"SX"_s, u"报警上限"_s, u"0.####"_s, 100)});
    gridKCBJ->setRowNumbers(true);
    LoadGridLayout(this, gridKCBJ);

    auto *edit = new QWidget(this);
    auto *g = new QGridLayout(edit);
    g->addWidget(new QLabel(perWarehouse ? u"*货品名称"_s : u"货品名称"_s, edit), 0, 0, Qt::AlignRight);
    cxLabel3 = new QLabel(edit);
    cxLabel3->setObjectName(u"cxLabel3"_s);
    cxLabel3->setMinimumWidth(200);
    g->addWidget(cxLabel3, 0, 1, 1, 3);
    dbdtXX = limitBox(edit, u"dbdtXX"_s);
    dbdtSX = limitBox(edit, u"dbdtSX"_s);
    g->addWidget(new QLabel(u"报警下限"_s, edit), 1, 0, Qt::AlignRight);
    g->addWidget(dbdtXX, 1, 1);
    g->addWidget(new QLabel(u"报警上限"_s, edit), 1, 2, Qt::AlignRight);
    g->addWidget(dbdtSX, 1, 3);
    g->setColumnStretch(4, 1);

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(gridKCBJ, 1);
    rl->addWidget(edit);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(bar);
    if (perWarehouse) {
        cxGrid1DBTableView1 = new ui::DataGrid(u"cxGrid1DBTableView1"_s, this);
        ui::GridColumn ckbh = ui::TextColumn(u"CKBH"_s, u"仓库编号"_s, 90);
        ckbh.footer = ui::FooterKind::Count;
        cxGrid1DBTableView1->setColumns({ui::TextColumn(u"ID"_s, u"ID"_s, 50, false), ckbh,
                                         ui::TextColumn(u"CKMC"_s, u"仓库名称"_s, 130)});
        LoadGridLayout(this, cxGrid1DBTableView1);
        auto *split = new QSplitter(this);
        split->addWidget(cxGrid1DBTableView1);
        split->addWidget(right);
        split->setStretchFactor(1, 1);
        split->setSizes({240, 560});
        lay->addWidget(split, 1);
        // Another warehouse shows its limits; an edit not saved is dropped with the rows.
        connect(cxGrid1DBTableView1, &ui::DataGrid::currentRowChanged, this, [this] {
            // The edit has to end first: openLimits finishes in showRow, which applies whatever
            // m_editing holds and would keep the goods grid locked.
            setEditing(false);
            openLimits();
        });
    } else {
        // Without a warehouse list both pointers name the same grid. The focus set below and the
        // comparison in closeEvent count on this.
        cxGrid1DBTableView1 = gridKCBJ;
        lay->addWidget(right, 1);
    }

    m_moves->connectTo(gridKCBJ);
    connect(gridKCBJ, &ui::DataGrid::currentRowChanged, this, [this] { showRow(); });
    connect(btnEdit, &QPushButton::clicked, this, &AlarmLimitEditor::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, &AlarmLimitEditor::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &AlarmLimitEditor::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // The first read waits until the boxes and buttons exist, because showRow and setEditing write
    // to them.
    FormActivate();
    // Coming back to the window reads the rows again, but not during an edit, where the reload
    // would overwrite the limits being typed.
    ui::WhenActivated(this, [this] {
        if (!m_editing)
            FormActivate();
    });
    // Opened, the keyboard is in the list (the warehouses first, where there are two); 修改 and
    // 保存 have the keys of the documents.
    ui::SetButtonKey(btnEdit, QKeySequence(Qt::Key_F2), this);
    ui::SetButtonKey(btnSave, QKeySequence(Qt::CTRL | Qt::Key_S), this);
    cxGrid1DBTableView1->setFocus();
}

// The header only declares RecordButtons, so the deletion stands here, where the type is complete.
AlarmLimitEditor::~AlarmLimitEditor() { delete m_moves; }

qint64 AlarmLimitEditor::warehouse() const
{
    // The whole stock goes under warehouse 0. The test is needed because cxGrid1DBTableView1 is
    // then the goods grid, whose ID is no warehouse.
    if (m_djlb != AlarmLimit::PerWarehouse)
        return 0;
    return cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
}

void AlarmLimitEditor::FormActivate()
{
    if (m_djlb == AlarmLimit::PerWarehouse) {
        // Filling the list and choosing its first row would each be able to set off openLimits
        // through the row signal; blocked, the limits are read once, at the end.
        const QSignalBlocker quiet(cxGrid1DBTableView1);
        if (!load(cxGrid1DBTableView1, {u"SELECT ID, CKBH, CKMC FROM CK ORDER BY ID"_s, {}}))
            return;
        if (cxGrid1DBTableView1->model()->rows() > 0)
            cxGrid1DBTableView1->setCurrentRow(0);
    }
    openLimits(gridKCBJ->currentRow());
}

// keepRow is a position, not a goods ID, and is held within the new rows: 7 asked of 5 rows gives
// row 4, and -1 gives row 0.
void AlarmLimitEditor::openLimits(int keepRow)
{
    {
        const QSignalBlocker quiet(gridKCBJ);
        if (m_djlb == AlarmLimit::PerWarehouse && cxGrid1DBTableView1->currentRow() < 0)
            gridKCBJ->model()->clear();
        else
            load(gridKCBJ, AlarmLimitRowsSql(m_djlb, warehouse()));
        const int rows = gridKCBJ->model()->rows();
        if (rows > 0)
            gridKCBJ->setCurrentRow(qBound(0, keepRow, rows - 1));
    }
    // The row signal was blocked during the load, so the boxes are filled here, or blanked when no
    // row came.
    showRow();
}

void AlarmLimitEditor::showRow()
{
    const int row = gridKCBJ->currentRow();
    const ui::GridModel *m = gridKCBJ->model();
    const auto text = [m, row](const QString &field) {
        return row < 0 ? QString() : ui::FormatCell(m->value(row, field), u"0.####"_s);
    };
    cxLabel3->setText(row < 0 ? QString() : m->value(row, u"HPMC"_s).toString());
    dbdtXX->setText(text(u"XX"_s));
    dbdtSX->setText(text(u"SX"_s));
    // Passing the mode back unchanged works out the buttons again for the row now focused.
    setEditing(m_editing);
}

void AlarmLimitEditor::setEditing(bool on)
{
    m_editing = on;
    const bool any = gridKCBJ->currentRow() >= 0;
    m_moves->refresh(gridKCBJ, !on);
    // 修改 needs a focused row, no edit under way and the modify right; btnEditClick relies on this
    // state.
    btnEdit->setEnabled(any && !on && HasRight(u"XG"_s, i_Tag));
    btnSave->setEnabled(any && on);
    btnCancel->setEnabled(any && on);
    btnClose->setEnabled(!on);
    dbdtXX->setReadOnly(!on);
    dbdtSX->setReadOnly(!on);
    // The focused goods cannot change while its limits are typed.
    gridKCBJ->setEnabled(!on);
}

void AlarmLimitEditor::btnEditClick()
{
    // The method can also be called directly, so the button's state is tested again: it carries
    // the right and stops a second start during an edit.
    if (gridKCBJ->currentRow() < 0 || !btnEdit->isEnabled())
        return;
    // The limits are typed over what is stored now, and saved only over that.
    const qint64 hpid = gridKCBJ->currentValue(u"HPID"_s).toLongLong();
    bool ok = true;
    m_loaded = AlarmLimitStamp(m_djlb, hpid, warehouse(), &ok);
    if (!ok)
        return;
    // The boxes take the values just read, not the grid's: if the grid still shows 10 and 12 is
    // stored by now, 12 appears.
    const QVariantMap stored = m_loaded.row();
    dbdtXX->setText(ui::FormatCell(stored.value(u"XX"_s), u"0.####"_s));
    dbdtSX->setText(ui::FormatCell(stored.value(u"SX"_s), u"0.####"_s));
    setEditing(true);
    dbdtXX->setFocus();
}

bool AlarmLimitEditor::btnSaveClick()
{
    const int row = gridKCBJ->currentRow();
    if (!m_editing || row < 0)
        return false;
    bool ok = true;
    // Only the number format is tested here; any other objection comes back as text from
    // SaveAlarmLimit, and the typed limits stay in the boxes.
    const std::optional<double> xx = limitOf(dbdtXX, ok), sx = limitOf(dbdtSX, ok);
    if (!ok) {
        ui::ShowMessage(kInvalid, this);
        return false;
    }
    const qint64 hpid = gridKCBJ->model()->value(row, u"HPID"_s).toLongLong();
    const QString refused = SaveAlarmLimit(i_Tag, m_djlb, hpid, warehouse(), xx, sx, m_loaded);
    if (!refused.isEmpty()) {
        ui::ShowMessage(refused, this);
        return false;
    }
    // Cleared before the reload, since openLimits ends by applying m_editing. Left on, the grid
    // would stay disabled and could not take the focus below.
    m_editing = false;
    openLimits(row);
    gridKCBJ->setFocus();  // on to the next goods item, not to the next button
    return true;
}

void AlarmLimitEditor::btnCancelClick()
{
    if (!m_editing)
        return;
    m_editing = false;
    // The grid rows were not touched by the edit, so refilling the boxes from them undoes the
    // typing without a query.
    showRow();
    gridKCBJ->setFocus();
}

// F5 closes the window even during an edit, when 退出 is disabled; Enter moves to the next field as
// Tab does.
void AlarmLimitEditor::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

void AlarmLimitEditor::closeEvent(QCloseEvent *e)
{
    // An edit not saved is dropped with the window.
    SaveGridLayout(this, gridKCBJ);
    // With a single grid the second call would only save the same layout again.
    if (cxGrid1DBTableView1 != gridKCBJ)
        SaveGridLayout(this, cxGrid1DBTableView1);
    QWidget::closeEvent(e);
}

// The two windows differ only in the constant they pass down; the base class derives tag, titles
// and layout from it.
TfrmKCZCBJ::TfrmKCZCBJ(QWidget *owner) : AlarmLimitEditor(AlarmLimit::WholeStock, owner) {}

TfrmKCFCBJ::TfrmKCFCBJ(QWidget *owner) : AlarmLimitEditor(AlarmLimit::PerWarehouse, owner) {}

}  // namespace kalmor
