// The report frame's own behaviour, on reports described here the way the summaries and the
// stock and money reports describe theirs: a summary with ratios of sums and 明细 with its
// remembered filters, a box of fixed items bound to an argument, an end date and a compared
// number, opening by single click, categories answered with a message or without a window, the
// two date-order behaviours and a failing statement; and the headers that lists and line
// details read in ID order.
#include "../purchasing/ReportFixture.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Modal.h"
#include "ui/uLPZ.h"
#include "ui/Messages.h"
#include "ui/ReportFilterPanel.h"
#include "ui/ReportPieces.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

QList<ReportArgs> g_details;  // arguments of the line details opened

// The rows of a statement, each its values joined by "|", in the order they came.
QStringList rowsOf(const BoundSql &s)
{
    QStringList out;
    QSqlQuery q;
    if (!OpenSQL(q, s.sql, s.params))
        return {u"failed: "_s + s.sql};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(u'|');
    }
    return out;
}

// SQLite's plan of a statement, one step a line.
QString planOf(const BoundSql &s)
{
    QSqlQuery q;
    QStringList steps;
    if (!OpenSQL(q, u"EXPLAIN QUERY PLAN "_s + s.sql, s.params))
        return u"failed"_s;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(u'\n');
}
QStringList g_documents;      // "class number" of the documents opened

// Receipts and returns per goods and unit, totalled first and named afterwards.
ReportKind goodsSummary()
{
    ReportKind k;
    k.formName = u"frmTestHZ"_s;
    k.caption = u"货品进货汇总表"_s;
    k.djlb = 2;
    k.type = ReportType::Summary;
    k.filters = LineFilters(2);
    k.sql.text = u"SELECT {columns} FROM (SELECT DL.HPID AS HPID, DL.DWID AS DWID, SUM(%1) AS SL, SUM(%2) AS JE "
                 "FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH WHERE D.SH<>0 AND D.DJLB IN (?,?){filters} "
                 "GROUP BY DL.HPID, DL.DWID) S LEFT JOIN HP H ON H.ID=S.HPID LEFT JOIN DW U ON U.ID=S.DWID "
                 "ORDER BY S.HPID, S.DWID"_s.arg(SignedBy(u"DL.SL"_s, 3), SignedBy(u"DL.JE"_s, 3));
    k.sql.params = {2, 3};
    k.keys = {u"S.HPID AS HPID"_s, u"S.DWID AS DWID"_s};
    k.columns = {Col(u"HPBH"_s, u"H.HPBH"_s, u"货品编号"_s).count(), Col(u"HPMC"_s, u"H.HPMC"_s, u"货品名称"_s),
                 Col(u"DWMC"_s, u"U.DWMC"_s, u"单位"_s), QtyCol(u"SL"_s, u"S.SL"_s, u"数量"_s),
                 PriceCol(u"DJ"_s, RatioOf(u"S.JE"_s, u"S.SL"_s), u"单价"_s), MoneyCol(u"JE"_s, u"S.JE"_s, u"金额"_s),
                 CalcCol(u"FZSL"_s, u"辅助数量"_s)};
    k.drill.detailClass = u"TfrmTestMX"_s;
    k.drill.keyField = u"HPID"_s;
    k.drill.keyArg = &ReportArgs::iHPID;
    k.drill.cells = {u"HPBH"_s, u"HPMC"_s};
    return k;
}

