#pragma once
#include "core/exchange/MasterExchange.h"

#include <QDialog>

class QPushButton;

namespace kalmor {

// "基本资料导入": the way into the spreadsheet exchange of master data. Each button opens its
// entity's exchange window modally (when the operator holds the use right of the entity's list);
// closing it returns here for the next one.
class TfrmZLDR : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZLDR(QWidget *parent = nullptr);

    int i_Tag = 8101;
    QPushButton *btnHP, *btnKH, *btnGYS, *btnZY, *btnGB;

    void btnHPClick();
    void btnKHClick();
    void btnGYSClick();
    void btnZYClick();

private:
    template <class W>
    void run(ExchangeEntity entity);
};

extern TfrmZLDR *frmZLDR;

}  // namespace kalmor
