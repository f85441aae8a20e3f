/*
 * Enters the sales windows in the window registry under their class names, so that other code can
 * name a window by string without including its header. The factories come in three shapes:
 * document windows take a document number, line reports take ReportArgs, and the lists and
 * summaries take only an owner. Each factory creates a new window on every call.
 * RegisterSalesWindows has to run before these names can be found.
 */
#include "sales/RegisterSales.h"

#include "sales/uXDD.h"
#include "sales/uXDDCX.h"
#include "sales/uXDDMX.h"
#include "sales/uXSD.h"
#include "sales/uXSDCX.h"
#include "sales/uXSDMX.h"
#include "sales/uXTD.h"
#include "sales/uXTDCX.h"
#include "sales/uHPXDDHZ.h"
#include "sales/uHPXSDHZ.h"
#include "sales/uKHXDDHZ.h"
#include "sales/uKHXSDHZ.h"
#include "sales/uXTDMX.h"
#include "sales/uZYYJTJ.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterSalesWindows()
{
    ui::RegisterDocumentWindow(u"TfrmXDD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmXDD(owner, sDJBH);
    });
    // XDDKind names TfrmXSD as its follow-up and XSDKind names TfrmXTD; the compiler does not
    // check these strings, so rename both sides together.
    ui::RegisterDocumentWindow(u"TfrmXSD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmXSD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmXTD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmXTD(owner, sDJBH);
    });
    ui::RegisterWindow(u"TfrmXDDCX"_s, [](QWidget *owner) { return new TfrmXDDCX(owner); });
    ui::RegisterWindow(u"TfrmXSDCX"_s, [](QWidget *owner) { return new TfrmXSDCX(owner); });
    ui::RegisterWindow(u"TfrmXTDCX"_s, [](QWidget *owner) { return new TfrmXTDCX(owner); });
    // The summaries give this name or TfrmXDDMX as their detailClass.
    ui::RegisterReportWindow(u"TfrmXSDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmXSDMX(owner, a);
    });
    ui::RegisterReportWindow(u"TfrmXDDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmXDDMX(owner, a);
    });
    ui::RegisterWindow(u"TfrmHPXSDHZ"_s, [](QWidget *owner) { return new TfrmHPXSDHZ(owner); });
    ui::RegisterWindow(u"TfrmKHXSDHZ"_s, [](QWidget *owner) { return new TfrmKHXSDHZ(owner); });
    ui::RegisterWindow(u"TfrmHPXDDHZ"_s, [](QWidget *owner) { return new TfrmHPXDDHZ(owner); });
    ui::RegisterWindow(u"TfrmKHXDDHZ"_s, [](QWidget *owner) { return new TfrmKHXDDHZ(owner); });
    ui::RegisterWindow(u"TfrmZYYJTJ"_s, [](QWidget *owner) { return new TfrmZYYJTJ(owner); });
    ui::RegisterReportWindow(u"TfrmXTDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmXTDMX(owner, a);
    });
}

}  // namespace kalmor
