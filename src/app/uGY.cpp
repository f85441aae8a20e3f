#include "app/uGY.h"

#include "ui/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

QString VendorContactLine() { return u"技术支持 电话：0571-8888 6666  手机：139 0000 6666  QQ客服：800 066 666"_s; }

TfrmGY::TfrmGY(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmGY"_s);
    setWindowTitle(u"关于"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout;
    form->addRow(u"软件名称："_s, new QLabel(ui::AppTitle()));
    form->addRow(u"版本号："_s, new QLabel(u"2.01"_s));
    form->addRow(u"电话："_s, new QLabel(u"0571-8888 6666"_s));
    form->addRow(u"手机："_s, new QLabel(u"139 0000 6666"_s));
    form->addRow(u"QQ客服："_s, new QLabel(u"800 066 666"_s));
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"btnQD"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace kalmor
