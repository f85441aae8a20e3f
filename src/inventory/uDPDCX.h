#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace kalmor {

// "待盘点查询": which goods a count brings in, all of them or only those held in its warehouse
// ("仅引入在库货品"). b_OK and b_ZK tell the count once the dialog has closed.
class TfrmDPDCX : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDPDCX(QWidget *parent);

    bool b_OK = false;
    bool b_ZK = false;

    QCheckBox *chkZK;
    QPushButton *btnOK, *btnExit;
};

}  // namespace kalmor
