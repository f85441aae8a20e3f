// Line units on a line grid: "多单位录入" (TfrmFZSL) and the barcode typed into a goods column.
#include "GoodsRows.h"
#include "TestDb.h"

#include "core/db/MessageHook.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LineUnits.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/uFZSL.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {
// Types a value into a cell of a grid as a user does: current cell, open its editor, type, Enter.
void typeInto(DataGrid *grid, int row, int column, const QString &text)
{
    GridView *v = grid->view();
    const QModelIndex idx = v->model()->index(row, column);
    v->setCurrentIndex(idx);
    v->edit(idx);
    auto *e = qobject_cast<QLineEdit *>(v->activeEditor());
    QVERIFY(e);
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}
}  // namespace

class TestLineUnits : public QObject, test::BoxedGoods {
    Q_OBJECT
    test::TestDatabase db;
    MessageRecorder *rec = nullptr;
    std::unique_ptr<DataGrid> lines(const QVariant &hpid, const QVariant &dwid, const QVariant &sl)
    {
        auto g = std::make_unique<DataGrid>(u"cxGrid1DBTableView1"_s);
        GridColumn q = NumberColumn(u"SL"_s, u"数量"_s, u"0.####"_s);
        q.editable = true;
        g->setColumns({TextColumn(u"HPID"_s, u"货品"_s), TextColumn(u"DWID"_s, u"单位"_s), q});
        g->setEditable(true);
        g->model()->setRows({u"HPID"_s, u"DWID"_s, u"SL"_s}, {{hpid, dwid, sl}});
        g->setCurrentRow(0);
        return g;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &t) { QFAIL(qPrintable(t)); });
    }
    void init()
    {
        QVERIFY(db.create());
        rec = new MessageRecorder;
        makeBoxedGoods();
    }
    void cleanup()
    {
        SetModalRunner({});
        delete rec;
        db.drop();
    }

    // A line of 2 盒 shows 2 in the 盒 row; typing 1 箱 and 1 个 gives (48 + 1 + 24) / 12 盒.
    void dialogRoundTrip()
    {
        TfrmFZSL dlg(nullptr, hp, he, 2, false);
        GridModel *m = dlg.cxGrid1TableView1->model();
        QCOMPARE(m->value(0, u"SL"_s), QVariant());
        QCOMPARE(m->value(1, u"SL"_s).toDouble(), 2.0);
        QCOMPARE(m->value(2, u"SL"_s), QVariant());
        QCOMPARE(m->value(1, u"DWMC"_s).toString(), u"盒"_s);
        QCOMPARE(m->value(2, u"DWGX"_s).toDouble(), 48.0);
        const int sl = m->columnOfField(u"SL"_s);
        typeInto(dlg.cxGrid1TableView1, 2, sl, u"1"_s);
        typeInto(dlg.cxGrid1TableView1, 0, sl, u"1"_s);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QVERIFY(dlg.b_Ret);
        QVERIFY(qAbs(dlg.d_SL - 73.0 / 12.0) < 1e-6);
    }

    // Only the quantity of a slot with a ratio can be typed; 退出 returns nothing.
    void emptySlotLockedAndCancel()
    {
        const qint64 only = goods(u"00002"_s);
        slot(only, 0, ping, 1);
        slot(only, 1, 0, 0);
        slot(only, 2, 0, 0);
        TfrmFZSL dlg(nullptr, only, ping, 5, false);
        GridModel *m = dlg.cxGrid1TableView1->model();
        const int sl = m->columnOfField(u"SL"_s);
        QVERIFY(m->flags(m->index(0, sl)) & Qt::ItemIsEditable);
        QVERIFY(!(m->flags(m->index(1, sl)) & Qt::ItemIsEditable));
        QVERIFY(!(m->flags(m->index(0, m->columnOfField(u"DWMC"_s))) & Qt::ItemIsEditable));
        QCOMPARE(m->value(0, u"SL"_s).toDouble(), 5.0);
        QTest::mouseClick(dlg.btnTC, Qt::LeftButton);
        QVERIFY(!dlg.b_Ret);
        QCOMPARE(dlg.d_SL, 5.0);
    }

    // The quantity cell's double click: the dialog starts from the text being typed and its
    // result becomes the line's quantity.
    void editLineQuantity()
    {
        auto g = lines(hp, ge, 3);
        GridView *v = g->view();
        const QModelIndex idx = g->model()->index(0, 2);
        v->setCurrentIndex(idx);
        v->edit(idx);
        auto *e = qobject_cast<QLineEdit *>(v->activeEditor());
        QVERIFY(e);
        e->setText(u"50"_s);
        double seen = -1;
        SetModalRunner([&](QDialog *d) {
            auto *f = static_cast<TfrmFZSL *>(d);
            seen = f->cxGrid1TableView1->model()->value(2, u"SL"_s).toDouble();  // 50 个 = 1箱2个
            f->d_SL = 60;
            f->b_Ret = true;
            return int(QDialog::Accepted);
        });
        QVERIFY(EditLineMultiUnitQty(g.get()));
        QCOMPARE(seen, 1.0);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 60.0);
        // The cell's editor, still open, holds the result too: leaving it keeps 60.
        if (v->isEditing())
            QTest::keyClick(v->activeEditor(), Qt::Key_Return);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 60.0);
    }

    void editLineQuantityWithoutGoods()
    {
        auto g = lines(QVariant(), QVariant(), QVariant());
        bool opened = false;
        SetModalRunner([&](QDialog *) {
            opened = true;
            return 0;
        });
        QVERIFY(!EditLineMultiUnitQty(g.get()));
        QVERIFY(!opened);
        QCOMPARE(rec->last(), u"输入数量之前，请先选择货品。"_s);
    }

    void barcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("unit");
        QTest::newRow("box barcode") << u"690012"_s << true << u"盒"_s;
        QTest::newRow("base barcode") << u"690001"_s << true << u"个"_s;
        QTest::newRow("shared by two slots") << u"777"_s << false << QString();
        QTest::newRow("goods code") << u"00009"_s << false << QString();
        QTest::newRow("unknown") << u"000000"_s << false << QString();
    }
    // A barcode fills goods and unit only when exactly one slot carries it; a goods code is left
    // to the goods lookup even when a slot carries the same text.
    void barcode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, unit);
        // Two slots sharing a barcode are found in a database from before barcodes had a unique
        // key (the program then runs on without the key).
        QVERIFY(ExecSQLText(u"DROP INDEX UX_DDW_TM"_s));
        const qint64 a = goods(u"00009"_s), b = goods(u"00010"_s);
        slot(a, 0, ping, 1, u"777"_s);
        slot(b, 0, ping, 1, u"777"_s);
        slot(b, 1, he, 6, u"00009"_s);
        auto g = lines(QVariant(), QVariant(), QVariant());
        QStringList order;
        connect(g->model(), &GridModel::valueChanged, g.get(), [&](int, const QString &f) { order << f; });
        QCOMPARE(FindGoodsByBarcode(g.get(), typed), found);
        if (!found) {
            QVERIFY(order.isEmpty());
            return;
        }
        QCOMPARE(order, (QStringList{u"HPID"_s, u"DWID"_s}));
        QCOMPARE(g->model()->value(0, u"HPID"_s).toLongLong(), hp);
        const qint64 want = unit == u"盒"_s ? he : ge;
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), want);
    }
};

QTEST_MAIN(TestLineUnits)
#include "tst_lineunits.moc"
