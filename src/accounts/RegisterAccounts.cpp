/*
 * Ties window class names to functions that create the windows, so that a window can be opened by
 * name without the caller including its header. RegisterAccountsWindows hands every entry to the
 * registry in ui, in three forms that differ in what the creating function receives: an owner
 * alone, an owner and a document number, or an owner and report arguments. No window is built
 * during registration; each lambda constructs its window when it is called.
 */
#include "accounts/RegisterAccounts.h"

#include "accounts/uCQYFKCX.h"
#include "accounts/uCQYSKCX.h"
#include "accounts/uFKD.h"
#include "accounts/uFKDCX.h"
#include "accounts/uGYSJSCX.h"
#include "accounts/uGYSWLDZ.h"
#include "accounts/uGYSYFYF.h"
#include "accounts/uKHJSCX.h"
#include "accounts/uKHWLDZ.h"
#include "accounts/uKHYSYS.h"
#include "accounts/uQCYF.h"
#include "accounts/uQCYS.h"
#include "accounts/uQTSRD.h"
#include "accounts/uQTSRDCX.h"
#include "accounts/uQTSRDHZ.h"
#include "accounts/uQTSRDMX.h"
#include "accounts/uSKD.h"
#include "accounts/uSKDCX.h"
#include "accounts/uYBFYD.h"
#include "accounts/uYBFYDCX.h"
#include "accounts/uYBFYDHZ.h"
#include "accounts/uYBFYDMX.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

// The text name and the class inside the lambda are not checked against each other by the
// compiler, so a renamed class needs both changed. A window has to be registered here before it
// can be found by its name.
void RegisterAccountsWindows()
{
    // Document windows also take sDJBH; for a payment, an empty number means an entry window for
    // new documents and any other the document with that number.
    ui::RegisterDocumentWindow(u"TfrmFKD"_s, [](QWidget *owner, const QString &sDJBH) { return new TfrmFKD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmSKD"_s, [](QWidget *owner, const QString &sDJBH) { return new TfrmSKD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmQTSRD"_s,
                               [](QWidget *owner, const QString &sDJBH) { return new TfrmQTSRD(owner, sDJBH); });
    ui::RegisterDocumentWindow(u"TfrmYBFYD"_s,
                               [](QWidget *owner, const QString &sDJBH) { return new TfrmYBFYD(owner, sDJBH); });
    // These windows need nothing but their owner; the report windows among them build their own
    // description in the constructor.
    ui::RegisterWindow(u"TfrmQCYS"_s, [](QWidget *owner) { return new TfrmQCYS(owner); });
    ui::RegisterWindow(u"TfrmQCYF"_s, [](QWidget *owner) { return new TfrmQCYF(owner); });
    ui::RegisterWindow(u"TfrmFKDCX"_s, [](QWidget *owner) { return new TfrmFKDCX(owner); });
    ui::RegisterWindow(u"TfrmSKDCX"_s, [](QWidget *owner) { return new TfrmSKDCX(owner); });
    ui::RegisterWindow(u"TfrmQTSRDCX"_s, [](QWidget *owner) { return new TfrmQTSRDCX(owner); });
    ui::RegisterWindow(u"TfrmYBFYDCX"_s, [](QWidget *owner) { return new TfrmYBFYDCX(owner); });
    ui::RegisterWindow(u"TfrmQTSRDHZ"_s, [](QWidget *owner) { return new TfrmQTSRDHZ(owner); });
    ui::RegisterWindow(u"TfrmYBFYDHZ"_s, [](QWidget *owner) { return new TfrmYBFYDHZ(owner); });
    ui::RegisterWindow(u"TfrmKHWLDZ"_s, [](QWidget *owner) { return new TfrmKHWLDZ(owner); });
    ui::RegisterWindow(u"TfrmGYSWLDZ"_s, [](QWidget *owner) { return new TfrmGYSWLDZ(owner); });
    ui::RegisterWindow(u"TfrmKHJSCX"_s, [](QWidget *owner) { return new TfrmKHJSCX(owner); });
    ui::RegisterWindow(u"TfrmGYSJSCX"_s, [](QWidget *owner) { return new TfrmGYSJSCX(owner); });
    ui::RegisterWindow(u"TfrmKHYSYS"_s, [](QWidget *owner) { return new TfrmKHYSYS(owner); });
    ui::RegisterWindow(u"TfrmGYSYFYF"_s, [](QWidget *owner) { return new TfrmGYSYFYF(owner); });
    ui::RegisterWindow(u"TfrmCQYSKCX"_s, [](QWidget *owner) { return new TfrmCQYSKCX(owner); });
    ui::RegisterWindow(u"TfrmCQYFKCX"_s, [](QWidget *owner) { return new TfrmCQYFKCX(owner); });
    // The two detail reports receive their arguments from whoever opens them and pass them on to
    // the window unchanged.
    ui::RegisterReportWindow(u"TfrmQTSRDMX"_s,
                             [](QWidget *owner, const ui::ReportArgs &a) { return new TfrmQTSRDMX(owner, a); });
    ui::RegisterReportWindow(u"TfrmYBFYDMX"_s,
                             [](QWidget *owner, const ui::ReportArgs &a) { return new TfrmYBFYDMX(owner, a); });
}

}  // namespace kalmor
