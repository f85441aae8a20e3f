#pragma once
#include "dataimport/ExchangeWindow.h"

namespace kalmor {

// The exchange window of 供应商: the supplier sheet, the customers' twin for partner kind 2.
class TfrmGYSDR : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmGYSDR(QWidget *parent = nullptr);
};

// The open window while the launcher shows it.
extern TfrmGYSDR *frmGYSDR;

}  // namespace kalmor
