// The purchase receipt window driven as the operator drives it: header boxes and grid cells typed
// into, buttons clicked, questions answered; then the stored rows, stock and payable checked.
#include "CharacterKinds.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include "core/db/Database.h"
#include "core/books/DocumentStore.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/db/Sql.h"
#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJHD.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocStates.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"
#include "ui/uFZSL.h"
#include "ui/uXZDJ.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <tuple>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

qint64 addRow(const QString &sql, const Params &p) { return InsertReturningId(sql, p); }

double num(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toDouble(); }

// A goods picker as the picker routines expect one: a search button, a grid of rows, and its
// answer in properties.
class GoodsPickerStandIn : public QDialog {
public:
    explicit GoodsPickerStandIn(QWidget *owner) : QDialog(owner)
    {
        (new QPushButton(this))->setObjectName(u"btnCX"_s);
        (new QPushButton(this))->setObjectName(u"btnAdd"_s);
        new DataGrid(u"cxGrid1DBTableView1"_s, this);
    }
};
QString g_pickedGoods;  // "|"-joined IDs the stand-in answers with

int answerPickers(QDialog *d)
{
    if (auto *f = qobject_cast<TfrmFZSL *>(d)) {
        f->d_SL = 3;
        f->b_Ret = true;
        return QDialog::Accepted;
    }
    d->setProperty("b_Ret", true);
    d->setProperty("s_HPID", g_pickedGoods);
    d->setProperty("i_HPID", g_pickedGoods.section(u'|', 0, 0).toLongLong());
    return QDialog::Accepted;
}

}  // namespace

