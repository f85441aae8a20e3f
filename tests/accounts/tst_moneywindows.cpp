// Payments, receipts, other income, general expenses and opening balances driven as the
// operator drives them: header boxes and cells typed into, the settlement picker answered,
// buttons clicked; then the settled documents, balances and stored rows checked.
#include "AcctFixture.h"
#include "WindowDriving.h"
#include "TestDb.h"

#include "accounts/OpeningList.h"
#include "accounts/RegisterAccounts.h"
#include "accounts/SettlementPicker.h"
#include "accounts/uFKD.h"
#include "accounts/uQCYF.h"
#include "accounts/uQCYS.h"
#include "accounts/uQTSRD.h"
#include "accounts/uSKD.h"
#include "accounts/uYBFYD.h"
#include "core/db/Database.h"
#include "core/books/DocRefusals.h"
#include "core/books/OpeningBalances.h"
#include "core/access/Rights.h"
#include "ui/DataGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocSettlementGrid.h"
#include "ui/DocStates.h"
#include "ui/DocSubjectGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

// Runs each test function, and each data row, against its own database: init() builds the
// partners, goods and five purchase-side documents, and cleanup() drops it. The private helpers
// create trade documents or fill a window up to the point of saving, and leave the save and the
// checks to the test. Dialogs are answered by a runner that must be set before the click that
// opens them, and message texts are read back from a MessageRecorder. Expected balances all start
// from the amounts init() sets up, so changing a quantity there changes the figures in the tests.
class TestMoneyWindows : public QObject {
    Q_OBJECT
    TestDatabase db;
    // Ids of the master rows, assigned again by init() before each run, so a test can't carry one
    // over from an earlier database.
    qint64 unit = 0, goods = 0, wh = 0, supplier = 0, supplier2 = 0, customer = 0;
    // Document ids: r1, r2 and r3 are receipts of the first supplier, t1 is a return against r1,
    // and r4 is a receipt of supplier2.
    qint64 r1 = 0, r2 = 0, t1 = 0, r3 = 0, r4 = 0;

    // Saves a one-line document at a fixed price of 100, so the amount is qty times 100: trade(2,
    // supplier, 10) is worth 1000. A return passes the id of the line it returns as sourceLine.
    qint64 trade(int djlb, qint64 partner, double qty, bool audited = true, qint64 sourceLine = 0)
    {
        DocLine l = goodsLine(djlb, goods, wh, qty, 100, unit);
        l.YDID = sourceLine;
        // Kinds from 4 up are booked as 应收, lower ones as 应付; the tests use 2 and 3 for the
        // supplier side, 5 and 6 for the customer side.
        Document d = makeDoc(djlb, partner, {l}, {}, djlb >= 4 ? u"应收"_s : u"应付"_s);
        return saveNew(d, audited);
    }
    QString number(qint64 id) { return SqlScalar(u"SELECT DJBH FROM DJ WHERE ID=?"_s, {id}).toString(); }
    // The column name goes into the SQL text because a placeholder can bind values but not
    // identifiers; pass literals only.
    double head(qint64 id, const char *col) { return num(u"SELECT %1 FROM DJ WHERE ID=?"_s.arg(QLatin1String(col)), {id}); }

    // An operator with every right of the window's number but auditing.
    qint64 nonAuditor(int tag)
    {
        const qint64 op = addRow(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('002','录入员','') RETURNING ID"_s, {});
        // The right is found by its TAG because CZYQX refers to QX by ID. With no such tag the id
        // becomes 0, and the operator gets no usable right.
        const qint64 qx = SqlScalar(u"SELECT ID FROM QX WHERE TAG=?"_s, {tag}).toLongLong();
        ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,1,1,1,1,1,0)"_s, {op, qx});
        return op;
    }

