#pragma once
#include <QDialog>

class QPushButton;

namespace kalmor {

namespace ui {
class LookupEdit;
}

// "选择盘点仓库": the warehouse a new stock count counts. b_OK and i_CKID tell the count what
// was chosen once the dialog has closed.
class TfrmXZPDCK : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXZPDCK(QWidget *parent);

    bool b_OK = false;
    qint64 i_CKID = 0;

    ui::LookupEdit *cbbCKID;
    QPushButton *btnOK, *btnExit;

    // "确定": a warehouse must be chosen ("仓库不能为空值"; the dialog stays open).
    void btnOKClick();
};

}  // namespace kalmor
