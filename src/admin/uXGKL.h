#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kalmor {

// "修改口令": the current operator changes his own password.
class TfrmXGKL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXGKL(QWidget *parent = nullptr);

    QLineEdit *dtYMM, *dtXMM, *dtQRMM;
    QPushButton *btnQD, *btnQX;

    void btnQDClick();
};

}  // namespace kalmor
