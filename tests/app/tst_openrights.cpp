// Every way from one window into another asks the use right of the window it opens: an operator
// who holds every right but that one is refused with the message of 查看单据 and nothing opens;
// given the right, the same route opens the window. The windows a route opens are stood in for
// by recorders (documents, line details, lists) or caught as the modal dialogs they are.
#include "../purchasing/ReportFixture.h"
#include "TestDb.h"

#include "accounts/RegisterAccounts.h"
#include "admin/RegisterAdmin.h"
#include "app/RegisterApp.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "dataimport/RegisterDataImport.h"
#include "dataimport/uZLDR.h"
#include "inventory/RegisterInventory.h"
#include "inventory/RegisterStockReports.h"
#include "inventory/uCKBSBY.h"
#include "masterdata/RegisterMasterData.h"
#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJHDMX.h"
#include "sales/RegisterSales.h"
#include "sales/uHPXSDHZ.h"
#include "sales/uXDD.h"
#include "sales/uXSD.h"
#include "sales/uXSDCX.h"
#include "ui/DocumentWindow.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

// Each data row runs its route twice, first with SY 0 and then with SY 1 for the target's tag. The
// message recorder and opened then tell refusal from opening.
class TestOpenRights : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;
    // ID of the operator that init creates afresh for each data row; setUse changes this
    // operator's rights only.
    int op = 0;
    QStringList opened;  // stood-in windows and modal dialogs, by class

    // Registers a recorder under the class name, with the factory signature its kind calls for. It
    // must run after the real registrations, because the recorder has to be the one that answers
    // for the class. The widget it returns is empty, so the route ends at the opening itself.
    void standIn(const QString &cls, WindowKind kind)
    {
        switch (kind) {
        case WindowKind::Document:
            RegisterDocumentWindow(cls, [this, cls](QWidget *o, const QString &) {
                opened << cls;
                return new QWidget(o);
            });
            break;
        case WindowKind::Report:
            RegisterReportWindow(cls, [this, cls](QWidget *o, const ReportArgs &) {
                opened << cls;
                return new QWidget(o);
            });
            break;
        default:
            RegisterWindow(cls, [this, cls](QWidget *o) {
                opened << cls;
                return new QWidget(o);
            });
        }
    }

    // Only updates, so it relies on the rows init inserted for op; without them nothing would
    // change. The subselect turns the tag into QX IDs, which is what CZYQX stores.
    void setUse(int tag, int sy)
    {
        QVERIFY(ExecSQLText(u"UPDATE CZYQX SET SY=? WHERE CZYID=? AND QXID IN (SELECT ID FROM QX WHERE TAG=?)"_s, {sy, op, tag}));
    }

    // The route, run as the operator; its source window lives for the route only.
    void run(const QString &route)
    {
        if (route == u"明细"_s || route == u"summary double-click"_s) {
            std::unique_ptr<TfrmHPXSDHZ> summary(new TfrmHPXSDHZ(nullptr));
            // Both summary routes need a goods row to work on, and the double-click aims at row 0.
            QVERIFY(summary->cxGrid1DBTableView1->model()->rows() > 0);
            if (route == u"明细"_s)
                QTest::mouseClick(summary->btnMX, Qt::LeftButton);
            else
                test::clickCell(summary.get(), 0, u"HPBH"_s);
        } else if (route == u"查看单据"_s) {
            std::unique_ptr<TfrmXSDCX> list(new TfrmXSDCX(nullptr));
            QTest::mouseClick(list->btnDJ, Qt::LeftButton);
        } else if (route == u"detail double-click"_s) {
            std::unique_ptr<TfrmJHDMX> detail(new TfrmJHDMX(nullptr, ReportArgs::CurrentMonth()));
            test::clickCell(detail.get(), 0, u"DJBH"_s);
        } else if (route == u"生单"_s) {
            std::unique_ptr<TfrmXDD> order(new TfrmXDD(nullptr, book.number.value(u"XD1"_s)));
            // A click on a disabled button does nothing, so this check separates a button that was
            // never usable from a refused right.
            QVERIFY(order->btnSD->isEnabled());
            QTest::mouseClick(order->btnSD, Qt::LeftButton);
        } else if (route == u"选单"_s) {
            std::unique_ptr<TfrmXSD> sale(new TfrmXSD(nullptr, QString()));
            // The sale is put into a new document first; 选单 is expected to be enabled only after
            // that step is done.
            QTest::mouseClick(sale->btnAdd, Qt::LeftButton);
            QVERIFY(sale->btnXD->isEnabled());
            QTest::mouseClick(sale->btnXD, Qt::LeftButton);
        } else if (route == u"查看"_s) {
            // The loss report of a stock count, as the count's 查看 lists it.
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJLB,YDID,DJBH,ZDBH,SH) VALUES (13,999,'BS_X1','BS_X1Z',0)"_s));
            // 999 matches the YDID of the row just inserted, which is how the list finds the loss
            // report.
            std::unique_ptr<TfrmCKBSBY> list(new TfrmCKBSBY(nullptr, 999));
            // Emits the grid's signal directly, with the column looked up by its field name, so no
            // cell position on screen is involved.
            emit list->cxGrid1DBTableView1->rowDoubleClicked(0, list->cxGrid1DBTableView1->model()->columnOfField(u"DJBH"_s));
            // The route runs twice within one test, on the same database. Removing the row lets
            // the second pass insert it again and list a single report.
            QVERIFY(ExecSQLText(u"DELETE FROM DJ WHERE DJBH='BS_X1'"_s));
        } else if (route == u"import launcher"_s) {
            TfrmZLDR launcher;
            QTest::mouseClick(launcher.btnHP, Qt::LeftButton);
        } else if (route == u"by name"_s) {
            QWidget *w = OpenSingleInstance(u"TfrmHP"_s, nullptr);
            // When the right is refused no window comes back, and deleting a null pointer does
            // nothing, so one line serves both passes.
            delete w;
        } else if (route == u"modal by name"_s) {
            RunModalWindow(u"TfrmBackUp"_s);
        } else {
            // Catches a route name in the data table that has no branch here, which would
            // otherwise do nothing.
            QFAIL("no such route");
        }
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterAppWindows();
        RegisterAdminWindows();
        RegisterMasterDataWindows();
        RegisterPurchasingWindows();
        RegisterSalesWindows();
        RegisterInventoryWindows();
        RegisterStockReports();
        RegisterAccountsWindows();
        RegisterDataImportWindows();
        // These replace the real windows registered above, so the order of the two blocks matters.
        // Targets left out, such as TfrmDJXZXDD, TfrmHPDR and TfrmBackUp, are real dialogs caught
        // by the modal runner.
        for (const QString &cls : {u"TfrmXSD"_s, u"TfrmJHD"_s, u"TfrmBSD"_s})
            standIn(cls, WindowKind::Document);
        standIn(u"TfrmXSDMX"_s, WindowKind::Report);
        standIn(u"TfrmHP"_s, WindowKind::Plain);
        SetModalRunner([this](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className()).section(u"::"_s, -1);
            return int(QDialog::Rejected);
        });
    }
    void init()
    {
        QVERIFY(test::openReportBook(db, book));
        // An operator who holds every right of the catalogue.
        op = int(InsertReturningId(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('009','业务员','') RETURNING ID"_s));
        // One row for each QX entry with all flags at 1, so the only right missing during a test
        // is the one setUse takes away.
        QVERIFY(ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) SELECT ?, ID, 1, 1, 1, 1, 1, 1 FROM QX"_s, {op}));
        opened.clear();
    }
    void cleanup()
    {
        CurCZYID = 0;
        // Closes whatever top-level windows a route left behind. The deletions this queues are
        // delivered next, before the database is dropped, so no window outlives the data it was
        // opened on.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.drop();
    }

    void everyRouteAsksTheTargetsUseRight_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("tag");  // the permission number of the window the route opens
        QTest::addColumn<QString>("target");
        QTest::newRow("明细 of a goods summary") << u"明细"_s << 7206 << u"TfrmXSDMX"_s;
        // Same tag and target as the row above: the button and the double-click are separate ways
        // in, and each has to ask for the right.
        QTest::newRow("double-click on a summary's goods") << u"summary double-click"_s << 7206 << u"TfrmXSDMX"_s;
        QTest::newRow("查看单据 of a document list") << u"查看单据"_s << 2102 << u"TfrmXSD"_s;
        QTest::newRow("double-click on a line detail's number") << u"detail double-click"_s << 1102 << u"TfrmJHD"_s;
        QTest::newRow("生单 of a sales order") << u"生单"_s << 2102 << u"TfrmXSD"_s;
        QTest::newRow("选单 of a sale") << u"选单"_s << 2101 << u"TfrmDJXZXDD"_s;
        QTest::newRow("查看 of a stock count") << u"查看"_s << 3106 << u"TfrmBSD"_s;
        // The import dialog has no tag of its own here; it is checked against 6103, the same
        // number as the goods window TfrmHP below.
        QTest::newRow("货品 of the import launcher") << u"import launcher"_s << 6103 << u"TfrmHPDR"_s;
        QTest::newRow("a window opened by its name") << u"by name"_s << 6103 << u"TfrmHP"_s;
        QTest::newRow("数据维护 opened by its name") << u"modal by name"_s << 8107 << u"TfrmBackUp"_s;
    }
    void everyRouteAsksTheTargetsUseRight()
    {
        QFETCH(QString, route);
        QFETCH(int, tag);
        QFETCH(QString, target);
        MessageRecorder rec;
        // Set after init has created the operator and before any window is constructed, so the
        // whole route runs under op.
        CurCZYID = op;

        // The refused pass comes first. It must leave opened empty, so the list needs no clearing
        // before the second pass and whatever it holds at the end came from the allowed one.
        setUse(tag, 0);
        run(route);
        // Exactly one message is expected; a route that asked twice, or showed some other message
        // as well, would fail.
        QCOMPARE(rec.texts(), QStringList{kNoOpenRight});
        QCOMPARE(opened, QStringList());

        rec.clear();
        setUse(tag, 1);
        run(route);
        QCOMPARE(rec.texts(), QStringList());
        // The target must appear once and alone, so a route that opens its window twice or opens
        // another beside it fails too.
        QCOMPARE(opened, QStringList{target});
    }
};

QTEST_MAIN(TestOpenRights)
#include "tst_openrights.moc"
