/*
 * Turns a report description into a working window with a filter panel, a grid and a row of
 * buttons. A query goes from the panel's conditions and selectList through BuildReportStatement
 * into loadRows, which fills the grid's model. The conditions and field list of the last run are
 * kept, so that a change of columns can run the same query again. Hidden columns are left out of
 * the statement, which ties the query to the grid layout. Buttons and drill cells meet in
 * btnDJClick and btnMXClick, and both work on the grid's current row.
 */
#include "ui/ReportWindow.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/ReportFilterPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

const QString kNoDocument = u"此单不存在，请重新搜索"_s;

// Reads every row straight from the engine into the grid's packed rows: years of lines stay a
// few tens of bytes a row, and no cell passes through a QVariant on the way.
bool loadRows(GridModel *model, const BoundSql &s)
{
    // The rows shown so far go first: their memory serves the new ones, and a query run again
    // never holds two results at once.
    model->clear();
    PackedRows rows;
    QString error;
    if (!PackedRows::read(s.sql, s.params, &rows, &error)) {
        qWarning().noquote() << "OpenTable:" << error;
        // kNulInText is shown as it stands; for other failures the user sees the statement, and
        // the engine's own text goes to the log.
        ShowCoreMessage(error == kNulInText ? error : u"OpenTable出错"_s + s.sql);
        model->clear();
        return false;
    }
    model->setRows(std::move(rows));
    return true;
}

}  // namespace

// The order of the steps matters: panel and grid are built from m_kind, the saved layout and the
// arguments are applied to them, and the query comes last because it reads both the boxes and the
// column visibility. The window deletes itself when closed, so a caller must not use a plain
// pointer to it after that.
ReportWindow::ReportWindow(ReportKind kind, QWidget *owner, const ReportArgs &args)
    : QWidget(owner), m_kind(std::move(kind)), m_applied(args)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(m_kind.formName);
    setWindowTitle(m_kind.caption);
    i_Tag = m_kind.tag;
    // A line detail may be given its category (the order details); the others report on theirs.
    i_DJLB = m_kind.type == ReportType::Detail && args.iDJLB != 0 ? args.iDJLB : m_kind.djlb;
    // Written back so that 明细 hands on the category in force. A detail whose description says 3
    // reports on 3 when opened with iDJLB 0, and on 5 when opened with 5.
    m_applied.iDJLB = i_DJLB;

    panel = new ReportFilterPanel(m_kind.filters, m_kind.type != ReportType::Detail, this);
    cxCheckBox1 = panel->cxCheckBox1;
    dtBegin = panel->dtBegin;
    dtEnd = panel->dtEnd;
    cbbDWID = panel->cbbDWID;
    cbbJBRID = panel->cbbJBRID;
    cbbBMID = panel->cbbBMID;
    cbbHPID = panel->cbbHPID;
    cbbCKID = panel->cbbCKID;
    cbbCKID2 = panel->cbbCKID2;
    cbbKMID = panel->cbbKMID;
    dtDJBH = panel->dtDJBH;
    cbbSH = panel->choice(u"cbbSH"_s);
    btnCX = panel->btnCX;
    btnCX->setText(m_kind.queryCaption);

    cxGrid1DBTableView1 = new DataGrid(u"cxGrid1DBTableView1"_s, this);
    QList<GridColumn> columns;
    for (const ReportColumn &c : m_kind.columns) {
        GridColumn g = c.grid;
        // A column without SQL whose field SlotValueOf knows is worked out when a cell is asked
        // for, not stored in the row. Other columns keep what the description gave them.
        const GoodsSlotCache::Value slot = c.sql.isEmpty() ? SlotValueOf(g.field) : GoodsSlotCache::Value::None;
        if (slot != GoodsSlotCache::Value::None) {
            g.compute = [this, slot](int row) {
                const GridModel *m = cxGrid1DBTableView1->model();
                // The inputs are found by field name in the row, so the statement has to read them
                // even while their columns are hidden; selectList sees to that.
                return m_slots.value(slot, m->value(row, u"HPID"_s).toLongLong(), m->value(row, u"DWID"_s).toLongLong(),
                                     Num(m->value(row, u"SL"_s)));
            };
        }
        columns << g;
    }
    cxGrid1DBTableView1->setColumns(columns);
    cxGrid1DBTableView1->setRowNumbers(true);
    // Without tracking, move events come just while a mouse button is held, and the cursor would
    // not follow a plain hover.
    cxGrid1DBTableView1->view()->setMouseTracking(true);
    cxGrid1DBTableView1->view()->viewport()->installEventFilter(this);

    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };
    btnDJ = button(u"btnDJ"_s, u"查看单据"_s);
    btnMX = button(u"btnMX"_s, u"明细"_s);
    btnPZ = button(u"btnPZ"_s, u"配置"_s);
    btnTC = button(u"btnTC"_s, u"退出"_s);
    // A description can hide these buttons and still open things from its cells, since
    // cellActivated does not look at drill.button.
    btnDJ->setVisible(!m_kind.drill.idField.isEmpty() && m_kind.drill.button);
    btnMX->setVisible(!m_kind.drill.detailClass.isEmpty() && m_kind.drill.button);
    btnPZ->setVisible(m_kind.setupButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnDJ, btnMX, btnPZ, btnTC})
        buttons->addWidget(b);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(panel);
    lay->addWidget(cxGrid1DBTableView1, 1);
    lay->addLayout(buttons);

    connect(btnCX, &QPushButton::clicked, this, &ReportWindow::btnCXClick);
    connect(btnDJ, &QPushButton::clicked, this, &ReportWindow::btnDJClick);
    connect(btnMX, &QPushButton::clicked, this, &ReportWindow::btnMXClick);
    connect(btnPZ, &QPushButton::clicked, this, &ReportWindow::btnPZClick);
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseWindow(this); });
    // Both signals are connected and singleClick picks the one that acts, so one gesture is not
    // handled by both.
    connect(cxGrid1DBTableView1, &DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        if (!m_kind.drill.singleClick)
            cellActivated(row, column);
    });
    connect(cxGrid1DBTableView1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (m_kind.drill.singleClick)
            cellActivated(i.row(), i.column());
    });

    // Has to come before the first query, because selectList asks the grid which columns are
    // visible.
    LoadGridLayout(this, cxGrid1DBTableView1);
    panel->setArgs(args);
    FormActivate();
    WhenActivated(this, [this] { FormActivate(); });
    btnCXClick();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::FormActivate() { panel->reloadLookups(); }

