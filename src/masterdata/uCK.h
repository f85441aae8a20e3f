/*
 * Declares the warehouse windows as thin subclasses of the generic list, dialog and picker.
 */
#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// Warehouses: list (6104), add/edit dialog and picker "选择仓库" (result i_CKID).
const ui::MasterTable &CKTable();

class TfrmCK : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmCK(QWidget *parent = nullptr);
};

class TfrmCKZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmCKZJ(QWidget *parent = nullptr);
};

class TfrmCKXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmCKXZ(QWidget *parent = nullptr);
    // Bound to the base picker's i_ID, so both names show the same result at all times.
    qint64 &i_CKID = i_ID;
};

extern TfrmCK *frmCK;

}  // namespace kalmor
