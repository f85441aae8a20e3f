#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// Employees: list (6106) with the personal fields, the department shown by name and "离职";
// add/edit dialog whose department box opens the department picker on a double-click;
// picker "职员" (result i_JBRID). Employees who have left stay in the list and the picker.
const ui::MasterTable &ZYTable();

class TfrmZY : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmZY(QWidget *parent = nullptr);
};

class TfrmZYZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmZYZJ(QWidget *parent = nullptr);
    // Double-click on "所在部门": the department picker ("新增" shown), its choice into BMID.
    void cbbBMIDDblClick();
};

class TfrmZYXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmZYXZ(QWidget *parent = nullptr);
    qint64 &i_JBRID = i_ID;
};

extern TfrmZY *frmZY;

}  // namespace kalmor