    // "选单" answered: the listed numbers are checked against `offered` (when given), the
    // documents `pick` ticked, "追加选单" as `keep`, then "确定(&O)".
    QStringList listed;
    // pick holds document ids, while listed collects document numbers in the order shown. If a
    // different dialog opens it is rejected, and listed stays empty.
    void chooseSources(DocumentWindow *w, const QList<qint64> &pick, bool keep = false)
    {
        listed.clear();
        // The runner has to be in place before the click on btnXD, because the dialog opens and is
        // answered inside that click.
        SetModalRunner([&, pick, keep](QDialog *d) {
            auto *p = qobject_cast<TfrmDJXZ *>(d);
            if (!p)
                return int(QDialog::Rejected);
            GridModel *m = p->cxGrid1DBTableView1->model();
            for (int r = 0; r < m->rows(); ++r) {
                listed << m->value(r, u"DJBH"_s).toString();
                // Sets the tick on each row both ways, so ticks the dialog might start with don't
                // leak into the choice.
                p->cxGrid1DBTableView1->setChecked(r, pick.contains(m->value(r, u"ID"_s).toLongLong()));
            }
            p->chkZJXD->setChecked(keep);
            p->btnOKClick();
            return int(p->result());
        });
        QTest::mouseClick(w->btnXD, Qt::LeftButton);
        // The runner captures this call's locals by reference, so it must not outlive the
        // function.
        SetModalRunner(nullptr);
    }

    // Adds one row to the money grid; the account is typed by name, as the operator would, and not
    // set by id.
    void addMoney(DocumentWindow *w, const QString &account, const QString &amount)
    {
        DataGrid *m = w->moneyRows->grid();
        const int row = m->appendRow();
        typeCell(m, row, u"cxGrid2DBTableView1KMMC"_s, account);
        typeCell(m, row, u"JE"_s, amount);
    }

    // A payment of 华东五金 taking the documents and settling them with the amounts given.
    TfrmFKD *startPayment(const QList<QPair<qint64, QString>> &settle, const QString &paid)
    {
        // The window is returned unsaved and still open; the calling test saves and closes it.
        auto *w = new TfrmFKD(nullptr, QString());
        w->show();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        // The partner goes in before the picker opens, which narrows the list to that partner: r4
        // of supplier2 is then not offered.
        typeBox(w->cbbDWID, u"华东五金"_s);
        QList<qint64> ids;
        for (const auto &s : settle)
            ids << s.first;
        chooseSources(w, ids);
        // Amounts are matched to lines by position, so settle must name the documents in the order
        // their lines appear in the grid, for example r1, r2, t1.
        for (int i = 0; i < settle.size(); ++i)
            typeCell(w->settlementLines->grid(), i, u"BCJSJE"_s, settle[i].second);
        addMoney(w, u"现金"_s, paid);
        return w;
    }

