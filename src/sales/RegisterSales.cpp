#include "sales/RegisterSales.h"

#include "sales/uXDDCX.h"
#include "sales/uXDDMX.h"
#include "sales/uXSDCX.h"
#include "sales/uXSDMX.h"
#include "sales/uXTDCX.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

void RegisterSalesWindows()
{
    ui::RegisterWindow(u"TfrmXDDCX"_s, [](QWidget *owner) { return new TfrmXDDCX(owner); });
    ui::RegisterWindow(u"TfrmXSDCX"_s, [](QWidget *owner) { return new TfrmXSDCX(owner); });
    ui::RegisterWindow(u"TfrmXTDCX"_s, [](QWidget *owner) { return new TfrmXTDCX(owner); });
    ui::RegisterReportWindow(u"TfrmXSDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmXSDMX(owner, a);
    });
    ui::RegisterReportWindow(u"TfrmXDDMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new TfrmXDDMX(owner, a);
    });
}

}  // namespace kalmor
