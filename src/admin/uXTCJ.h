#pragma once
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kalmor {

// "系统重建": empties master data and/or documents for a fresh start; a hidden second command
// runs the initialization scripts of the engine in use.
class TfrmXTCJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXTCJ(QWidget *parent = nullptr);

    int i_Tag = 8106;

    QGroupBox *pnlXX;  // the option area; a double-click shows or hides "系统初始化"
    QCheckBox *chJC, *chDJ;
    QPushButton *btnQD, *btnTC, *btnXTCSH;

    void btnQDClick();
    void btnXTCSHClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBusy(bool busy);
};

}  // namespace kalmor
