/*
 * Shows the about dialog and supplies the support contacts, both as a list and as one line of
 * text. VendorContacts() pairs the three settings with their labels by position and keeps the
 * empty ones, so the dialog hides such a row while VendorContactLine() skips it.
 */
#include "app/uGY.h"

#include "core/access/Settings.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

QList<VendorContact> VendorContacts()
{
    const QStringList values = LoadSettings({u"LXDH"_s, u"LXSJ"_s, u"LXQQ"_s});
    const QStringList labels = {u"电话："_s, u"手机："_s, u"QQ客服："_s};
    QList<VendorContact> out;
    // The keys and the labels must stay in the same order; value(i) yields an empty string should
    // fewer values come back.
    for (int i = 0; i < labels.size(); ++i)
        out << VendorContact{labels.at(i), values.value(i).trimmed()};
    return out;
}

QString VendorContactLine()
{
    QStringList parts;
    for (const VendorContact &c : VendorContacts())
        if (!c.value.isEmpty())
            parts << c.label + c.value;
    return parts.isEmpty() ? QString() : u"技术支持 "_s + parts.join(u"  "_s);
}

TfrmGY::TfrmGY(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmGY"_s);
    setWindowTitle(u"关于"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout;
    form->addRow(u"软件名称："_s, new QLabel(ui::AppTitle()));
    form->addRow(u"版本号："_s, new QLabel(u"2.01"_s));
    for (const VendorContact &c : VendorContacts()) {
        auto *value = new QLabel(c.value);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        contactLabels << value;
        form->addRow(c.label, value);
        // The row is found by its field widget, so this has to follow addRow().
        form->setRowVisible(value, !c.value.isEmpty());
    }
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"btnQD"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace kalmor
