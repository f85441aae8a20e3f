#pragma once
#include "ui/uTreeList.h"
#include "ui/uTreeXZ.h"

namespace kalmor {

// Goods categories: tree window (6115) and tree picker "货品分类" (result i_FLID).
const ui::TreeTable &HPFLTree();

class TfrmHPFL : public ui::TfrmTreeList {
    Q_OBJECT
public:
    explicit TfrmHPFL(QWidget *parent = nullptr);
};

class TfrmHPFLXZ : public ui::TfrmTreeXZ {
    Q_OBJECT
public:
    explicit TfrmHPFLXZ(QWidget *parent = nullptr);
    qint64 &i_FLID = i_ID;
};

extern TfrmHPFL *frmHPFL;

}  // namespace kalmor
