/*
 * Lets the user pick the documents that a payment or receipt settles and turns the choice into
 * lines of that document. ChooseSettlementSources creates the dialog, presets the partner, runs
 * the search once and shows it modally. The dialog leaves its answer in public fields (b_Ret,
 * b_ZJXD, i_DWID, s_YDID), which are copied out before it is destroyed and then applied to the
 * document window. SettlementDocKind plugs this function into the window description as its source
 * chooser.
 */
#include "accounts/SettlementPicker.h"

#include "core/masters/Pickers.h"
#include "core/db/DocKinds.h"
#include "ui/DataGrid.h"
#include "ui/DocSettlementGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/LookupColumns.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/NumberFormat.h"
#include "ui/PickerRoutines.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The object name is set along with the caption, as for the other controls of the dialog.
ui::DateBox *dateBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *d = new ui::DateBox(parent);
    d->setObjectName(name);
    d->setCaption(caption);
    d->setEmptyAllowed(true);  // an empty end is no bound
    return d;
}

}  // namespace

// Only 15 selects the supplier side; any other djlb gives the customer one, while m_djlb keeps the
// number as passed for the search.
TfrmDJXZ::TfrmDJXZ(QWidget *owner, int djlb) : QDialog(owner), m_djlb(djlb), m_dwlb(djlb == 15 ? 2 : 1)
{
    const bool supplier = m_dwlb == 2;
    setObjectName(supplier ? u"frmGYSDJXZ"_s : u"frmKHDJXZ"_s);
    setWindowTitle(u"单据选择"_s);

    chkDJRQ = new QCheckBox(u"单据日期"_s, this);
    chkDJRQ->setObjectName(u"chkDJRQ"_s);
    dtBegin = dateBox(this, u"dtBegin"_s, u"开始日期"_s);
    dtEnd = dateBox(this, u"dtEnd"_s, u"结束日期"_s);
    cbbDWID = new ui::LookupEdit(this);
    cbbDWID->setObjectName(u"cbbDWID"_s);
    cbbDWID->setSource(ui::LookupSource::shared(u"WLDW"_s), u"DWMC"_s, ui::PartnerDropColumns());
    cbbDWID->setMinimumWidth(160);
    edtDJBH = new QLineEdit(this);
    edtDJBH->setObjectName(u"edtDJBH"_s);
    btnCX = new QPushButton(supplier ? u"查询(&Q)"_s : u"查询"_s, this);
    btnCX->setObjectName(u"btnCX"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a filter
    // field could then press one of them.
    btnCX->setAutoDefault(false);

    auto *filters = new QHBoxLayout;
    filters->addWidget(chkDJRQ);
    filters->addWidget(dtBegin);
    filters->addWidget(new QLabel(u"至"_s, this));
    filters->addWidget(dtEnd);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(supplier ? u"供应商"_s : u"客户"_s, this));
    filters->addWidget(cbbDWID);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(u"单据编号"_s, this));
    filters->addWidget(edtDJBH);
    filters->addWidget(btnCX);
    filters->addStretch();

    cxGrid1DBTableView1 = new ui::DataGrid(u"cxGrid1DBTableView1"_s, this);
    cxGrid1DBTableView1->setObjectName(u"cxGrid1"_s);
    auto money = [](const QString &field, const QString &caption) {
        return ui::NumberColumn(field, caption, ui::kSignedMoneyFormat, 100, ui::FooterKind::Sum);
    };
    ui::GridColumn djrq = ui::TextColumn(u"DJRQ"_s, u"单据日期"_s, 90);
    djrq.footer = ui::FooterKind::Count;
    // DWID and ID are what btnOKClick reads from the ticked rows, so the search has to return both
    // fields.
    cxGrid1DBTableView1->setColumns({djrq, ui::TextColumn(u"DJBH"_s, u"单据编号"_s, 130),
                                     ui::TextColumn(u"DJLB_C"_s, u"单据类型"_s, 90),
                                     ui::TextColumn(u"DWMC"_s, u"单位名称"_s, 160), ui::TextColumn(u"BZ"_s, u"备注"_s, 120),
                                     money(u"JE"_s, u"金额"_s), money(u"YJSJE"_s, u"已结算金额"_s),
                                     money(u"WJSJE"_s, u"未结算金额"_s), ui::TextColumn(u"ID"_s, u"ID"_s, 40, false),
                                     ui::TextColumn(u"DWID"_s, u"DWID"_s, 40, false),
                                     ui::TextColumn(u"DWBH"_s, u"单位编号"_s, 80, false)});
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setCheckSelect(true, u"ID"_s);

    btnOK = new QPushButton(u"确定(&O)"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setAutoDefault(false);
    btnClose = new QPushButton(u"关闭(&C)"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setAutoDefault(false);
    chkZJXD = new QCheckBox(u"追加选单"_s, this);
    chkZJXD->setObjectName(u"chkZJXD"_s);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkZJXD);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnClose);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(filters);
    lay->addWidget(cxGrid1DBTableView1, 1);
    lay->addLayout(bottom);
    resize(1060, 480);

    connect(btnCX, &QPushButton::clicked, this, &TfrmDJXZ::btnCXClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDJXZ::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbbDWID, &ui::LookupEdit::doubleClicked, this, [this] {
        m_dwlb == 2 ? ui::PickSupplierForFilter(cbbDWID, this) : ui::PickCustomerForFilter(cbbDWID, this);
    });
    // Ticking the date range fills what is empty with this month so far.
    connect(chkDJRQ, &QCheckBox::toggled, this, [this](bool on) {
        // Ticked on 17 March with both ends empty, the range becomes 1 to 17 March; a date already
        // entered is kept. Unticking leaves the dates in place, but btnCXClick then ignores them.
        const QDate today = QDate::currentDate();
        if (on && !dtBegin->date().isValid())
            dtBegin->setDate(QDate(today.year(), today.month(), 1));
        if (on && !dtEnd->date().isValid())
            dtEnd->setDate(today);
    });
    ui::InstallEntryKeys(this, false);
    // The stored layout is loaded after setColumns, when the columns it applies to exist; done
    // saves it again.
    ui::LoadGridLayout(this, cxGrid1DBTableView1);
    ui::OpenPartnerList(m_dwlb);
}

