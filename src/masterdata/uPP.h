/*
 * Declares the brand list, dialog and picker, which all take their description from PPTable().
 */
#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

namespace kalmor {

// Brands: list (6114), add/edit dialog and picker "品牌" (result i_PPID).
const ui::MasterTable &PPTable();

class TfrmPP : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmPP(QWidget *parent = nullptr);
};

class TfrmPPZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmPPZJ(QWidget *parent = nullptr);
};

class TfrmPPXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmPPXZ(QWidget *parent = nullptr);
    // An alias of the inherited i_ID, not a second value: writing either one changes both.
    qint64 &i_PPID = i_ID;
};

extern TfrmPP *frmPP;

}  // namespace kalmor
