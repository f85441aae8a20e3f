#pragma once
#include "ui/uTreeList.h"
#include "ui/uTreeXZ.h"

namespace kalmor {

// Supplier categories (WLDWFL of kind 2): tree window (6111) and tree picker "供应商分类" (result i_FLID).
const ui::TreeTable &GYSFLTree();

class TfrmGYSFL : public ui::TfrmTreeList {
    Q_OBJECT
public:
    explicit TfrmGYSFL(QWidget *parent = nullptr);
};

class TfrmGYSFLXZ : public ui::TfrmTreeXZ {
    Q_OBJECT
public:
    explicit TfrmGYSFLXZ(QWidget *parent = nullptr);
    qint64 &i_FLID = i_ID;
};

extern TfrmGYSFL *frmGYSFL;

}  // namespace kalmor