// The event is always passed on to QDialog, so the reload is an addition to the normal handling.
bool TfrmDJXZ::event(QEvent *e)
{
    // Partners added elsewhere meanwhile are offered when the picker comes back.
    if (e->type() == QEvent::WindowActivate)
        ui::OpenPartnerList(m_dwlb);
    return QDialog::event(e);
}

// A partner of 0 becomes an empty QVariant, which clears the field instead of looking for a
// partner numbered 0.
void TfrmDJXZ::setPartner(qint64 dwid)
{
    i_DWID = dwid;
    cbbDWID->setValue(dwid ? QVariant(dwid) : QVariant());
}

// Gathers the filters and reloads the list. Refused date text ends the search early and leaves the
// list as it was, while a reversed range only brings a message and the search goes on. Also called
// directly by ChooseSettlementSources, before the dialog is shown.
void TfrmDJXZ::btnCXClick()
{
    SettlementFilter f;
    f.byDate = chkDJRQ->isChecked();
    if (f.byDate) {
        if (dtBegin->refuseInvalidText() || dtEnd->refuseInvalidText())
            return;
        f.begin = dtBegin->date();
        f.end = dtEnd->date();
        if (f.begin.isValid() && f.end.isValid() && f.begin > f.end) {
            // Said, and the list then shows what the range holds: nothing.
            ui::Messages().show(this, u"开始时间不能晚于结束时间，请重新选择开始时间！"_s, ui::AppTitle(),
                                ui::MsgIcon::Critical, ui::MsgButtons::Ok);
            dtBegin->setFocus();
        }
    }
    // Text typed but not yet resolved has to be committed before value() is read, or the search
    // would use the earlier partner.
    cbbDWID->commitTypedText();
    f.partner = cbbDWID->value().toLongLong();
    // An empty filter means all partners and leaves i_DWID at its last value.
    if (f.partner != 0)
        i_DWID = f.partner;
    f.number = edtDJBH->text();
    const BoundSql s = SettlementPickerSQL(m_djlb, f);
    // Created after the messages above, so the wait cursor covers only the query; it ends with the
    // scope.
    ui::HourGlass wait;
    cxGrid1DBTableView1->model()->open(s.sql, s.params);
}

