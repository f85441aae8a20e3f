/*
 * Lets the user pick source lines for a document being edited, with source documents in the upper
 * grid and the lines of the current one in the lower. m_ticked, which maps a document ID to its
 * ticked line IDs, holds the choice; the XZ cells merely show it, because the lower grid is
 * refilled for each document. Ticks on documents and on lines update each other, and m_syncing
 * keeps those updates from being taken for the user's clicks. ChooseSource runs the dialog and
 * passes the chosen lines through TakeSourceLines to the document window.
 */
#include "ui/SourceChooser.h"

#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/MoveButtons.h"
#include "ui/NumberFormat.h"
#include "ui/ReportFilterPanel.h"
#include "ui/ReportKind.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

const QString kNothingChosen = u"至少选择一条有效数据。"_s;
const QString kOnePartner = u"请选择与同一单位关联的单据。"_s;
const QString kQtyFormat = u"#,##0.00"_s;

GridColumn tickColumn()
{
    // XZ is the field the constructor's valueChanged handlers wait for; renaming it here alone
    // would leave the ticks without effect.
    GridColumn c = CheckColumn(u"XZ"_s, u"选择"_s, 40);
    c.editable = true;
    return c;
}

QList<GridColumn> documentColumns()
{
    GridColumn djbh = TextColumn(u"DJBH"_s, u"单据编号"_s, 130);
    djbh.footer = FooterKind::Count;
    return {tickColumn(),
            djbh,
            TextColumn(u"DJRQ"_s, u"单据日期"_s, 90),
            TextColumn(u"DWMC"_s, u"单位名称"_s, 160),
            NumberColumn(u"JE"_s, u"金额"_s, kMoneyFormat, 100, FooterKind::Sum),
            TextColumn(u"JBR"_s, u"经办人"_s, 70),
            TextColumn(u"BZ"_s, u"备注"_s, 160)};
}

QList<GridColumn> lineColumns(const ChooserKind &kind)
{
    GridColumn hpbh = TextColumn(u"HPBH"_s, u"货品编号"_s, 90);
    hpbh.footer = FooterKind::Count;
    QList<GridColumn> cols{tickColumn(), hpbh, TextColumn(u"HPMC"_s, u"货品名称"_s, 140)};
    for (const auto &[field, caption] : kind.lineColumns) {
        // JE gets the money format and a sum, DJ the money format without a sum, and other fields
        // the quantity format with a sum.
        const bool money = field == u"DJ"_s || field == u"JE"_s;
        cols << NumberColumn(field, caption, money ? kMoneyFormat : kQtyFormat, 80,
                             field == u"DJ"_s ? FooterKind::None : FooterKind::Sum);
    }
    cols << TextColumn(u"BZ"_s, u"备注"_s, 160);
    return cols;
}

// A grid whose only editable cells are the ticks; whole rows are selected.
DataGrid *tickGrid(QWidget *parent, const QString &view, const QList<GridColumn> &columns)
{
    auto *g = new DataGrid(view, parent);
    g->setColumns(columns);
    g->setFooterVisible(true);
    g->setEditable(true);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// An empty cell converts to 0 and so counts as not ticked.
bool ticked(const GridModel *m, int row) { return m->value(row, u"XZ"_s).toInt() != 0; }

}  // namespace

