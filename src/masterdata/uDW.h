/*
 * Declares the unit windows as thin subclasses of the generic list, dialog and picker.
 */
#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// Units: list (6113), add/edit dialog and picker "单位" (result i_DWID).
const ui::MasterTable &DWTable();

class TfrmDW : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmDW(QWidget *parent = nullptr);
};

class TfrmDWZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmDWZJ(QWidget *parent = nullptr);
};

class TfrmDWXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmDWXZ(QWidget *parent = nullptr);
    // Another name for the base picker's i_ID; TfrmHPZJ reads it after the picker has been
    // accepted.
    qint64 &i_DWID = i_ID;
};

extern TfrmDW *frmDW;

}  // namespace kalmor