// Document headers of every category up to an end date, with a compared amount and a box that
// picks the receipts or the returns; a single click on the number opens the document; orders
// are answered with a message.
ReportKind headerQuery()
{
    ReportKind k;
    k.formName = u"frmTestCX"_s;
    k.caption = u"单据查询"_s;
    k.type = ReportType::Query;
    k.filters = {EndDateFilter(u"D.DJRQ"_s), PartnerFilter(0),
                 ChoiceFilter(u"cbbDJLB"_s, u"单据类别"_s, {{u"进货"_s, u"D.DJLB=?"_s, 2}, {u"退货"_s, u"D.DJLB=?"_s, 3}},
                              &ReportArgs::iDJLBL, 0),
                 CompareFilter(u"JE"_s, u"金额"_s, u"D.JE"_s)};
    k.sql.from = kHeadersFrom;
    k.sql.where = u"D.DJLB BETWEEN 1 AND 19"_s;
    k.sql.orderBy = u"D.ID"_s;
    k.keys = {u"D.ID AS ID"_s};
    k.columns = {Col(u"DJBH"_s, u"D.DJBH"_s, u"单据编号"_s).count(), Col(u"DWMC"_s, u"W.DWMC"_s, u"单位名称"_s),
                 MoneyCol(u"JE"_s, u"D.JE"_s, u"金额"_s)};
    k.drill.idField = u"ID"_s;
    k.drill.cells = {u"DJBH"_s};
    k.drill.singleClick = true;
    k.drill.button = false;
    k.drill.refusals = {{1, u"此单为订单，不能打开单据！"_s}};
    k.dateOrder = DateOrder::WarnAndRun;
    return k;
}

}  // namespace

