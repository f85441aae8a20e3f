// The money reports on a small book of two months' business of a customer and a supplier: the
// statements add up to the balances, period by period and over all time; the settlement and
// overdue queries choose what is open, settled and overdue; the lists, line details and summaries
// with their footers; the document (or the message) each row opens.
#include "../purchasing/ReportFixture.h"
#include "DateRangeRows.h"
#include "TestDb.h"

#include "accounts/RegisterAccounts.h"
#include "accounts/uCQYFKCX.h"
#include "accounts/uCQYSKCX.h"
#include "accounts/uFKDCX.h"
#include "accounts/uGYSJSCX.h"
#include "accounts/uGYSWLDZ.h"
#include "accounts/uKHJSCX.h"
#include "accounts/uKHWLDZ.h"
#include "accounts/uKHYSYS.h"
#include "accounts/uQTSRDCX.h"
#include "accounts/uQTSRDHZ.h"
#include "accounts/uQTSRDMX.h"
#include "accounts/uSKDCX.h"
#include "accounts/uYBFYDCX.h"
#include "core/db/Catalogue.h"
#include "core/books/OpeningBalances.h"
#include "core/books/Settlement.h"
#include "ui/LookupEdit.h"
#include "ui/ReportFilterPanel.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

QList<OpenedDocument> &g_opened = openedDocuments();

// What a partner owes less the advance it holds.
double position(qint64 partner)
{
    const Balance b = balance(partner);
    return Round4(b.ysyf - b.yusyf);
}

// As the grids show amounts: two decimals, thousands grouped.
QString money2(double v) { return QLocale(QLocale::English).toString(v, 'f', 2); }

// KALMOR_SHOTS=<folder>: the windows as drawn, for a look by eye.
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KALMOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->resize(1000, 600);
    w->grab().save(dir + u'/' + name + u".png"_s);
}

}  // namespace

class TestMoneyReports : public QObject {
    Q_OBJECT
    TestDatabase db;
    qint64 c1 = 0, c2 = 0, s1 = 0, unit = 0, goods = 0, wh = 0;
    QDate monthA, monthB;
    QHash<QString, qint64> id;
    QHash<QString, QString> number;
    // Positions before the first month, after it, after the second.
    QHash<qint64, double> pos0, posA, posB;

