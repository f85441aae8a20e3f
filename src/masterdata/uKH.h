#pragma once
#include "masterdata/Partners.h"

namespace kalmor {

// 客户s (WLDW of kind 1): list (6102) with the kind's category tree, add/edit dialog and picker
// "客户" (result i_KHID).
class TfrmKH : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmKH(QWidget *parent = nullptr);
    const int i_DWLB = 1;
};

class TfrmKHZJ : public TPartnerZJ {
    Q_OBJECT
public:
    explicit TfrmKHZJ(QWidget *parent = nullptr) : TPartnerZJ(1, parent) {}
};

class TfrmKHXZ : public TPartnerXZ {
    Q_OBJECT
public:
    explicit TfrmKHXZ(QWidget *parent = nullptr) : TPartnerXZ(1, parent) {}
    qint64 &i_KHID = i_ID;
};

extern TfrmKH *frmKH;

}  // namespace kalmor
