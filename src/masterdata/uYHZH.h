#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// 银行账户: the money accounts (KJKM rows of LB 1), list "银行账户" (6107) and add/edit dialog "银行账户".
const ui::MasterTable &YHZHTable();

class TfrmYHZH : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmYHZH(QWidget *parent = nullptr);
    const int i_LB = 1;
};

class TfrmYHZHZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmYHZHZJ(QWidget *parent = nullptr);
};

extern TfrmYHZH *frmYHZH;

}  // namespace kalmor
