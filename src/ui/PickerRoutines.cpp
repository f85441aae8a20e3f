/*
 * Runs the picker dialogs and carries a confirmed choice back into a lookup box or a line grid.
 * Small builders fill a PickRequest, pickIntoBox or pickIntoLine adds the current choice, and
 * OpenPicker creates the window by class name, drives it and returns a PickResult. The order
 * inside OpenPicker matters: inputs are set before the search that loads the rows, and the current
 * choice is located after it. The list loaders at the end refill the shared LookupSource objects,
 * which PickWarehouseForLine also relies on.
 */
#include "ui/PickerRoutines.h"

#include "core/masters/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/TreeView.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterXZ.h"
#include "ui/uTreeXZ.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

const QString kAdd = u"btnAdd"_s;
const QString kAddGys = u"btnAddGys"_s;
const QString kAddKh = u"btnAddKh"_s;

// 0 stands for "no choice" in all the routines here; invalid, null and non-numeric values all
// become 0.
qint64 idOf(const QVariant &v) { return v.isValid() && !v.isNull() ? v.toLongLong() : 0; }

// A picker without a child of that name is left as it is, so a request may name a button the
// window lacks.
void setButtonVisible(QDialog *dlg, const QString &name, bool visible)
{
    if (auto *b = dlg->findChild<QWidget *>(name))
        b->setVisible(visible);
}

// The tree is tried only when the window has no DataGrid.
void locate(QDialog *dlg, qint64 id)
{
    if (id == 0)
        return;
    if (auto *grid = dlg->findChild<DataGrid *>()) {
        grid->locate(u"ID"_s, id);
        return;
    }
    if (auto *tree = dlg->findChild<TreeView *>())
        tree->setCurrentId(id);
}

// The picker's own side of a document or filter routine.
PickRequest request(const QString &cls, const QString &result, bool addVisible, const QStringList &buttons = {kAdd})
{
    // Only one of the two button lists is filled, so OpenPicker either shows or hides the named
    // buttons.
    PickRequest r;
    r.className = cls;
    r.resultField = result;
    (addVisible ? r.showButtons : r.hideButtons) = buttons;
    return r;
}

// A null box counts as not accepting, which lets docPick stop before any picker opens.
bool boxAccepts(LookupEdit *box) { return box && !box->isReadOnly() && box->isEnabled(); }

bool pickIntoBox(LookupEdit *box, PickRequest r, QWidget *parent)
{
    if (!box)
        return false;
    // The request is a by-value copy, so the caller's own request keeps its locateId.
    r.locateId = idOf(box->value());
    const PickResult res = OpenPicker(r, parent);
    if (!res.ok)
        return false;
    box->setValue(res.id);
    return true;
}

bool docPick(LookupEdit *box, const PickRequest &r, QWidget *parent)
{
    return boxAccepts(box) && pickIntoBox(box, r, parent);
}

PickRequest supplierRequest(bool add)
{
    PickRequest r = request(u"TfrmGYSXZ"_s, u"i_GYSID"_s, add);
    r.inputs.insert(u"i_DWLB"_s, 2);
    return r;
}
PickRequest customerRequest(bool add)
{
    PickRequest r = request(u"TfrmKHXZ"_s, u"i_KHID"_s, add);
    r.inputs.insert(u"i_DWLB"_s, 1);
    return r;
}
// Two add buttons replace the default one, and no i_DWLB is sent, so the picker gets no partner
// kind.
PickRequest partnerRequest(bool add) { return request(u"TfrmWLDWXZ"_s, u"i_WLDWID"_s, add, {kAddGys, kAddKh}); }
PickRequest subjectRequest(int djlb)
{
    PickRequest r = request(u"TfrmKJKMXZ"_s, u"i_KMID"_s, false);
    // The list field is read only in multi-select mode; a filter box uses the same request for a
    // single choice.
    r.listField = u"s_KMID"_s;
    r.inputs.insert(u"i_DJLB"_s, djlb);
    return r;
}
PickRequest goodsRequest(bool add)
{
    PickRequest r = request(u"TfrmHPXZ"_s, u"i_HPID"_s, add);
    r.listField = u"s_HPID"_s;
    return r;
}

// A line picker: several choices on a line awaiting one, else one replacing the line's.
bool pickIntoLine(DataGrid *lines, const QString &field, PickRequest r, QWidget *parent)
{
    if (!lines)
        return false;
    GridModel *m = lines->model();
    const int row = lines->currentRow();
    // No current row gives 0, the same as an empty field, so both lead to multi-select. A line
    // already holding 57 opens a single-choice picker located on 57.
    const qint64 current = row >= 0 ? idOf(m->value(row, field)) : 0;
    r.multiSelect = current == 0;
    r.locateId = current;
    const PickResult res = OpenPicker(r, parent);
    if (!res.ok)
        return false;
    // A row of -1 passes through and makes the first ID get a new line too. A confirmed picker
    // with nothing chosen writes no line and returns false.
    if (r.multiSelect)
        return !AppendLinesForIDs(lines, field, res.idList, row).isEmpty();
    // The row is certainly valid here, because a non-zero current choice could only be read from
    // an existing row.
    m->setValue(row, field, res.id);
    return true;
}

}  // namespace

