/*
 * Asks for the warehouse of a new stock count in a small modal dialog. The constructor reloads the
 * shared warehouse list and builds the box and buttons; confirming stores the choice in the public
 * fields and closes. The caller reads those fields after the modal run, testing b_OK before using
 * i_CKID.
 */
#include "inventory/uXZPDCK.h"

#include "ui/KeyNavigation.h"
#include "ui/MoveButtons.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXZPDCK::TfrmXZPDCK(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmXZPDCK"_s);
    setWindowTitle(u"选择盘点仓库"_s);
    // The list again, as other windows may have added a warehouse meanwhile.
    auto warehouses = ui::LookupSource::shared(u"CK"_s);
    warehouses->load(u"SELECT * FROM CK ORDER BY ID"_s);
    cbbCKID = new ui::LookupEdit(this);
    cbbCKID->setObjectName(u"cbbCKID"_s);
    cbbCKID->setSource(warehouses, u"CKMC"_s, ui::WarehouseDropColumns());
    cbbCKID->setMinimumWidth(180);
    btnOK = ui::DialogButton(this, u"btnOK"_s, u"确定"_s);
    btnExit = ui::DialogButton(this, u"btnExit"_s, u"退出"_s);

    auto *form = new QFormLayout;
    form->addRow(u"仓        库"_s, cbbCKID);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmXZPDCK::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

void TfrmXZPDCK::btnOKClick()
{
    // An empty box converts to 0, which therefore stands for "nothing chosen".
    const qint64 ck = cbbCKID->value().toLongLong();
    if (ck == 0) {
        ui::ShowMessage(u"仓库不能为空值"_s, this);
        cbbCKID->setFocus();
        return;
    }
    // The results are stored before accept() ends the dialog. Leaving by the exit button goes
    // through reject and keeps b_OK false, which the caller takes as a cancel.
    i_CKID = ck;
    b_OK = true;
    accept();
}

}  // namespace kalmor
