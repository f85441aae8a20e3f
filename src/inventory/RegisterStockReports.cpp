/*
 * Registers factories for the stock lists, summaries, details, ledger, queries and limit editors.
 * The first three groups are read from name lists, so a name added there needs no change here. The
 * detail reports and the ledger also take ReportArgs, which their factories pass on to the window.
 */
#include "inventory/RegisterStockReports.h"

#include "inventory/StockReports.h"
#include "inventory/uKCBJ.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Keeps the function, not its result, so the report description is built afresh for each window.
void single(const QString &cls, ui::ReportKind (*kind)())
{
    ui::RegisterWindow(cls, [kind](QWidget *owner) { return new ui::ReportWindow(kind(), owner); });
}

}  // namespace

void RegisterStockReports()
{
    // The lambda copies cls because the returned list is gone after the loop, while the factory
    // still needs the name.
    for (const QString &cls : StockListClasses())
        ui::RegisterWindow(cls, [cls](QWidget *owner) { return new ui::ReportWindow(StockListKind(cls), owner); });
    for (const QString &cls : StockSummaryClasses())
        ui::RegisterWindow(cls, [cls](QWidget *owner) { return new ui::ReportWindow(StockSummaryKind(cls), owner); });
    for (const QString &cls : StockDetailClasses())
        ui::RegisterReportWindow(cls, [cls](QWidget *owner, const ui::ReportArgs &a) {
            return new ui::ReportWindow(StockDetailKind(cls), owner, a);
        });
    ui::RegisterReportWindow(u"TfrmKCMX"_s, [](QWidget *owner, const ui::ReportArgs &a) {
        return new ui::ReportWindow(KCMXKind(), owner, a);
    });
    single(u"TfrmKCHZ"_s, &KCHZKind);
    single(u"TfrmKCCX"_s, &KCCXKind);
    single(u"TfrmKCZCBJCX"_s, &KCZCBJCXKind);
    single(u"TfrmKCFCBJCX"_s, &KCFCBJCXKind);
    ui::RegisterWindow(u"TfrmKCZCBJ"_s, [](QWidget *owner) { return new TfrmKCZCBJ(owner); });
    ui::RegisterWindow(u"TfrmKCFCBJ"_s, [](QWidget *owner) { return new TfrmKCFCBJ(owner); });
}

}  // namespace kalmor
