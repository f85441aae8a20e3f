/*
 * Shows the partners of one kind with their two opening values and lets the user change them one
 * partner at a time. The list fills itself through reload, whether on opening, on a search, on
 * being activated again or after a change. The edit button opens a modal dialog, which takes a
 * stamp of the stored row when built and hands it back when saving. The dialog's b_Ret then tells
 * the list whether anything was written.
 */
#include "accounts/OpeningList.h"

#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/books/OpeningBalances.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/NumberFormat.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Shown both for text that is no amount and for a write that failed.
const QString kPostFailed = u"录入的资料有重复或无效,请检查!"_s;

QLineEdit *searchBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default in Qt, and Enter in an edit field would click one;
    // this leaves Enter free for moving between fields.
    b->setAutoDefault(false);
    return b;
}

// A typed amount: empty is no value; a number may carry thousands separators.
bool parseAmount(const QString &text, std::optional<double> &out)
{
    QString t = text.trimmed();
    // Commas go wherever they stand, with no check of the grouping: "1,234.5" is read as 1234.5.
    t.remove(u',');
    if (t.isEmpty()) {
        // Empty text gives no value, which is kept apart from a typed 0.
        out.reset();
        return true;
    }
    bool ok = false;
    // The C locale takes the point as decimal sign whatever the workstation's settings.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || std::abs(v) >= 1e15)
        return false;
    out = v;
    return true;
}

// Null becomes empty text rather than 0, so that parseAmount turns an untouched box back into no
// value.
QString amountText(const QVariant &v) { return v.isNull() || !v.isValid() ? QString() : NumText(Num(v)); }

}  // namespace

TfrmQCYSYF::TfrmQCYSYF(const OpeningKind &kind, QWidget *owner) : QWidget(owner), m_kind(kind)
{
    // The window deletes itself once closed, so it must be created with new, and a plain pointer
    // to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);
    i_Tag = kind.tag;
    i_DWLB = kind.dwlb;

    btnXG = button(this, u"btnXG"_s, u"修改"_s);
    btnTC = button(this, u"btnTC"_s, u"退出"_s);
    auto *tools = new QHBoxLayout;
    tools->addWidget(btnXG);
    tools->addWidget(btnTC);
    tools->addStretch();

    dtDWBH = searchBox(this, u"dtDWBH"_s);
    dtDWMC = searchBox(this, u"dtDWMC"_s);
    dtZJM = searchBox(this, u"dtZJM"_s);
    btnCX = button(this, u"btnCX"_s, u"查询&Q"_s);
    auto *search = new QHBoxLayout;
    const std::pair<const char16_t *, QLineEdit *> boxes[] = {{u"单位编号", dtDWBH}, {u"单位名称", dtDWMC}, {u"助记码", dtZJM}};
    for (const auto &[caption, box] : boxes) {
        search->addWidget(new QLabel(QString::fromUtf16(caption), this));
        search->addWidget(box);
    }
    search->addWidget(btnCX);
    search->addStretch();

    cxGrid1DBTableView1 = new ui::DataGrid(u"cxGrid1DBTableView1"_s, this);
    cxGrid1DBTableView1->setObjectName(u"cxGrid1"_s);
    ui::GridColumn dwbh = ui::TextColumn(u"DWBH"_s, u"单位编号"_s, 100);
    dwbh.footer = ui::FooterKind::Count;
    auto money = [](const QString &field, const QString &caption) {
        return ui::NumberColumn(field, caption, ui::kSignedMoneyFormat, 110, ui::FooterKind::Sum);
    };
    cxGrid1DBTableView1->setColumns({ui::TextColumn(u"ID"_s, u"ID"_s, 40, false), dwbh,
                                     ui::TextColumn(u"DWMC"_s, u"单位名称"_s, 200), ui::TextColumn(u"ZJM"_s, u"助记码"_s, 90),
                                     money(u"QCYSYF"_s, kind.ysCaption), money(u"QCYUSYF"_s, kind.yusCaption)});
    cxGrid1DBTableView1->setFooterVisible(true);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(tools);
    lay->addLayout(search);
    lay->addWidget(cxGrid1DBTableView1, 1);

    connect(btnCX, &QPushButton::clicked, this, &TfrmQCYSYF::btnCXClick);
    connect(btnXG, &QPushButton::clicked, this, &TfrmQCYSYF::btnXGClick);
    connect(btnTC, &QPushButton::clicked, this, &QWidget::close);
    connect(cxGrid1DBTableView1, &ui::DataGrid::rowDoubleClicked, this, [this] { btnXGClick(); });
    ui::InstallEntryKeys(this);
    ui::LoadGridLayout(this, cxGrid1DBTableView1);
    // The first fill, with empty search boxes. It needs the boxes, the grid and btnXG to exist
    // already, since reload uses them all.
    btnCXClick();
    ui::SetButtonKey(btnXG, QKeySequence(Qt::Key_F2), this);  // 修改, as in the other lists
    cxGrid1DBTableView1->setFocus();  // a list opens in its grid
}

