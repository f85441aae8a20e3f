#pragma once
#include "ui/uMasterList.h"
#include "ui/uMasterXZ.h"
#include "ui/uMasterZJ.h"

#include <memory>

namespace kalmor {

namespace ui {
class LookupEdit;
class LookupSource;
class TfrmTreeXZ;
}

// Trading partners: customers (DWLB 1) and suppliers (DWLB 2) share the table WLDW and one design;
// codes, categories, lists and pickers exist per kind. Each window holds the rows and categories
// of its own kind only, so one kind's window never shows or edits the other kind's rows.

// The description of one kind's windows (TfrmKH / TfrmGYS and their dialogs and pickers).
const ui::MasterTable &PartnerTable(int dwlb);

// The categories of one kind for category boxes and columns ("WLDWFL1", "WLDWFL2"), one list per
// kind, so a window of one kind never shows the other kind's categories.
std::shared_ptr<ui::LookupSource> PartnerCategories(int dwlb);
bool ReopenKindCategories(int dwlb);

// The kind's category tree picker (TfrmKHFLXZ, TfrmGYSFLXZ).
std::unique_ptr<ui::TfrmTreeXZ> NewPartnerCategoryPicker(int dwlb, QWidget *parent);

// The add/edit dialog of one kind (TfrmKHZJ, TfrmGYSZJ): the thirteen editors, the required
// labels "单位编号", "单位名称", "单位分类", "地区" in blue; double-clicks on the category box and
// the region box open their tree pickers with the add buttons shown.
class TPartnerZJ : public ui::TfrmMasterZJ {
    Q_OBJECT
public:
    TPartnerZJ(int dwlb, QWidget *parent);
    const int i_DWLB;

    void cbbFLIDDblClick();
    void cbbDQIDDblClick();
};

// The picker of one kind (TfrmKHXZ, TfrmGYSXZ): the search strip adds the category box
// "单位分类" (cbbDWFLID); the chosen category and its descendants narrow the search.
class TPartnerXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
    Q_PROPERTY(int i_DWLB MEMBER i_DWLB)
public:
    TPartnerXZ(int dwlb, QWidget *parent);
    int i_DWLB;
    ui::LookupEdit *cbbDWFLID;

protected:
    BoundSql searchSql() const override;
};

// The category box of a search strip: a double-click opens the kind's tree picker with its add
// buttons hidden. `kind` tells the box's kind when it is asked.
ui::LookupEdit *NewCategoryFilterBox(QWidget *parent, std::function<int()> kind);

}  // namespace kalmor
