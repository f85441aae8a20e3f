#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kalmor {

// "系统登录": choose an active operator, type the password.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QComboBox *cbbCZYBH;
    QLineEdit *dtMM;
    QPushButton *btnQD;
    QPushButton *btnQX;

    void FormCreate();
    void btnQDClick();
    void btnQXClick();
};

}  // namespace kalmor
