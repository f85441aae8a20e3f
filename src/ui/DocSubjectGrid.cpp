/*
 * Lets subject lines be typed and appended in a grid and rebuilds DocLine values from it. load()
 * remembers the stored lines by ID and fills the model; lines() lays the cells over those stored
 * lines and skips blank rows. Typing goes through typeValue() and the double click through
 * pickForCell(), while the subject columns read a shared source that reloadSubjects() fills.
 * Changes made by the user emit linesChanged(); load() does not.
 */
#include "ui/DocSubjectGrid.h"

#include "core/books/DocNumbers.h"
#include "core/db/Money.h"
#include "ui/DataGrid.h"
#include "ui/DocGridParts.h"
#include "ui/DocKind.h"
#include "ui/GridModel.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/NumberFormat.h"
#include "ui/PickerRoutines.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
const QStringList kFields = {u"ID"_s, u"GUID"_s, u"KMID"_s, u"JE"_s, u"BZ"_s};
const QString kView = u"cxGrid1DBTableView1"_s;
}  // namespace

// One source per subjectLB value: 3 gives KJKM_LB3, and kinds with the same value share it.
QString DocSubjectGrid::subjectSourceName(const DocKind &kind) { return u"KJKM_LB"_s + QString::number(kind.subjectLB); }

bool DocSubjectGrid::reloadSubjects(const DocKind &kind)
{
    return LookupSource::shared(subjectSourceName(kind))->load(u"SELECT * FROM KJKM WHERE LB=? ORDER BY ID"_s, {kind.subjectLB});
}

// Holds the kind by reference, so it must outlive the grid; zdbh is called anew in lines(), which
// picks up a key that changed since.
DocSubjectGrid::DocSubjectGrid(const DocKind &kind, QWidget *form, std::function<QString()> zdbh)
    : DocLines(form), m_kind(kind), m_form(form), m_zdbh(std::move(zdbh))
{
    m_grid = new DataGrid(kView, form);
    m_grid->setObjectName(u"cxGrid1"_s);
    auto subjects = LookupSource::shared(subjectSourceName(kind));
    GridColumn kmbh = NamedLookupColumn(kView, u"KMID"_s, u"科目编号"_s, subjects, u"KMBH"_s, 90);
    kmbh.footer = FooterKind::Count;
    // Both columns show the one KMID field, so a choice in either changes both.
    GridColumn kmmc = NamedLookupColumn(kView, u"KMID"_s, u"科目名称"_s, subjects, u"KMMC"_s, 160);
    // Two subjects may share a code (现金 and 预付账款): the list shows the names beside the codes
    // and finds a subject by its code, name or mnemonic code.
    kmbh.editor = LookupCellEditor(subjects, u"KMBH"_s, SubjectDropColumns());
    kmmc.editor = LookupCellEditor(subjects, u"KMMC"_s, SubjectDropColumns());
    GridColumn je = NumberColumn(u"JE"_s, u"金额"_s, kMoneyFormat, 110, FooterKind::Sum);
    je.editable = true;
    const GridColumn bz = StoredTextColumn(u"DJL"_s, u"BZ"_s, u"备注"_s, 240);
    m_grid->setColumns({kmbh, kmmc, je, bz});
    m_grid->setFooterVisible(true);
    m_grid->setAppendAllowed(true);
    m_grid->model()->setFields(kFields);
    m_grid->model()->setEditHook([this](int row, const QString &field, const QVariant &v) { return typeValue(row, field, v); });
    connect(m_grid, &DataGrid::rowAppended, this, [this](int row) {
        // Gives the new row its GUID at once, as lines() later only copies the cell.
        m_grid->model()->setValue(row, u"GUID"_s, NewGUIDString());
        emit linesChanged();
    });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        // A column outside the model's list is ignored, as at() needs a valid index.
        if (column >= 0 && column < m_grid->model()->columns().size())
            pickForCell(row, m_grid->model()->columns().at(column).field);
    });
    AddRowDeleteAction(m_grid, u"actDeleteLine"_s, [this](int row) { removeLine(row); });
}

void DocSubjectGrid::setEditable(bool on) { SetRowsEditable(m_grid, on); }

void DocSubjectGrid::load(const QList<DocLine> &lines)
{
    m_stored.clear();
    QVector<QVector<QVariant>> rows;
    for (const DocLine &l : lines) {
        m_stored.insert(l.ID, l);
        // A subject of 0 and a missing amount become null cells; the values must follow the order
        // of kFields.
        rows.append({l.ID, l.GUID, l.KMID ? QVariant(l.KMID) : QVariant(), l.JE ? QVariant(*l.JE) : QVariant(), l.BZ});
    }
    m_grid->model()->setRows(kFields, std::move(rows));
}

QList<DocLine> DocSubjectGrid::lines()
{
    GridModel *m = m_grid->model();
    QList<DocLine> out;
    for (int r = 0; r < m->rows(); ++r) {
        const qint64 id = m->value(r, u"ID"_s).toLongLong();
        const QVariant je = m->value(r, u"JE"_s);
        // Starts from the stored line so that columns not shown survive; an unknown ID gives a
        // default DocLine.
        DocLine l = m_stored.value(id);
        l.ID = id;
        l.GUID = m->value(r, u"GUID"_s).toString();
        l.ZDBH = m_zdbh();
        l.DJLB = m_kind.djlb;
        l.YDID = 0;
        l.KMID = m->value(r, u"KMID"_s).toLongLong();
        l.JE = je.isNull() ? std::nullopt : std::optional<double>(Round4(je.toDouble()));
        l.BZ = m->value(r, u"BZ"_s).toString();
        // Drops a row appended and left blank. A typed amount of 0 is not blank: JE then holds a
        // value and the row is kept, as is a row with an ID.
        if (l.ID == 0 && l.KMID == 0 && !l.JE && l.BZ.isEmpty())
            continue;
        out << l;
    }
    return out;
}

bool DocSubjectGrid::typeValue(int row, const QString &field, const QVariant &value)
{
    GridModel *m = m_grid->model();
    if (!m->isEditable() || row < 0 || row >= m->rows())
        return false;
    const QString f = field.toUpper();
    if (f == u"JE"_s)
        m->setValue(row, f, value.isNull() ? QVariant() : QVariant(Round4(value.toDouble())));
    else if (f == u"KMID"_s || f == u"BZ"_s)
        m->setValue(row, f, value);
    else
        return false;
    emit linesChanged();
    return true;
}

// No question is asked here, unlike the settlement grid's removeLine().
bool DocSubjectGrid::removeLine(int row)
{
    GridModel *m = m_grid->model();
    if (!m->isEditable() || row < 0 || row >= m->rows())
        return false;
    m->removeRow(row);
    emit linesChanged();
    return true;
}

void DocSubjectGrid::pickForCell(int row, const QString &field)
{
    GridModel *m = m_grid->model();
    if (!m->isEditable() || row < 0 || row >= m->rows() || field.compare(u"KMID"_s, Qt::CaseInsensitive) != 0)
        return;
    // PickSubjectForLine gets no row, so the current row must be the clicked one.
    m_grid->setCurrentRow(row);
    if (PickSubjectForLine(m_grid, m_kind.subjectPick, m_form))
        emit linesChanged();
}

}  // namespace kalmor::ui
