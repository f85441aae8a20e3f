#include "purchasing/RegisterPurchasing.h"

#include "purchasing/uJDD.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJTD.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterPurchasingWindows()
{
    ui::RegisterDocumentWindow(u"TfrmJHD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJHD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmJDD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJDD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmJTD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJTD(owner, sDJBH);
    });
}

}  // namespace kalmor