// Checks all ticked rows before writing any result, so a refused choice leaves the dialog open and
// b_Ret false. Ticking the documents 12 and 15 of one partner gives s_YDID "12|15".
void TfrmDJXZ::btnOKClick()
{
    ui::GridModel *m = cxGrid1DBTableView1->model();
    QStringList ids;
    qint64 partner = 0;
    for (int r = 0; r < m->rows(); ++r) {
        if (!cxGrid1DBTableView1->isChecked(r))
            continue;
        const qint64 dwid = m->value(r, u"DWID"_s).toLongLong();
        // An empty ids marks the first ticked row, whose partner becomes the one that later rows
        // are compared with.
        if (ids.isEmpty())
            partner = dwid;
        else if (dwid != partner)
            return ui::ShowMessage(u"请选择与同一单位关联的单据。"_s, this);
        ids << m->value(r, u"ID"_s).toString();
    }
    if (ids.isEmpty())
        return ui::ShowMessage(u"至少选择一条有效数据。"_s, this);
    i_DWID = partner;
    s_YDID = ids.join(u'|');
    b_ZJXD = chkZJXD->isChecked();
    b_Ret = true;
    accept();
}

// Both accept and reject end in done, so the layout is saved whether or not the choice was
// confirmed.
void TfrmDJXZ::done(int r)
{
    ui::SaveGridLayout(this, cxGrid1DBTableView1);
    QDialog::done(r);
}

// Sets only what payments and receipts share; the caller still has to add its own name, category,
// partner kind and labels.
ui::DocKind SettlementDocKind()
{
    ui::DocKind k;
    k.newKMID = 0;
    k.newSKLB = 2;
    k.newJZRQToday = true;
    k.lineGrid = ui::DocLineKind::Settlement;
    k.moneyRowsFirst = true;
    k.hiddenButtons = {u"btnSD"_s, u"btnPrint"_s, u"btnConfig"_s};
    k.chooseSource = &ChooseSettlementSources;
    return k;
}

void ChooseSettlementSources(ui::DocumentWindow *w)
{
    if (!w->settlementLines)
        return;
    // The two dialog classes do not convert to each other, so one operand is cast to their common
    // base to give the conditional a type.
    std::unique_ptr<TfrmDJXZ> dlg(w->i_DJLB == DJLB::Payment ? static_cast<TfrmDJXZ *>(new TfrmGYSDJXZ(w))
                                                  : new TfrmKHDJXZ(w));
    dlg->setPartner(w->cbbDWID->value().toLongLong());
    // Fills the list for the preset partner, so the dialog opens with its documents already shown.
    dlg->btnCXClick();
    ui::ExecModal(dlg.get());
    // Read from the dialog's fields before reset() deletes it.
    const bool ok = dlg->b_Ret, keep = dlg->b_ZJXD;
    const qint64 partner = dlg->i_DWID;
    const QString ids = dlg->s_YDID;
    dlg.reset();
    if (!ok)
        return;
    // Another partner takes the lines of the old one away first (the window's partner change).
    w->cbbDWID->setValue(partner);
    // Comes after the partner is set: in the other order, a partner change would take away the
    // lines just added.
    w->settlementLines->addSources(keep, ids);
}

}  // namespace kalmor
