#pragma once
#include "ui/uTreeList.h"
#include "ui/uTreeXZ.h"

namespace kalmor {

// Customer categories (WLDWFL of kind 1): tree window (6112) and tree picker "客户分类" (result i_FLID).
const ui::TreeTable &KHFLTree();

class TfrmKHFL : public ui::TfrmTreeList {
    Q_OBJECT
public:
    explicit TfrmKHFL(QWidget *parent = nullptr);
};

class TfrmKHFLXZ : public ui::TfrmTreeXZ {
    Q_OBJECT
public:
    explicit TfrmKHFLXZ(QWidget *parent = nullptr);
    qint64 &i_FLID = i_ID;
};

extern TfrmKHFL *frmKHFL;

}  // namespace kalmor
