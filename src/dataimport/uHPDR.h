#pragma once
#include "dataimport/ExchangeWindow.h"

namespace kalmor {

// The exchange window of 货品: the goods sheet (33 columns: the goods, its three unit slots
// flattened, the secondary unit, the remark and the category; prices and relations are numbers).
class TfrmHPDR : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmHPDR(QWidget *parent = nullptr);
};

// The open window while the launcher shows it.
extern TfrmHPDR *frmHPDR;

}  // namespace kalmor
