#include "accounts/RegisterAccounts.h"

#include "accounts/uFKD.h"
#include "accounts/uQCYF.h"
#include "accounts/uQCYS.h"
#include "accounts/uQTSRD.h"
#include "accounts/uSKD.h"
#include "accounts/uYBFYD.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterAccountsWindows()
{
    ui::RegisterDocumentWindow(u"TfrmFKD"_s, [](QWidget *owner, const QString &sDJBH) { return new TfrmFKD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmSKD"_s, [](QWidget *owner, const QString &sDJBH) { return new TfrmSKD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmQTSRD"_s,
                               [](QWidget *owner, const QString &sDJBH) { return new TfrmQTSRD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmYBFYD"_s,
                               [](QWidget *owner, const QString &sDJBH) { return new TfrmYBFYD(owner, sDJBH); });
    ui::RegisterWindow(u"TfrmQCYS"_s, [](QWidget *owner) { return new TfrmQCYS(owner); });
    ui::RegisterWindow(u"TfrmQCYF"_s, [](QWidget *owner) { return new TfrmQCYF(owner); });
}

}  // namespace kalmor
