/*
 * Starts the program: the QApplication is created and prepared, the modules register their windows
 * and reports, and RunKalmor takes over, its result becoming the exit code. Registration has to be
 * finished before RunKalmor, which returns only when the run is over.
 */
#include "accounts/RegisterAccounts.h"
#include "admin/RegisterAdmin.h"
#include "app/RegisterApp.h"
#include "app/Startup.h"
#include "dataimport/RegisterDataImport.h"
#include "inventory/RegisterInventory.h"
#include "inventory/RegisterStockReports.h"
#include "masterdata/RegisterMasterData.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kalmor::PrepareApplication(app);
    kalmor::RegisterAppWindows();
    kalmor::RegisterAdminWindows();
    kalmor::RegisterMasterDataWindows();
    kalmor::RegisterPurchasingWindows();
    kalmor::RegisterSalesWindows();
    kalmor::RegisterInventoryWindows();
    kalmor::RegisterStockReports();
    kalmor::RegisterAccountsWindows();
    kalmor::RegisterDataImportWindows();
    return kalmor::RunKalmor(app);
}
