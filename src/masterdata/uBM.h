/*
 * Declares the department windows as thin subclasses of the generic list, dialog and picker.
 */
#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// Departments: list (6105), add/edit dialog and picker "选择部门" (result i_BMID).
const ui::MasterTable &BMTable();

class TfrmBM : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmBM(QWidget *parent = nullptr);
};

class TfrmBMZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmBMZJ(QWidget *parent = nullptr);
};

class TfrmBMXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmBMXZ(QWidget *parent = nullptr);
    // An alias, not a copy: it reads and writes the base picker's i_ID under the department's
    // name.
    qint64 &i_BMID = i_ID;
};

extern TfrmBM *frmBM;

}  // namespace kalmor