// Collects the keys, then the visible columns that have SQL, then the inputs of computed columns.
// Names are compared in upper case, and a field already listed is not added again.
QStringList ReportWindow::selectList() const
{
    QStringList out = m_kind.keys;
    QSet<QString> fields;
    for (const QString &k : m_kind.keys)
        fields.insert(k.section(u" AS "_s, -1).trimmed().toUpper());
    const auto add = [&](const ReportColumn &c) {
        const QString f = c.grid.field.toUpper();
        if (c.sql.isEmpty() || fields.contains(f))
            return;
        fields.insert(f);
        out << c.sql + u" AS "_s + c.grid.field;
    };
    bool slotsShown = false, quantityShown = false;
    for (int i = 0; i < m_kind.columns.size(); ++i) {
        if (!cxGrid1DBTableView1->isColumnVisible(i))
            continue;
        const ReportColumn &c = m_kind.columns.at(i);
        add(c);
        if (c.sql.isEmpty()) {
            slotsShown = true;
            // Of the computed values, FZSL is the one that makes SL necessary here.
            quantityShown = quantityShown || SlotValueOf(c.grid.field) == GoodsSlotCache::Value::FZSL;
        }
    }
    // Computed columns read the row's goods, unit and quantity, shown or not.
    if (slotsShown) {
        // With FZSL shown and SL hidden, SL is still read. Inputs that are already listed are
        // skipped by add.
        for (const ReportColumn &c : m_kind.columns) {
            const QString f = c.grid.field.toUpper();
            if (f == u"HPID"_s || f == u"DWID"_s || (quantityShown && f == u"SL"_s))
                add(c);
        }
    }
    return out;
}

BoundSql ReportWindow::statement() const
{
    // A copy, because conditions() writes into its argument: asking for the statement must not
    // change the filters 明细 hands on.
    ReportArgs applied = m_applied;
    const QList<ReportCondition> conditions = panel->conditions(applied);
    return BuildReportStatement(m_kind.sql, selectList(), conditions);
}

bool ReportWindow::btnCXClick()
{
    if (panel->refuseUnmatchedText())
        return false;  // a box shows a name that filters nothing
    // The call stands left of the && so that the user is told in every report; those without
    // DateOrder::Stop then run with the dates as they are.
    if (panel->tellDatesReversed() && m_kind.dateOrder == DateOrder::Stop)
        return false;
    // The filters of this query are remembered before it runs (明细 hands them on even after a
    // failed statement); the category stays the window's.
    ReportArgs applied = m_applied;
    const QList<ReportCondition> conditions = panel->conditions(applied);
    applied.iDJLB = i_DJLB;
    m_applied = applied;
    return run(conditions);
}

bool ReportWindow::run(const QList<ReportCondition> &conditions)
{
    HourGlass wait;
    // btnPZClick passes m_lastConditions itself, so this can be a self-assignment. QList allows
    // that, but clearing the member first would lose the conditions.
    m_lastConditions = conditions;
    m_lastSelect = selectList();
    // Computed values belong to the rows of the previous run and must not be served for the new
    // ones.
    m_slots.clear();
    const bool ok = loadRows(cxGrid1DBTableView1->model(), BuildReportStatement(m_kind.sql, m_lastSelect, conditions));
    if (cxGrid1DBTableView1->model()->rows() > 0)
        cxGrid1DBTableView1->setCurrentRow(0);
    updateButtons();
    return ok;
}

