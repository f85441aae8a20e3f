#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// 费用类型: the expense types (KJKM rows of LB 3), list "费用类型" (6109) and add/edit dialog "费用类型".
const ui::MasterTable &FYLXTable();

class TfrmFYLX : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmFYLX(QWidget *parent = nullptr);
    const int i_LB = 3;
};

class TfrmFYLXZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmFYLXZJ(QWidget *parent = nullptr);
};

extern TfrmFYLX *frmFYLX;

}  // namespace kalmor
