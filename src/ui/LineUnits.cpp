/*
 * Fills the current line of a goods grid, either with a quantity entered in a modal dialog or with
 * the goods and unit a barcode matches. Both functions write through the grid's model, and return
 * false before writing anything when there is no current row, no match or no confirmed dialog.
 */
#include "ui/LineUnits.h"

#include "core/masters/GoodsUnits.h"
#include "core/db/Money.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/uFZSL.h"

#include <QLineEdit>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
const QString kSL = u"SL"_s;

// The editor open on the line's quantity cell, if any.
QLineEdit *quantityEditor(DataGrid *lines, int row)
{
    GridView *v = lines->view();
    if (!v->isEditing() || v->currentIndex().row() != row)
        return nullptr;
    const int col = v->currentIndex().column();
    if (col < 0 || lines->model()->columns().at(col).field.compare(kSL, Qt::CaseInsensitive) != 0)
        return nullptr;
    return qobject_cast<QLineEdit *>(v->activeEditor());
}
}  // namespace

bool EditLineMultiUnitQty(DataGrid *lines, QWidget *parent)
{
    if (!lines)
        return false;
    const int row = lines->currentRow();
    if (row < 0)
        return false;
    GridModel *m = lines->model();
    const qint64 hpid = m->value(row, u"HPID"_s).toLongLong();
    const qint64 dwid = m->value(row, u"DWID"_s).toLongLong();
    QLineEdit *editor = quantityEditor(lines, row);
    // Text still being typed wins over the stored quantity; text that is no number, such as "abc",
    // starts the dialog at 0.
    const double typed = editor ? QLocale::c().toDouble(editor->text().trimmed()) : Num(m->value(row, kSL));
    // An empty HPID cell also converts to 0 and ends here.
    if (hpid == 0) {
        ShowMessage(u"输入数量之前，请先选择货品。"_s, parent);
        return false;
    }
    TfrmFZSL dlg(parent, hpid, dwid, typed, false);
    ExecModal(&dlg);
    if (!dlg.b_Ret)
        return false;
    // An editor still open on the cell would write its old text back when it closes.
    if ((editor = quantityEditor(lines, row))) {
        // The editor is looked up again because the earlier pointer may not have outlived the
        // dialog.
        editor->setText(ShortNumber(dlg.d_SL));
        lines->postEdit();
    }
    m->setValue(row, kSL, dlg.d_SL);
    return true;
}

bool FindGoodsByBarcode(DataGrid *lines, const QString &typed)
{
    if (!lines || lines->currentRow() < 0 || !lines->isEditable())
        return false;
    // Unqualified, the name would find this two-argument function instead.
    const BarcodeMatch match = kalmor::FindGoodsByBarcode(typed);
    if (!match.found)
        return false;
    const int row = lines->currentRow();
    GridModel *m = lines->model();
    m->setValue(row, u"HPID"_s, match.HPID);
    m->setValue(row, u"DWID"_s, match.DWID);
    return true;
}

}  // namespace kalmor::ui
