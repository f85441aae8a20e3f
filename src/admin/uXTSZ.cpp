/*
 * Shows the system settings and the support contacts in one dialog and writes them back as a unit.
 * FormCreate fills the controls from the stored keys at the end of the constructor, and btnBCClick
 * turns them back into text and saves all eleven keys in one transaction. Both methods list the
 * same key names, so a key added to one must be added to the other.
 */
#include "admin/uXTSZ.h"

#include "core/db/Database.h"
#include "core/access/Settings.h"
#include "ui/KeyNavigation.h"
#include "ui/MasterEditors.h"
#include "ui/Messages.h"
#include "ui/SettingsNotice.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
QCheckBox *box(QWidget *parent, const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}
}  // namespace

TfrmXTSZ::TfrmXTSZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmXTSZ"_s);
    setWindowTitle(u"系统设置"_s);
    chJHP = box(this, u"chJHP"_s, u"进货价格跟踪"_s);
    chXSP = box(this, u"chXSP"_s, u"销售价格跟踪"_s);
    chCLJDD = box(this, u"chCLJDD"_s, u"不允许超量执行进货订单"_s);
    chCLXDD = box(this, u"chCLXDD"_s, u"不允许超量执行销售订单"_s);
    chFKC = box(this, u"chFKC"_s, u"负库存"_s);
    chTCSBF = box(this, u"chTCSBF"_s, u"退出时备份"_s);
    chLXFS = box(this, u"chLXFS"_s, u"导航栏显示联系方式"_s);
    chLXFS->setToolTip(u"在主窗口底部的状态栏显示下面的技术支持联系方式"_s);
    spSHL = new QLineEdit(this);
    spSHL->setObjectName(u"spSHL"_s);
    // Accepts whole numbers from 0 to 100. To the validator an empty text is unfinished rather
    // than wrong, so the box can be cleared, and an empty SHL is then saved.
    spSHL->setValidator(new QIntValidator(0, 100, spSHL));
    spSHL->setMaximumWidth(80);
    // The contacts are free text, so their limit comes from the SVALUE column of STSZ; the tax box
    // is bounded by its validator instead.
    const auto contact = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        ui::LimitToColumn(e, u"STSZ"_s, u"SVALUE"_s);
        return e;
    };
    dtLXDH = contact(u"dtLXDH"_s);
    dtLXSJ = contact(u"dtLXSJ"_s);
    dtLXQQ = contact(u"dtLXQQ"_s);
    btnBC = new QPushButton(u"保存"_s, this);
    btnBC->setObjectName(u"btnBC"_s);
    btnTC = new QPushButton(u"退出"_s, this);
    btnTC->setObjectName(u"btnTC"_s);

    auto *grid = new QGridLayout;
    grid->addWidget(chJHP, 0, 0);
    grid->addWidget(chXSP, 0, 1);
    grid->addWidget(chCLJDD, 1, 0);
    grid->addWidget(chCLXDD, 1, 1);
    grid->addWidget(chFKC, 2, 0);
    grid->addWidget(chTCSBF, 2, 1);
    grid->addWidget(chLXFS, 3, 0);
    auto *tax = new QHBoxLayout;
    tax->addWidget(new QLabel(u"默认增值税税率"_s, this));
    tax->addWidget(spSHL);
    tax->addWidget(new QLabel(u"%"_s, this));
    tax->addStretch();
    auto *contacts = new QGroupBox(u"技术支持联系方式"_s, this);
    auto *contactForm = new QFormLayout(contacts);
    contactForm->addRow(u"电话"_s, dtLXDH);
    contactForm->addRow(u"手机"_s, dtLXSJ);
    contactForm->addRow(u"QQ客服"_s, dtLXQQ);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBC);
    buttons->addWidget(btnTC);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(tax);
    lay->addWidget(contacts);
    lay->addLayout(buttons);

    connect(btnBC, &QPushButton::clicked, this, &TfrmXTSZ::btnBCClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
    // Must stay behind the creation of the controls, because it writes into them through pointers
    // that are not set before.
    FormCreate();
}

// Runs once per dialog, so the controls show the settings as they were when it was opened, not
// changes made elsewhere since.
void TfrmXTSZ::FormCreate()
{
    i_Tag = 8102;
    chJHP->setChecked(LoadBoolSetting(u"JHP"_s));
    chXSP->setChecked(LoadBoolSetting(u"XSP"_s));
    chCLJDD->setChecked(LoadBoolSetting(u"CLJDD"_s));
    chCLXDD->setChecked(LoadBoolSetting(u"CLXDD"_s));
    chFKC->setChecked(LoadBoolSetting(u"FKC"_s));
    spSHL->setText(LoadSetting(u"SHL"_s));
    chTCSBF->setChecked(LoadBoolSetting(u"TCSBF"_s));
    chLXFS->setChecked(LoadBoolSetting(u"LXFS"_s));
    dtLXDH->setText(LoadSetting(u"LXDH"_s));
    dtLXSJ->setText(LoadSetting(u"LXSJ"_s));
    dtLXQQ->setText(LoadSetting(u"LXQQ"_s));
}

void TfrmXTSZ::btnBCClick()
{
    // Collected in full before the transaction begins, so that only the writing happens inside it.
    // Texts are trimmed: a contact of nothing but blanks is saved as empty.
    const QList<QPair<QString, QString>> values{
        {u"JHP"_s, BoolSettingText(chJHP->isChecked())},     {u"XSP"_s, BoolSettingText(chXSP->isChecked())},
        {u"CLJDD"_s, BoolSettingText(chCLJDD->isChecked())}, {u"CLXDD"_s, BoolSettingText(chCLXDD->isChecked())},
        {u"FKC"_s, BoolSettingText(chFKC->isChecked())},     {u"SHL"_s, spSHL->text().trimmed()},
        {u"TCSBF"_s, BoolSettingText(chTCSBF->isChecked())}, {u"LXFS"_s, BoolSettingText(chLXFS->isChecked())},
        {u"LXDH"_s, dtLXDH->text().trimmed()},               {u"LXSJ"_s, dtLXSJ->text().trimmed()},
        {u"LXQQ"_s, dtLXQQ->text().trimmed()},
    };
    // Every key or none: a half-saved set of settings is worse than none.
    Transaction t;
    // The first key that fails ends the save before the commit. If SHL, the sixth, fails, the five
    // before it stay uncommitted, the later ones are not tried, and the dialog stays open with
    // b_Ret still false.
    for (const auto &[name, value] : values)
        if (!SaveSetting(name, value))
            return;
    if (!t.commit())
        return;
    // Set only once the commit has succeeded, so true means that the settings were stored. The
    // notice below waits for the commit too, so that whoever reads the settings again finds the
    // new values.
    b_Ret = true;
    ui::SettingsSaved();  // the frame's contact line shows what was saved
    accept();
}

}  // namespace kalmor