PickResult OpenPicker(const PickRequest &r, QWidget *parent)
{
    PickResult res;
    // The guarded pointer turns null if the window is destroyed while it runs modally.
    QPointer<QWidget> w = CreateRegisteredWindow(r.className, parent);
    auto *dlg = qobject_cast<QDialog *>(w.data());
    if (!dlg) {
        // Frees a created window that is not a dialog; deleting null when nothing was created does
        // nothing.
        delete w.data();
        return res;
    }
    auto *master = qobject_cast<TfrmMasterXZ *>(dlg);
    auto *tree = qobject_cast<TfrmTreeXZ *>(dlg);
    // The flag is cleared first, so closing the picker without confirming reads as cancelled.
    if (master)
        master->b_Ret = false;
    else if (tree)
        tree->b_Ret = false;
    else
        dlg->setProperty("b_Ret", false);
    for (auto it = r.inputs.cbegin(); it != r.inputs.cend(); ++it)
        dlg->setProperty(it.key().toUtf8().constData(), it.value());
    for (const QString &b : r.showButtons)
        setButtonVisible(dlg, b, true);
    for (const QString &b : r.hideButtons)
        setButtonVisible(dlg, b, false);
    // Check boxes replace positioning: a multi-select picker is never located on a row.
    if (r.multiSelect)
        if (auto *grid = dlg->findChild<DataGrid *>())
            grid->setCheckSelect(true, u"ID"_s);
    if (auto *cx = dlg->findChild<QAbstractButton *>(u"btnCX"_s))
        cx->click();
    if (!r.multiSelect)
        locate(dlg, r.locateId);

    ExecModal(dlg);
    // With the window gone its result can't be read, so the untouched default result, not ok, is
    // returned.
    if (!w)
        return res;
    const QByteArray resultName = r.resultField.toUtf8(), listName = r.listField.toUtf8();
    if (master) {
        res.ok = master->b_Ret;
        res.id = master->i_ID;
        res.idList = master->s_ID;
    } else if (tree) {
        res.ok = tree->b_Ret;
        res.id = tree->i_ID;
    } else {
        res.ok = dlg->property("b_Ret").toBool();
        res.id = idOf(dlg->property(resultName.constData()));
        if (!listName.isEmpty())
            res.idList = dlg->property(listName.constData()).toString();
    }
    // Drops whatever ID or list was read from a cancelled picker, so callers see only empty
    // values.
    if (!res.ok) {
        res = PickResult();
    } else if (r.multiSelect && !r.listField.isEmpty()) {
        // In multi-select the single ID is meaningless and is zeroed: "12|15" gives ids 12 and 15
        // with id 0. A single choice of 12 gives ids {12} and idList "12".
        res.id = 0;
        res.ids = ParseIDList(res.idList);
    } else {
        res.ids = {res.id};
        res.idList = QString::number(res.id);
    }
    // All results are copied out by now; without the delete the window would live on until its
    // parent is destroyed.
    delete w.data();
    return res;
}

// --- document pickers

bool PickSupplierForDoc(LookupEdit *box, QWidget *parent) { return docPick(box, supplierRequest(true), parent); }
bool PickCustomerForDoc(LookupEdit *box, QWidget *parent) { return docPick(box, customerRequest(true), parent); }
bool PickPartnerForDoc(LookupEdit *box, QWidget *parent) { return docPick(box, partnerRequest(true), parent); }
bool PickWarehouseForDoc(LookupEdit *box, QWidget *parent)
{
    return docPick(box, request(u"TfrmCKXZ"_s, u"i_CKID"_s, true), parent);
}
bool PickDepartmentForDoc(LookupEdit *box, QWidget *parent)
{
    return docPick(box, request(u"TfrmBMXZ"_s, u"i_BMID"_s, true), parent);
}
bool PickEmployeeForDoc(LookupEdit *box, QWidget *parent)
{
    return docPick(box, request(u"TfrmZYXZ"_s, u"i_JBRID"_s, true), parent);
}

// --- filter pickers