class TestReportFrame : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;
    qint64 goodsC = 0;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(test::openReportBook(db, book));
        // Goods received and returned in full: its totals are 0 and its price has no divisor.
        goodsC = test::addGoods(u"扳手"_s, book.ge);
        Document in = test::reportDoc(2, book.s2, book.main, QDate::currentDate(),
                                      {test::goodsLine(2, goodsC, book.main, 4, 5, book.ge)});
        QVERIFY(test::addReportDoc(book, u"JH4"_s, in, true));
        Document back = test::reportDoc(3, book.s2, book.main, QDate::currentDate(),
                                        {test::returnLineOf(book.id.value(u"JH4"_s), 3, 4)});
        QVERIFY(test::addReportDoc(book, u"JT2"_s, back, true));
        RegisterReportWindow(u"TfrmTestMX"_s, [](QWidget *owner, const ReportArgs &a) {
            g_details << a;
            return new QWidget(owner);
        });
        // The receipt window is there; the return window (TfrmJTD) is not.
        RegisterDocumentWindow(u"TfrmJHD"_s, [](QWidget *owner, const QString &number) {
            g_documents << u"TfrmJHD "_s + number;
            return new QWidget(owner);
        });
    }

    void cleanupTestCase() { db.drop(); }

    void cleanup()
    {
        g_details.clear();
        g_documents.clear();
        SetFailureInjector(nullptr);
        SetModalRunner(nullptr);
    }

    void summaryRatiosAndDetails()
    {
        MessageRecorder rec;
        ReportWindow w(goodsSummary(), nullptr);
        // One row per goods and unit, returns netted; the price a ratio of the sums, empty where
        // the quantities sum to 0.
        QCOMPARE(test::gridValues(&w, u"HPMC"_s), (QStringList{u"电钻"_s, u"电钻"_s, u"螺丝"_s, u"扳手"_s}));
        QCOMPARE(test::gridValues(&w, u"DWMC"_s), (QStringList{u"个"_s, u"箱"_s, u"个"_s, u"个"_s}));
        QCOMPARE(test::gridValues(&w, u"SL"_s), (QStringList{u"17"_s, u"2"_s, u"5"_s, u"0"_s}));
        QCOMPARE(test::gridValues(&w, u"DJ"_s), (QStringList{u"10"_s, u"120"_s, u"2"_s, QString()}));
        QCOMPARE(test::gridValues(&w, u"FZSL"_s), (QStringList{u"1箱5个"_s, u"2箱"_s, u"5个"_s, QString()}));
        QCOMPARE(test::footer(&w, u"HPBH"_s), u"4"_s);
        QCOMPARE(test::footer(&w, u"JE"_s), u"420.00"_s);
        QVERIFY(w.dtBegin->isEnabled());
        w.cxCheckBox1->setChecked(false);
        QVERIFY(!w.dtBegin->isEnabled());  // a summary's dates follow the box
        w.cxCheckBox1->setChecked(true);

        // 明细 hands on the filters of the last query and the row's goods.
        w.cbbDWID->setValue(book.s1);
        w.dtDJBH->setText(u" JH "_s);
        QVERIFY(w.btnCXClick());
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 3);  // the receipt's lines, not the return's
        w.cbbDWID->setValue(book.s2);  // changed, not queried: not handed on
        w.cxGrid1DBTableView1->setCurrentRow(1);
        QTest::mouseClick(w.btnMX, Qt::LeftButton);
        QCOMPARE(g_details.size(), 1);
        QCOMPARE(g_details[0].iHPID, int(book.goodsA));
        QCOMPARE(g_details[0].iDWID, int(book.s1));
        QCOMPARE(g_details[0].sDJBH, u"JH"_s);
        QCOMPARE(g_details[0].iDJLB, 2);
        QVERIFY(g_details[0].bCh);
        QCOMPARE(g_details[0].tBegin, w.dtBegin->date());

        // Queried again with the partner box emptied and nothing found: no partner, no goods.
        w.cbbDWID->setValue(QVariant());
        w.cbbCKID->setValue(book.branch);
        QVERIFY(w.btnCXClick());
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 0);
        QTest::mouseClick(w.btnMX, Qt::LeftButton);
        QCOMPARE(g_details.size(), 2);
        QCOMPARE(g_details[1].iDWID, 0);
        QCOMPARE(g_details[1].iHPID, 0);
        QCOMPARE(g_details[1].iCKID, int(book.branch));
        QCOMPARE(rec.texts(), QStringList());
    }

    void queryWithItemsEndDateAndComparedNumber()
    {
        MessageRecorder rec;
        ReportArgs a;
        a.iDJLBL = 3;  // the box shows the item of that value
        ReportWindow w(headerQuery(), nullptr, a);
        QComboBox *kind = w.panel->choice(u"cbbDJLB"_s);
        QCOMPARE(kind->currentText(), u"退货"_s);
        QCOMPARE(w.dtEnd->date(), QDate::currentDate());
        QCOMPARE(test::gridValues(&w, u"DJBH"_s), (QStringList{book.number[u"JT1"_s], book.number[u"JT2"_s]}));

        kind->setCurrentIndex(0);
        w.panel->compareValue(u"JE"_s)->setText(u"100"_s);
        QVERIFY(w.btnCXClick());
        QCOMPARE(test::gridValues(&w, u"DJBH"_s), (QStringList{book.number[u"JH1"_s]}));
        QCOMPARE(w.filters().iDJLBL, 2);
        w.findChild<QComboBox *>(u"cbbJE"_s)->setCurrentText(u"<"_s);
        w.dtEnd->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(w.btnCXClick());
        QCOMPARE(test::gridValues(&w, u"DJBH"_s), (QStringList{book.number[u"JH3"_s]}));
        QVERIFY(!w.btnDJ->isVisible());
        QCOMPARE(rec.texts(), QStringList());
    }

    void openingBySingleClick()
    {
        MessageRecorder rec;
        ReportArgs a;
        a.iDJLBL = 3;
        ReportWindow w(headerQuery(), nullptr, a);
        GridView *v = w.cxGrid1DBTableView1->view();
        const int number = w.cxGrid1DBTableView1->columnIndex(u"DJBH"_s);
        // A return: its window is not there yet, so nothing opens and nothing is said.
        emit v->clicked(w.cxGrid1DBTableView1->model()->index(0, number));
        QVERIFY(g_documents.isEmpty());
        QCOMPARE(rec.texts(), QStringList());

        w.panel->choice(u"cbbDJLB"_s)->setCurrentIndex(0);
        QVERIFY(w.btnCXClick());
        emit v->clicked(w.cxGrid1DBTableView1->model()->index(0, w.cxGrid1DBTableView1->columnIndex(u"JE"_s)));
        QVERIFY(g_documents.isEmpty());
        emit v->clicked(w.cxGrid1DBTableView1->model()->index(1, number));
        QCOMPARE(g_documents, QStringList{u"TfrmJHD "_s + book.number[u"JH2"_s]});
        QCOMPARE(w.cxGrid1DBTableView1->currentRow(), 1);
    }

    void categoryAnsweredWithMessage()
    {
        MessageRecorder rec;
        ReportKind k = headerQuery();
        k.filters.removeAt(2);  // every category
        ReportWindow w(k, nullptr);
        QCOMPARE(test::gridValues(&w, u"DJBH"_s).first(), book.number[u"JD1"_s]);
        emit w.cxGrid1DBTableView1->view()->clicked(
            w.cxGrid1DBTableView1->model()->index(0, w.cxGrid1DBTableView1->columnIndex(u"DJBH"_s)));
        QCOMPARE(rec.texts(), QStringList{u"此单为订单，不能打开单据！"_s});
        QVERIFY(g_documents.isEmpty());
    }

    void beginAfterEndWarnsAndRuns()
    {
        MessageRecorder rec;
        ReportKind k = goodsSummary();
        k.dateOrder = DateOrder::WarnAndRun;
        ReportWindow w(k, nullptr);
        QVERIFY(w.cxGrid1DBTableView1->model()->rows() > 0);
        w.dtBegin->setDate(w.dtEnd->date().addDays(1));
        QVERIFY(w.btnCXClick());
        QCOMPARE(rec.texts(), QStringList{u"开始时间不能晚于结束时间，请重新选择开始时间！"_s});
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 0);
    }

    void columnShownInSetupIsRead()
    {
        ReportWindow w(goodsSummary(), nullptr);
        GridModel *m = w.cxGrid1DBTableView1->model();
        QVERIFY(m->fieldIndex(u"DWMC"_s) >= 0);
        // "配置" hides the unit and shows nothing new: the rows stay as they were read.
        SetModalRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmLPZ *>(d);
            GridModel *rows = dlg->cxGrid1DBTableView1->model();
            for (int r = 0; r < rows->rows(); ++r)
                if (rows->value(r, u"LMC"_s).toString().endsWith(u"DWMC"_s))
                    rows->setValue(r, u"XS"_s, 0);
            dlg->btnQD->click();
            return d->result();
        });
        w.btnPZClick();
        QVERIFY(!w.cxGrid1DBTableView1->isColumnVisible(w.cxGrid1DBTableView1->columnIndex(u"DWMC"_s)));
        QVERIFY(m->fieldIndex(u"DWMC"_s) >= 0);
        QVERIFY(!w.selectList().join(u',').contains(u"U.DWMC"_s));
        // Shown again: read at once, with the filters of the last query.
        w.cbbHPID->setValue(book.goodsB);  // not queried
        SetModalRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmLPZ *>(d);
            GridModel *rows = dlg->cxGrid1DBTableView1->model();
            for (int r = 0; r < rows->rows(); ++r)
                rows->setValue(r, u"XS"_s, 1);
            dlg->btnQD->click();
            return d->result();
        });
        w.btnPZClick();
        SetModalRunner(nullptr);
        QCOMPARE(test::gridValues(&w, u"DWMC"_s), (QStringList{u"个"_s, u"箱"_s, u"个"_s, u"个"_s}));
    }

    // Lists and line details read their headers in ID order through the engine's best way in:
    // whatever the range and the filters on the header or the lines, the rows are those of the
    // same condition written on the headers, in the same order.
    void headersReadInOrderGiveTheRowsOfTheirCondition_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<int>("from");  // days from today; a range only when from <= to
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("found");
        for (const bool lines : {true, false}) {
            const auto row = [lines](const char *name, int from, int to, const char *filter, bool found) {
                QTest::addRow("%s: %s", lines ? "line detail" : "list", name)
                    << lines << from << to << QString::fromLatin1(filter) << found;
            };
            row("today", 0, 0, "", true);
            row("this month", 1 - QDate::currentDate().day(), 0, "", true);
            row("the whole history", 1, 0, "", true);
            row("weeks before this month", -QDate::currentDate().day() - 40, -QDate::currentDate().day(), "", true);
            row("a day without documents", 5, 5, "", false);
            row("today, one supplier", 0, 0, "partner", true);
            row("the whole history, a number", 1, 0, "number", true);
            row("the whole history, an employee", 1, 0, "employee", true);
            if (lines)
                row("the whole history, one goods", 1, 0, "goods", true);
        }
    }

    void headersReadInOrderGiveTheRowsOfTheirCondition()
    {
        QFETCH(bool, lines);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, filter);
        QFETCH(bool, found);
        const ReportKind k = lines ? TradeLineKind(u"frmTestMX"_s, u"进货明细表"_s, 0, {2, 3}, 3, 2, {})
                                   : DocumentListKind(u"frmTestCX"_s, u"进货单查询"_s, 0, 2, 2);
        QVERIFY(!k.sql.headers.isEmpty());
        const QDate today = QDate::currentDate();
        QList<ReportCondition> conditions;
        if (from <= to)
            conditions << DateRangeCondition(u"D.DJRQ"_s, today.addDays(from), today.addDays(to));
        if (filter == u"partner"_s)
            conditions << IdCondition(u"D.DWID"_s, book.s1);
        if (filter == u"number"_s)
            conditions << ContainsCondition(u"D.DJBH"_s, u"_X"_s);
        if (filter == u"employee"_s)
            conditions << IdCondition(u"D.JBRID"_s, book.clerk);
        if (filter == u"goods"_s)
            conditions << IdCondition(u"DL.HPID"_s, book.goodsB);
        const QStringList columns{u"D.ID AS DJID"_s, u"D.DJBH AS DJBH"_s, u"D.DWID AS DWID"_s,
                                  lines ? u"DL.ID AS ID"_s : u"D.JE AS JE"_s, lines ? u"DL.SL AS SL"_s : u"D.SH AS SH"_s};
        ReportStatement plain = k.sql;
        plain.where = plain.headers;
        plain.params = plain.headerParams;
        plain.headers.clear();
        plain.headerParams.clear();
        const QStringList asked = rowsOf(BuildReportStatement(k.sql, columns, conditions));
        QCOMPARE(asked, rowsOf(BuildReportStatement(plain, columns, conditions)));
        QCOMPARE(!asked.isEmpty(), found);
    }

    // SQLite reads a day through the index of headers by category and date, and the whole
    // history as well as a day in header order without sorting the rows.
    void sqliteReadsADayThroughTheDateIndexUnsorted()
    {
        if (test::TestDatabase::isPostgres())
            QSKIP("PostgreSQL chooses its plan from the statistics of the book");
        const ReportKind k = TradeLineKind(u"frmTestMX"_s, u"进货明细表"_s, 0, {2, 3}, 3, 2, {});
        const QStringList columns{u"D.DJBH AS DJBH"_s, u"DL.SL AS SL"_s};
        const QDate today = QDate::currentDate();
        const QString day = planOf(BuildReportStatement(k.sql, columns, {DateRangeCondition(u"D.DJRQ"_s, today, today)}));
        QVERIFY2(day.contains(u"USING COVERING INDEX IX_DJ_DJLB_DJRQ_SH_ZDBH (DJLB=? AND DJRQ>? AND DJRQ<?)"_s), qPrintable(day));
        QVERIFY2(!day.contains(u"TEMP B-TREE"_s), qPrintable(day));
        const QString history = planOf(BuildReportStatement(k.sql, columns, {}));
        QVERIFY2(!history.contains(u"TEMP B-TREE"_s), qPrintable(history));
    }

    void failingStatement()
    {
        MessageRecorder rec;
        ReportWindow w(goodsSummary(), nullptr);
        SetFailureInjector([](const QString &sql) { return sql.contains(u"GROUP BY DL.HPID"_s); });
        QVERIFY(!w.btnCXClick());
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.last().startsWith(u"OpenTable出错SELECT"_s));
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 0);
        QVERIFY(!w.btnDJ->isEnabled());
    }
};

QTEST_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
