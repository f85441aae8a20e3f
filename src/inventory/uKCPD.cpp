/*
 * Configures the document window for a stock count and gives its extra buttons their work.
 * KCPDKind fills in the settings the DocumentWindow base is built from, and its button callbacks
 * lead back to the TfrmKCPD handlers. Adding a count starts with the warehouse dialog; goods and
 * then book quantities are fetched for the warehouse in the header. Goods have to be in the grid
 * first, as fetching book stock only fills rows that exist. The follow-up step works from the
 * count's ID and opens up to two further document windows.
 */
#include "inventory/uKCPD.h"

#include "core/db/DocTypes.h"
#include "core/access/Rights.h"
#include "core/books/StockCount.h"
#include "inventory/StockDocKind.h"
#include "inventory/uCKBSBY.h"
#include "inventory/uDPDCX.h"
#include "inventory/uXZPDCK.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/GridExport.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKCPD *frmKCPD = nullptr;

namespace {

// The kind's callbacks receive the base window type. They use the result of this cast unchecked,
// so KCPDKind must only configure TfrmKCPD windows.
TfrmKCPD *count(ui::DocumentWindow *w) { return qobject_cast<TfrmKCPD *>(w); }

// 新增 asks the warehouse first; without one nothing is added.
bool chooseWarehouse(ui::DocumentWindow *w, DocHeader &preset)
{
    TfrmXZPDCK dlg(w);
    ui::ExecModal(&dlg);
    if (!dlg.b_OK)
        return false;
    preset.CKID = dlg.i_CKID;
    return true;
}

}  // namespace

ui::DocKind KCPDKind()
{
    ui::DocKind k = StockDocKind(u"frmKCPD"_s, u"库存盘点"_s, 3108, DJLB::StockCount);
    k.labels.warehouse = u"仓        库"_s;
    k.labels.employee = u"盘  点  人"_s;
    k.labels.department.clear();
    k.labels.deliveryDate = u"盘点日期"_s;
    k.deliveryDateOnLines = false;
    // Goods and book quantities are read for the header's warehouse; changing it later would leave
    // the lines describing another one.
    k.warehouseFixed = true;
    k.bookQuantities = true;
    k.focusOnAdd = u"cbbJBRID"_s;
    k.beforeAdd = chooseWarehouse;
    k.hiddenButtons = {u"btnXD"_s, u"btnPrint"_s};
    // 生单 adds a loss and a surplus report: it takes the add right of one of them at least,
    // and of each it opens.
    k.followUp.make = [](ui::DocumentWindow *w) { count(w)->btnSDMake(); };
    // The same two tags stand in the rights table of btnSDMake, so a change here has to be made
    // there as well.
    k.followUp.tags = {3106, 3107};
    // Wraps a member function pointer in a callback taking the base window, so a button entry
    // needs to name just its handler.
    auto on = [](void (TfrmKCPD::*handler)()) {
        return [handler](ui::DocumentWindow *w) { (count(w)->*handler)(); };
    };
    k.extraButtons = {{u"btnZMKC"_s, u"引入"_s, u"引入账面库存"_s, u"btnSD"_s, true, on(&TfrmKCPD::btnZMKCClick)},
                      {u"btnDPDHP"_s, u"引入"_s, u"引入待盘点货品"_s, u"btnSD"_s, true, on(&TfrmKCPD::btnDPDHPClick)},
                      {u"btnCK"_s, u"查看"_s, QString(), u"btnPrint"_s, false, on(&TfrmKCPD::btnCKClick)},
                      {u"btnDC"_s, u"导出"_s, QString(), u"btnPrint"_s, false, on(&TfrmKCPD::btnDCClick)}};
    return k;
}

TfrmKCPD::TfrmKCPD(QWidget *owner, const QString &sDJBH) : DocumentWindow(KCPDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmKCPD);
    // Cancelling gives an empty path, on which btnDCClick does nothing. The default suffix
    // completes a name typed without one, so "count1" comes back as "count1.xlsx" and passes the
    // extension check there.
    ChooseExportFile = [](QWidget *p, const QString &proposed) {
        QFileDialog dlg(p, u"导出为"_s, proposed, u"Excel文件 (*.xlsx)"_s);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(u"xlsx"_s);
        return ui::ExecModal(&dlg) == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
    };
}

