#pragma once
#include "accounts/OpeningList.h"

namespace kalmor {

// "期初应付": the opening payables of suppliers, changed through the dialog "修改期初应付预付" (TfrmXGQCYF).
OpeningKind QCYFKind();

class TfrmQCYF : public TfrmQCYSYF {
    Q_OBJECT
public:
    explicit TfrmQCYF(QWidget *owner);
};

// The newest list opened (every press of its button opens another).
extern TfrmQCYF *frmQCYF;

}  // namespace kalmor
