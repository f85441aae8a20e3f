/*
 * Keeps the settlement lines of a payment or receipt in a grid model, together with two caches:
 * the stored lines by ID and the settled documents' date, number and partner. load() renews both
 * caches and fills the rows; addSources() extends the second and appends rows; lines() lays the
 * cells over the cached stored lines to bring back what the grid doesn't show. Typed amounts go
 * through typeValue(), which also recalculates the open balance. User changes are announced by
 * linesChanged(), which load() leaves out.
 */
#include "ui/DocSettlementGrid.h"

#include "core/db/Money.h"
#include "core/masters/Pickers.h"
#include "core/books/Settlement.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/DocGridParts.h"
#include "ui/DocKind.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/Messages.h"
#include "ui/NumberFormat.h"

#include <QKeyEvent>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// DJRQ, DJBH and SDWID are the settled document's date, number and partner, read beside the
// line (the lines table has no such columns).
const QStringList kFields = {u"ID"_s,    u"GUID"_s,   u"YDID"_s, u"JE"_s,   u"YJSJE"_s, u"WJSJE"_s,
                             u"BCJSJE"_s, u"YE"_s,    u"BZ"_s,   u"DJRQ"_s, u"DJBH"_s,  u"SDWID"_s};

// Keeps a missing amount null in the cell, so it doesn't read as 0.
QVariant amount(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }

double cell(GridModel *m, int row, const QString &field) { return m->value(row, field).toDouble(); }

}  // namespace

// The kind is held by reference and must outlive the grid; the header's functions are called
// later, so what they refer to must stay valid too.
DocSettlementGrid::DocSettlementGrid(const DocKind &kind, QWidget *form, Header header)
    : DocLines(form), m_kind(kind), m_form(form), m_header(std::move(header))
{
    m_grid = new DataGrid(u"cxGrid1DBTableView1"_s, form);
    m_grid->setObjectName(u"cxGrid1"_s);
    auto money = [](const QString &field, const QString &caption) {
        return NumberColumn(field, caption, kSignedMoneyFormat, 100, FooterKind::Sum);
    };
    GridColumn djbh = TextColumn(u"DJBH"_s, u"原单编号"_s, 130);
    djbh.footer = FooterKind::Count;
    GridColumn bcjsje = money(u"BCJSJE"_s, u"本次结算金额"_s);
    bcjsje.editable = true;
    GridColumn ye = money(u"YE"_s, u"余额"_s);
    ye.background = QColor(255, 150, 150);
    const GridColumn bz = StoredTextColumn(u"DJL"_s, u"BZ"_s, u"备注"_s, 200);
    m_grid->setColumns({TextColumn(u"DJRQ"_s, u"单据日期"_s, 90), djbh, money(u"JE"_s, u"金额"_s),
                        money(u"YJSJE"_s, u"已结算金额"_s), money(u"WJSJE"_s, u"未结算金额"_s), bcjsje, ye, bz});
    m_grid->setFooterVisible(true);
    m_grid->model()->setFields(kFields);
    m_grid->model()->setEditHook([this](int row, const QString &field, const QVariant &v) { return typeValue(row, field, v); });

    AddRowDeleteAction(m_grid, u"actDeleteSettlement"_s, [this](int row) { removeLine(row); });
    m_grid->view()->installEventFilter(this);
}

// A Delete pressed while a cell is being edited is passed on, so it doesn't remove the line.
bool DocSettlementGrid::eventFilter(QObject *obj, QEvent *e)
{
    // The grid's own delete key, on the current line while the lines can be edited.
    if (obj == m_grid->view() && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete
        && !m_grid->view()->isEditing() && m_grid->model()->isEditable()) {
        removeLine(m_grid->currentRow());
        return true;
    }
    return DocLines::eventFilter(obj, e);
}

void DocSettlementGrid::setEditable(bool on) { SetRowsEditable(m_grid, on); }

