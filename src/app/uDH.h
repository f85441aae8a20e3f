#pragma once
#include <QWidget>

namespace kalmor {

// The navigation window "导航": every function of the program starts from one of its buttons.
class TfrmDH : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDH(QWidget *parent = nullptr);
    ~TfrmDH() override;
};

extern TfrmDH *frmDH;

}  // namespace kalmor
