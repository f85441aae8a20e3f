#pragma once
#include "dataimport/ExchangeWindow.h"

namespace kalmor {

// The exchange window of 职员: the employee sheet (14 columns, the department by its code, two dates).
class TfrmZYDR : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmZYDR(QWidget *parent = nullptr);
};

// The open window while the launcher shows it.
extern TfrmZYDR *frmZYDR;

}  // namespace kalmor
