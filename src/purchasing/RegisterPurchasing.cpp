#include "purchasing/RegisterPurchasing.h"

#include "purchasing/uJHD.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterPurchasingWindows()
{
    ui::RegisterDocumentWindow(u"TfrmJHD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJHD(owner, sDJBH);
    });
}

}  // namespace kalmor
