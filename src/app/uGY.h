#pragma once
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;

namespace kalmor {

// "关于": program name, version and how to reach us.
class TfrmGY : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGY(QWidget *parent = nullptr);

    // The contact values in the order "电话：", "手机：", "QQ客服："; a row whose value is
    // empty is hidden.
    QList<QLabel *> contactLabels;
};

// One way to reach whoever supports the program: the label ("电话：") and the value set in
// 系统设置 (setting LXDH, LXSJ or LXQQ), which the program ships empty.
struct VendorContact {
    QString label;
    QString value;
};
// The three, in the order 电话, 手机, QQ客服, read in one statement.
QList<VendorContact> VendorContacts();

// The contact line of the frame's status bar: "技术支持 " and each contact that is set;
// empty when none is.
QString VendorContactLine();

}  // namespace kalmor