    void shot(QWidget *w, const QString &name)
    {
        // KALMOR_SHOTS=<folder>: the windows as drawn, for a look by eye.
        const QString dir = qEnvironmentVariable("KALMOR_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // Dialogs keep their own size; only the other windows are enlarged before being grabbed.
        if (!qobject_cast<QDialog *>(w))
            w->resize(1000, 640);
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // Done once for the whole run, as registration doesn't depend on the per-test database;
        // registeredForTheNavigation() relies on it.
        RegisterAccountsWindows();
    }

    void init()
    {
        QVERIFY(db.create());
        // Set back to operator 1 each time, because auditAfterAnotherPaymentRefused() switches to
        // an operator without the audit right.
        CurCZYID = 1;
        unit = addUnit(u"个"_s);
        goods = addGoods(u"电钻"_s, unit);
        wh = addWarehouse(u"仓库"_s);
        supplier = addPartner(u"华东五金"_s, 2);
        supplier2 = addPartner(u"南方电器"_s, 2);
        customer = addPartner(u"大同商贸"_s, 1);
        r1 = trade(2, supplier, 10);  // 1000
        r2 = trade(2, supplier, 5);   // 500
        // The return needs the id of r1's line, not of r1 itself; DJ and DJL rows of one document
        // share the same ZDBH. Its amount is 2 times 100, so 200.
        t1 = trade(3, supplier, 2, true, num(u"SELECT ID FROM DJL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {r1}));
        r3 = trade(2, supplier, 3, false);  // unaudited: not offered
        r4 = trade(2, supplier2, 4);        // another supplier's
        QVERIFY(r1 > 0 && r2 > 0 && t1 > 0 && r3 > 0 && r4 > 0);
        // 1000 + 500 - 200 = 1300: the unaudited 300 of r3 doesn't count, and r4 belongs to the
        // other supplier.
        QCOMPARE(balance(supplier).ysyf, 1300.0);
    }

    void cleanup()
    {
        // Clears the runner here as well, so that no test starts with another's answers.
        SetModalRunner(nullptr);
        db.drop();
    }

    // Two receipts and a return settled (the return negative), under both choices of the
    // unallocated amount; un-audited and deleted, everything is as before.
    void paymentSettlesAndGoesBack_data()
    {
        QTest::addColumn<QString>("yy");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("ysyf");
        QTest::addColumn<double>("yusyf");
        QTest::addColumn<QString>("yyje");
        // The lines settle 600 + 500 - 200 = 900. Paying 950 under 应付 takes the whole 950 off the
        // balance, 1300 - 950 = 350, and the label shows settled minus paid, -50.
        QTest::newRow("应付") << u"应付"_s << u"950"_s << 350.0 << 0.0 << u"-50"_s;
        // Paying 1000 under 预付 takes only the settled 900 off the balance, 1300 - 900 = 400; the
        // spare 100 goes to the advance balance, and the label shows it as positive.
        QTest::newRow("预付") << u"预付"_s << u"1000"_s << 400.0 << 100.0 << u"100"_s;
    }
    void paymentSettlesAndGoesBack()
    {
        QFETCH(QString, yy);
        QFETCH(QString, paid);
        QFETCH(double, ysyf);
        QFETCH(double, yusyf);
        QFETCH(QString, yyje);
        MessageRecorder rec;
        // Taken after init() but before the payment exists, so the comparison at the end covers
        // the whole cycle of save, un-audit and delete.
        const QString before = snapshot();
        TfrmFKD *w = startPayment({{r1, u"600"_s}, {r2, u"500"_s}, {t1, u"-200"_s}}, paid);
        // Shows what the picker leaves out: r3 is unaudited and r4 belongs to another supplier.
        QCOMPARE(listed, (QStringList{number(r1), number(r2), number(t1)}));
        DataGrid *g = w->settlementLines->grid();
        QCOMPARE(g->model()->value(2, u"JE"_s).toDouble(), -200.0);
        QCOMPARE(g->model()->value(2, u"DJBH"_s).toString(), number(t1));
        // What remains open on the line follows the amount typed: 1000 - 600 = 400.
        QCOMPARE(g->model()->value(0, u"YE"_s).toDouble(), 400.0);
        QCOMPARE(g->footer() != nullptr, true);
        // Chosen after the amounts are in, so the label must be worked out again from the rows
        // already typed.
        w->cbbYY->setCurrentText(yy);
        QCOMPARE(w->lblYYJE->text(), yyje);
        shot(w, u"fkd"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        // Operator 1 has the audit right, so saving also audits; the settled amounts and balances
        // checked below depend on that.
        QVERIFY(w->document().header.SH);
        QCOMPARE(w->document().header.JE, paid.toDouble());
        QCOMPARE(w->document().header.SKLB, 2);
        QCOMPARE(w->document().header.JZRQ, QDate::currentDate());
        QCOMPARE(head(r1, "YJSJE"), 600.0);
        QCOMPARE(head(r1, "WJSJE"), 400.0);
        QCOMPARE(head(r2, "WJSJE"), 0.0);
        QCOMPARE(head(t1, "YJSJE"), 200.0);  // the return's own amounts stay positive
        QCOMPARE(head(t1, "WJSJE"), 0.0);
        QCOMPARE(balance(supplier).ysyf, ysyf);
        QCOMPARE(balance(supplier).yusyf, yusyf);
        QCOMPARE(w->lblYSYF->text(), NumText(ysyf));
        // A settled receipt refuses un-audit and delete in its own window.
        QCOMPARE(RefuseAuditToggle(2, r1).messages, QStringList{u"此单已付过款，不能进行反审。"_s});

        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审
        QVERIFY(!w->document().header.SH);
        QCOMPARE(balance(supplier).ysyf, 1300.0);
        QCOMPARE(head(r1, "WJSJE"), 1000.0);
        // The answer is queued before the click because the delete asks its question within the
        // click.
        rec.answers = {MsgResult::Ok};
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Empty);
        QCOMPARE(snapshot(), before);
        w->close();
    }

    void overSettlementRefused()
    {
        MessageRecorder rec;
        // r2 has 500 open, so 600 is too much even though the money row pays the same 600.
        TfrmFKD *w = startPayment({{r2, u"600"_s}}, u"600"_s);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"第1行本次结算金额[600]大于未结算金额[500]，不能继续。"_s);
        QCOMPARE(w->state(), DocState::Insert);
        // The refusal must come before anything is written: neither kind 15 nor 1501 may have a
        // row.
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB IN (15,1501)"_s), 0.0);
        // A 0 settled now is refused in the cell; the amount typed before stays.
        typeCell(w->settlementLines->grid(), 0, u"BCJSJE"_s, u"0"_s);
        QCOMPARE(rec.last(), u"本次结算金额为0,不能继续。"_s);
        QCOMPARE(w->settlementLines->grid()->model()->value(0, u"BCJSJE"_s).toDouble(), 600.0);
        // Money rows that pay less than the lines settle, under 应付.
        typeCell(w->settlementLines->grid(), 0, u"BCJSJE"_s, u"500"_s);
        // The line is now within the open 500, so the refusal has to come from the total: 500
        // settled against 400 paid.
        typeCell(w->moneyRows->grid(), 0, u"JE"_s, u"400"_s);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"结算金额超过了可分配的总金额！"_s);
        // The Delete key removes a line after the question, as the grid's own delete does.
        DataGrid *g = w->settlementLines->grid();
        // The key goes to the view and acts on the current row, so focus and row are both set
        // before it is sent.
        g->view()->setFocus();
        g->setCurrentRow(0);
        rec.answers = {MsgResult::Cancel};
        QTest::keyClick(g->view(), Qt::Key_Delete);
        QCOMPARE(rec.last(), u"删除记录吗？"_s);
        QCOMPARE(g->model()->rows(), 1);
        rec.answers = {MsgResult::Ok};
        QTest::keyClick(g->view(), Qt::Key_Delete);
        QCOMPARE(g->model()->rows(), 0);
        // With the line gone nothing is settled against the 400 paid, and 0 - 400 = -400 under 应付.
        QCOMPARE(w->lblYYJE->text(), u"-400"_s);
        w->close();
    }

    // Saved unaudited by an operator without the audit right; another payment takes the open
    // amount; auditing the first is refused then.
    void auditAfterAnotherPaymentRefused()
    {
        MessageRecorder rec;
        // Rights come from the current operator, so this is switched before the payment window is
        // created.
        CurCZYID = int(nonAuditor(4101));
        TfrmFKD *first = startPayment({{r2, u"500"_s}}, u"500"_s);
        QVERIFY(first->btnSaveClick());
        QVERIFY(!first->document().header.SH);
        // An unaudited payment reserves nothing: r2 still has its full 500 open, which lets the
        // second payment in.
        QCOMPARE(head(r2, "WJSJE"), 500.0);
        CurCZYID = 1;
        TfrmFKD *second = startPayment({{r2, u"300"_s}}, u"300"_s);
        QVERIFY(second->btnSaveClick());
        QCOMPARE(head(r2, "WJSJE"), 200.0);
        // Loads the stored payment by its number in a new window, now as operator 1, whose audit
        // button is enabled.
        auto *again = new TfrmFKD(nullptr, first->document().header.DJBH);
        again->show();
        QVERIFY(again->btnSH->isEnabled());
        QTest::mouseClick(again->btnSH, Qt::LeftButton);
        // The amount is checked again at audit against what is open now: 500 against 500 - 300 =
        // 200.
        QCOMPARE(rec.last(), u"第1行本次结算金额[500]大于未结算金额[200]，不能继续。"_s);
        QVERIFY(!again->document().header.SH);
        QCOMPARE(head(r2, "WJSJE"), 200.0);
        // Only the second payment counts: 1300 - 300 = 1000.
        QCOMPARE(balance(supplier).ysyf, 1000.0);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(again)})
            w->close();
    }

    // One partner per payment: the picker, the partner box and the save each keep to it.
    void onePartnerPerPayment()
    {
        MessageRecorder rec;
        auto *w = new TfrmFKD(nullptr, QString());
        w->show();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        // Messages are copied out and compared after the dialog, since QCOMPARE contains a return
        // without a value and can't stand in a lambda that returns int.
        QStringList said;
        // No partner has been typed yet, so the picker lists documents of both suppliers. The
        // first two confirmations are refused and leave the dialog open for the next try.
        SetModalRunner([&](QDialog *d) {
            auto *p = qobject_cast<TfrmDJXZ *>(d);
            GridModel *m = p->cxGrid1DBTableView1->model();
            shot(p, u"gysdjxz"_s);
            p->btnOKClick();  // nothing ticked
            for (int r = 0; r < m->rows(); ++r)
                p->cxGrid1DBTableView1->setChecked(r, QList<qint64>{r1, r4}.contains(m->value(r, u"ID"_s).toLongLong()));
            p->btnOKClick();  // two suppliers
            // Copied before the third confirmation, so the two texts belong to the two refused
            // attempts.
            said = rec.texts();
            for (int r = 0; r < m->rows(); ++r)
                p->cxGrid1DBTableView1->setChecked(r, m->value(r, u"ID"_s).toLongLong() == r4);
            p->btnOKClick();
            return int(p->result());
        });
        QTest::mouseClick(w->btnXD, Qt::LeftButton);
        SetModalRunner(nullptr);
        QCOMPARE(said, (QStringList{u"至少选择一条有效数据。"_s, u"请选择与同一单位关联的单据。"_s}));
        // The picker's choice sets the supplier; choosing the other supplier takes its lines away.
        QCOMPARE(w->cbbDWID->value().toLongLong(), supplier2);
        QCOMPARE(w->settlementLines->grid()->model()->rows(), 1);
        typeBox(w->cbbDWID, u"华东五金"_s);
        QCOMPARE(w->settlementLines->grid()->model()->rows(), 0);
        // Lines of another supplier that reach the save anyway are refused there.
        w->settlementLines->addSources(true, QString::number(r4));
        typeCell(w->settlementLines->grid(), 0, u"BCJSJE"_s, u"100"_s);
        addMoney(w, u"现金"_s, u"100"_s);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.last(), u"请选择与同一单位关联的单据。"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=15"_s), 0.0);
        w->close();
    }

    void receiptSettlesSales()
    {
        MessageRecorder rec;
        // The customer starts with no balance; the sale adds 800 and the return takes 100 off,
        // leaving 700 to receive.
        const qint64 sale = trade(5, customer, 8);  // 800
        const qint64 back = trade(6, customer, 1, true,
                                  num(u"SELECT ID FROM DJL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {sale}));
        auto *w = new TfrmSKD(nullptr, QString());
        w->show();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QCOMPARE(w->cbbYY->currentText(), u"应收"_s);
        typeBox(w->cbbDWID, u"大同商贸"_s);
        chooseSources(w, {sale, back});
        QCOMPARE(listed, (QStringList{number(sale), number(back)}));
        DataGrid *g = w->settlementLines->grid();
        // A receipt takes a 0 in this cell without a message, whereas a payment refuses it, as
        // overSettlementRefused() checks.
        typeCell(g, 0, u"BCJSJE"_s, u"0"_s);  // accepted here
        QVERIFY(rec.texts().isEmpty());
        typeCell(g, 0, u"BCJSJE"_s, u"800"_s);
        typeCell(g, 1, u"BCJSJE"_s, u"-100"_s);
        addMoney(w, u"现金"_s, u"700"_s);
        shot(w, u"skd"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(head(sale, "WJSJE"), 0.0);
        QCOMPARE(head(back, "WJSJE"), 0.0);
        // 800 - 100 = 700 is settled and 700 received, so both documents and the balance end at 0.
        QCOMPARE(balance(customer).ysyf, 0.0);
        QCOMPARE(w->lblYSYF->text(), u"0"_s);
        QCOMPARE(RefuseRemove(5, sale).messages, QStringList{u"此单已付过款，不能进行删除。"_s});
        w->close();
    }

    // Income and expenses with and without money at once: the rest lands on the partner's
    // balance, its sign following the document and the partner's kind.
    void incomeAndExpense_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<bool>("toCustomer");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("change");
        // Each document totals 100. Income not yet received raises what a customer owes, 100 - 40
        // = 60, but lowers what is owed to a supplier, hence -60 in the next row. Expenses work
        // the other way round.
        QTest::newRow("income from a customer, 40 received") << 17 << true << u"40"_s << 60.0;
        QTest::newRow("income from a supplier, 40 received") << 17 << false << u"40"_s << -60.0;
        QTest::newRow("expense to a supplier, nothing paid") << 18 << false << QString() << 100.0;
        QTest::newRow("expense to a supplier, all paid") << 18 << false << u"100"_s << 0.0;
        QTest::newRow("expense to a customer, nothing paid") << 18 << true << QString() << -100.0;
    }
    void incomeAndExpense()
    {
        QFETCH(int, djlb);
        QFETCH(bool, toCustomer);
        QFETCH(QString, paid);
        QFETCH(double, change);
        MessageRecorder rec;
        const qint64 partner = toCustomer ? customer : supplier;
        // The supplier already stands at 1300 from init(), so the test compares the change and not
        // the balance itself.
        const double was = balance(partner).ysyf;
        DocumentWindow *w = djlb == 17 ? static_cast<DocumentWindow *>(new TfrmQTSRD(nullptr, QString()))
                                       : new TfrmYBFYD(nullptr, QString());
        w->show();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, toCustomer ? u"大同商贸"_s : u"华东五金"_s);
        DataGrid *g = w->subjectLines->grid();
        QCOMPARE(g->model()->rows(), 0);
        // The empty row at the end can be typed into but isn't counted in rows(); typing a subject
        // there turns it into a line.
        QVERIFY(g->model()->isAppendRow(0));
        int row = 0;  // typed into the append row
        typeCell(g, row, u"cxGrid1DBTableView1KMMC"_s, djlb == 17 ? u"其他收入"_s : u"办公费用"_s);
        QCOMPARE(g->model()->rows(), 1);
        QVERIFY(!w->btnSaveClick());  // a line without an amount
        QCOMPARE(rec.last(), u"第1行：金额不能为空值!"_s);
        typeCell(g, row, u"JE"_s, u"60"_s);
        row = g->appendRow();
        // The second line is found by code instead of name. The same code leads to a different
        // subject in each kind of document: KMID 6 for income, 8 for expenses.
        typeCell(g, row, u"cxGrid1DBTableView1KMBH"_s, u"00002"_s);
        typeCell(g, row, u"JE"_s, u"40"_s);
        g->appendRow();  // left empty: no line
        if (!paid.isEmpty())
            addMoney(w, u"现金"_s, paid);
        shot(w, djlb == 17 ? u"qtsrd"_s : u"ybfyd"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        // The trailing empty row must not be saved, so two lines remain.
        QCOMPARE(w->document().lines.size(), 2);
        QCOMPARE(w->document().lines.at(1).KMID, djlb == 17 ? 6 : 8);
        // The header carries the total of the lines, 60 + 40, whatever was paid; in a payment it
        // carries the money paid.
        QCOMPARE(w->document().header.JE, 100.0);
        QCOMPARE(balance(partner).ysyf - was, change);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审
        QCOMPARE(balance(partner).ysyf, was);
        w->close();
    }

    // The opening receivable changed twice: the balance follows the difference, the opening
    // rows keep the date they were made on.
    void openingChangedTwice()
    {
        MessageRecorder rec;
        trade(5, customer, 3);  // 300 owed by the business so far
        auto *list = new TfrmQCYS(nullptr);
        list->show();
        QCOMPARE(list->cxGrid1DBTableView1->model()->rows(), 1);
        // Opens the edit dialog on the list's current row, types both amounts and confirms. The
        // strings are captured by value, and the runner is cleared after the click.
        auto answer = [&](const QString &ys, const QString &yus) {
            SetModalRunner([=, this](QDialog *d) {
                auto *dlg = qobject_cast<TfrmXGQCYSYF *>(d);
                if (!dlg)
                    return int(QDialog::Rejected);
                dlg->dbdtQCYSYF->setText(ys);
                dlg->dbdtQCYUSYF->setText(yus);
                shot(dlg, u"xgqcys"_s);
                QTest::mouseClick(dlg->btnQD, Qt::LeftButton);
                return int(dlg->result());
            });
            QTest::mouseClick(list->btnXG, Qt::LeftButton);
            SetModalRunner(nullptr);
        };
        answer(u"100"_s, u"20"_s);
        // The sale's 300 plus the opening 100; the opening advance of 20 is kept apart in yusyf.
        QCOMPARE(balance(customer).ysyf, 400.0);
        QCOMPARE(balance(customer).yusyf, 20.0);
        QCOMPARE(list->cxGrid1DBTableView1->model()->value(0, u"QCYSYF"_s).toDouble(), 100.0);
        const QDate made(2023, 12, 31);
        // Backdates both opening rows, so that a later change which stamped today's date on them
        // would show.
        ExecSQLText(u"UPDATE DJ SET DJRQ=? WHERE DJLB IN (20,21)"_s, {made});
        // The thousands separator is accepted, and an empty box counts as 0. The new opening
        // replaces the old one: 300 + 1250.5 = 1550.5, not 100 more.
        answer(u"1,250.5"_s, QString());
        QCOMPARE(balance(customer).ysyf, 1550.5);
        QCOMPARE(balance(customer).yusyf, 0.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=20"_s), 1250.5);
        QCOMPARE(SqlScalar(u"SELECT DJRQ FROM DJ WHERE DJLB=20"_s).toDate(), made);
        QCOMPARE(SqlScalar(u"SELECT DJRQ FROM DJ WHERE DJLB=21"_s).toDate(), made);
        answer(u"abc"_s, QString());  // no number: said, and the dialog stays
        QCOMPARE(rec.last(), u"录入的资料有重复或无效,请检查!"_s);
        QCOMPARE(balance(customer).ysyf, 1550.5);
        // Another workstation changed the opening while the dialog was open: said, nothing written.
        SetModalRunner([=, this](QDialog *d) {
            auto *dlg = qobject_cast<TfrmXGQCYSYF *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->dbdtQCYSYF->setText(u"999"_s);
            // Has to run while the dialog is open and before its button is clicked, so the values
            // the dialog started from are out of date when it saves.
            SaveOpeningBalance(customer, {700.0, std::nullopt});
            QTest::mouseClick(dlg->btnQD, Qt::LeftButton);
            return int(dlg->result());
        });
        QTest::mouseClick(list->btnXG, Qt::LeftButton);
        SetModalRunner(nullptr);
        QCOMPARE(rec.last(), RecordChangedMessage());
        // 300 + 700 = 1000: the other change stands, and the 999 typed here was not written.
        QCOMPARE(balance(customer).ysyf, 1000.0);
        QCOMPARE(num(u"SELECT QCYSYF FROM WLDW WHERE ID=?"_s, {customer}), 700.0);
        // The list narrows by name; suppliers have their own list.
        list->dtDWMC->setText(u"南方"_s);
        QTest::mouseClick(list->btnCX, Qt::LeftButton);
        QCOMPARE(list->cxGrid1DBTableView1->model()->rows(), 0);
        QVERIFY(!list->btnXG->isEnabled());
        shot(list, u"qcys"_s);
        list->close();
        auto *suppliers = new TfrmQCYF(nullptr);
        suppliers->show();
        QCOMPARE(suppliers->cxGrid1DBTableView1->model()->rows(), 2);
        // Both lists use the same column QCYSYF, so the caption is what tells payables from
        // receivables.
        QCOMPARE(suppliers->cxGrid1DBTableView1->columnCaption(suppliers->cxGrid1DBTableView1->columnIndex(u"QCYSYF"_s)),
                 u"期初应付"_s);
        suppliers->close();
    }

    void registeredForTheNavigation()
    {
        for (const QString &name : {u"TfrmFKD"_s, u"TfrmSKD"_s, u"TfrmQTSRD"_s, u"TfrmYBFYD"_s}) {
            QCOMPARE(RegisteredKind(name), WindowKind::Document);
            QWidget *w = CreateDocumentWindow(name, nullptr, QString());
            QVERIFY(qobject_cast<DocumentWindow *>(w));
            delete w;
        }
        for (const QString &name : {u"TfrmQCYS"_s, u"TfrmQCYF"_s}) {
            QCOMPARE(RegisteredKind(name), WindowKind::Plain);
            QWidget *w = CreateRegisteredWindow(name, nullptr);
            QVERIFY(qobject_cast<TfrmQCYSYF *>(w));
            delete w;
        }
        // Windows were created and deleted above; the global pointers must not be left pointing at
        // them.
        QCOMPARE(frmFKD, nullptr);
        QCOMPARE(frmQCYS, nullptr);
    }
};

// Supplies main() and runs the private slots in the order declared. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMoneyWindows)
#include "tst_moneywindows.moc"
