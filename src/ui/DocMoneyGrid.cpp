/*
 * Shows the money rows in an editable grid and turns them back into MoneyRow values. load() fills
 * the grid's model, typed values pass through the edit hook, and rows() reads the model back,
 * leaving out blank rows. The two subject columns draw on a shared lookup source found by name,
 * which reloadSubjects() fills with the accounts the kind offers. The handlers here that change a
 * row emit rowsChanged() afterwards; load() does not.
 */
#include "ui/DocMoneyGrid.h"

#include "core/books/DocNumbers.h"
#include "core/db/Money.h"
#include "ui/DataGrid.h"
#include "ui/DocKind.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/NumberFormat.h"
#include "ui/PickerRoutines.h"
#include "ui/DocGridParts.h"


using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
const QStringList kFields = {u"ID"_s, u"GUID"_s, u"KMID"_s, u"JE"_s, u"BZ"_s};
}

// The name spells out the extra subjects in their order, so kinds offering different accounts
// don't share a source: extra ids 5 and 9 give KJKM_5_9, none gives KJKM.
QString DocMoneyGrid::subjectSourceName(const DocKind &kind)
{
    QString name = u"KJKM"_s;
    for (qint64 id : kind.extraSubjects)
        name += u'_' + QString::number(id);
    return name;
}

bool DocMoneyGrid::reloadSubjects(const DocKind &kind)
{
    // One placeholder per extra subject, bound in the same loop so that SQL and parameters stay in
    // step: two extras make three SELECTs and three values.
    QString sql = u"SELECT * FROM KJKM WHERE LB=?"_s;
    Params params{1};
    for (qint64 id : kind.extraSubjects) {
        sql += u" UNION ALL SELECT * FROM KJKM WHERE ID=?"_s;
        params << id;
    }
    return LookupSource::shared(subjectSourceName(kind))->load(sql, params);
}

// Keeps a reference to the kind, which must therefore outlive the grid.
DocMoneyGrid::DocMoneyGrid(const DocKind &kind, QWidget *form) : QObject(form), m_kind(kind), m_form(form)
{
    const QString view = u"cxGrid2DBTableView1"_s;
    m_grid = new DataGrid(view, form);
    m_grid->setObjectName(u"cxGrid2"_s);
    auto subjects = LookupSource::shared(subjectSourceName(kind));
    GridColumn kmbh = NamedLookupColumn(view, u"KMID"_s, u"科目编号"_s, subjects, u"KMBH"_s, 90);
    kmbh.footer = FooterKind::Count;
    // Same field as the code column, so choosing by code or by name sets the one KMID.
    GridColumn kmmc = NamedLookupColumn(view, u"KMID"_s, u"科目名称"_s, subjects, u"KMMC"_s, 140);
    // Two subjects may share a code (现金 and 预付账款): the list shows the names beside the codes
    // and finds a subject by its code, name or mnemonic code.
    kmbh.editor = LookupCellEditor(subjects, u"KMBH"_s, SubjectDropColumns());
    kmmc.editor = LookupCellEditor(subjects, u"KMMC"_s, SubjectDropColumns());
    GridColumn je = NumberColumn(u"JE"_s, u"金额"_s, kMoneyFormat, 100, FooterKind::Sum);
    je.editable = true;
    const GridColumn bz = StoredTextColumn(u"DJ"_s, u"BZ"_s, u"备注"_s, 200);
    m_grid->setColumns({kmbh, kmmc, je, bz});
    m_grid->setFooterVisible(true);
    m_grid->setAppendAllowed(true);
    model()->setFields(kFields);
    model()->setEditHook([this](int row, const QString &field, const QVariant &v) {
        if (!model()->isEditable())
            return false;
        // Amounts are rounded before they are stored; a cleared amount stays null instead of
        // turning into 0.
        const bool amount = field.compare(u"JE"_s, Qt::CaseInsensitive) == 0;
        model()->setValue(row, field, amount && !v.isNull() ? QVariant(Round4(v.toDouble())) : v);
        emit rowsChanged();
        return true;
    });
    connect(m_grid, &DataGrid::rowAppended, this, [this](int row) {
        model()->setValue(row, u"GUID"_s, NewGUIDString());
        emit rowsChanged();
    });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        if (!model()->isEditable() || model()->columns().at(column).field != u"KMID"_s)
            return;
        // The picker is handed the grid but no row, so the clicked row is made current first.
        m_grid->setCurrentRow(row);
        if (PickSubjectForLine(m_grid, m_kind.djlb, m_form))
            emit rowsChanged();
    });
    AddRowDeleteAction(m_grid, u"actDeleteMoneyRow"_s, [this](int row) { removeRow(row); });
}

GridModel *DocMoneyGrid::model() const { return m_grid->model(); }

void DocMoneyGrid::setEditable(bool on) { SetRowsEditable(m_grid, on); }

void DocMoneyGrid::load(const QList<MoneyRow> &rows)
{
    QVector<QVector<QVariant>> data;
    // KMID 0 means no subject and is shown as null; the values must follow the order of kFields.
    for (const MoneyRow &m : rows)
        data.append({m.ID, m.GUID, m.KMID ? QVariant(m.KMID) : QVariant(), m.JE, m.BZ});
    model()->setRows(kFields, std::move(data));
}

QList<MoneyRow> DocMoneyGrid::rows() const
{
    QList<MoneyRow> out;
    for (int r = 0; r < model()->rows(); ++r) {
        MoneyRow m;
        m.ID = model()->value(r, u"ID"_s).toLongLong();
        m.GUID = model()->value(r, u"GUID"_s).toString();
        m.KMID = model()->value(r, u"KMID"_s).toLongLong();
        m.JE = Round4(model()->value(r, u"JE"_s).toDouble());
        m.BZ = model()->value(r, u"BZ"_s).toString();
        // A row with an ID is kept even when its fields were emptied.
        if (m.ID == 0 && m.KMID == 0 && m.JE == 0 && m.BZ.isEmpty())
            continue;  // a row appended and left empty is no payment
        out << m;
    }
    return out;
}

double DocMoneyGrid::sum() const { return model()->sum(u"JE"_s); }

bool DocMoneyGrid::removeRow(int row)
{
    if (!model()->isEditable() || row < 0 || row >= model()->rows())
        return false;
    model()->removeRow(row);
    emit rowsChanged();
    return true;
}

}  // namespace kalmor::ui
