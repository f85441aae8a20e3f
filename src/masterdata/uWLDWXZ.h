#pragma once
#include "ui/uMasterXZ.h"

class QCheckBox;
class QComboBox;

namespace kalmor {

namespace ui {
class LookupEdit;
}

// The picker over both partner kinds "往来单位" (result i_WLDWID). Unticked "单位分类" lists
// customers and suppliers, customers first; ticked, only the kind chosen in "单位类型" ("客户" or
// "供应商"), narrowed to a category of that kind when one is chosen. "新增供应商" and "新增客户"
// add partners through the kind's dialog (with the kind's add right).
class TfrmWLDWXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
public:
    explicit TfrmWLDWXZ(QWidget *parent = nullptr);
    qint64 &i_WLDWID = i_ID;
    int i_DWLB = 1;  // the kind being added (internal)

    QCheckBox *cxCheckBox1;
    QComboBox *cbbDWLX;
    ui::LookupEdit *cbbDWFLID;
    QPushButton *btnAddGys;
    QPushButton *btnAddKh;

    void btnAddGysClick();
    void btnAddKhClick();
    // The kind chosen in "单位类型": 1 customers, 2 suppliers.
    int chosenKind() const;

protected:
    BoundSql searchSql() const override;

private:
    void addPartner(int dwlb);
};

}  // namespace kalmor
