#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kalmor {

// "系统设置": the eight system settings, and the contacts of whoever supports the program
// (电话 LXDH, 手机 LXSJ, QQ客服 LXQQ), which the status bar and "关于" show where set.
class TfrmXTSZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXTSZ(QWidget *parent = nullptr);

    int i_Tag = 8102;
    bool b_Ret = false;

    QCheckBox *chJHP, *chXSP, *chCLJDD, *chCLXDD, *chFKC, *chTCSBF, *chLXFS;
    QLineEdit *spSHL;  // whole percent; empty when never set
    QLineEdit *dtLXDH, *dtLXSJ, *dtLXQQ;
    QPushButton *btnBC, *btnTC;

    void FormCreate();
    void btnBCClick();
};

}  // namespace kalmor