bool PickGoodsForFilter(LookupEdit *box, QWidget *parent) { return pickIntoBox(box, goodsRequest(false), parent); }
// Filter pickers skip the boxAccepts test of the document pickers, so a read-only or disabled box
// is still set; only a null box is refused.
bool PickSupplierForFilter(LookupEdit *box, QWidget *parent) { return pickIntoBox(box, supplierRequest(false), parent); }
bool PickCustomerForFilter(LookupEdit *box, QWidget *parent) { return pickIntoBox(box, customerRequest(false), parent); }
bool PickPartnerForFilter(LookupEdit *box, QWidget *parent) { return pickIntoBox(box, partnerRequest(false), parent); }
bool PickPartnerForReport(LookupEdit *box, QWidget *parent) { return pickIntoBox(box, partnerRequest(false), parent); }
bool PickWarehouseForFilter(LookupEdit *box, QWidget *parent)
{
    return pickIntoBox(box, request(u"TfrmCKXZ"_s, u"i_CKID"_s, false), parent);
}
bool PickDepartmentForFilter(LookupEdit *box, QWidget *parent)
{
    return pickIntoBox(box, request(u"TfrmBMXZ"_s, u"i_BMID"_s, false), parent);
}
bool PickEmployeeForFilter(LookupEdit *box, QWidget *parent)
{
    return pickIntoBox(box, request(u"TfrmZYXZ"_s, u"i_JBRID"_s, false), parent);
}
bool PickSubjectForFilter(LookupEdit *box, int djlb, QWidget *parent)
{
    return pickIntoBox(box, subjectRequest(djlb), parent);
}

// --- line pickers

bool PickGoodsForLine(DataGrid *lines, QWidget *parent)
{
    return pickIntoLine(lines, u"HPID"_s, goodsRequest(true), parent);
}

bool PickSubjectForLine(DataGrid *lines, int djlb, QWidget *parent)
{
    return pickIntoLine(lines, u"KMID"_s, subjectRequest(djlb), parent);
}

bool PickWarehouseForLine(DataGrid *lines, const QString &field, QWidget *parent)
{
    if (!lines || lines->currentRow() < 0)
        return false;
    // No locateId is given, so the picker opens unpositioned even when the line already has a
    // warehouse.
    const PickResult res = OpenPicker(request(u"TfrmCKXZ"_s, u"i_CKID"_s, true), parent);
    // A failed reload leaves the line unchanged although the choice was confirmed.
    if (!res.ok || !OpenWarehouseList())
        return false;
    // The current row is read again, since it may have moved while the picker and the reload ran.
    const int row = lines->currentRow();
    if (row < 0)
        return false;
    lines->model()->setValue(row, field, res.id);
    return true;
}

// --- list helpers

QList<int> AppendLinesForIDs(DataGrid *lines, const QString &field, const QString &idList, int firstRow)
{
    QList<int> written;
    if (!lines)
        return written;
    const QList<qint64> ids = ParseIDList(idList);
    if (ids.isEmpty())
        return written;
    HourGlass wait;
    GridModel *m = lines->model();
    lines->setUpdatesEnabled(false);
    for (int i = 0; i < ids.size(); ++i) {
        // firstRow is used only for the first ID and only if it exists. With three rows, firstRow
        // 2 and three IDs, the IDs go into rows 2, 3 and 4.
        const int row = (i == 0 && firstRow >= 0 && firstRow < m->rows()) ? firstRow : m->appendRow();
        m->setValue(row, field, ids.at(i));
        written << row;
    }
    lines->setUpdatesEnabled(true);
    // There is at least one written row, because an empty ID list returned earlier.
    lines->setCurrentRow(written.last());
    return written;
}

// --- shared lists

bool OpenPartnerList(int dwlb)
{
    // This and OpenAllPartnerList fill the same shared source, so the later call decides which
    // partners it holds.
    const BoundSql s = PartnerListSQL(dwlb);
    return LookupSource::shared(u"WLDW"_s)->load(s.sql, s.params);
}

// The left join keeps partners without a WLDWZ row; their YSHJE and YSJE stay null while HJJE is
// 0. Owing 100 with 30 in advance gives HJJE 70.
bool OpenAllPartnerList()
{
    // With what each one owes and holds in advance, and the difference, for the boxes that show
    // them (其他出库单).
    return LookupSource::shared(u"WLDW"_s)->load(
        u"SELECT W.*, Z.YSYF AS YSHJE, Z.YUSYF AS YSJE, COALESCE(Z.YSYF,0)-COALESCE(Z.YUSYF,0) AS HJJE "
        "FROM WLDW W LEFT JOIN WLDWZ Z ON Z.DWID=W.ID ORDER BY W.DWLB, W.ID"_s);
}

bool OpenGoodsList() { return LookupSource::shared(u"HP"_s)->load(GetGoodsListSQL()); }

bool OpenWarehouseList() { return LookupSource::shared(u"CK"_s)->load(u"SELECT * FROM CK ORDER BY ID"_s); }

}  // namespace kalmor::ui
