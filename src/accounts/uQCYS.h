#pragma once
#include "accounts/OpeningList.h"

namespace kalmor {

// "期初应收": the opening receivables of customers, changed through the dialog "修改期初应收预收" (TfrmXGQCYS).
OpeningKind QCYSKind();

class TfrmQCYS : public TfrmQCYSYF {
    Q_OBJECT
public:
    explicit TfrmQCYS(QWidget *owner);
};

// The newest list opened (every press of its button opens another).
extern TfrmQCYS *frmQCYS;

}  // namespace kalmor
