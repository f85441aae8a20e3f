/*
 * Lets an operator sign in by picking a name and typing a password. FormCreate() fills the list
 * with names and hides each ID in the item's data; btnQDClick() checks that ID with the password
 * and records the operator in CurCZYID and CurCZYXM before the dialog is accepted.
 */
#include "app/uLogin.h"

#include "core/access/Rights.h"
#include "core/access/Login.h"
#include "core/db/Sql.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent), cbbCZYBH(new QComboBox(this)), dtMM(new QLineEdit(this)),
      btnQD(new QPushButton(u"确定"_s, this)), btnQX(new QPushButton(u"退出"_s, this))
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"系统登录"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    cbbCZYBH->setObjectName(u"cbbCZYBH"_s);
    dtMM->setObjectName(u"dtMM"_s);
    dtMM->setEchoMode(QLineEdit::Password);
    btnQD->setObjectName(u"btnQD"_s);
    btnQX->setObjectName(u"btnQX"_s);
    // Buttons in a QDialog are auto-default, so Enter in a field would press one of them; both are
    // switched off here.
    btnQD->setAutoDefault(false);
    btnQX->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(u"用户名称"_s, cbbCZYBH);
    form->addRow(u"用户密码"_s, dtMM);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnQX);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(320);

    connect(btnQD, &QPushButton::clicked, this, &TfrmLogin::btnQDClick);
    connect(btnQX, &QPushButton::clicked, this, &TfrmLogin::btnQXClick);
    ui::InstallEntryKeys(this, false);
    FormCreate();
}

void TfrmLogin::FormCreate()
{
    // Emptied first so that a second call does not list the operators twice. If the query fails
    // the list stays empty, and btnQDClick() then stops at its first check.
    cbbCZYBH->clear();
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT ID, CZYXM FROM CZY WHERE TY=0 ORDER BY ID ASC"_s))
        return;
    while (q.next())
        cbbCZYBH->addItem(q.value(1).toString(), q.value(0).toInt());
    if (cbbCZYBH->count() > 0)
        cbbCZYBH->setCurrentIndex(0);
    dtMM->setFocus();
}

void TfrmLogin::btnQDClick()
{
    if (cbbCZYBH->currentText().trimmed().isEmpty() || cbbCZYBH->currentIndex() < 0) {
        ui::ShowMessage(u"请输入登录用户名！"_s, this);
        cbbCZYBH->setFocus();
        return;
    }
    // The ID comes from the chosen item and not from its text, so two operators with the same name
    // stay distinct.
    const int id = cbbCZYBH->currentData().toInt();
    if (!CheckLogin(id, dtMM->text())) {
        ui::ShowMessage(u"请确认登录的用户名和密码是否正确！"_s, this);
        dtMM->setFocus();
        dtMM->selectAll();
        return;
    }
    CurCZYID = id;
    CurCZYXM = cbbCZYBH->currentText().trimmed();
    accept();
}

void TfrmLogin::btnQXClick() { reject(); }

}  // namespace kalmor
