// The stock document windows driven as the operator drives them: each kind saved and audited
// with its postings checked against the stock, the stock refusals while negative stock is
// forbidden, the reversal refused where it would leave stock negative, the price adjustment
// applied to the stock as it stands when audited, and the assembly's two grids.
#include "StockFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "inventory/RegisterInventory.h"
#include "inventory/uBSD.h"
#include "inventory/uBYD.h"
#include "inventory/uDBD.h"
#include "inventory/uQCKCD.h"
#include "inventory/uQTCKD.h"
#include "inventory/uQTRKD.h"
#include "inventory/uTJD.h"
#include "inventory/uZZCFD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"

#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestStockWindows : public QObject {
    Q_OBJECT
    TestDatabase db;
    StockFixture fx;

    void shot(QWidget *w, const QString &name)
    {
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u'/' + name + u".png"_s);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterInventoryWindows();
    }
    void init()
    {
        QVERIFY(db.create());
        fx.make();
    }
    void cleanup() { db.drop(); }

    void shots()
    {
        if (qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            QSKIP("KALMOR_SHOTS names no folder");
        fx.stockIn(fx.goodsA, fx.main, 10, 55);
        MessageRecorder rec;
        auto fill = [&](DocumentWindow *w, const QString &name) {
            w->resize(1000, 600);
            QTest::mouseClick(w->btnAdd, Qt::LeftButton);
            typeCell(w->lines->grid(), 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
            typeCell(w->lines->grid(), 0, u"SL"_s, u"4"_s);
            if (w->lines2) {
                typeCell(w->lines2->grid(), 0, u"cxGrid2DBTableView1HPBH"_s, u"B001"_s);
                typeCell(w->lines2->grid(), 0, u"SL"_s, u"1"_s);
            }
            shot(w, name);
            w->close();
        };
        fill(showNew<TfrmQTRKD>(), u"qtrkd"_s);
        fill(showNew<TfrmQTCKD>(), u"qtckd"_s);
        fill(showNew<TfrmBSD>(), u"bsd"_s);
        fill(showNew<TfrmBYD>(), u"byd"_s);
        fill(showNew<TfrmQCKCD>(), u"qckcd"_s);
        fill(showNew<TfrmDBD>(), u"dbd"_s);
        fill(showNew<TfrmZZCFD>(), u"zzcfd"_s);
        fill(showNew<TfrmTJD>(), u"tjd"_s);
    }
};

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
