/*
 * Lets the operator who is logged in replace his own password. Three masked boxes hand their text
 * unchanged to ChangePassword, which does the checking; its answer decides which message appears
 * and whether the dialog closes. A changed password closes it as accepted, while the other answers
 * leave it open with the typed text still in the boxes.
 */
#include "admin/uXGKL.h"

#include "core/access/Login.h"
#include "core/access/Rights.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Shared by the three boxes so that they mask and filter alike. The pattern also matches empty
// text, so a box can be cleared, and a pasted "ab cd" is refused as a whole.
QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // The space key is refused in password boxes.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[^ ]*"_s), e));
    return e;
}
}  // namespace

TfrmXGKL::TfrmXGKL(QWidget *parent)
    : QDialog(parent), dtYMM(passwordBox(this, u"dtYMM"_s)), dtXMM(passwordBox(this, u"dtXMM"_s)),
      dtQRMM(passwordBox(this, u"dtQRMM"_s)), btnQD(new QPushButton(u"确定"_s, this)),
      btnQX(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"frmXGKL"_s);
    setWindowTitle(u"修改口令"_s);
    btnQD->setObjectName(u"btnQD"_s);
    btnQX->setObjectName(u"btnQX"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a password box
    // would then click one of them.
    btnQD->setAutoDefault(false);
    btnQX->setAutoDefault(false);
    auto *form = new QFormLayout;
    form->addRow(u"原密码"_s, dtYMM);
    form->addRow(u"新密码"_s, dtXMM);
    form->addRow(u"确认密码"_s, dtQRMM);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnQX);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(btnQD, &QPushButton::clicked, this, &TfrmXGKL::btnQDClick);
    connect(btnQX, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

void TfrmXGKL::btnQDClick()
{
    switch (ChangePassword(CurCZYID, dtYMM->text(), dtXMM->text(), dtQRMM->text())) {
    case PasswordChange::WrongOld: ui::ShowMessage(u"原密码输入错误！"_s, this); return;
    case PasswordChange::Mismatch: ui::ShowMessage(u"新密码与确认密码不一致！"_s, this); return;
    case PasswordChange::Failed: return;  // the statement's own message was shown
    case PasswordChange::Changed: break;
    }
    ui::ShowMessage(u"密码修改成功！"_s, this);
    accept();
}

}  // namespace kalmor
