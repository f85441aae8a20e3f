#pragma once
#include "dataimport/ExchangeWindow.h"

namespace kalmor {

// The exchange window of 客户: the customer sheet (13 columns, the category and region by their codes).
class TfrmKHDR : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmKHDR(QWidget *parent = nullptr);
};

// The open window while the launcher shows it.
extern TfrmKHDR *frmKHDR;

}  // namespace kalmor