    bool add(const QString &name, Document d, const QDate &day, bool audited = true)
    {
        d.header.DJRQ = day;
        d.header.CKID = wh;
        const qint64 docId = saveNew(d, audited);
        if (docId <= 0)
            return false;
        id.insert(name, docId);
        number.insert(name, d.header.DJBH);
        return true;
    }
    Document trade(int djlb, qint64 partner, double qty, double price, double shl, const QList<MoneyRow> &paid,
                   const QDate &due = QDate())
    {
        Document d = makeDoc(djlb, partner, {goodsLine(djlb, goods, wh, qty, price, unit, shl)}, paid,
                             djlb >= 4 ? u"应收"_s : u"应付"_s);
        d.header.JZRQ = due;
        return d;
    }
    // A receipt or payment settling one document.
    Document settle(int djlb, qint64 partner, qint64 doc, double amount, const QList<MoneyRow> &paid, const QString &yy)
    {
        Document d = makeDoc(djlb, partner, {}, paid, yy);
        AddSettlementSourceDocs(d, true, QString::number(doc));
        d.lines[0].BCJSJE = amount;
        return d;
    }
    Document income(int djlb, qint64 partner, const QList<QPair<qint64, double>> &lines, const QList<MoneyRow> &paid = {})
    {
        QList<DocLine> l;
        for (const auto &p : lines) {
            DocLine x;
            x.KMID = p.first;
            x.JE = p.second;
            l << x;
        }
        return makeDoc(djlb, partner, l, paid);
    }
    QStringList numbers(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << number.value(n);
        return out;
    }
    void snapshotPositions(QHash<qint64, double> &into)
    {
        for (const qint64 p : {c1, c2, s1})
            into.insert(p, position(p));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(db.create());
        CurCZYID = 1;
        const Basics b = addBasics();
        unit = b.unit, goods = b.goods, wh = b.wh, c1 = b.customer, s1 = b.supplier;
        c2 = addPartner(u"C2"_s, 1);
        const QDate today = QDate::currentDate();
        monthA = QDate(today.year(), today.month(), 1).addMonths(-3);
        monthB = monthA.addMonths(1);
        const QDate a = monthA.addDays(4), b2 = monthB.addDays(4);
        const QDate due = monthA.addDays(5), dueLater = monthA.addDays(10);

        // Openings, dated today: in neither month.
        QCOMPARE(SaveOpeningBalance(c1, {1000.0, 200.0}), OpeningSave::Saved);
        QCOMPARE(SaveOpeningBalance(c2, {0.0, 30.0}), OpeningSave::Saved);
        QCOMPARE(SaveOpeningBalance(s1, {500.0, 100.0}), OpeningSave::Saved);
        snapshotPositions(pos0);

        // The customer: a sale paid partly at once, partly from its advance (subject 3); a
        // return with a refund; a receipt of money and advance; income, an expense, an order
        // deposit; a sale not audited.
        QVERIFY(add(u"XS1"_s, trade(5, c1, 10, 100, 13, {money(300), money(100, 3)}, due), a));
        Document xt1 = makeDoc(6, c1, {returnLineOf(id.value(u"XS1"_s), 6, 2)}, {money(50)}, u"应收"_s);
        QVERIFY(add(u"XT1"_s, xt1, a));
        QVERIFY(add(u"SK1"_s, settle(16, c1, id.value(u"XS1"_s), 500, {money(400, 4), money(100, 3)}, u"应收"_s), a));
        QVERIFY(add(u"SR1"_s, income(17, c1, {{5, 300}, {6, 20}}, {money(100)}), a));
        QVERIFY(add(u"FY1"_s, income(18, c1, {{7, 50}}), a));
        QVERIFY(add(u"XD1"_s, trade(4, c1, 1, 10, 0, {money(80)}), a));
        QVERIFY(add(u"XS9"_s, trade(5, c1, 1, 10, 0, {}, due), a, false));
        QVERIFY(add(u"XS2"_s, trade(5, c2, 5, 10, 0, {}, dueLater), a));
        QVERIFY(add(u"XS4"_s, trade(5, c2, 1, 100, 0, {money(100)}, due), a));
        QVERIFY(add(u"SR3"_s, income(17, c2, {{5, 30}}), a, false));
        // The supplier: the same on the other side.
        QVERIFY(add(u"JH1"_s, trade(2, s1, 10, 50, 0, {money(100), money(50, 2)}, due), a));
        Document jt1 = makeDoc(3, s1, {returnLineOf(id.value(u"JH1"_s), 3, 1)}, {}, u"应付"_s);
        QVERIFY(add(u"JT1"_s, jt1, a));
        QVERIFY(add(u"FK1"_s, settle(15, s1, id.value(u"JH1"_s), 200, {money(200)}, u"应付"_s), a));
        QVERIFY(add(u"SR2"_s, income(17, s1, {{5, 40}}), a));
        QVERIFY(add(u"FY2"_s, income(18, s1, {{8, 60}}, {money(20)}), a));
        QVERIFY(add(u"JD1"_s, trade(1, s1, 1, 30, 0, {money(30)}), a));
        snapshotPositions(posA);

        // The second month: a sale, and a receipt that settles part of it and keeps the rest as
        // an advance; a purchase.
        QVERIFY(add(u"XS3"_s, trade(5, c1, 5, 100, 0, {}, monthB.addDays(20)), b2));
        QVERIFY(add(u"SK2"_s, settle(16, c1, id.value(u"XS3"_s), 130, {money(200)}, u"预收"_s), b2));
        QVERIFY(add(u"JH2"_s, trade(2, s1, 4, 50, 0, {}, monthB.addDays(20)), b2));
        snapshotPositions(posB);

        RegisterAccountsWindows();
        for (const QString &cls : {u"TfrmXSD"_s, u"TfrmXTD"_s, u"TfrmXDD"_s, u"TfrmSKD"_s, u"TfrmFKD"_s, u"TfrmJHD"_s,
                                   u"TfrmJTD"_s, u"TfrmJDD"_s, u"TfrmQTSRD"_s, u"TfrmYBFYD"_s})
            registerDocumentStandIn(cls);
    }

    void cleanupTestCase() { db.drop(); }

    void cleanup() { clearOpenedDocuments(); }

