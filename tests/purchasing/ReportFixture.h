#pragma once
// A small book for the report windows: audited, unaudited and returned purchase and sales
// documents in this month and the last, made through the document store, with numbers that
// carry "%" and "_" for the number filter.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/access/Rights.h"

#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/GridModel.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QPointer>
#include <QStringList>
#include <QtTest>

namespace kalmor::test {

using namespace Qt::StringLiterals;

struct ReportBook {
    qint64 ge = 0, xiang = 0, goodsA = 0, goodsB = 0, main = 0, branch = 0;
    qint64 s1 = 0, s2 = 0, c1 = 0, c2 = 0, clerk = 0, dept = 0;
    // Headers by name: JD1 (audited order), JD2 (unaudited order), JH1 (audited receipt of this
    // month, three lines), JH2 (unaudited, number "JH%X3"), JH3 (audited, last month, number
    // "JH_X3"), JT1 (return of 3 of JH1's first line), XD1 (audited sales order), XS1 (audited
    // sale, cost 60 for 100), XS2 (audited free line costing 7), XS3 (unaudited sale), XT1
    // (return of 5 of XS1).
    QHash<QString, qint64> id;
    QHash<QString, QString> number;

    QStringList numbers(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << number.value(n);
        return out;
    }
};

inline Document reportDoc(int djlb, qint64 dwid, qint64 ckid, const QDate &day, const QList<DocLine> &lines)
{
    Document d = makeDoc(djlb, dwid, lines);
    d.header.DJRQ = day;
    d.header.CKID = ckid;
    return d;
}

inline bool addReportDoc(ReportBook &b, const QString &name, Document d, bool audited, const QString &number = {})
{
    if (!number.isEmpty()) {
        d.header.DJBH = number;
        d.header.ZDBH = number + u"Z"_s;
    }
    const qint64 id = saveNew(d, audited);
    if (id <= 0)
        return false;
    b.id.insert(name, id);
    b.number.insert(name, d.header.DJBH);
    return true;
}

// A return line of the first line of a stored document: `qty` of it, cost in proportion.
inline DocLine returnLineOf(qint64 source, int djlb, double qty)
{
    const Document src = DocumentStore::load(source).value();
    DocLine l = src.lines.first();
    DocLine r = goodsLine(djlb, l.HPID, l.CKID, qty, l.DJ, l.DWID, l.SHL);
    r.YDID = l.ID;
    r.CBJE = Round4(l.CBJE * qty / l.sl());
    return r;
}

inline ReportBook makeReportBook()
{
    ReportBook b;
    b.ge = addUnit(u"个"_s);
    b.xiang = addUnit(u"箱"_s);
    b.goodsA = addGoods(u"电钻"_s, b.ge, b.xiang, 12);
    ExecSQLText(u"UPDATE DDW SET TM='6900012' WHERE HPID=? AND XM=1"_s, {b.goodsA});
    b.goodsB = addGoods(u"螺丝"_s, b.ge);
    b.main = addWarehouse(u"总仓"_s);
    b.branch = addWarehouse(u"分仓"_s);
    b.s1 = addPartner(u"华东五金"_s, 2);
    b.s2 = addPartner(u"华北建材"_s, 2);
    b.c1 = addPartner(u"江南商贸"_s, 1);
    b.c2 = addPartner(u"岭南百货"_s, 1);
    b.clerk = addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('001','王平') RETURNING ID"_s, {});
    b.dept = addRow(u"INSERT INTO BM (BMBH,BMMC) VALUES ('01','采购部') RETURNING ID"_s, {});

    const QDate today = QDate::currentDate(), lastMonth = today.addMonths(-1);
    bool ok = true;
    ok = ok && addReportDoc(b, u"JD1"_s, reportDoc(1, b.s1, b.main, today, {goodsLine(1, b.goodsA, b.main, 10, 5, b.ge)}), true);
    ok = ok && addReportDoc(b, u"JD2"_s, reportDoc(1, b.s2, b.main, today, {goodsLine(1, b.goodsB, b.main, 4, 2, b.ge)}), false);
    Document jh1 = reportDoc(2, b.s1, b.main, today,
                             {goodsLine(2, b.goodsA, b.main, 20, 10, b.ge, 13), goodsLine(2, b.goodsA, b.main, 2, 120, b.xiang),
                              goodsLine(2, b.goodsB, b.main, 5, 2, b.ge)});
    jh1.header.JBRID = b.clerk;
    jh1.header.BMID = b.dept;
    jh1.lines[0].FSL = 2;
    ok = ok && addReportDoc(b, u"JH1"_s, jh1, true);
    ok = ok && addReportDoc(b, u"JH2"_s, reportDoc(2, b.s2, b.branch, today, {goodsLine(2, b.goodsA, b.branch, 3, 10, b.ge)}),
                            false, u"JH%X3"_s);
    ok = ok && addReportDoc(b, u"JH3"_s, reportDoc(2, b.s1, b.main, lastMonth, {goodsLine(2, b.goodsA, b.main, 1, 10, b.ge)}),
                            true, u"JH_X3"_s);
    if (ok) {
        Document jt1 = reportDoc(3, b.s1, b.main, today, {returnLineOf(b.id.value(u"JH1"_s), 3, 3)});
        jt1.lines[0].FSL = 1;
        ok = addReportDoc(b, u"JT1"_s, jt1, true);
    }
    ok = ok && addReportDoc(b, u"XD1"_s, reportDoc(4, b.c1, b.main, today, {goodsLine(4, b.goodsA, b.main, 6, 12, b.ge)}), true);
    DocLine sale = goodsLine(5, b.goodsA, b.main, 10, 10, b.ge);
    sale.CBJE = 60;
    ok = ok && addReportDoc(b, u"XS1"_s, reportDoc(5, b.c1, b.main, today, {sale}), true);
    DocLine freeLine = goodsLine(5, b.goodsB, b.main, 1, 0, b.ge);
    freeLine.CBJE = 7;
    ok = ok && addReportDoc(b, u"XS2"_s, reportDoc(5, b.c2, b.main, today, {freeLine}), true);
    ok = ok && addReportDoc(b, u"XS3"_s, reportDoc(5, b.c2, b.main, today, {goodsLine(5, b.goodsB, b.main, 1, 3, b.ge)}), false);
    // The store costs sales and returns from stock when it audits them; the reports show what a
    // line carries, so the book gives its lines round costs of their own.
    const auto setCost = [&b](const QString &name, double cost) {
        return ExecSQLText(u"UPDATE DJL SET CBJE=? WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {cost, b.id.value(name)});
    };
    ok = ok && setCost(u"XS1"_s, 60) && setCost(u"XS2"_s, 7);
    if (ok)
        ok = addReportDoc(b, u"XT1"_s, reportDoc(6, b.c1, b.main, today, {returnLineOf(b.id.value(u"XS1"_s), 6, 5)}), true)
             && setCost(u"XT1"_s, 30);
    if (!ok)
        b.id.clear();
    return b;
}

// A sale with 13 % VAT on `day`, from the branch warehouse, of two lines: 10 螺丝 at 10 (100 before
// tax, 113 with it) that cost exactly 100, and 2 电钻 at 50 (100, 113) that cost 60. Taken out of
// the book again when it goes out of scope, so the book stays as described above.
struct TaxedSaleAtCost {
    qint64 id = 0;

    bool make(const ReportBook &b, const QDate &day)
    {
        Document d = reportDoc(DJLB::Sale, b.c1, b.branch, day,
                               {goodsLine(DJLB::Sale, b.goodsB, b.branch, 10, 10, b.ge, 13),
                                goodsLine(DJLB::Sale, b.goodsA, b.branch, 2, 50, b.ge, 13)});
        id = saveNew(d);
        // The store costs the lines from stock; the costs here are those of the description.
        return id > 0 && ExecSQLText(u"UPDATE DJL SET CBJE=100 WHERE ID=?"_s, {d.lines.at(0).ID})
               && ExecSQLText(u"UPDATE DJL SET CBJE=60 WHERE ID=?"_s, {d.lines.at(1).ID});
    }

    ~TaxedSaleAtCost()
    {
        if (id > 0 && DocumentStore::unaudit(id).ok())
            DocumentStore::remove(id);
    }
};

// The suite's database, made once, with the book written into it as operator 1.
inline bool openReportBook(TestDatabase &db, ReportBook &book)
{
    if (!db.create())
        return false;
    CurCZYID = 1;
    book = makeReportBook();
    return !book.id.isEmpty();
}

// What a report grid shows: a field of every row, and the footer under a column.
inline QStringList gridValues(ui::ReportWindow *w, const QString &field)
{
    QStringList out;
    const ui::GridModel *m = w->cxGrid1DBTableView1->model();
    const int c = m->columnOfField(field);
    for (int r = 0; r < m->rows(); ++r)
        out << (c >= 0 ? m->data(m->index(r, c), Qt::DisplayRole).toString() : m->value(r, field).toString());
    return out;
}

inline QString footer(ui::ReportWindow *w, const QString &field)
{
    const ui::GridModel *m = w->cxGrid1DBTableView1->model();
    return m->footerText(m->columnOfField(field));
}

// The fields' columns shown, as the operator ticks them in the layout, and the report queried
// again: a column the layout hides is not read until then.
inline void showColumns(ui::ReportWindow *w, const QStringList &fields)
{
    for (const QString &f : fields)
        w->cxGrid1DBTableView1->setColumnVisible(w->cxGrid1DBTableView1->columnIndex(f), true);
    QVERIFY(w->btnCXClick());
}

// A double-click on a cell of the row in the column of the field.
inline void clickCell(ui::ReportWindow *w, int row, const QString &field)
{
    ui::GridModel *m = w->cxGrid1DBTableView1->model();
    emit w->cxGrid1DBTableView1->rowDoubleClicked(row, m->columnOfField(field));
}

// Document windows as the reports open them, stood in for by empty widgets that remember what
// they were opened on.
struct OpenedDocument {
    QString cls, number;
    QPointer<QWidget> window;
};

inline QList<OpenedDocument> &openedDocuments()
{
    static QList<OpenedDocument> opened;
    return opened;
}

inline void registerDocumentStandIn(const QString &cls)
{
    ui::RegisterDocumentWindow(cls, [cls](QWidget *owner, const QString &number) {
        auto *w = new QWidget(owner);
        openedDocuments() << OpenedDocument{cls, number, w};
        return w;
    });
}

// Closes the stand-ins and forgets them.
inline void clearOpenedDocuments()
{
    for (const OpenedDocument &o : openedDocuments())
        delete o.window.data();
    openedDocuments().clear();
}

}  // namespace kalmor::test
