/*
 * Ties the class names of the purchasing windows to functions that create them, so that other code
 * can open a window by name. There are three forms: document windows also receive a document
 * number, detail reports receive report arguments, and the remaining windows need just an owner.
 * Nothing is created during registration; each lambda runs when its window is asked for.
 */
#include "purchasing/RegisterPurchasing.h"

#include "purchasing/uJDD.h"
#include "purchasing/uJDDCX.h"
#include "purchasing/uJDDMX.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJHDCX.h"
#include "purchasing/uJHDMX.h"
#include "purchasing/uJTD.h"
#include "purchasing/uJTDCX.h"
#include "purchasing/uGYSJDDHZ.h"
#include "purchasing/uGYSJHDHZ.h"
#include "purchasing/uHPJDDHZ.h"
#include "purchasing/uHPJHDHZ.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterPurchasingWindows()
{
    // The purchase order's follow-up names this window as "TfrmJHD", so the two strings must stay
    // equal.
    ui::RegisterDocumentWindow(u"TfrmJHD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJHD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmJDD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJDD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmJTD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmJTD(owner, sDJBH);
    });
    ui::RegisterWindow(u"TfrmJDDCX"_s, [](QWidget *owner) { return new TfrmJDDCX(owner); });
    ui::RegisterWindow(u"TfrmJHDCX"_s, [](QWidget *owner) { return new TfrmJHDCX(owner); });
    ui::RegisterWindow(u"TfrmJTDCX"_s, [](QWidget *owner) { return new TfrmJTDCX(owner); });
    // The summary reports name the detail windows in their detailClass, so these strings must
    // match those.
    ui::RegisterReportWindow(u"TfrmJHDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmJHDMX(owner, a);
    });
    ui::RegisterReportWindow(u"TfrmJDDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmJDDMX(owner, a);
    });
    ui::RegisterWindow(u"TfrmHPJHDHZ"_s, [](QWidget *owner) { return new TfrmHPJHDHZ(owner); });
    ui::RegisterWindow(u"TfrmGYSJHDHZ"_s, [](QWidget *owner) { return new TfrmGYSJHDHZ(owner); });
    ui::RegisterWindow(u"TfrmHPJDDHZ"_s, [](QWidget *owner) { return new TfrmHPJDDHZ(owner); });
    ui::RegisterWindow(u"TfrmGYSJDDHZ"_s, [](QWidget *owner) { return new TfrmGYSJDDHZ(owner); });
}

}  // namespace kalmor
