/*
 * Lets the user pick a customer or a supplier from one window and add either kind on the spot. The
 * check box, kind box and category box feed searchSql(), which hands their state and the three
 * search texts to AnyPartnerPickerSQL. Both add buttons lead to addPartner(), which runs the
 * dialog of that kind and, after a save, repeats the search and moves to the new partner.
 */
#include "masterdata/uWLDWXZ.h"

#include "core/access/Rights.h"
#include "masterdata/Partners.h"
#include "ui/DataGrid.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/Modal.h"
#include "ui/PickerRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Works on its own copy of the customer table, so the new name, caption and picker columns leave
// the customer windows unchanged.
const ui::MasterTable &anyPartnerTable()
{
    using namespace ui;
    static const MasterTable t = [] {
        MasterTable t = MasterTableOf(MasterKind::KH);
        t.formName = u"WLDW"_s;
        t.caption = u"往来单位"_s;
        t.pickerColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(u"DWBH"_s, u"单位编号"_s, 80),
                           TextColumn(u"DWMC"_s, u"单位名称"_s, 180), TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                           TextColumn(u"FLMC"_s, u"单位分类"_s, 100)};
        return t;
    }();
    return t;
}

// Auto-default is switched off so that Enter in a search box does not press one of these buttons.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TfrmWLDWXZ::TfrmWLDWXZ(QWidget *parent)
    : TfrmMasterXZ(anyPartnerTable(), parent), cxCheckBox1(new QCheckBox(u"单位分类"_s, this)),
      cbbDWLX(new QComboBox(this)), cbbDWFLID(NewCategoryFilterBox(this, [this] { return chosenKind(); })),
      btnAddGys(button(this, u"btnAddGys"_s, u"新增供应商"_s)), btnAddKh(button(this, u"btnAddKh"_s, u"新增客户"_s))
{
    ui::ReopenSharedList(u"DQ"_s);
    cxCheckBox1->setObjectName(u"cxCheckBox1"_s);
    cbbDWLX->setObjectName(u"cbbDWLX"_s);
    // Filled before the change handler is connected, so selecting the first entry here does not
    // trigger it.
    cbbDWLX->addItems({u"客户"_s, u"供应商"_s});
    cbbDWLX->setEnabled(false);
    cbbDWFLID->setEnabled(false);
    ReopenKindCategories(1);
    ReopenKindCategories(2);

    // Each widget goes in at the same index and pushes the earlier ones right, so the code runs
    // backwards: the bar reads check box, label, kind box, category box, search button.
    QHBoxLayout *bar = searchLayout();
    const int at = bar->indexOf(btnCX);
    bar->insertWidget(at, cbbDWFLID);
    bar->insertWidget(at, cbbDWLX);
    bar->insertWidget(at, new QLabel(u"单位类型"_s, this));
    bar->insertWidget(at, cxCheckBox1);
    // The partner picker adds by kind; the frame's single "新增" is not offered.
    btnAdd->hide();
    // The two add buttons sit on the left of the bottom row, where the frame's "新增" would be.
    for (int i = 0; i < layout()->count(); ++i) {
        // The bottom row is recognised by holding btnXZ; layout items that are not a QHBoxLayout
        // give null and are passed over.
        auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(i)->layout());
        if (row && row->indexOf(btnXZ) >= 0) {
            row->insertWidget(0, btnAddKh);
            row->insertWidget(0, btnAddGys);
        }
    }
    btnAddGys->setEnabled(HasRight(u"XZ"_s, 6101));
    btnAddKh->setEnabled(HasRight(u"XZ"_s, 6102));

    connect(cxCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        cbbDWLX->setEnabled(on);
        cbbDWFLID->setEnabled(on);
    });
    // A category belongs to one kind, so a change of kind swaps the source and clears the value;
    // otherwise the search would keep the other kind's category.
    connect(cbbDWLX, &QComboBox::currentIndexChanged, this, [this] {
        cbbDWFLID->setSource(PartnerCategories(chosenKind()), u"FLMC"_s, ui::CategoryDropColumns());
        cbbDWFLID->setValue(QVariant());
    });
    connect(btnAddGys, &QPushButton::clicked, this, &TfrmWLDWXZ::btnAddGysClick);
    connect(btnAddKh, &QPushButton::clicked, this, &TfrmWLDWXZ::btnAddKhClick);
}

// Index 1 gives 2; any other index, including -1 for no selection, gives 1.
int TfrmWLDWXZ::chosenKind() const { return cbbDWLX->currentIndex() == 1 ? 2 : 1; }

BoundSql TfrmWLDWXZ::searchSql() const
{
    // An empty category value converts to 0 here.
    return AnyPartnerPickerSQL(cxCheckBox1->isChecked(), chosenKind(), cbbDWFLID->value().toLongLong(),
                               SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

void TfrmWLDWXZ::btnAddGysClick() { addPartner(2); }
void TfrmWLDWXZ::btnAddKhClick() { addPartner(1); }

void TfrmWLDWXZ::addPartner(int dwlb)
{
    QPushButton *b = dwlb == 2 ? btnAddGys : btnAddKh;
    // The button handlers are public and can be called without a click, so the button state and
    // the right are tested again.
    if (!b->isEnabled() || !HasRight(u"XZ"_s, PartnerTable(dwlb).tag))
        return;
    i_DWLB = dwlb;
    ui::TfrmMasterZJ *dlg = PartnerTable(dwlb).createDialog(this);
    // Cleared first, so that a dialog closed without saving reads as not saved.
    dlg->b_Ret = false;
    dlg->BeginInsert();
    ui::ExecModal(dlg);
    // Both results must be read before the dialog is deleted.
    const bool saved = dlg->b_Ret;
    const qint64 last = dlg->lastSavedId();
    delete dlg;
    if (!saved)
        return;
    // The calling document's partner box lists both kinds from now on.
    ui::OpenAllPartnerList();
    // The search is repeated first, so that Locate looks for the new id in fresh rows.
    btnCX->click();
    Locate(last);
}

}  // namespace kalmor