    // The statement lists what moved the customer's position, each entry signed by its effect:
    // the advance opening negative, the money rows on the advance subject left out, income,
    // expense and the order deposit in.
    void customerStatementRows()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmKHWLDZ> w(new TfrmKHWLDZ(nullptr));
        w->cxCheckBox1->setChecked(false);
        w->cbbDWID->setValue(c1);
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QStringList rows;
        const QStringList kinds = gridValues(w.get(), u"DJLB_C"_s), amounts = gridValues(w.get(), u"JE"_s),
                          docs = gridValues(w.get(), u"DJBH"_s);
        for (int i = 0; i < kinds.size(); ++i)
            rows << kinds.at(i) + u' ' + amounts.at(i) + u' ' + number.key(docs.at(i), u"?"_s);
        const QStringList expected{u"期初应收 1,000.00 ?"_s, u"期初预收 -200.00 ?"_s,  u"销售单 1,130.00 XS1"_s,
                                   u"收款单 -300.00 XS1"_s,   u"销售退货单 -226.00 XT1"_s, u"收款单 50.00 XT1"_s,
                                   u"收款单 -400.00 SK1"_s,   u"其他收入单 320.00 SR1"_s,  u"收款单 -100.00 SR1"_s,
                                   u"一般费用单 -50.00 FY1"_s, u"收款单 -80.00 XD1"_s,     u"销售单 500.00 XS3"_s,
                                   u"收款单 -200.00 SK2"_s};
        QCOMPARE(rows, expected);
        QCOMPARE(footer(w.get(), u"DWBH"_s), QString::number(expected.size()));
        QCOMPARE(footer(w.get(), u"JE"_s), u"1,444.00"_s);
        shot(w.get(), u"khwldz"_s);
        QVERIFY(w->btnPZ->isHidden());  // no column set-up offered
        QVERIFY(!w->btnDJ->isHidden());
    }

    // The footer is the change of the position the period's entries made, and over all time the
    // position itself; without a partner, that of every partner of the kind.
    void statementReconciles_data()
    {
        QTest::addColumn<int>("dwlb");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<int>("period");  // 0 all time, 1 the first month, 2 the second
        for (const char *p : {"C1", "C2", "S1", ""}) {
            for (int period : {0, 1, 2}) {
                const QString name = QString::fromLatin1(p);
                const int dwlb = name.startsWith(u'S') ? 2 : 1;
                QTest::addRow("%s %s", *p ? p : "every customer", period == 0 ? "all time" : period == 1 ? "month 1" : "month 2")
                    << dwlb << name << period;
            }
        }
        QTest::newRow("every supplier, all time") << 2 << QString() << 0;
    }
    void statementReconciles()
    {
        QFETCH(int, dwlb);
        QFETCH(QString, partner);
        QFETCH(int, period);
        const QHash<QString, qint64> partners{{u"C1"_s, c1}, {u"C2"_s, c2}, {u"S1"_s, s1}};
        QList<qint64> covered;
        if (partner.isEmpty())
            covered = dwlb == 1 ? QList<qint64>{c1, c2} : QList<qint64>{s1};
        else
            covered = {partners.value(partner)};
        double expected = 0;
        for (const qint64 p : covered)
            expected += period == 0 ? posB.value(p) : period == 1 ? posA.value(p) - pos0.value(p) : posB.value(p) - posA.value(p);
        QCOMPARE(position(c1), posB.value(c1));  // nothing posted since the book was made

        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(dwlb == 1 ? static_cast<ReportWindow *>(new TfrmKHWLDZ(nullptr))
                                                  : new TfrmGYSWLDZ(nullptr));
        w->cxCheckBox1->setChecked(period != 0);
        const QDate from = period == 2 ? monthB : monthA;
        w->dtBegin->setDate(from);
        w->dtEnd->setDate(from.addMonths(1).addDays(-1));
        w->cbbDWID->setValue(partner.isEmpty() ? QVariant() : QVariant(partners.value(partner)));
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(footer(w.get(), u"JE"_s), money2(expected));
    }

    // A date range holds its first and its last day: the supplier's purchase of the second month
    // (JH2, its only entry that day) is listed by a range of its day alone, by one beginning on
    // it and by one ending on it, and by none a day short of it.
    void statementDateRangeHoldsBothEnds_data()
    {
        addDateRangeColumns();
        addDateRangeRows();
    }
    void statementDateRangeHoldsBothEnds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        MessageRecorder rec;
        const QDate day = monthB.addDays(4);
        std::unique_ptr<TfrmGYSWLDZ> w(new TfrmGYSWLDZ(nullptr));
        w->cxCheckBox1->setChecked(true);
        w->dtBegin->setDate(day.addDays(from));
        w->dtEnd->setDate(day.addDays(to));
        w->cbbDWID->setValue(s1);
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(gridValues(w.get(), u"DJBH"_s), found ? numbers({u"JH2"_s}) : QStringList());
    }

    // What each row opens: its own document, the document a money row belongs to, or for the
    // opening rows a message.
    void statementOpens_data()
    {
        QTest::addColumn<int>("dwlb");
        QTest::addColumn<QString>("label");  // the row's kind and its document
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("message");
        QTest::newRow("opening receivable") << 1 << u"期初应收 ?"_s << QString() << u"此单为期初应收金额，不能打开单据！"_s;
        QTest::newRow("opening advance") << 1 << u"期初预收 ?"_s << QString() << u"此单为期初预收金额，不能打开单据！"_s;
        QTest::newRow("sale") << 1 << u"销售单 XS1"_s << u"TfrmXSD"_s << QString();
        QTest::newRow("money row of a sale") << 1 << u"收款单 XS1"_s << u"TfrmXSD"_s << QString();
        QTest::newRow("return") << 1 << u"销售退货单 XT1"_s << u"TfrmXTD"_s << QString();
        QTest::newRow("receipt") << 1 << u"收款单 SK1"_s << u"TfrmSKD"_s << QString();
        QTest::newRow("income") << 1 << u"其他收入单 SR1"_s << u"TfrmQTSRD"_s << QString();
        QTest::newRow("expense") << 1 << u"一般费用单 FY1"_s << u"TfrmYBFYD"_s << QString();
        QTest::newRow("order deposit") << 1 << u"收款单 XD1"_s << u"TfrmXDD"_s << QString();
        QTest::newRow("opening payable") << 2 << u"期初应付 ?"_s << QString() << u"此单为期初应付金额，不能打开单据！"_s;
        QTest::newRow("opening advance paid") << 2 << u"期初预付 ?"_s << QString() << u"此单为期初预付金额，不能打开单据！"_s;
        QTest::newRow("payment") << 2 << u"付款单 FK1"_s << u"TfrmFKD"_s << QString();
        QTest::newRow("purchase order deposit") << 2 << u"付款单 JD1"_s << u"TfrmJDD"_s << QString();
    }
    void statementOpens()
    {
        QFETCH(int, dwlb);
        QFETCH(QString, label);
        QFETCH(QString, cls);
        QFETCH(QString, message);
        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(dwlb == 1 ? static_cast<ReportWindow *>(new TfrmKHWLDZ(nullptr))
                                                  : new TfrmGYSWLDZ(nullptr));
        w->cxCheckBox1->setChecked(false);
        w->cbbDWID->setValue(dwlb == 1 ? c1 : s1);
        QVERIFY(w->btnCXClick());
        const QStringList kinds = gridValues(w.get(), u"DJLB_C"_s), docs = gridValues(w.get(), u"DJBH"_s);
        int row = -1;
        for (int i = 0; i < kinds.size() && row < 0; ++i)
            if (kinds.at(i) + u' ' + number.key(docs.at(i), u"?"_s) == label)
                row = i;
        QVERIFY(row >= 0);
        clickCell(w.get(), row, u"DJBH"_s);
        QCOMPARE(rec.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(g_opened.size(), cls.isEmpty() ? 0 : 1);
        if (!cls.isEmpty()) {
            QCOMPARE(g_opened.first().cls, cls);
            QCOMPARE(g_opened.first().number, number.value(label.section(u' ', 1)));
        }
    }

    // Audited documents only, on both sides; a zero opening is never listed; returns negative.
    // An opening row, which nothing settles, has no settled or open amount and is listed only
    // without a settlement state.
    void settlementQuery_data()
    {
        QTest::addColumn<int>("dwlb");
        QTest::addColumn<int>("state");  // 收款情况: -1 none, 0 未结清, 1 已结清
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");  // 金额, 已结算金额, 未结算金额
        QTest::newRow("customers") << 1 << -1 << QStringList{u"?"_s, u"XS1"_s, u"XT1"_s, u"XS2"_s, u"XS4"_s, u"XS3"_s}
                                   << QStringList{u"2,554.00"_s, u"1,080.00"_s, u"474.00"_s};
        QTest::newRow("customers, open") << 1 << 0 << QStringList{u"XS1"_s, u"XT1"_s, u"XS2"_s, u"XS3"_s}
                                         << QStringList{u"1,454.00"_s, u"980.00"_s, u"474.00"_s};
        QTest::newRow("customers, settled") << 1 << 1 << QStringList{u"XS4"_s}
                                            << QStringList{u"100.00"_s, u"100.00"_s, u"0.00"_s};
        QTest::newRow("suppliers") << 2 << -1 << QStringList{u"?"_s, u"JH1"_s, u"JT1"_s, u"JH2"_s}
                                   << QStringList{u"1,150.00"_s, u"350.00"_s, u"300.00"_s};
        QTest::newRow("suppliers, open") << 2 << 0 << QStringList{u"JH1"_s, u"JT1"_s, u"JH2"_s}
                                         << QStringList{u"650.00"_s, u"350.00"_s, u"300.00"_s};
        QTest::newRow("suppliers, settled") << 2 << 1 << QStringList() << QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s};
    }
    void settlementQuery()
    {
        QFETCH(int, dwlb);
        QFETCH(int, state);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(dwlb == 1 ? static_cast<ReportWindow *>(new TfrmKHJSCX(nullptr))
                                                  : new TfrmGYSJSCX(nullptr));
        w->cxCheckBox1->setChecked(false);
        w->panel->choice(u"cbbSKQK"_s)->setCurrentIndex(state + 1);
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QStringList got;
        for (const QString &n : gridValues(w.get(), u"DJBH"_s))
            got << number.key(n, u"?"_s);
        QCOMPARE(got, rows);
        QCOMPARE(footer(w.get(), u"DJBH"_s), QString::number(rows.size()));
        QCOMPARE((QStringList{footer(w.get(), u"JE"_s), footer(w.get(), u"YJSJE"_s), footer(w.get(), u"WJSJE"_s)}), totals);
        if (state == -1) {  // the opening row: its amount, nothing settled or open
            QVERIFY(!gridValues(w.get(), u"JE"_s).value(0).isEmpty());
            QCOMPARE(gridValues(w.get(), u"YJSJE"_s).value(0), QString());
            QCOMPARE(gridValues(w.get(), u"WJSJE"_s).value(0), QString());
        }
        if (dwlb == 1 && state == -1)
            shot(w.get(), u"khjscx"_s);
    }

    void settlementQueryOpens()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmKHJSCX> w(new TfrmKHJSCX(nullptr));
        w->cxCheckBox1->setChecked(false);
        QVERIFY(w->btnCXClick());
        clickCell(w.get(), 0, u"DJBH"_s);
        QCOMPARE(rec.texts(), QStringList{u"此单为期初应收，不可调取单据"_s});
        w->cxGrid1DBTableView1->setCurrentRow(2);
        QTest::mouseClick(w->btnDJ, Qt::LeftButton);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened.first().cls, u"TfrmXTD"_s);
        QCOMPARE(g_opened.first().number, number.value(u"XT1"_s));
    }

    // Audited, money still open, the agreed day on or before the end date (the day chosen means
    // "due by"): not the settled sale, not the unaudited one.
    void overdue_data()
    {
        QTest::addColumn<int>("dwlb");
        QTest::addColumn<int>("endDay");  // days after the first month's start
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("open");
        QTest::newRow("due on the end date is listed") << 1 << 10 << QStringList{u"XS1"_s, u"XS2"_s} << u"280.00"_s;
        QTest::newRow("the day before") << 1 << 9 << QStringList{u"XS1"_s} << u"230.00"_s;
        QTest::newRow("nothing due yet") << 1 << 4 << QStringList() << u"0.00"_s;
        QTest::newRow("everything") << 1 << 400 << QStringList{u"XS1"_s, u"XS2"_s, u"XS3"_s} << u"650.00"_s;
        QTest::newRow("suppliers") << 2 << 5 << QStringList{u"JH1"_s} << u"150.00"_s;
    }
    void overdue()
    {
        QFETCH(int, dwlb);
        QFETCH(int, endDay);
        QFETCH(QStringList, rows);
        QFETCH(QString, open);
        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(dwlb == 1 ? static_cast<ReportWindow *>(new TfrmCQYSKCX(nullptr))
                                                  : new TfrmCQYFKCX(nullptr));
        QCOMPARE(w->dtEnd->date(), QDate::currentDate());
        w->dtEnd->setDate(monthA.addDays(endDay));
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(gridValues(w.get(), u"DJBH"_s), numbers(rows));
        QCOMPARE(footer(w.get(), u"WJSJE"_s), open);
        if (endDay == 400)
            shot(w.get(), u"cqyskcx"_s);
        if (!rows.isEmpty()) {
            clickCell(w.get(), 0, u"DJBH"_s);
            QCOMPARE(g_opened.size(), 1);
            QCOMPARE(g_opened.first().cls, dwlb == 1 ? u"TfrmXSD"_s : u"TfrmJHD"_s);
        }
    }

    void balances()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmKHYSYS> w(new TfrmKHYSYS(nullptr));
        QCOMPARE(gridValues(w.get(), u"DWMC"_s), (QStringList{u"C"_s, u"C2"_s}));
        QCOMPARE(footer(w.get(), u"YSYF"_s), money2(balance(c1).ysyf + balance(c2).ysyf));
        QCOMPARE(footer(w.get(), u"YUSYF"_s), money2(balance(c1).yusyf + balance(c2).yusyf));
        shot(w.get(), u"khysys"_s);
        QVERIFY(w->btnDJ->isHidden());
        QVERIFY(w->btnPZ->isHidden());
        w->cbbDWID->setValue(c2);
        QVERIFY(w->btnCXClick());
        QCOMPARE(gridValues(w.get(), u"DWMC"_s), QStringList{u"C2"_s});
        QCOMPARE(rec.texts(), QStringList());
    }

    void lists_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("payments") << u"TfrmFKDCX"_s << QString() << -1 << QStringList{u"FK1"_s} << u"200.00"_s;
        QTest::newRow("receipts") << u"TfrmSKDCX"_s << QString() << -1 << QStringList{u"SK1"_s, u"SK2"_s} << u"700.00"_s;
        QTest::newRow("receipts of another customer") << u"TfrmSKDCX"_s << u"C2"_s << -1 << QStringList() << u"0.00"_s;
        QTest::newRow("income, audited or not") << u"TfrmQTSRDCX"_s << QString() << -1
                                                << QStringList{u"SR1"_s, u"SR3"_s, u"SR2"_s} << u"390.00"_s;
        QTest::newRow("income, audited") << u"TfrmQTSRDCX"_s << QString() << 0 << QStringList{u"SR1"_s, u"SR2"_s}
                                         << u"360.00"_s;
        QTest::newRow("income of a supplier") << u"TfrmQTSRDCX"_s << u"S1"_s << -1 << QStringList{u"SR2"_s} << u"40.00"_s;
        QTest::newRow("expenses") << u"TfrmYBFYDCX"_s << QString() << -1 << QStringList{u"FY1"_s, u"FY2"_s} << u"110.00"_s;
    }
    void lists()
    {
        QFETCH(QString, cls);
        QFETCH(QString, partner);
        QFETCH(int, audit);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        MessageRecorder rec;
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(cls, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        w->cxCheckBox1->setChecked(false);
        const QHash<QString, qint64> partners{{u"C2"_s, c2}, {u"S1"_s, s1}};
        w->cbbDWID->setValue(partner.isEmpty() ? QVariant() : QVariant(partners.value(partner)));
        if (w->cbbSH)
            w->cbbSH->setCurrentIndex(audit + 1);
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(gridValues(w, u"DJBH"_s), numbers(rows));
        QCOMPARE(footer(w, u"DJRQ"_s), QString::number(rows.size()));
        QCOMPARE(footer(w, u"JE"_s), total);
        if (audit == -1 && partner.isEmpty())
            shot(w, cls.mid(4).toLower());
        // 查看单据 opens the document of the row as a double-click on its number does.
        if (!rows.isEmpty()) {
            QTest::mouseClick(w->btnDJ, Qt::LeftButton);
            clickCell(w, rows.size() - 1, u"DJBH"_s);
            QCOMPARE(g_opened.size(), 2);
            QCOMPARE(g_opened.at(0).number, number.value(rows.first()));
            QCOMPARE(g_opened.at(1).number, number.value(rows.last()));
        }
    }

    // The income lines of audited documents by type; a summary row opens the lines it totals.
    void incomeDetailAndSummary()
    {
        MessageRecorder rec;
        ReportArgs a = ReportArgs::CurrentMonth();
        a.bCh = false;
        std::unique_ptr<QWidget> detail(CreateReportWindow(u"TfrmQTSRDMX"_s, nullptr, a));
        auto *d = qobject_cast<ReportWindow *>(detail.get());
        QVERIFY(d);
        QCOMPARE(gridValues(d, u"DJBH"_s), numbers({u"SR1"_s, u"SR1"_s, u"SR2"_s}));
        QCOMPARE(gridValues(d, u"KMMC"_s), (QStringList{u"其他收入"_s, u"利息收入"_s, u"其他收入"_s}));
        QCOMPARE(footer(d, u"JE"_s), u"360.00"_s);
        shot(d, u"qtsrdmx"_s);
        clickCell(d, 2, u"DJBH"_s);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened.first().cls, u"TfrmQTSRD"_s);

        std::unique_ptr<TfrmQTSRDHZ> s(new TfrmQTSRDHZ(nullptr));
        s->cxCheckBox1->setChecked(false);
        QVERIFY(s->btnCXClick());
        QCOMPARE(gridValues(s.get(), u"KMMC"_s), (QStringList{u"其他收入"_s, u"利息收入"_s}));
        QCOMPARE(gridValues(s.get(), u"JE"_s), (QStringList{u"340.00"_s, u"20.00"_s}));
        QCOMPARE(footer(s.get(), u"KMBH"_s), u"2"_s);
        shot(s.get(), u"qtsrdhz"_s);
        // 明细 of the first row: its lines, under the summary's filters (a partner, then none).
        s->cbbDWID->setValue(s1);
        QVERIFY(s->btnCXClick());
        QCOMPARE(gridValues(s.get(), u"JE"_s), QStringList{u"40.00"_s});
        s->cbbDWID->setValue(QVariant());
        QVERIFY(s->btnCXClick());
        QTest::mouseClick(s->btnMX, Qt::LeftButton);
        QVERIFY(frmQTSRDMX && frmQTSRDMX != d);
        QCOMPARE(frmQTSRDMX->cbbKMID->value().toLongLong(), 5);
        QVERIFY(frmQTSRDMX->cbbDWID->value().isNull());
        QVERIFY(!frmQTSRDMX->cxCheckBox1->isChecked());
        QCOMPARE(footer(frmQTSRDMX, u"JE"_s), u"340.00"_s);
        QCOMPARE(rec.texts(), QStringList());
    }

    // Every money window of the navigation opens, reads its rows on this engine, and says nothing.
    void navigationWindows()
    {
        int seen = 0;
        for (const NavButton &b : NavButtons()) {
            if (!(b.tag >= 4201 && b.tag <= 4204) && !(b.tag >= 7401 && b.tag <= 7412))
                continue;
            MessageRecorder rec;
            QWidget *w = b.mode == OpenMode::NewReport ? OpenReportWindow(b.window, nullptr, ReportArgs::CurrentMonth())
                                                       : OpenSingleInstance(b.window, nullptr);
            QVERIFY2(w, qPrintable(b.window));
            if (b.mode == OpenMode::SingleInstance)
                QCOMPARE(OpenSingleInstance(b.window, nullptr), w);
            QCOMPARE(rec.texts(), QStringList());
            QVERIFY(!w->windowTitle().isEmpty());
            delete w;
            ++seen;
        }
        QCOMPARE(seen, 16);
    }

    // Deleted after the query: listed still, opened no more.
    void documentGone()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmQTSRDCX> w(new TfrmQTSRDCX(nullptr));
        w->cxCheckBox1->setChecked(false);
        QVERIFY(w->btnCXClick());
        const int row = gridValues(w.get(), u"DJBH"_s).indexOf(number.value(u"SR3"_s));
        QVERIFY(row >= 0);
        QVERIFY(DocumentStore::remove(id.value(u"SR3"_s)).ok());
        clickCell(w.get(), row, u"DJBH"_s);
        QCOMPARE(rec.texts(), QStringList{u"此单不存在，请重新搜索"_s});
        QVERIFY(g_opened.isEmpty());
    }
};

QTEST_MAIN(TestMoneyReports)
#include "tst_moneyreports.moc"
