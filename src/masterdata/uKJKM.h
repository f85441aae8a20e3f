#pragma once
#include "ui/uTreeList.h"

namespace kalmor {

// The tree of all accounting subjects (permission number 0, reached only through a hidden
// navigation entry): not expanded, no search strip, code, name and mnemonic shown; only the
// name is required.
const ui::TreeTable &KJKMTree();

class TfrmKJKM : public ui::TfrmTreeList {
    Q_OBJECT
public:
    explicit TfrmKJKM(QWidget *parent = nullptr);
};

extern TfrmKJKM *frmKJKM;

}  // namespace kalmor
