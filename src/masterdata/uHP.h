#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"

namespace kalmor {

namespace ui {
class LookupEdit;
}

// Goods: list with the category tree (6103), add/edit dialog TfrmHPZJ (uHPZJ.h) with the units
// grid, picker "货品" (results i_HPID, or s_HPID in multi-select).
const ui::MasterTable &HPTable();

class TfrmHP : public ui::TfrmMasterList {
    Q_OBJECT
public:
    explicit TfrmHP(QWidget *parent = nullptr);
};

// The goods picker adds the category box "货品分类" to its search strip: the chosen category and
// its descendants narrow the search; a double-click on it opens the category tree picker.
class TfrmHPXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmHPXZ(QWidget *parent = nullptr);
    qint64 &i_HPID = i_ID;
    QString &s_HPID = s_ID;

    ui::LookupEdit *cbbHPFLID;

protected:
    BoundSql searchSql() const override;
};

extern TfrmHP *frmHP;

}  // namespace kalmor