void ReportWindow::updateButtons()
{
    // 查看单据 follows the rows; 明细 also opens an empty summary's details (without the key).
    btnDJ->setEnabled(cxGrid1DBTableView1->model()->rows() > 0);
}

void ReportWindow::btnDJClick()
{
    const ReportDrill &d = m_kind.drill;
    const int row = cxGrid1DBTableView1->currentRow();
    if (d.idField.isEmpty() || row < 0)
        return;
    const qint64 id = cxGrid1DBTableView1->model()->value(row, d.idField).toLongLong();
    // The document is looked up afresh, since it may have been deleted after the rows were read.
    const DocRef doc = FindDocument(id);
    if (doc.failed)
        return;
    if (!doc.found) {
        ShowMessage(kNoDocument, this);
        return;
    }
    if (d.refusals.contains(doc.DJLB)) {
        ShowMessage(d.refusals.value(doc.DJLB), this);
        return;
    }
    // An empty category list sets no limit.
    if (!d.categories.isEmpty() && !d.categories.contains(doc.DJLB))
        return;
    // A category whose window is not there (yet) opens nothing.
    const QString cls = DocumentWindowClass(doc.DJLB);
    if (cls.isEmpty() || RegisteredKind(cls) != WindowKind::Document)
        return;
    // Opening asks the window's use right, as its navigation button does.
    OpenDocumentWindow(cls, this, doc.DJBH);
}

void ReportWindow::btnMXClick()
{
    const ReportDrill &d = m_kind.drill;
    if (d.detailClass.isEmpty())
        return;
    // Starts from the filters of the last query, not from the boxes, which may have been changed
    // since.
    ReportArgs args = m_applied;
    const int row = cxGrid1DBTableView1->currentRow();
    const GridModel *m = cxGrid1DBTableView1->model();
    // keyArg points to the member of ReportArgs that takes the group's key: a row with key 42 puts
    // 42 there, and no current row puts 0.
    if (d.keyArg)
        args.*d.keyArg = row < 0 ? 0 : m->value(row, d.keyField).toInt();
    // Runs last, so it can replace what was set above, and it must cope with a row of -1.
    if (d.detailArgs)
        d.detailArgs(args, m, row);
    OpenReportWindow(d.detailClass, this, args);
}

void ReportWindow::btnPZClick()
{
    ShowColumnSetup(this, cxGrid1DBTableView1);
    // A column shown now that the last query did not read is read at once, with the same filters.
    const QStringList wanted = selectList();
    // Hiding a column leaves nothing new to read and the rows stay. One missing field is enough
    // for a run, as that run reads all the wanted ones.
    for (const QString &s : wanted) {
        if (!m_lastSelect.contains(s)) {
            run(m_lastConditions);
            return;
        }
    }
}

bool ReportWindow::isDrillCell(int column) const
{
    // The index counts in m_kind.columns, which has the same order as the columns given to the
    // grid.
    if (column < 0 || column >= m_kind.columns.size())
        return false;
    return m_kind.drill.cells.contains(m_kind.columns.at(column).grid.field, Qt::CaseInsensitive);
}

void ReportWindow::cellActivated(int row, int column)
{
    if (row < 0 || !isDrillCell(column))
        return;
    // Both handlers below read the current row, so it has to be set first. A description with an
    // ID field opens the document even when it names a detail class too.
    cxGrid1DBTableView1->setCurrentRow(row);
    if (!m_kind.drill.idField.isEmpty())
        btnDJClick();
    else if (!m_kind.drill.detailClass.isEmpty())
        btnMXClick();
}

bool ReportWindow::eventFilter(QObject *obj, QEvent *e)
{
    // The hand over the cells that open something, the arrow elsewhere.
    if (e->type() == QEvent::MouseMove && obj == cxGrid1DBTableView1->view()->viewport()) {
        const QModelIndex i = cxGrid1DBTableView1->view()->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint());
        if (i.isValid() && isDrillCell(i.column()))
            cxGrid1DBTableView1->view()->viewport()->setCursor(Qt::PointingHandCursor);
        else
            cxGrid1DBTableView1->view()->viewport()->unsetCursor();
    }
    // The move is just watched here; the view still gets the event.
    return QWidget::eventFilter(obj, e);
}

void ReportWindow::keyPressEvent(QKeyEvent *e)
{
    // Only what the boxes and the grid leave unused arrives here.
    if (m_kind.formKeys && e->key() == Qt::Key_F5) {
        close();
        return;
    }
    if (m_kind.formKeys && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ReportWindow::closeEvent(QCloseEvent *e)
{
    // The grid still exists at this point: WA_DeleteOnClose takes effect after the close event has
    // been accepted.
    SaveGridLayout(this, cxGrid1DBTableView1);
    QWidget::closeEvent(e);
}

}  // namespace kalmor::ui