class TestJHD : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    qint64 ge = 0, xiang = 0, supplier = 0, goodsA = 0, goodsB = 0, clerk = 0;

    TfrmJHD *openWindow(const QString &number = QString())
    {
        auto *w = new TfrmJHD(nullptr, number);
        w->show();
        return w;
    }

    // 新增 with the supplier and the warehouse chosen and a first line appended.
    DataGrid *startReceipt(TfrmJHD *w)
    {
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        w->lines->grid()->appendRow();
        return w->lines->grid();
    }

    // A new receipt: 2 箱 of A at 120 a box and 5 个 of B at 10, tax 13 %, 100 paid in cash.
    void enterReceipt(TfrmJHD *w)
    {
        DataGrid *g = startReceipt(w);
        QCOMPARE(w->state(), DocState::Insert);
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        typeCell(g, 0, u"DWID"_s, u"箱"_s);
        typeCell(g, 0, u"SL"_s, u"2"_s);
        typeCell(g, 0, u"DJ"_s, u"120"_s);
        g->appendRow();
        typeCell(g, 1, u"cxGrid1DBTableView1HPMC"_s, u"螺丝"_s);
        typeCell(g, 1, u"SL"_s, u"5"_s);
        typeCell(g, 1, u"DJ"_s, u"10"_s);
        DataGrid *m = w->moneyRows->grid();
        m->appendRow();
        typeCell(m, 0, u"cxGrid2DBTableView1KMMC"_s, u"现金"_s);
        typeCell(m, 0, u"JE"_s, u"100"_s);
    }

    qint64 nonAuditor()
    {
        const qint64 op = addRow(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('002','录入员','') RETURNING ID"_s, {});
        const qint64 qx = SqlScalar(u"SELECT ID FROM QX WHERE TAG=1102"_s).toLongLong();
        const bool ok = op > 0 && qx > 0
                        && ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,1,1,1,1,1,0)"_s, {op, qx});
        return ok ? op : -1;
    }

    // A return line of goods A taken from the receipt line, and its returned quantity.
    void markReturned(qint64 lineId, double qty)
    {
        QVERIFY(ExecSQLText(u"UPDATE DJL SET THSL=? WHERE ID=?"_s, {qty, lineId}));
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH,DJLB,HPID,YDID,SL) VALUES ('JT_X',3,?,?,?)"_s, {goodsA, lineId, qty}));
    }

    int rowCount(const QString &table) { return SqlScalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }

    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        ge = addRow(u"INSERT INTO DW (DWBH,DWMC) VALUES ('01','个') RETURNING ID"_s, {});
        xiang = addRow(u"INSERT INTO DW (DWBH,DWMC) VALUES ('02','箱') RETURNING ID"_s, {});
        supplier = addRow(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00001','华东五金',2,2) RETURNING ID"_s, {});
        goodsA = addRow(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('A001','电钻',1) RETURNING ID"_s, {});
        goodsB = addRow(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('B001','螺丝',1) RETURNING ID"_s, {});
        QVERIFY(ge > 0 && xiang > 0 && supplier > 0 && goodsA > 0 && goodsB > 0);
        for (auto [hp, xm, dw, gx, tm] : {std::tuple{goodsA, 0, ge, 1.0, u"6900001"_s}, {goodsA, 1, xiang, 12.0, u"6900012"_s},
                                          {goodsB, 0, ge, 1.0, QString()}})
            QVERIFY(ExecSQLText(u"INSERT INTO DDW (HPID,XM,DWID,DWGX,TM,YSSJ1,LSJ) VALUES (?,?,?,?,?,?,?)"_s,
                                {hp, xm, dw, gx, tm.isEmpty() ? QVariant() : QVariant(tm), 99.5, 0}));
    }

    void cleanup()
    {
        SetFailureInjector(nullptr);
        SetModalRunner(nullptr);
        db.drop();
    }

    void auditorSaveUnauditDelete()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QCOMPARE(w->lines->model()->value(0, u"JSHJ"_s).toDouble(), 271.2);
        QCOMPARE(w->lines->model()->value(1, u"DWID"_s).toLongLong(), ge);  // the goods' base unit
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->state(), DocState::Browse);
        QVERIFY(w->lblSH->isVisible());
        QCOMPARE(w->btnSH->text(), u"反审"_s);
        QCOMPARE(w->addedDocuments().size(), 1);

        // Stock in base units at the cost before tax; the payable net of what was paid.
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=? AND CKID=1"_s, {goodsA}), 24.0);
        QCOMPARE(num(u"SELECT JE FROM KC WHERE HPID=? AND CKID=1"_s, {goodsA}), 240.0);
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=? AND CKID=1"_s, {goodsB}), 5.0);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 227.7);
        QCOMPARE(w->lblYSYF->text(), u"227.7"_s);
        QCOMPARE(num(u"SELECT CBJE FROM DJL WHERE HPID=? AND ZDBH IS NOT NULL"_s, {goodsA}), 240.0);
        // Paid at once, nothing settled by lines: the unallocated amount of a payable is -paid.
        QCOMPARE(num(u"SELECT YYJE FROM DJ WHERE DJLB=2"_s), -100.0);
        QCOMPARE(num(u"SELECT JE FROM DJ WHERE DJLB=1501"_s), 100.0);

        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审
        QVERIFY(!w->document().header.SH);
        QCOMPARE(num(u"SELECT COALESCE(SUM(SL),0) FROM KC"_s), 0.0);
        QCOMPARE(num(u"SELECT COALESCE(SUM(JE),0) FROM KC"_s), 0.0);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 0.0);

        rec.answers = {MsgResult::Ok};
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(rec.records.last().text, u"确实删除该数据？"_s);
        QCOMPARE(rec.records.last().caption, u"删除"_s);
        QCOMPARE(w->state(), DocState::Empty);
        QCOMPARE(rowCount(u"DJ"_s), 0);
        QCOMPARE(rowCount(u"DJL"_s), 0);
        w->close();
    }

    void auditorModifiesAuditedReceipt()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        typeCell(w->lines->grid(), 1, u"SL"_s, u"8"_s);
        QVERIFY(w->btnSaveClick());
        // The old effects reversed, the new applied: stock and payable move by the difference.
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsB}), 8.0);
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsA}), 24.0);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 261.6);
        QCOMPARE(rowCount(u"DJ"_s), 2);  // the header and its money row, no copies
        QCOMPARE(w->addedDocuments().size(), 1);
        // 取消 after a change brings the stored lines back.
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        typeCell(w->lines->grid(), 1, u"SL"_s, u"9"_s);
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Browse);
        QCOMPARE(w->lines->model()->value(1, u"SL"_s).toDouble(), 8.0);
        w->close();
    }

    void nonAuditorSavePostsNothing()
    {
        MessageRecorder rec;
        CurCZYID = int(nonAuditor());
        QVERIFY(CurCZYID > 0);
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        QVERIFY(!w->document().header.SH);
        QVERIFY(!w->btnSH->isEnabled());
        QCOMPARE(rowCount(u"KC"_s), 0);
        QCOMPARE(num(u"SELECT COALESCE(SUM(YSYF),0) FROM WLDWZ"_s), 0.0);
        QCOMPARE(rowCount(u"DJL"_s), 2);
        // An auditor audits it later: posted once.
        CurCZYID = 1;
        auto *again = openWindow(w->document().header.DJBH);
        QTest::mouseClick(again->btnSH, Qt::LeftButton);
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsA}), 24.0);
        QCOMPARE(num(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {supplier}), 227.7);
        again->close();
        w->close();
    }

    void failedSaveLeavesNothing()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        SetFailureInjector([](const QString &sql) { return sql.contains(u"INSERT INTO KC"_s) || sql.contains(u"UPDATE KC"_s); });
        QVERIFY(!w->btnSaveClick());
        SetFailureInjector(nullptr);
        QCOMPARE(rowCount(u"DJ"_s), 0);
        QCOMPARE(rowCount(u"DJL"_s), 0);
        QCOMPARE(rowCount(u"KC"_s), 0);
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(w->lines->model()->rows(), 2);
        QCOMPARE(w->lines->model()->value(0, u"SL"_s).toDouble(), 2.0);
        QVERIFY(rec.texts().contains(u"录入的资料有重复或无效,请检查!"_s));
        // The same lines save once the database takes them.
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsA}), 24.0);
        w->close();
    }

    // A database that cannot be written (its disk full, a write failing, a database that only
    // reads) is not the input's fault: the save says so, once, writes nothing and keeps the
    // lines; once the database takes writes again the same lines save. (A SQLite file on a full
    // disk: tst_fulldisk.)
    void fullDiskIsNotBlamedOnTheInput_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("stop");
        QTest::addColumn<QStringList>("lift");
        const QString trigger = u"CREATE FUNCTION kalmor_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "'BEGIN RAISE EXCEPTION ''refused by the test'' USING ERRCODE = ''%1''; END'"_s;
        const QStringList dropTrigger{u"DROP TRIGGER t_refuse ON DJL"_s, u"DROP FUNCTION kalmor_refuse()"_s};
        const QString onLines = u"CREATE TRIGGER t_refuse BEFORE INSERT ON DJL FOR EACH ROW EXECUTE FUNCTION kalmor_refuse()"_s;
        QTest::newRow("SQLite: the database only reads") << u"sqlite"_s << QStringList{u"PRAGMA query_only = 1"_s}
                                                         << QStringList{u"PRAGMA query_only = 0"_s};
        QTest::newRow("PostgreSQL: the server's disk full") << u"pg"_s << QStringList{trigger.arg(u"disk_full"_s), onLines}
                                                             << dropTrigger;
        QTest::newRow("PostgreSQL: a write failing") << u"pg"_s << QStringList{trigger.arg(u"io_error"_s), onLines}
                                                      << dropTrigger;
        QTest::newRow("PostgreSQL: a session that only reads")
            << u"pg"_s << QStringList{u"SET default_transaction_read_only = on"_s}
            << QStringList{u"SET default_transaction_read_only = off"_s};
    }
    void fullDiskIsNotBlamedOnTheInput()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, stop);
        QFETCH(QStringList, lift);
        if ((engine == u"pg"_s) != (CurrentEngine() == Engine::Postgres))
            QSKIP("a case of the other engine");
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        for (const QString &sql : stop)
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
        rec.clear();
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{kStorageFailed});
        for (const QString &sql : lift)
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
        QCOMPARE(rowCount(u"DJ"_s), 0);
        QCOMPARE(rowCount(u"DJL"_s), 0);
        QCOMPARE(rowCount(u"KC"_s), 0);
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(w->lines->model()->rows(), 2);
        // A refusal of the input after it is the input's again.
        rec.clear();
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsA}), 24.0);
        w->close();
    }

    void saveRefusals_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << false << true << u"供应商不能为空值"_s;
        QTest::newRow("no quantity") << true << false << u"第1行：数量不能为空值!"_s;
    }
    void saveRefusals()
    {
        QFETCH(bool, partner);
        QFETCH(bool, quantity);
        QFETCH(QString, message);
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        if (partner)
            typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        w->lines->grid()->appendRow();
        typeCell(w->lines->grid(), 0, u"cxGrid1DBTableView1HPBH"_s, u"B001"_s);
        if (quantity)
            typeCell(w->lines->grid(), 0, u"SL"_s, u"1"_s);
        QVERIFY(!w->btnSaveClick());
        QVERIFY2(rec.texts().join(u'|').contains(message), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(rowCount(u"DJ"_s), 0);
        w->close();
    }

    void typedChecksAndPrices()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        DataGrid *g = startReceipt(w);
        // The barcode of A's box, typed into the goods cell, gives the goods and the unit.
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"6900012"_s);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), goodsA);
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), xiang);
        QCOMPARE(g->model()->value(0, u"TM"_s).toString(), u"6900012"_s);
        QCOMPARE(g->model()->value(0, u"SHL"_s).toDouble(), 13.0);
        // An amount over an empty quantity: the price has nothing to divide by and stays empty,
        // and the next edit is handled as usual.
        typeCell(g, 0, u"JE"_s, u"30"_s);
        QVERIFY(g->model()->value(0, u"DJ"_s).isNull());
        QVERIFY(w->lines->entry().handlersAttached());
        typeCell(g, 0, u"JE"_s, QString());
        typeCell(g, 0, u"SL"_s, u"0"_s);
        QCOMPARE(rec.last(), u"货品数量为0,不能继续。"_s);
        QVERIFY(g->model()->value(0, u"SL"_s).isNull());
        typeCell(g, 0, u"ZK"_s, u"11"_s);
        QCOMPARE(rec.last(), u"范围:0<折扣<=10,不能继续。"_s);
        typeCell(g, 0, u"SHL"_s, QString());  // emptied: the setting, not 1
        QCOMPARE(g->model()->value(0, u"SHL"_s).toDouble(), 13.0);
        typeCell(g, 0, u"SL"_s, u"3"_s);
        // Price picker: the preset price of the box.
        SetModalRunner([](QDialog *d) {
            auto *p = qobject_cast<TfrmXZDJ *>(d);
            p->cxGrid1DBTableView1->setCurrentRow(0);
            p->btnOKClick();
            return int(p->result());
        });
        w->lines->pickForCell(0, u"DJ"_s);
        QCOMPARE(g->model()->value(0, u"DJ"_s).toDouble(), 99.5);
        QCOMPARE(g->model()->value(0, u"JE"_s).toDouble(), 298.5);
        QCOMPARE(g->model()->value(0, u"FZSL"_s).toString(), u"3箱"_s);
        typeCell(g, 0, u"ZK"_s, u"0.9"_s);
        QVERIFY(w->btnSaveClick());
        // Stock takes the amount after the discount, before tax.
        QCOMPARE(num(u"SELECT JE FROM KC WHERE HPID=?"_s, {goodsA}), 268.65);
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsA}), 36.0);
        // Without a supplier no last price is looked up; the next receipt of the same supplier
        // takes it when the unit is set.
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        g->appendRow();
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        typeCell(g, 0, u"DWID"_s, u"箱"_s);
        QVERIFY(g->model()->value(0, u"DJ"_s).isNull());
        w->lines->removeLine(0);
        typeBox(w->cbbDWID, u"华东五金"_s);
        g->appendRow();
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        QVERIFY(g->model()->value(0, u"DJ"_s).isNull());  // in 个 nothing was bought yet
        typeCell(g, 0, u"DWID"_s, u"箱"_s);
        QCOMPARE(g->model()->value(0, u"DJ"_s).toDouble(), 99.5);
        w->close();
    }

    void pickedLinesTakeTheLineRules()
    {
        MessageRecorder rec;
        RegisterWindow(u"TfrmHPXZ"_s, [](QWidget *owner) { return new GoodsPickerStandIn(owner); });
        SetModalRunner(answerPickers);
        g_pickedGoods = u"%1|%2"_s.arg(goodsA).arg(goodsB);
        TfrmJHD *w = openWindow();
        DataGrid *g = startReceipt(w);
        // On the fresh line the picker takes several goods: one line each, with the new-line
        // defaults and the goods' base unit.
        w->lines->pickForCell(0, u"HPID"_s);
        QCOMPARE(g->model()->rows(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(g->model()->value(r, u"DWID"_s).toLongLong(), ge);
            QCOMPARE(g->model()->value(r, u"SHL"_s).toDouble(), 13.0);
            QCOMPARE(g->model()->value(r, u"CKID"_s).toLongLong(), 1);
            QCOMPARE(g->model()->value(r, u"GUID"_s).toString().size(), 38);
        }
        QCOMPARE(g->model()->value(1, u"HPID"_s).toLongLong(), goodsB);
        // The multi-unit dialog's quantity is typed into the line: its arithmetic runs.
        typeCell(g, 0, u"DWID"_s, u"箱"_s);
        typeCell(g, 0, u"DJ"_s, u"100"_s);
        w->lines->pickForCell(0, u"SL"_s);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 3.0);
        QCOMPARE(g->model()->value(0, u"JE"_s).toDouble(), 300.0);
        QCOMPARE(g->model()->value(0, u"JSHJ"_s).toDouble(), 339.0);
        QCOMPARE(g->model()->value(0, u"FZSL"_s).toString(), u"3箱"_s);
        // Another supplier: the line taken from an order goes, the typed one stays.
        addRow(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00002','华南建材',2,2) RETURNING ID"_s, {});
        w->FormActivate();
        g->model()->setValue(1, u"YDID"_s, 99);
        typeBox(w->cbbDWID, u"华南建材"_s);
        QCOMPARE(g->model()->rows(), 1);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), goodsA);
        w->close();
    }

    // A new receipt shows an empty append row: typing into it starts a line with the new-line
    // defaults; an editor left empty or a refused value starts none.
    void appendRowStartsALine()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        DataGrid *g = w->lines->grid();
        QCOMPARE(g->model()->rows(), 0);
        QCOMPARE(g->model()->rowCount(), 1);
        QVERIFY(g->model()->isAppendRow(0));
        QCOMPARE(g->indicator()->rowText(0), u"*"_s);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/jhd-new.png"_s);
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"A001"_s);
        QCOMPARE(g->model()->rows(), 1);
        QCOMPARE(g->model()->rowCount(), 2);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), goodsA);
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), ge);
        QCOMPARE(g->model()->value(0, u"SHL"_s).toDouble(), 13.0);
        QCOMPARE(g->model()->value(0, u"CKID"_s).toLongLong(), 1);
        QCOMPARE(g->model()->value(0, u"GUID"_s).toString().size(), 38);
        QCOMPARE(g->indicator()->rowText(0), u"1"_s);
        typeCell(g, 1, u"BZ"_s, QString());
        QCOMPARE(g->model()->rows(), 1);
        typeCell(g, 1, u"SL"_s, u"0"_s);
        QCOMPARE(rec.last(), u"货品数量为0,不能继续。"_s);
        QCOMPARE(g->model()->rows(), 1);
        typeCell(g, 1, u"SL"_s, u"2"_s);
        QCOMPARE(g->model()->rows(), 2);
        QCOMPARE(g->model()->value(1, u"SL"_s).toDouble(), 2.0);
        QCOMPARE(g->model()->value(1, u"ZK"_s).toDouble(), 1.0);
        typeCell(g, 0, u"SL"_s, u"1"_s);
        typeCell(g, 1, u"cxGrid1DBTableView1HPBH"_s, u"B001"_s);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/jhd-lines.png"_s);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH IS NOT NULL"_s), 2.0);
        // Browsing shows the stored lines only.
        QCOMPARE(g->model()->rowCount(), 2);
        QVERIFY(!g->model()->isAppendRow(1));
        w->close();
    }

    // Enter on a row of the goods drop-down takes the goods onto the line at once (name, unit,
    // the supplier's last price) and moves on to the next cell.
    void enterTakesTheChosenGoods()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);  // B bought at 10 a piece
        QVERIFY(w->btnSaveClick());
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        typeBox(w->cbbDWID, u"华东五金"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        DataGrid *g = w->lines->grid();
        GridView *v = g->view();
        const int nameColumn = g->columnIndex(u"cxGrid1DBTableView1HPMC"_s);
        const QModelIndex idx = g->model()->index(0, nameColumn);
        v->setCurrentIndex(idx);
        v->edit(idx);
        auto *box = qobject_cast<LookupEdit *>(v->activeEditor());
        QVERIFY(box);
        typeText(box, u"螺"_s);
        QVERIFY(box->isPopupVisible());
        QTest::keyClick(box->popupView()->window(), Qt::Key_Return);
        QCOMPARE(g->model()->rows(), 1);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), goodsB);
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), ge);
        QCOMPARE(g->model()->value(0, u"DJ"_s).toDouble(), 10.0);
        QCOMPARE(v->currentIndex().row(), 0);
        QVERIFY(v->currentIndex().column() != nameColumn);
        QVERIFY(v->isEditing());
        QCOMPARE(rec.texts(), QStringList());
        w->close();
    }

    // A value refused while it is committed stops the save: the stored rows, the line and the
    // cell's editor stay as the operator left them.
    void refusedValueStopsTheSave()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        DataGrid *g = w->lines->grid();
        GridView *v = g->view();
        // Leaving a cell sends focus events only once the window is active and the grid has the
        // focus.
        w->activateWindow();  // the drop-downs of the boxes typed into took it
        v->setFocus();
        QVERIFY(QTest::qWaitFor([v] { return v->hasFocus(); }));
        const QModelIndex idx = g->model()->index(1, g->columnIndex(u"SL"_s));
        v->setCurrentIndex(idx);
        v->edit(idx);
        auto *ed = qobject_cast<QLineEdit *>(v->activeEditor());
        QVERIFY(ed);
        QVERIFY(QTest::qWaitFor([ed] { return ed->hasFocus(); }));
        ed->clear();
        typeText(ed, u"0"_s);
        const QString zero = u"货品数量为0,不能继续。"_s;
        // Leaving the cell for another control says so at once; the editor keeps the value.
        w->dbdtBZ->setFocus();
        QTRY_COMPARE(rec.texts().count(zero), 1);
        QVERIFY(v->isEditing());
        QCOMPARE(v->activeEditor(), ed);
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts().count(zero), 2);
        QCOMPARE(rowCount(u"DJ"_s), 0);
        QCOMPARE(w->state(), DocState::Insert);
        QCOMPARE(g->model()->value(1, u"SL"_s).toDouble(), 5.0);
        QVERIFY(v->isEditing());
        QCOMPARE(v->activeEditor(), ed);
        QCOMPARE(ed->text(), u"0"_s);
        // Corrected in place, the save takes the corrected value.
        ed->clear();
        typeText(ed, u"6"_s);
        QVERIFY(w->btnSaveClick());
        QCOMPARE(num(u"SELECT SL FROM KC WHERE HPID=?"_s, {goodsB}), 6.0);
        QCOMPARE(rec.texts().count(zero), 2);
        w->close();
    }

    // The remark boxes take as many characters as their column holds, counted as the store counts
    // them (an emoji, a character of CJK Extension B: two UTF-16 units, one character), the
    // header's and the cells of the lines and money rows alike: typed beyond it they take no
    // more, a paste that would pass it is refused whole, never cut, and the save stores what they
    // hold. A text the store refuses all the same (a pasted NUL, a text set longer than the
    // column) is said with the field, whose box gets the focus, and nothing is written. Opened
    // again and changed elsewhere, the document keeps its remarks whole.
    void remarksHoldTheColumnsLength_data()
    {
        AddCharacterKindRows(u"头"_s);
    }
    void remarksHoldTheColumnsLength()
    {
        QFETCH(QString, ch);
        const QString full = ch.repeated(255);
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        w->dbdtBZ->setFocus();
        typeText(w->dbdtBZ, ch.repeated(260));
        QCOMPARE(w->dbdtBZ->text(), full);
        w->dbdtBZ->selectAll();
        w->dbdtBZ->insert(ch.repeated(256));  // pasted over the whole text
        QCOMPARE(w->dbdtBZ->text(), full);
        typeCell(w->lines->grid(), 0, u"BZ"_s, ch.repeated(260));
        typeCell(w->moneyRows->grid(), 0, u"BZ"_s, ch.repeated(260));
        QCOMPARE(w->lines->model()->value(0, u"BZ"_s).toString(), full);
        QCOMPARE(w->moneyRows->grid()->model()->value(0, u"BZ"_s).toString(), full);

        w->dbdtBZ->setText(u"甲"_s + QChar(0) + u"乙"_s);
        w->lines->grid()->view()->setFocus();
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{u"备注['甲␀乙']含有控制字符"_s});
        QCOMPARE(w->focusWidget(), w->dbdtBZ);
        QCOMPARE(rowCount(u"DJ"_s), 0);

        rec.clear();
        w->dbdtBZ->setText(ch.repeated(256));
        QCOMPARE(w->dbdtBZ->text(), ch.repeated(256));  // set, not typed: never cut
        w->lines->grid()->view()->setFocus();
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{u"备注['%1…']超过255个字符"_s.arg(ch.repeated(30))});
        QCOMPARE(w->focusWidget(), w->dbdtBZ);
        QCOMPARE(rowCount(u"DJ"_s), 0);

        w->dbdtBZ->setText(full);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        const auto stored = [&] {
            return QStringList{SqlScalar(u"SELECT BZ FROM DJ WHERE DJLB=2"_s).toString(),
                               SqlScalar(u"SELECT BZ FROM DJL WHERE HPID=?"_s, {goodsA}).toString(),
                               SqlScalar(u"SELECT BZ FROM DJ WHERE DJLB=1501"_s).toString()};
        };
        QCOMPARE(stored(), QStringList(3, full));

        auto *again = openWindow(w->document().header.DJBH);
        w->close();
        QTest::mouseClick(again->btnEdit, Qt::LeftButton);
        QCOMPARE(again->dbdtBZ->text(), full);
        // The line's remark opened in its cell and left as it was; one more character refused.
        DataGrid *g = again->lines->grid();
        const QModelIndex note = g->model()->index(0, g->columnIndex(u"BZ"_s));
        g->view()->setCurrentIndex(note);
        g->view()->edit(note);
        auto *cell = qobject_cast<QLineEdit *>(g->view()->activeEditor());
        QVERIFY(cell);
        QCOMPARE(cell->text(), full);
        cell->end(false);
        typeText(cell, ch);
        QCOMPARE(cell->text(), full);
        QTest::keyClick(cell, Qt::Key_Return);
        if (g->view()->isEditing())
            QTest::keyClick(g->view()->activeEditor(), Qt::Key_Escape);
        typeCell(g, 1, u"SL"_s, u"6"_s);
        QVERIFY2(again->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(num(u"SELECT SL FROM DJL WHERE HPID=?"_s, {goodsB}), 6.0);
        QCOMPARE(stored(), QStringList(3, full));
        again->close();
    }

    // A discount the arithmetic left empty is stored empty and counts as 0 after a reload too.
    void emptyDiscountSurvivesReload()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        DataGrid *g = startReceipt(w);
        typeCell(g, 0, u"cxGrid1DBTableView1HPBH"_s, u"B001"_s);
        typeCell(g, 0, u"ZHJE"_s, u"5"_s);  // no amount yet: no factor
        QVERIFY(g->model()->value(0, u"ZK"_s).isNull());
        typeCell(g, 0, u"SL"_s, u"2"_s);
        typeCell(g, 0, u"DJ"_s, u"10"_s);
        QCOMPARE(g->model()->value(0, u"JE"_s).toDouble(), 20.0);
        QCOMPARE(g->model()->value(0, u"ZHJE"_s).toDouble(), 0.0);
        QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
        QVERIFY(SqlScalar(u"SELECT ZK FROM DJL WHERE HPID=?"_s, {goodsB}).isNull());
        QVERIFY(g->model()->value(0, u"ZK"_s).isNull());
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        typeCell(g, 0, u"DJ"_s, u"12"_s);
        QCOMPARE(g->model()->value(0, u"JE"_s).toDouble(), 24.0);
        QCOMPARE(g->model()->value(0, u"ZHJE"_s).toDouble(), 0.0);
        QVERIFY(w->btnSaveClick());
        QVERIFY(SqlScalar(u"SELECT ZK FROM DJL WHERE HPID=?"_s, {goodsB}).isNull());
        w->close();
    }

    void registeredForTheNavigation()
    {
        RegisterPurchasingWindows();
        QCOMPARE(RegisteredKind(u"TfrmJHD"_s), WindowKind::Document);
        QWidget *w = CreateDocumentWindow(u"TfrmJHD"_s, nullptr, QString());
        QVERIFY(qobject_cast<TfrmJHD *>(w));
        QCOMPARE(frmJHD, w);
        delete w;
        QCOMPARE(frmJHD, nullptr);
    }

    void returnedLineIsGuarded()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        const qint64 lineId = w->document().lines.at(0).ID;
        markReturned(lineId, 2);  // a return took two boxes of the first line
        auto *again = openWindow(w->document().header.DJBH);
        QTest::mouseClick(again->btnEdit, Qt::LeftButton);
        QCOMPARE(again->state(), DocState::Edit);
        DataGrid *g = again->lines->grid();
        QVERIFY(!(g->model()->flags(g->model()->index(0, g->columnIndex(u"cxGrid1DBTableView1HPBH"_s))) & Qt::ItemIsEditable));
        QVERIFY(g->model()->flags(g->model()->index(1, g->columnIndex(u"cxGrid1DBTableView1HPBH"_s))) & Qt::ItemIsEditable);
        QVERIFY(!again->lines->removeLine(0));
        QCOMPARE(rec.last(), u"该行货品已经被退货单选用，不能删除。"_s);
        typeCell(g, 0, u"SL"_s, u"1"_s);
        QCOMPARE(rec.last(), u"该操作将造成货品['电钻']原单数量[1]小于退货数量[2],不能继续。"_s);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 2.0);
        QVERIFY(again->lines->removeLine(1));
        QCOMPARE(g->model()->rows(), 1);
        // The supplier box of a receipt a return was made from stays read-only.
        again->cbbDWID->setFocus();  // told once the window is active and the box has the focus
        QTRY_COMPARE(rec.last(), u"当前单据已被进货退货单据选中，不能修改客户。"_s);
        QVERIFY(again->cbbDWID->isReadOnly());
        // Un-auditing and deleting are refused.
        QTest::mouseClick(again->btnCancel, Qt::LeftButton);
        QTest::mouseClick(again->btnSH, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行反审。"_s);
        QTest::mouseClick(again->btnDelete, Qt::LeftButton);
        QCOMPARE(rec.last(), u"当前单据已被其他单据选中，不能进行删除。"_s);
        QVERIFY(again->document().header.SH);
        again->close();
        w->close();
    }

    void lockedPartnerBoxTellsOnce()
    {
        // The message box closing gives the focus back to the supplier box: that is no new
        // attempt to change the supplier and must not ask again (and again).
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        const qint64 lineId = w->document().lines.at(0).ID;
        markReturned(lineId, 1);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->state(), DocState::Edit);
        w->cbbDWID->setFocus();
        QTRY_COMPARE(rec.texts().count(u"当前单据已被进货退货单据选中，不能修改客户。"_s), 1);
        for (int i = 0; i < 2; ++i) {
            QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(w->cbbDWID, &back);
        }
        QCOMPARE(rec.texts().count(u"当前单据已被进货退货单据选中，不能修改客户。"_s), 1);
        QVERIFY(w->cbbDWID->isReadOnly());
        // After 取消 and 修改 again the operator is told again.
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QFocusEvent again(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(w->cbbDWID, &again);
        QCOMPARE(rec.texts().count(u"当前单据已被进货退货单据选中，不能修改客户。"_s), 2);
        w->close();
    }

    void supplierRetypedKeepsSourceLines()
    {
        // Typing in the supplier box passes through an empty box; only a different supplier
        // chosen in the end cuts the lines taken from an order.
        MessageRecorder rec;
        addRow(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00002','华南贸易',2,2) RETURNING ID"_s, {});
        const qint64 orderLine =
            addRow(u"INSERT INTO DJL (ZDBH,DJLB,HPID,SL) VALUES ('JD_X',1,?,2) RETURNING ID"_s, {goodsA});
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        ExecSQLText(u"UPDATE DJL SET YDID=? WHERE ID=?"_s, {orderLine, w->document().lines.at(0).ID});
        auto *again = openWindow(w->document().header.DJBH);
        QTest::mouseClick(again->btnEdit, Qt::LeftButton);
        QCOMPARE(again->state(), DocState::Edit);
        typeBox(again->cbbDWID, u"华东五金"_s);
        QCOMPARE(again->cbbDWID->value().toLongLong(), supplier);
        QCOMPARE(again->lines->model()->rows(), 2);
        typeBox(again->cbbDWID, u"华南贸易"_s);
        QCOMPARE(again->lines->model()->rows(), 1);
        QCOMPARE(again->lines->model()->value(0, u"HPID"_s).toLongLong(), goodsB);
        QCOMPARE(rec.texts(), QStringList());
        again->close();
        w->close();
    }

    void entryWindowShowsWhatWasAdded()
    {
        MessageRecorder rec;
        TfrmJHD *w = openWindow();
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        const QString first = w->document().header.DJBH;
        enterReceipt(w);
        QVERIFY(w->btnSaveClick());
        QVERIFY(w->document().header.DJBH != first);
        QTest::mouseClick(w->btnSH, Qt::LeftButton);  // 反审 before deleting
        rec.answers = {MsgResult::Ok};
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(w->document().header.DJBH, first);
        QCOMPARE(w->state(), DocState::Browse);
        w->close();
        // A number no receipt has: an empty window, only 新增, 配置 and 退出.
        TfrmJHD *none = openWindow(u"JH_209901010001"_s);
        QCOMPARE(none->state(), DocState::Empty);
        QVERIFY(none->btnAdd->isEnabled() && none->btnConfig->isEnabled() && none->btnExit->isEnabled());
        QVERIFY(!none->btnEdit->isEnabled() && !none->btnDelete->isEnabled() && !none->btnSH->isEnabled());
        none->close();
    }

    void buttonStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("rights");  // flags held
        QTest::addColumn<QString>("enabled"); // buttons on
        const int E = int(DocState::Empty), B = int(DocState::Browse), D = int(DocState::Edit), I = int(DocState::Insert);
        QTest::newRow("empty, all rights") << E << false << u"XZ XG SC DY SH"_s << u"add config exit"_s;
        QTest::newRow("empty, no add right") << E << false << u"XG"_s << u"config exit"_s;
        QTest::newRow("browse, all rights") << B << false << u"XZ XG SC DY SH"_s << u"add edit del audit config exit"_s;
        QTest::newRow("browse audited, all") << B << true << u"XZ XG SC DY SH"_s << u"add edit del audit config exit"_s;
        QTest::newRow("browse audited, no SH") << B << true << u"XZ XG SC DY"_s << u"add config exit"_s;
        QTest::newRow("browse unaudited, no SH") << B << false << u"XZ XG SC"_s << u"add edit del config exit"_s;
        QTest::newRow("browse, nothing") << B << false << QString() << u"config exit"_s;
        QTest::newRow("edit") << D << false << u"XZ XG SC DY SH"_s << u"save cancel editors"_s;
        QTest::newRow("insert") << I << false << u"XZ"_s << u"save cancel editors"_s;
    }
    void buttonStates()
    {
        QFETCH(int, state);
        QFETCH(bool, audited);
        QFETCH(QString, rights);
        QFETCH(QString, enabled);
        const QStringList held = rights.split(u' ', Qt::SkipEmptyParts);
        const DocButtons b = DocButtonStates(DocState(state), audited, [&](const QString &f) { return held.contains(f); }, {});
        QStringList on;
        const std::pair<bool, const char *> all[] = {{b.add, "add"}, {b.edit, "edit"}, {b.del, "del"}, {b.save, "save"},
            {b.cancel, "cancel"}, {b.audit, "audit"}, {b.source, "source"}, {b.followUp, "followUp"},
            {b.print, "print"}, {b.config, "config"}, {b.exit, "exit"}, {b.editors, "editors"}};
        for (const auto &[flag, name] : all)
            if (flag)
                on << QString::fromLatin1(name);
        QCOMPARE(on.join(u' '), enabled);
    }
};

QTEST_MAIN(TestJHD)
#include "tst_jhd.moc"
