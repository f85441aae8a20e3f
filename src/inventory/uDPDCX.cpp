/*
 * Asks one yes/no option and hands the answer back in two flags. They are written only by 确定;
 * leaving by 退出 changes neither.
 */
#include "inventory/uDPDCX.h"

#include "ui/KeyNavigation.h"
#include "ui/MoveButtons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDPDCX::TfrmDPDCX(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDPDCX"_s);
    setWindowTitle(u"待盘点查询"_s);
    chkZK = new QCheckBox(u"仅引入在库货品"_s, this);
    chkZK->setObjectName(u"chkZK"_s);
    btnOK = ui::DialogButton(this, u"btnOK"_s, u"确定"_s);
    btnExit = ui::DialogButton(this, u"btnExit"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(chkZK);
    lay->addLayout(buttons);

    // Both flags are set before accept(), because that ends the dialog and the caller may read
    // them as soon as it returns.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        b_ZK = chkZK->isChecked();
        b_OK = true;
        accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

}  // namespace kalmor