void TfrmQCYSYF::reload(qint64 locateId)
{
    // The search boxes are read on every call, so a reload follows their present text.
    const BoundSql s = OpeningListSQL(i_DWLB, {dtDWBH->text(), dtDWMC->text(), dtZJM->text()});
    cxGrid1DBTableView1->model()->open(s.sql, s.params);
    // A locateId of 0 means no partner to return to. If the wanted partner is not among the new
    // rows, the first row becomes current, or none (-1) when the list is empty.
    if (locateId == 0 || !cxGrid1DBTableView1->locate(u"ID"_s, locateId))
        cxGrid1DBTableView1->setCurrentRow(cxGrid1DBTableView1->model()->rows() > 0 ? 0 : -1);
    btnXG->setEnabled(cxGrid1DBTableView1->model()->rows() > 0);
}

void TfrmQCYSYF::btnCXClick()
{
    ui::HourGlass wait;
    reload(0);
}

bool TfrmQCYSYF::event(QEvent *e)
{
    // Coming back to the list shows what other windows stored meanwhile, under the same search
    // and on the same partner.
    if (e->type() == QEvent::WindowActivate && cxGrid1DBTableView1)
        reload(cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong());
    return QWidget::event(e);
}

void TfrmQCYSYF::btnXGClick()
{
    const int row = cxGrid1DBTableView1->currentRow();
    // A double click arrives here without passing through the button, so the button's disabled
    // state is checked as well as the row.
    if (!btnXG->isEnabled() || row < 0)
        return;
    ui::GridModel *m = cxGrid1DBTableView1->model();
    // Kept as an id because the list can reload when it becomes active again after the dialog, and
    // `row` may then be another partner.
    const qint64 id = m->value(row, u"ID"_s).toLongLong();
    TfrmXGQCYSYF dlg(m_kind, id, m->value(row, u"QCYSYF"_s), m->value(row, u"QCYUSYF"_s), this);
    ui::ExecModal(&dlg);
    // Cancelling, or confirming without a change, leaves b_Ret false and skips this reload.
    if (dlg.b_Ret)
        reload(id);
}

void TfrmQCYSYF::closeEvent(QCloseEvent *e)
{
    // Saved while the window and grid still exist; accepting the close leads to their deletion.
    ui::SaveGridLayout(this, cxGrid1DBTableView1);
    e->accept();
}

TfrmXGQCYSYF::TfrmXGQCYSYF(const OpeningKind &kind, qint64 partnerId, const QVariant &qcysyf, const QVariant &qcyusyf,
                           QWidget *owner)
    : QDialog(owner), i_DWID(partnerId)
{
    setObjectName(kind.dialogName);
    setWindowTitle(kind.dialogCaption);
    // The dialog starts from what is stored now, and saves only over that.
    m_loaded = OpeningStamp(partnerId);
    const QVariantMap stored = m_loaded.row();
    const bool found = m_loaded.found();
    // Whether the partner was found decides, not whether a value is there: a stored null leaves
    // the box empty even if the list still showed a number. The list's values serve only when the
    // partner's row is gone.
    dbdtQCYSYF = new QLineEdit(amountText(found ? stored.value(u"QCYSYF"_s) : qcysyf), this);
    dbdtQCYSYF->setObjectName(u"dbdtQCYSYF"_s);
    dbdtQCYUSYF = new QLineEdit(amountText(found ? stored.value(u"QCYUSYF"_s) : qcyusyf), this);
    dbdtQCYUSYF->setObjectName(u"dbdtQCYUSYF"_s);
    for (QLineEdit *e : {dbdtQCYSYF, dbdtQCYUSYF})
        e->setAlignment(Qt::AlignRight);
    btnQD = button(this, u"btnQD"_s, u"确定"_s);
    btnTC = button(this, u"btnTC"_s, u"退出"_s);
    auto *form = new QFormLayout;
    form->addRow(kind.ysCaption, dbdtQCYSYF);
    form->addRow(kind.yusCaption, dbdtQCYUSYF);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnTC);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(300);
    connect(btnQD, &QPushButton::clicked, this, &TfrmXGQCYSYF::btnQDClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

void TfrmXGQCYSYF::btnQDClick()
{
    OpeningValues v;
    // Both texts are parsed before anything is saved, so one bad amount keeps the other from being
    // written alone.
    if (!parseAmount(dbdtQCYSYF->text(), v.QCYSYF) || !parseAmount(dbdtQCYUSYF->text(), v.QCYUSYF))
        return ui::ShowMessage(kPostFailed, this);
    // The stamp taken at opening goes along so that a row changed since then is detected. Failed
    // and Changed return from the method and leave the dialog open with the typed text; Saved and
    // Unchanged go on to accept().
    switch (SaveOpeningBalance(i_DWID, v, m_loaded)) {
    case OpeningSave::Failed:
        return ui::ShowMessage(kPostFailed, this);
    case OpeningSave::Changed:
        // Nothing here takes a new stamp, so the dialog has to be opened again to start from the
        // other workstation's values.
        return ui::ShowMessage(RecordChangedMessage(), this);
    case OpeningSave::Saved:
        // Set only after an actual write; the list reads it once the dialog has closed.
        b_Ret = true;
        break;
    case OpeningSave::Unchanged:
        break;
    }
    accept();
}

}  // namespace kalmor