// Adds the documents not cached yet; 0 (no document), known and repeated ids are left out. With 7
// cached and ids 7, 8, 8, 0 only 8 is queried. An id the query doesn't find stays uncached, and
// its line then shows no date or number.
bool DocSettlementGrid::readSources(const QList<qint64> &ids)
{
    QList<qint64> missing;
    for (qint64 id : ids)
        if (id != 0 && !m_sources.contains(id) && !missing.contains(id))
            missing << id;
    if (missing.isEmpty())
        return true;
    BoundSql s{u"SELECT ID, DJRQ, DJBH, DWID FROM DJ WHERE 1=1"_s, {}};
    AppendInCondition(s, u"ID"_s, missing);
    QSqlQuery q;
    if (!OpenSQL(q, s.sql, s.params))
        return false;
    while (q.next())
        m_sources.insert(q.value(0).toLongLong(), {q.value(1), q.value(2), q.value(3).toLongLong()});
    return true;
}

void DocSettlementGrid::load(const QList<DocLine> &lines)
{
    m_stored.clear();
    m_sources.clear();  // numbers and partners may have changed since
    QList<qint64> ids;
    for (const DocLine &l : lines)
        ids << l.YDID;
    readSources(ids);  // without them the lines still show their amounts
    QVector<QVector<QVariant>> rows;
    for (const DocLine &l : lines) {
        m_stored.insert(l.ID, l);
        const Source src = m_sources.value(l.YDID);
        // The values must follow the order of kFields.
        rows.append({l.ID, l.GUID, l.YDID, amount(l.JE), l.YJSJE, l.WJSJE, l.BCJSJE, l.YE, l.BZ, src.DJRQ, src.DJBH,
                     src.DWID});
    }
    m_grid->model()->setRows(kFields, std::move(rows));
}

QList<DocLine> DocSettlementGrid::lines()
{
    GridModel *m = m_grid->model();
    QList<DocLine> out;
    for (int r = 0; r < m->rows(); ++r) {
        const qint64 id = m->value(r, u"ID"_s).toLongLong();
        // A line with no stored counterpart starts from a default DocLine; for the others, columns
        // not shown keep their stored values.
        DocLine l = m_stored.value(id);
        l.ID = id;
        l.GUID = m->value(r, u"GUID"_s).toString();
        l.ZDBH = m_header.ZDBH();
        l.DJLB = m_kind.djlb;
        l.SKLB = 2;
        l.YDID = m->value(r, u"YDID"_s).toLongLong();
        const QVariant je = m->value(r, u"JE"_s);
        l.JE = je.isNull() ? std::nullopt : std::optional<double>(Round4(je.toDouble()));
        l.YJSJE = Round4(cell(m, r, u"YJSJE"_s));
        l.WJSJE = Round4(cell(m, r, u"WJSJE"_s));
        l.BCJSJE = Round4(cell(m, r, u"BCJSJE"_s));
        l.YE = Round4(cell(m, r, u"YE"_s));
        l.BZ = m->value(r, u"BZ"_s).toString();
        out << l;
    }
    return out;
}

// BCJSJE and BZ are the only fields accepted; anything else returns false and leaves the row as it
// is.
bool DocSettlementGrid::typeValue(int row, const QString &field, const QVariant &value)
{
    GridModel *m = m_grid->model();
    if (!m->isEditable() || row < 0 || row >= m->rows())
        return false;
    const QString f = field.toUpper();
    if (f == u"BCJSJE"_s) {
        // Only a typed 0 is refused, and only for kinds that ask for it; clearing the cell is
        // allowed and counts as 0 below.
        if (!value.isNull() && value.toDouble() == 0 && m_kind.zeroSettleRefused) {
            ShowMessage(u"本次结算金额为0,不能继续。"_s, m_form);
            return false;
        }
        const double b = value.isNull() ? 0 : Round4(value.toDouble());
        m->setValue(row, f, value.isNull() ? QVariant() : QVariant(b));
        // Open before minus settled now: 100 open and 30 typed leave 70, a cleared cell leaves the
        // full 100.
        m->setValue(row, u"YE"_s, Round4(cell(m, row, u"WJSJE"_s) - b));
    } else if (f == u"BZ"_s) {
        m->setValue(row, f, value);
    } else {
        return false;
    }
    emit linesChanged();
    return true;
}

