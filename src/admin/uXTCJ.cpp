/*
 * Empties the chosen data, or runs the initialization scripts from a button that stays hidden
 * until the option area is double-clicked. Both commands work synchronously between setBusy(true)
 * and setBusy(false), under an hourglass. A successful emptying closes the dialog; the scripts
 * leave it open and report how many batches failed.
 */
#include "admin/uXTCJ.h"

#include "core/db/Rebuild.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

// Members are initialized in the order the class declares them, so pnlXX must stay declared ahead
// of the two boxes, which take it as their parent.
TfrmXTCJ::TfrmXTCJ(QWidget *parent)
    : QDialog(parent), pnlXX(new QGroupBox(this)), chJC(new QCheckBox(u"清空基础资料"_s, pnlXX)),
      chDJ(new QCheckBox(u"清空单据信息"_s, pnlXX)), btnQD(new QPushButton(u"确定"_s, this)),
      btnTC(new QPushButton(u"退出"_s, this)), btnXTCSH(new QPushButton(u"系统初始化"_s, this))
{
    setObjectName(u"frmXTCJ"_s);
    setWindowTitle(u"系统重建"_s);
    pnlXX->setObjectName(u"pnlXX"_s);
    chJC->setObjectName(u"chJC"_s);
    chDJ->setObjectName(u"chDJ"_s);
    btnQD->setObjectName(u"btnQD"_s);
    btnTC->setObjectName(u"btnTC"_s);
    btnXTCSH->setObjectName(u"btnXTCSH"_s);
    for (QPushButton *b : {btnQD, btnTC, btnXTCSH})
        b->setAutoDefault(false);
    btnXTCSH->setVisible(false);

    auto *options = new QVBoxLayout(pnlXX);
    options->addWidget(chJC);
    options->addWidget(chDJ);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnXTCSH);
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnTC);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pnlXX);
    lay->addLayout(buttons);

    // Emptying the master data leaves documents pointing at nothing, so it takes them along
    // unless the box is cleared again on purpose.
    connect(chJC, &QCheckBox::toggled, this, [this](bool on) {
        // The link works one way and only on checking. Checking chJC gives both boxes; clearing
        // chDJ afterwards leaves chJC checked, and RebuildDatabase then gets true, false.
        if (on)
            chDJ->setChecked(true);
    });
    connect(btnQD, &QPushButton::clicked, this, &TfrmXTCJ::btnQDClick);
    connect(btnXTCSH, &QPushButton::clicked, this, &TfrmXTCJ::btnXTCSHClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    // Without this the double-click would never reach eventFilter, and btnXTCSH would stay hidden.
    pnlXX->installEventFilter(this);
    ui::InstallEntryKeys(this);
}

bool TfrmXTCJ::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlXX && event->type() == QEvent::MouseButtonDblClick) {
        btnXTCSH->setVisible(!btnXTCSH->isVisible());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Disabling pnlXX disables the boxes inside it too, so the choices stay fixed while the work runs.
// Each call with true needs one with false, as nothing else enables the controls again. The casts
// give the braced list the single element type the loop needs.
void TfrmXTCJ::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(btnQD), static_cast<QWidget *>(btnTC), static_cast<QWidget *>(btnXTCSH),
                       static_cast<QWidget *>(pnlXX)})
        w->setEnabled(!busy);
}

void TfrmXTCJ::btnQDClick()
{
    // Emptying cannot be taken back: a keyboard that went on to 确定 with Enter must not empty
    // the books by one Enter more.
    if ((chJC->isChecked() || chDJ->isChecked()) &&
        !ui::ConfirmDestructive(u"系统重建将清空所选的数据，清空后不能恢复。确定继续吗？"_s, u"系统重建"_s, this))
        return;
    bool ok = false;
    setBusy(true);
    {
        // The hourglass object lives for this block only, so it has ended before a message box
        // opens.
        ui::HourGlass wait;
        ok = RebuildDatabase(chJC->isChecked(), chDJ->isChecked());
    }
    // Comes before the result is tested, so that a failure leaves the dialog open with usable
    // controls.
    setBusy(false);
    if (!ok)
        return;  // the failing statement said so, and nothing was deleted
    ui::ShowMessage(u"系统初始化完毕"_s, this);
    accept();
}

void TfrmXTCJ::btnXTCSHClick()
{
    ScriptResult r;
    setBusy(true);
    {
        ui::HourGlass wait;
        r = RunInitializationScripts();
    }
    setBusy(false);
    if (r.failed > 0)
        ui::ShowMessage(u"系统初始化完成，其中%1批语句执行失败"_s.arg(r.failed), this);
    else
        ui::ShowMessage(u"系统初始化完成"_s, this);
}

}  // namespace kalmor
