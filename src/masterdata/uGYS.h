#pragma once
#include "masterdata/Partners.h"

namespace kalmor {

// 供应商s (WLDW of kind 2): list (6101) with the kind's category tree, add/edit dialog and picker
// "供应商" (result i_GYSID).
class TfrmGYS : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmGYS(QWidget *parent = nullptr);
    const int i_DWLB = 2;
};

class TfrmGYSZJ : public TPartnerZJ {
    Q_OBJECT
public:
    explicit TfrmGYSZJ(QWidget *parent = nullptr) : TPartnerZJ(2, parent) {}
};

class TfrmGYSXZ : public TPartnerXZ {
    Q_OBJECT
public:
    explicit TfrmGYSXZ(QWidget *parent = nullptr) : TPartnerXZ(2, parent) {}
    qint64 &i_GYSID = i_ID;
};

extern TfrmGYS *frmGYS;

}  // namespace kalmor
