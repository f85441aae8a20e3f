#pragma once
// The books of the sales fixture opened for one test case inside the frame's MDI area, for the
// suites that drive windows as the tabs of the main window.
#include "../sales/SalesFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "accounts/RegisterAccounts.h"
#include "inventory/RegisterInventory.h"
#include "inventory/RegisterStockReports.h"
#include "inventory/uXZPDCK.h"
#include "masterdata/RegisterMasterData.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/LookupEdit.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QtTest>

#include <memory>

class QMdiArea;

namespace kalmor::test {

struct FramedBooks {
    TestDatabase db;
    SalesFixture fx;
    std::unique_ptr<MdiFrame> frame;
    QMdiArea *area = nullptr;

    // A fresh database holding the fixture's masters, and the frame around it; false when the
    // database could not be made.
    bool openFramed()
    {
        if (!db.create())
            return false;
        fx.make();
        frame = std::make_unique<MdiFrame>();
        area = frame->area();
        return true;
    }

    // What is still open closes with the frame (unsaved documents dropped), then the database goes.
    void closeFramed()
    {
        frame.reset();
        area = nullptr;
        db.drop();
    }

    // The windows of every folder the navigation opens, as the program registers them.
    static void registerWindows()
    {
        RegisterSalesWindows();
        RegisterPurchasingWindows();
        RegisterInventoryWindows();
        RegisterAccountsWindows();
        RegisterMasterDataWindows();
        RegisterStockReports();
    }

    // A document window of that class, opened from the navigation, with 新增 clicked (a stock
    // count is given 总仓 to count).
    static ui::DocumentWindow *newDocument(const QString &cls)
    {
        const ui::ModalRunner previous = ui::SetModalRunner([](QDialog *d) {
            if (auto *ck = qobject_cast<TfrmXZPDCK *>(d)) {
                ck->cbbCKID->setValue(1);
                ck->btnOK->click();
            }
            return d->result();
        });
        auto *w = qobject_cast<ui::DocumentWindow *>(ui::OpenDocumentWindow(cls, nullptr));
        if (w)
            QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        ui::SetModalRunner(previous);
        return w;
    }

    // The first line of a new document with goods A typed in, no editor open.
    static ui::DataGrid *lineOfA(ui::DocumentWindow *w)
    {
        ui::DataGrid *g = w->lines->grid();
        g->appendRow();
        typeCell(g, 0, QStringLiteral("cxGrid1DBTableView1HPBH"), QStringLiteral("A001"));
        return g;
    }
};

}  // namespace kalmor::test