// The layouts, the filter values and m_open are all set before the first query at the end. The
// signals are connected earlier, so that query already drives the lower grid.
SourceChooser::SourceChooser(ChooserKind kind, QWidget *parent, const ChooserHost &host)
    : QDialog(parent), m_kind(std::move(kind)), m_host(host)
{
    setObjectName(m_kind.formName);
    setWindowTitle(m_kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(880, 560);
    i_DWLB = m_kind.partnerKind;

    // These conditions name the alias D, so the statement of SourceDocumentsSQL has to keep it for
    // the document header.
    ReportFilter dates = DateRangeFilter(u"D.DJRQ"_s);
    dates.label = u"单据日期"_s;
    ReportFilter partner = PartnerFilter(m_kind.partnerKind, u"D.DWID"_s);
    partner.label = m_kind.partnerLabel;
    panel = new ReportFilterPanel({dates, partner, NumberFilter(u"D.DJBH"_s)}, m_kind.monthByDefault, this);
    ckDJRQ = panel->cxCheckBox1;
    dtBegin = panel->dtBegin;
    dtEnd = panel->dtEnd;
    cbbDWID = panel->cbbDWID;
    dtDJBH = panel->dtDJBH;
    btnCX = panel->btnCX;
    btnCX->setText(m_kind.queryCaption);

    cxGrid1 = tickGrid(this, u"cxGrid1DBTableView1"_s, documentColumns());
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid2 = tickGrid(this, u"cxGrid2DBTableView1"_s, lineColumns(m_kind));
    cxGrid2->setObjectName(u"cxGrid2"_s);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(cxGrid1);
    split->addWidget(cxGrid2);

    ckZJXD = new QCheckBox(u"追加选单"_s, this);
    ckZJXD->setObjectName(u"ckZJXD"_s);
    btnOK = DialogButton(this, u"btnOK"_s, u"确定"_s);
    btnClose = DialogButton(this, u"btnClose"_s, u"关闭"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ckZJXD);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(panel);
    lay->addWidget(split, 1);
    lay->addLayout(buttons);

    // The partner preset by the host; the current month, or every date, as the kind says.
    ReportArgs args = ReportArgs::CurrentMonth();
    args.bCh = m_kind.monthByDefault;
    args.iDWID = int(m_host.DWID);
    panel->reloadLookups();
    panel->setArgs(args);

    connect(btnCX, &QPushButton::clicked, this, &SourceChooser::btnCXClick);
    connect(btnOK, &QPushButton::clicked, this, &SourceChooser::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &DataGrid::currentRowChanged, this, &SourceChooser::showLines);
    connect(cxGrid1->model(), &GridModel::valueChanged, this, [this](int row, const QString &field) {
        if (field == u"XZ"_s)
            docTicked(row);
    });
    connect(cxGrid2->model(), &GridModel::valueChanged, this, [this](int row, const QString &field) {
        if (field == u"XZ"_s)
            lineTicked(row);
    });

    LoadGridLayout(this, cxGrid1);
    LoadGridLayout(this, cxGrid2);
    // What the host stored audited from a source line is open for it again.
    m_open = OpenQtyFor(m_kind.rule, m_host.ID);
    btnCXClick();
}

void SourceChooser::done(int result)
{
    // Accepting, rejecting and closing the dialog all pass through done, so the layouts are kept
    // whichever way it ends.
    SaveGridLayout(this, cxGrid1);
    SaveGridLayout(this, cxGrid2);
    QDialog::done(result);
}

qint64 SourceChooser::docId(int row) const
{
    // Gives 0 for a row out of range, including the -1 of no current row; showLines takes 0 as no
    // document.
    return row >= 0 && row < cxGrid1->model()->rows() ? cxGrid1->model()->value(row, u"ID"_s).toLongLong() : 0;
}

bool SourceChooser::btnCXClick()
{
    if (panel->refuseInvalidDates())
        return false;  // a date that does not exist filters nothing
    // A begin after the end is told, and the query runs with the dates as they are (and finds
    // nothing).
    panel->tellDatesReversed();
    ReportArgs applied;
    const BoundSql s = SourceDocumentsSQL(m_kind.rule, m_open, panel->conditions(applied));
    HourGlass wait;
    // The new list may lack documents ticked before, so the choice starts again with each query.
    m_ticked.clear();
    // docId gives 0 for no row, so -1 makes the showLines call below refill the lower grid even
    // when the same document is on top again or the list is empty.
    m_shown = -1;
    const bool ok = cxGrid1->model()->open(s.sql, s.params);
    if (cxGrid1->model()->rows() > 0)
        cxGrid1->setCurrentRow(0);
    // Called directly in case setting the current row raised no change signal. If it did, m_shown
    // equals the document already and this call does nothing.
    showLines(cxGrid1->currentRow());
    return ok;
}

void SourceChooser::showLines(int docRow)
{
    const qint64 id = docId(docRow);
    if (id == m_shown)
        return;
    m_shown = id;
    GridModel *m = cxGrid2->model();
    if (id == 0) {
        m->setRows({u"ID"_s, u"XZ"_s}, {});
        return;
    }
    const BoundSql s = SourceLinesSQL(m_kind.rule, m_open, cxGrid1->model()->value(docRow, u"ZDBH"_s).toString());
    m->open(s.sql, s.params);
    const QSet<qint64> on = m_ticked.value(id);
    // setValue raises valueChanged as a click does; while the flag is set, docTicked and
    // lineTicked return at once and m_ticked stays as it is.
    m_syncing = true;
    for (int r = 0; r < m->rows(); ++r)
        m->setValue(r, u"XZ"_s, on.contains(m->value(r, u"ID"_s).toLongLong()) ? 1 : 0);
    m_syncing = false;
}

// Takes the first field of each row as the line's ID, so SourceLinesSQL must keep it first. A
// failed query gives an empty list, which docTicked handles like a document with nothing open.
QList<qint64> SourceChooser::openLinesOf(int docRow) const
{
    QList<qint64> ids;
    const BoundSql s = SourceLinesSQL(m_kind.rule, m_open, cxGrid1->model()->value(docRow, u"ZDBH"_s).toString());
    QSqlQuery q;
    if (OpenSQL(q, s.sql, s.params))
        while (q.next())
            ids << q.value(0).toLongLong();
    return ids;
}

void SourceChooser::docTicked(int row)
{
    if (m_syncing)
        return;
    const qint64 id = docId(row);
    const bool on = ticked(cxGrid1->model(), row);
    GridModel *lines = cxGrid2->model();
    if (on) {
        QList<qint64> open;
        // The tick can be on a document whose lines are not in the lower grid; those are then read
        // from the database.
        if (id == m_shown)
            for (int r = 0; r < lines->rows(); ++r)
                open << lines->value(r, u"ID"_s).toLongLong();
        else
            open = openLinesOf(row);
        if (open.isEmpty()) {
            // Nothing of it is open any more: it cannot be ticked.
            m_syncing = true;
            cxGrid1->model()->setValue(row, u"XZ"_s, 0);
            m_syncing = false;
            return;
        }
        m_ticked[id] = QSet<qint64>(open.cbegin(), open.cend());
    } else {
        m_ticked.remove(id);
    }
    // Another document's lines are on show, so they stay untouched; showLines sets the ticks from
    // m_ticked when this document becomes current.
    if (id != m_shown)
        return;
    m_syncing = true;
    for (int r = 0; r < lines->rows(); ++r)
        lines->setValue(r, u"XZ"_s, on ? 1 : 0);
    m_syncing = false;
}

void SourceChooser::lineTicked(int row)
{
    if (m_syncing || m_shown <= 0)
        return;
    GridModel *lines = cxGrid2->model();
    const qint64 line = lines->value(row, u"ID"_s).toLongLong();
    // Adds an empty set for the first tick of a document. It must not stay behind empty, since
    // btnOKClick counts a document as chosen by its entry alone.
    QSet<qint64> &set = m_ticked[m_shown];
    if (ticked(lines, row))
        set.insert(line);
    else
        set.remove(line);
    // Taken before the removal below, after which the reference to the set is no longer valid.
    const bool any = !set.isEmpty();
    if (!any)
        m_ticked.remove(m_shown);
    GridModel *docs = cxGrid1->model();
    m_syncing = true;
    for (int r = 0; r < docs->rows(); ++r)
        if (docId(r) == m_shown)
            docs->setValue(r, u"XZ"_s, any ? 1 : 0);
    m_syncing = false;
}

bool SourceChooser::appendChosen() const { return ckZJXD->isChecked(); }

QList<qint64> SourceChooser::chosenLines() const
{
    QList<qint64> out;
    for (int r = 0; r < cxGrid1->model()->rows(); ++r) {
        const auto it = m_ticked.constFind(docId(r));
        if (it == m_ticked.constEnd())
            continue;
        QList<qint64> lines(it->cbegin(), it->cend());
        std::sort(lines.begin(), lines.end());
        out += lines;
    }
    return out;
}

void SourceChooser::btnOKClick()
{
    QSet<qint64> partners;
    for (int r = 0; r < cxGrid1->model()->rows(); ++r)
        if (m_ticked.contains(docId(r)))
            partners.insert(cxGrid1->model()->value(r, u"DWID"_s).toLongLong());
    if (partners.isEmpty())
        return ShowMessage(kNothingChosen, this);
    // With 追加选单 the lines join those of the host's partner: a document never holds lines of
    // two partners.
    const qint64 partner = *partners.cbegin();
    // A host without a partner (DWID 0) takes whichever single partner was chosen. For a host of
    // partner 4, lines of partner 9 are refused when appending and accepted otherwise.
    if (partners.size() > 1 || (appendChosen() && m_host.DWID != 0 && partner != m_host.DWID))
        return ShowMessage(kOnePartner, this);
    m_partner = partner;
    // Tells ChooseSource that the choice passed these checks; it stays false when the dialog is
    // closed another way.
    b_Ret = true;
    accept();
}

void ChooseSource(DocumentWindow *window, const std::function<SourceChooser *(QWidget *, const ChooserHost &)> &make)
{
    if (!window->lines || (window->state() != DocState::Edit && window->state() != DocState::Insert))
        return;
    const ChooserHost host{window->cbbDWID->value().toLongLong(), window->document().header.ID};
    // The chooser is built before the right is checked, because the source category is known from
    // its rule. It has the window as parent but belongs to this pointer; deleting it here also
    // takes it off the parent's list of children.
    std::unique_ptr<SourceChooser> chooser(make(window, host));
    // The chooser shows the source documents with their lines: it needs their window's use right.
    if (!MayOpenWindow(DocumentWindowClass(chooser->kind().rule.sourceDjlb), window))
        return;
    chooser->b_Ret = false;
    ExecModal(chooser.get());
    if (!chooser->b_Ret)
        return;
    const bool append = chooser->appendChosen();
    QList<qint64> ids = chooser->chosenLines();
    // A copy, since the chooser that owns the rule is destroyed next.
    const SourceRule rule = chooser->kind().rule;
    chooser.reset();
    // Appending leaves out the source lines the document holds already.
    if (append) {
        const GridModel *m = window->lines->model();
        // With 11, 12 and 13 chosen and a line already holding YDID 12, 11 and 13 remain. If
        // nothing remains, the document is left as it was.
        for (int r = 0; r < m->rows(); ++r)
            ids.removeAll(m->value(r, u"YDID"_s).toLongLong());
        if (ids.isEmpty())
            return;
    }
    HourGlass wait;
    const SourceLines s = TakeSourceLines(rule, host.ID, ids);
    // A refusal ends here with the document unchanged; its messages are shown unless it is marked
    // as failed.
    if (s.refusal.refused()) {
        if (!s.refusal.failed)
            ShowMessage(s.refusal.messages.join(u'\n'), window);
        return;
    }
    window->takeSourceLines(s.DWID, append, s.lines);
}

}  // namespace kalmor::ui
