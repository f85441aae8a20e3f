// The sale window driven as the operator drives it: a sale typed and audited at the average cost
// of the moment, the negative-stock check, a settled sale's refusals and those of a sale a return
// was made from, the lines of a receipt or sale a return not yet audited took, and the three sales
// windows registered for the navigation.
#include "SalesFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"
#include "WindowRegistration.h"

#include "core/books/DocumentStore.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"
#include "sales/uXDD.h"
#include "sales/uXSD.h"
#include "sales/uXTD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestXSD : public QObject {
    Q_OBJECT
    TestDatabase db;
    SalesFixture fx;

    // A new sale from 总仓 to the customer, its lines typed: goods code, quantity, price.
    TfrmXSD *typeSale(const QList<TypedLine> &lines)
    {
        TfrmXSD *w = showNew<TfrmXSD>();
        typeNew(w, {u"华南商贸"_s, u"总仓"_s}, lines);
        return w;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterPurchasingWindows();
        RegisterSalesWindows();
    }

    void init()
    {
        QVERIFY(db.create());
        fx.make();
    }

    void cleanup()
    {
        CurCZYID = 1;
        db.drop();
    }

    void saleAuditedAtTheAverage()
    {
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        fx.stockIn(fx.goodsA, 10, 15);  // 20 worth 270: 13.5 each
        TfrmXSD *w = typeSale({{u"A001"_s, u"4"_s, u"20"_s}});
        QCOMPARE(w->document().header.YY, u"应收"_s);
        QVERIFY(w->dbdtJZRQ->isVisible() && !w->dbdtJHRQ->isVisible() && w->lblYSYF->isVisible());
        // Money received at once: the accounts and the advance-received subject.
        const auto subjects = LookupSource::shared(DocMoneyGrid::subjectSourceName(w->kind()));
        QVERIFY(subjects->rowOfKey(1) >= 0 && subjects->rowOfKey(3) >= 0);
        QCOMPARE(subjects->rowOfKey(2), -1);
        DataGrid *m = w->moneyRows->grid();
        m->appendRow();
        typeCell(m, 0, u"cxGrid2DBTableView1KMMC"_s, u"现金"_s);
        typeCell(m, 0, u"JE"_s, u"30"_s);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/xsd-new.png"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(w->document().header.SH && w->lblSH->isVisible());
        // 4 at 13.5 out of stock; the customer owes 90.4 (4 x 20 with 13 % tax) less 30 paid.
        QCOMPARE(w->document().lines.at(0).CBJE, 54.0);
        QCOMPARE(fx.stockQty(fx.goodsA), 16.0);
        QCOMPARE(fx.stockValue(fx.goodsA), 216.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=5"_s), 90.4);
        QCOMPARE(fx.receivable(), 60.4);
        QCOMPARE(w->lblYSYF->text(), u"60.4"_s);
        // The next sale to the customer offers the last price.
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, u"华南商贸"_s);
        w->lines->grid()->appendRow();
        typeCell(w->lines->grid(), 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        QCOMPARE(w->lines->model()->value(0, u"DJ"_s).toDouble(), 20.0);
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        // Un-audited, everything goes back.
        QTest::mouseClick(w->btnSH, Qt::LeftButton);
        QVERIFY(!w->document().header.SH);
        QCOMPARE(fx.stockValue(fx.goodsA), 270.0);
        QCOMPARE(fx.receivable(), 0.0);
        w->close();
    }

    // One goods on two lines that each fit the stock of 10 but not together (6 + 5).
    void stockCheck_data()
    {
        QTest::addColumn<QString>("fkc");
        QTest::addColumn<bool>("auditLater");  // saved unaudited by a clerk, then audited
        QTest::addColumn<QString>("shortage");  // empty: the sale goes through
        const QString row2 = u"第2行,货品(电钻),仓库(总仓),库存数量为(10)小于单据数量(11)"_s;
        QTest::newRow("negative stock forbidden: save") << u"0"_s << false << row2;
        QTest::newRow("negative stock forbidden: audit") << u"0"_s << true << row2;
        QTest::newRow("negative stock allowed") << u"-1"_s << false << QString();
    }
    void stockCheck()
    {
        QFETCH(QString, fkc);
        QFETCH(bool, auditLater);
        QFETCH(QString, shortage);
        MessageRecorder rec;
        QVERIFY(SaveSetting(u"FKC"_s, fkc));
        fx.stockIn(fx.goodsA, 10, 12);
        if (auditLater)
            CurCZYID = int(PurchaseFixture::operatorWithout(u"SH"_s, {2102}));
        TfrmXSD *w = typeSale({{u"A001"_s, u"6"_s, u"20"_s}, {u"A001"_s, u"5"_s, u"20"_s}});
        bool done = w->btnSaveClick();
        if (auditLater) {
            QVERIFY(done && !w->document().header.SH);
            const QString number = w->document().header.DJBH;
            w->close();
            CurCZYID = 1;
            w = showNew<TfrmXSD>(number);
            QTest::mouseClick(w->btnSH, Qt::LeftButton);
            done = w->document().header.SH;
        }
        QCOMPARE(done, shortage.isEmpty());
        if (shortage.isEmpty()) {
            QCOMPARE(rec.errorLists, QList<QStringList>());
            QCOMPARE(fx.stockQty(fx.goodsA), -1.0);
        } else {
            QCOMPARE(rec.errorLists, QList<QStringList>{{shortage}});
            QCOMPARE(fx.stockQty(fx.goodsA), 10.0);
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=5 AND SH<>0"_s), 0.0);
        }
        w->close();
    }

    // Another workstation changes the sale this window shows. 修改 starts from what is stored
    // now; a save, 审核/反审 or 删除 over the copy the window loaded before the change is refused
    // with the conflict message, nothing written.
    void changedByAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("button");  // pressed once the other workstation saved
        QTest::newRow("修改 after the change") << u"btnEdit"_s;
        QTest::newRow("保存 of an edit begun before") << u"save"_s;
        QTest::newRow("反审") << u"btnSH"_s;
        QTest::newRow("删除") << u"btnDelete"_s;
    }
    void changedByAnotherWorkstation()
    {
        QFETCH(QString, button);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 20, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 10, 20)}, true);
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        if (button == u"save"_s)
            QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        // The other workstation: 4 in place of 10.
        std::optional<Document> other = DocumentStore::load(sale.header.ID);
        QVERIFY(other);
        other->lines[0].SL = 4;
        other->lines[0].JE = other->lines[0].ZHJE = other->lines[0].JSHJ = 80;
        QVERIFY(DocumentStore::save(*other, true, true).ok());
        const QString before = snapshot();
        if (button == u"btnEdit"_s) {
            QTest::mouseClick(w->btnEdit, Qt::LeftButton);
            QCOMPARE(w->state(), DocState::Edit);
            QCOMPARE(w->lines->model()->value(0, u"SL"_s).toDouble(), 4.0);
            typeCell(w->lines->grid(), 0, u"DJ"_s, u"25"_s);
            QVERIFY(w->btnSaveClick());
            QCOMPARE(num(u"SELECT SL FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), 4.0);
            QCOMPARE(num(u"SELECT DJ FROM DJL WHERE ZDBH=?"_s, {sale.header.ZDBH}), 25.0);
        } else {
            if (button == u"save"_s) {
                typeCell(w->lines->grid(), 0, u"DJ"_s, u"25"_s);
                QVERIFY(!w->btnSaveClick());
                QCOMPARE(w->state(), DocState::Edit);  // the operator's lines stay in the window
            } else {
                QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
            }
            QCOMPARE(rec.last(), DocChangedMessage());
            QCOMPARE(snapshot(), before);
        }
        w->close();
    }

    void settledSaleRefuses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("修改") << u"btnEdit"_s << u"此单已付过款，不能进行修改。"_s;
        QTest::newRow("删除") << u"btnDelete"_s << u"此单已付过款，不能进行删除。"_s;
        QTest::newRow("反审") << u"btnSH"_s << u"此单已付过款，不能进行反审。"_s;
    }
    void settledSaleRefuses()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 2, 20)}, true);
        fx.settle(sale.header.ID, 15);
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(w->state(), DocState::Browse);
        QVERIFY(num(u"SELECT SH FROM DJ WHERE ID=?"_s, {sale.header.ID}) != 0);
        QCOMPARE(fx.stockQty(fx.goodsA), 8.0);
        w->close();
    }

    // A sale of 10 A and 4 B, audited but for the first row; an audited return took 3 A of it
    // where the row says so.
    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<QString>("message");
        QTest::newRow("生单, not audited") << u"follow-up unaudited"_s << false << u"当前单据没有审核，不能生单。"_s;
        QTest::newRow("save without customer") << u"save no customer"_s << false << u"客户不能为空值"_s;
        QTest::newRow("quantity 0") << u"type 0"_s << false << u"货品数量为0,不能继续。"_s;
        QTest::newRow("反审 after a return") << u"btnSH"_s << true << u"当前单据已被其他单据选中，不能进行反审。"_s;
        QTest::newRow("删除 after a return") << u"btnDelete"_s << true << u"当前单据已被其他单据选中，不能进行删除。"_s;
        QTest::newRow("delete a returned line") << u"delete line"_s << true << u"该行货品已经被退货单选用，不能删除。"_s;
        QTest::newRow("quantity below returned")
            << u"type 2"_s << true << u"该操作将造成货品['电钻']原单数量[2]小于退货数量[3],不能继续。"_s;
        QTest::newRow("customer of a sale a return took from")
            << u"customer"_s << true << u"当前单据已被其他单据选中，不能修改客户。"_s;
    }
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(bool, returned);
        QFETCH(QString, message);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 20, 12);
        fx.stockIn(fx.goodsB, 20, 2);
        const bool audited = action != u"follow-up unaudited"_s;
        const Document sale = fx.save(DJLB::Sale, {fx.line(fx.goodsA, 10, 20), fx.line(fx.goodsB, 4, 3)}, audited);
        if (returned)
            fx.save(DJLB::SalesReturn, {fx.line(fx.goodsA, 3, 20, 1, 0, sale.lines.at(0).ID)}, true);
        const QString before = snapshot();
        TfrmXSD *w = showNew<TfrmXSD>(sale.header.DJBH);
        if (action == u"follow-up unaudited"_s) {
            QTest::mouseClick(w->btnSD, Qt::LeftButton);
            QCOMPARE(frmXTD, nullptr);
        } else if (action.startsWith(u"btn"_s)) {
            QTest::mouseClick(w->findChild<QPushButton *>(action), Qt::LeftButton);
        } else {
            QTest::mouseClick(w->btnEdit, Qt::LeftButton);
            QCOMPARE(w->state(), DocState::Edit);
            DataGrid *g = w->lines->grid();
            if (action == u"save no customer"_s) {
                w->cbbDWID->setFocus();
                w->cbbDWID->selectAll();
                QTest::keyClick(w->cbbDWID, Qt::Key_Backspace);
                QVERIFY(!w->btnSaveClick());
            } else if (action == u"delete line"_s) {
                QVERIFY(!w->lines->removeLine(0));
                // The goods of the line a return took stay; the other line may go.
                const int goods = g->columnIndex(u"cxGrid1DBTableView1HPBH"_s);
                QVERIFY(!(g->model()->flags(g->model()->index(0, goods)) & Qt::ItemIsEditable));
                QVERIFY(w->lines->removeLine(1));
            } else if (action.startsWith(u"type "_s)) {
                typeCell(g, 0, u"SL"_s, action.mid(5));
                QCOMPARE(w->lines->model()->value(0, u"SL"_s).toDouble(), 10.0);
            } else if (action == u"customer"_s) {
                w->cbbDWID->setFocus();  // told once the window is active and the box has the focus
                QTRY_COMPARE(rec.last(), message);
                QVERIFY(w->cbbDWID->isReadOnly());
            }
        }
        QCOMPARE(rec.last(), message);
        QCOMPARE(snapshot(), before);
        w->close();
    }

    // A return not yet audited took 3 of the first line (10 电钻) of an audited receipt or sale.
    // Its returned quantity counts audited returns only, so it tells nothing: the line keeps its
    // place, goods, unit and at least those 3, in the grid and when 选单 would replace the lines,
    // so that the return still stands on it; the other line may go.
    void lineTakenByAnUnauditedReturn_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");  // empty: allowed
        for (const QString &window : {u"TfrmJHD"_s, u"TfrmXSD"_s}) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(window), name) << window;
            };
            row("delete the line") << u"delete"_s << u"该行货品已经被退货单选用，不能删除。"_s;
            row("选单 in place of the lines") << u"choose"_s << u"该行货品已经被退货单选用，不能删除。"_s;
            row("quantity below what was taken")
                << u"type 2"_s << u"该操作将造成货品['电钻']原单数量[2]小于退货数量[3],不能继续。"_s;
            row("quantity down to what was taken") << u"type 3"_s << QString();
        }
    }
    void lineTakenByAnUnauditedReturn()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(QString, message);
        MessageRecorder rec;
        const bool sales = window == u"TfrmXSD"_s;
        const Document source =
            fx.save(sales ? DJLB::Sale : DJLB::PurchaseReceipt, {fx.line(fx.goodsA, 10, 20), fx.line(fx.goodsB, 4, 3)}, true);
        // An order with a line open, for 选单 to offer.
        fx.save(sales ? DJLB::SalesOrder : DJLB::PurchaseOrder, {fx.line(fx.goodsB, 2, 3)}, true);
        const qint64 taken = source.lines.at(0).ID;
        const Document ret =
            fx.save(sales ? DJLB::SalesReturn : DJLB::PurchaseReturn, {fx.line(fx.goodsA, 3, 20, 1, 0, taken)}, false);
        auto *w = qobject_cast<DocumentWindow *>(CreateDocumentWindow(window, nullptr, source.header.DJBH));
        QVERIFY(w);
        w->show();
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        DataGrid *g = w->lines->grid();
        auto editable = [g](int row, const QString &column) {
            return bool(g->model()->flags(g->model()->index(row, g->columnIndex(column))) & Qt::ItemIsEditable);
        };
        for (const QString &column : {u"cxGrid1DBTableView1HPBH"_s, u"DWID"_s}) {
            QVERIFY2(!editable(0, column), qPrintable(column));
            QVERIFY2(editable(1, column), qPrintable(column));
        }
        QVERIFY(!w->lines->typeValue(0, u"DWID"_s, fx.xiang));
        if (action == u"delete"_s)
            QVERIFY(!w->lines->removeLine(0));
        else if (action == u"choose"_s)
            choose(w, takeAll());
        else
            typeCell(g, 0, u"SL"_s, action.mid(5));
        if (message.isEmpty())
            QCOMPARE(rec.texts(), QStringList());
        else
            QCOMPARE(rec.last(), message);
        QCOMPARE(g->model()->rows(), 2);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), message.isEmpty() ? 3.0 : 10.0);
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), fx.ge);
        QVERIFY(w->lines->removeLine(1));
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {source.header.ZDBH}), 1.0);
        QCOMPARE(num(u"SELECT SL FROM DJL WHERE ID=?"_s, {taken}), message.isEmpty() ? 3.0 : 10.0);
        // The return can be audited against the line it took.
        QVERIFY(DocumentStore::audit(ret.header.ID).ok());
        QCOMPARE(num(u"SELECT THSL FROM DJL WHERE ID=?"_s, {taken}), 3.0);
        w->close();
    }

    void registeredForTheNavigation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sales order") << u"TfrmXDD"_s << u"销售订单"_s;
        QTest::newRow("sale") << u"TfrmXSD"_s << u"销售单"_s;
        QTest::newRow("sales return") << u"TfrmXTD"_s << u"销售退货单"_s;
    }
    void registeredForTheNavigation()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        verifyRegisteredDocument(name, caption, {u"TfrmXDD"_s, u"TfrmXSD"_s, u"TfrmXTD"_s},
                                 [] { return QList<QWidget *>{frmXDD, frmXSD, frmXTD}; });
        QVERIFY(!frmXDD && !frmXSD && !frmXTD);
    }
};

QTEST_MAIN(TestXSD)
#include "tst_xsd.moc"