void TfrmKCPD::btnDPDHPClick()
{
    ui::GridModel *m = lines->model();
    const bool hadLines = m->rows() > 0;
    if (hadLines
        && ui::Messages().show(this, u"当前操作将清空表格数据重新引入，是否继续？"_s, u"信息"_s, ui::MsgIcon::Question,
                               ui::MsgButtons::YesNo, ui::MsgDefault::Refuse)
               != ui::MsgResult::Yes)
        return;
    TfrmDPDCX dlg(this);
    ui::ExecModal(&dlg);
    if (!dlg.b_OK)
        return;
    ui::HourGlass wait;
    QList<qint64> goods;
    if (!CountGoodsToImport(document().header.CKID, dlg.b_ZK, goods))
        return;
    // The old rows go only after the goods list has been fetched, so a cancelled dialog or a
    // failed fetch leaves the grid as it was. Removing from the end keeps the remaining indexes
    // valid: three rows go as 2, 1, 0.
    if (hadLines)
        for (int r = m->rows() - 1; r >= 0; --r)
            m->removeRow(r);  // stored lines go when the count is saved; 取消 brings them back
    lines->appendGoodsLines(goods);
}

void TfrmKCPD::btnZMKCClick()
{
    ui::GridModel *m = lines->model();
    if (m->rows() == 0) {
        ui::ShowMessage(u"没有选择存货，不能引入账面库存。"_s, this);
        return;
    }
    ui::HourGlass wait;
    BookStock book;
    // One load covers the warehouse, and the loop looks up each row in it by goods and unit. If
    // the load fails, no row has been touched yet.
    if (!book.load(document().header.CKID))
        return;
    const int current = lines->grid()->currentRow();
    // Painting is off while the rows are written, and the current row is put back afterwards. A
    // return added before updates are switched on again would leave the window frozen.
    setUpdatesEnabled(false);
    for (int r = 0; r < m->rows(); ++r) {
        const BookStock::Line b =
            book.of(m->value(r, u"HPID"_s).toLongLong(), m->value(r, u"DWID"_s).toLongLong());
        lines->setBookQuantities(r, b.ZMSL, b.FZMSL);
    }
    setUpdatesEnabled(true);
    lines->grid()->setCurrentRow(current);
}

void TfrmKCPD::btnSDMake()
{
    const CountFollowUps f = BuildCountFollowUps(document().header.ID);
    // A refusal shows its messages as a list or as one joined text; when it is marked failed and
    // not as a list, nothing is shown here.
    if (f.refusal.refused()) {
        if (f.refusal.asList)
            ui::ShowErrorList(f.refusal.messages, this);
        else if (!f.refusal.failed)
            ui::ShowMessage(f.refusal.messages.join(u'\n'), this);
        return;
    }
    // Each report opened needs the use right and the add right of its window, both asked
    // before either opens.
    const std::tuple<bool, int, QString> reports[] = {{!f.loss.isEmpty(), 3106, u"报损单"_s},
                                                       {!f.surplus.isEmpty(), 3107, u"报溢单"_s}};
    // A report without lines is skipped in both checks: a count with losses only never asks for
    // the rights of 3107.
    for (const auto &[needed, tag, caption] : reports)
        if (needed && !ui::MayUse(tag, this))
            return;
    for (const auto &[needed, tag, caption] : reports)
        if (needed && !HasRight(u"XZ"_s, tag)) {
            ui::ShowMessage(u"您没有新增"_s + caption + u"的权限，不能生单。"_s, this);
            return;
        }
    // Both are cleared first, so a run that makes one report does not keep the other's window from
    // an earlier run.
    lossWindow = surplusWindow = nullptr;
    DocHeader h = f.header;
    if (!f.loss.isEmpty())
        lossWindow = OpenFollowUp(u"TfrmBSD"_s, this, h, f.loss);
    if (!f.surplus.isEmpty())
        surplusWindow = OpenFollowUp(u"TfrmBYD"_s, this, h, f.surplus);
}

void TfrmKCPD::btnCKClick() { ShowCountDocuments(this, document().header.ID); }

void TfrmKCPD::btnDCClick()
{
    const QString path = ChooseExportFile(this, document().header.DJBH + u".xlsx"_s);
    if (path.isEmpty())
        return;
    // Tested here as well because ChooseExportFile can be replaced. Case does not matter, and
    // suffix() takes the part after the last dot, so "a.b.XLSX" passes.
    if (QFileInfo(path).suffix().toUpper() != u"XLSX"_s) {
        ui::Messages().show(this, u"不支持的导出格式"_s, u"xx"_s, ui::MsgIcon::None, ui::MsgButtons::Ok);
        return;
    }
    QString error;
    if (!ui::ExportGridToWorkbook(lines->grid(), path, u"库存盘点"_s, &error))
        ui::ShowMessage(error, this);
}

}  // namespace kalmor
