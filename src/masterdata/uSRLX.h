#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// 收入类型: the income types (KJKM rows of LB 2), list "收入类型" (6108) and add/edit dialog "收款类型".
const ui::MasterTable &SRLXTable();

class TfrmSRLX : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmSRLX(QWidget *parent = nullptr);
    const int i_LB = 2;
};

class TfrmSKLXZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmSKLXZJ(QWidget *parent = nullptr);
};

extern TfrmSRLX *frmSRLX;

}  // namespace kalmor