bool DocSettlementGrid::removeLine(int row)
{
    GridModel *m = m_grid->model();
    if (!m->isEditable() || row < 0 || row >= m->rows())
        return false;
    if (!ConfirmDestructive(u"删除记录吗？"_s, u"确认"_s, m_form))
        return false;
    m->removeRow(row);
    emit linesChanged();
    return true;
}

void DocSettlementGrid::dropSourceLines()
{
    // The lines of one payment settle the documents of its own partner only.
    GridModel *m = m_grid->model();
    const qint64 partner = m_header.DWID();
    bool other = false;
    for (int r = 0; r < m->rows() && !other; ++r)
        other = m->value(r, u"SDWID"_s).toLongLong() != partner;
    // With no lines, or none of another partner, nothing changes and no signal goes out. A line
    // whose document wasn't found has partner 0 and so counts as another's, unless the header's is
    // 0 too.
    if (!other)
        return;
    while (m->rows() > 0)
        m->removeRow(m->rows() - 1);
    emit linesChanged();
}

double DocSettlementGrid::sumBCJSJE() const { return Round4(m_grid->model()->sum(u"BCJSJE"_s)); }

// The line's document should already be in m_sources, or date, number and partner stay empty.
// BCJSJE and YE aren't passed: typeValue() sets them.
void DocSettlementGrid::appendLine(const DocLine &l)
{
    const Source src = m_sources.value(l.YDID);
    m_grid->model()->appendRow({{u"GUID"_s, l.GUID},
                                {u"YDID"_s, l.YDID},
                                {u"JE"_s, amount(l.JE)},
                                {u"YJSJE"_s, l.YJSJE},
                                {u"WJSJE"_s, l.WJSJE},
                                {u"DJRQ"_s, src.DJRQ},
                                {u"DJBH"_s, src.DJBH},
                                {u"SDWID"_s, src.DWID}});
}

bool DocSettlementGrid::addSources(bool keep, const QString &idList)
{
    HourGlass wait;
    GridModel *m = m_grid->model();
    if (!keep) {
        while (m->rows() > 0)
            m->removeRow(m->rows() - 1);
    }
    // A scratch document holding just the YDIDs of the lines on show, so that
    // AddSettlementSourceDocs can see which documents are already taken.
    Document d;
    d.header.ZDBH = m_header.ZDBH();
    d.header.DJLB = m_kind.djlb;
    for (int r = 0; r < m->rows(); ++r) {
        DocLine l;
        l.YDID = m->value(r, u"YDID"_s).toLongLong();
        d.lines << l;
    }
    const int before = int(d.lines.size());
    // readSources() runs before appendLine(), which takes the number and partner from its cache;
    // it is skipped when the first call fails.
    const bool ok = AddSettlementSourceDocs(d, true, idList) && readSources(ParseIDList(idList));
    m_grid->setUpdatesEnabled(false);
    // The new lines stand behind the ones copied in: with 2 kept and 3 added, indexes 2 to 4 are
    // appended. This also happens after a failure, for lines already in d.
    for (int i = before; i < d.lines.size(); ++i)
        appendLine(d.lines.at(i));
    m_grid->setUpdatesEnabled(true);
    if (m->rows() > 0)
        m_grid->setCurrentRow(m->rows() - 1);
    // Sent on failure too, as old lines may have been removed above.
    emit linesChanged();
    return ok;
}

}  // namespace kalmor::ui
