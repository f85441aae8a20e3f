#pragma once
#include "ui/uTreeList.h"
#include "ui/uTreeXZ.h"

namespace kalmor {

// Regions: tree window (6110) and tree picker "地区" (result i_DQID).
const ui::TreeTable &DQTree();

class TfrmDQ : public ui::TfrmTreeList {
    Q_OBJECT
public:
    explicit TfrmDQ(QWidget *parent = nullptr);
};

class TfrmDQXZ : public ui::TfrmTreeXZ {
    Q_OBJECT
public:
    explicit TfrmDQXZ(QWidget *parent = nullptr);
    qint64 &i_DQID = i_ID;
};

extern TfrmDQ *frmDQ;

}  // namespace kalmor
