// The goods windows driven as a user drives them: the dialog's units grid with its checks and
// locks, the explanation, the save of the goods row with its slots, the list's delete.
#include "TestDb.h"
#include "MasterFixture.h"

#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "masterdata/GoodsUnitsGrid.h"
#include "masterdata/uHP.h"
#include "masterdata/uHPZJ.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {
int count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }

// One slot of the grid: unit name (empty: none), relation text, barcode.
struct Slot {
    QString unit;
    QString relation;
    QString barcode;
};
using Slots = QList<Slot>;
}  // namespace

Q_DECLARE_METATYPE(Slots)

class TestGoods : public QObject, test::SignedInBooks {
    Q_OBJECT
    QHash<QString, qint64> units;
    test::DialogSteps dialogs;
    QList<std::function<int(QDialog *)>> &steps = dialogs.steps;

    qint64 unit(const QString &name) { return units.value(name); }

    // A stored goods item with its slots (个 / 盒 12), barcodes 690001 and 690012.
    qint64 storedGoods(const QString &code)
    {
        const qint64 id = InsertReturningId(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES (?, ?, 1) RETURNING ID"_s,
                                            {code, u"货"_s + code});
        const QString tm = code == u"00001"_s ? u"69"_s : u"70"_s;
        ExecSQLText(u"INSERT INTO DDW (HPID, XM, DWID, DWGX, TM) VALUES (?, 0, ?, 1, ?)"_s, {id, unit(u"个"_s), tm + u"0001"_s});
        ExecSQLText(u"INSERT INTO DDW (HPID, XM, DWID, DWGX, TM) VALUES (?, 1, ?, 12, ?)"_s, {id, unit(u"盒"_s), tm + u"0012"_s});
        ExecSQLText(u"INSERT INTO DDW (HPID, XM) VALUES (?, 2)"_s, {id});
        return id;
    }

    // Types into a cell of the units grid as a user does.
    static void typeCell(GoodsUnitsGrid *g, int row, const QString &field, const QString &text)
    {
        ui::GridView *v = g->view();
        // Enter opened the next cell; leave it untouched as a user would, with Escape.
        if (v->isEditing() && v->activeEditor())
            QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
        const QModelIndex idx = g->model()->index(row, g->model()->columnOfField(field));
        v->setCurrentIndex(idx);
        v->edit(idx);
        auto *e = qobject_cast<QLineEdit *>(v->activeEditor());
        QVERIFY2(e, qPrintable(field));
        e->selectAll();
        e->insert(text);  // as typed through an input method (the test keyboard has no Chinese)
        // Typing into a unit cell opens its list, which takes the keys: Enter there chooses the
        // unit, the next Enter leaves the cell.
        if (QWidget *popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Return);
        if (v->isEditing() && v->activeEditor() == e)
            QTest::keyClick(e, Qt::Key_Return);
    }
    static void fillSlots(TfrmHPZJ *d, const Slots &rows)
    {
        for (int r = 0; r < rows.size(); ++r) {
            const Slot &s = rows.at(r);
            if (!s.unit.isEmpty())
                typeCell(d->cxGrid1, r, u"DWID"_s, s.unit);
            if (r > 0 && !s.relation.isEmpty())
                typeCell(d->cxGrid1, r, u"DWGX"_s, s.relation);
            if (!s.barcode.isEmpty())
                typeCell(d->cxGrid1, r, u"TM"_s, s.barcode);
        }
    }
    static QLineEdit *box(QWidget *w, const QString &name) { return w->findChild<QLineEdit *>(name); }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
    }
    void init()
    {
        QVERIFY(signIn());
        steps.clear();
        units.clear();
        for (const QString &n : {u"个"_s, u"盒"_s, u"箱"_s})
            units[n] = InsertReturningId(u"INSERT INTO DW (DWBH, DWMC) VALUES (?, ?) RETURNING ID"_s, {n, n});
    }
    void cleanup() { signOut(); }

    void unitChecks_data()
    {
        QTest::addColumn<Slots>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("no base unit") << Slots{{QString(), QString(), QString()}} << u"基本单位不能为空,不能继续。"_s;
        QTest::newRow("unit twice") << Slots{{u"个"_s, {}, {}}, {u"个"_s, u"12"_s, {}}} << u"第2行，单位[个]重复"_s;
        QTest::newRow("aux 1 without relation") << Slots{{u"个"_s, {}, {}}, {u"盒"_s, {}, {}}}
                                                << u"辅助1单位关系不能为0或空,不能继续。"_s;
        QTest::newRow("aux 1 relation 1") << Slots{{u"个"_s, {}, {}}, {u"盒"_s, u"1"_s, {}}}
                                          << u"辅助1单位关系不能小于等于基本单位关系"_s;
        QTest::newRow("aux 2 not above aux 1") << Slots{{u"个"_s, {}, {}}, {u"盒"_s, u"12"_s, {}}, {u"箱"_s, u"12"_s, {}}}
                                               << u"辅助2单位关系不能小于等于辅助1单位关系"_s;
        QTest::newRow("aux 2 without aux 1") << Slots{{u"个"_s, {}, {}}, {{}, {}, {}}, {u"箱"_s, u"48"_s, {}}}
                                             << u"辅助1单位不能为空,不能继续。"_s;
        QTest::newRow("relation not a number") << Slots{{u"个"_s, {}, {}}, {u"盒"_s, u"十二"_s, {}}}
                                               << u"第2行，单位关系[十二]不是有效的数字"_s;
        QTest::newRow("barcode of another goods") << Slots{{u"个"_s, {}, u"690012"_s}}
                                                  << u"第1行，条码[690012]重复"_s;
        QTest::newRow("barcodes twice in the grid") << Slots{{u"个"_s, {}, u"1234"_s}, {u"盒"_s, u"6"_s, u"1234"_s}}
                                                    << u"第2行，条码[1234]重复"_s;
    }
    // Each unit refusal reaches the user with its message and nothing is written.
    void unitChecks()
    {
        QFETCH(Slots, rows);
        QFETCH(QString, message);
        storedGoods(u"00001"_s);
        ui::MessageRecorder msgs;
        TfrmHP w;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<TfrmHPZJ *>(d);
            box(dlg, u"dbdtHPMC"_s)->setText(u"新货品"_s);
            fillSlots(dlg, rows);
            dlg->btnQD->click();
            return int(QDialog::Rejected);
        };
        w.btnAdd->click();
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW"_s), 3);
    }

    // A price the column cannot hold is refused in the dialog, naming the grid row, with the
    // cell focused; nothing is written.
    void priceMustFitItsColumn()
    {
        ui::MessageRecorder msgs;
        TfrmHP w;
        QString focused;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<TfrmHPZJ *>(d);
            box(dlg, u"dbdtHPMC"_s)->setText(u"新货品"_s);
            fillSlots(dlg, {{u"个"_s, {}, {}}, {u"盒"_s, u"12"_s, {}}});
            typeCell(dlg->cxGrid1, 1, u"LSJ"_s, u"1000000000000000"_s);
            dlg->btnQD->click();
            const QModelIndex at = dlg->cxGrid1->view()->currentIndex();
            focused = u"%1 %2"_s.arg(at.row()).arg(dlg->cxGrid1->model()->columns().value(at.column()).field);
            return int(QDialog::Rejected);
        };
        w.btnAdd->click();
        QCOMPARE(msgs.texts(), QStringList{u"第2行，零售价['1000000000000000']超出范围"_s});
        QCOMPARE(focused, u"1 LSJ"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 0);
    }

    // A good save writes the goods row and its three slots; the explanation follows the grid.
    void saveWithSlots()
    {
        ui::MessageRecorder msgs;
        TfrmHP w;
        QString explanation, before;
        double baseRelation = 0;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<TfrmHPZJ *>(d);
            before = dlg->cxLabelSM->text();
            baseRelation = dlg->cxGrid1->model()->value(0, u"DWGX"_s).toDouble();
            box(dlg, u"dbdtHPMC"_s)->setText(u"矿泉水"_s);
            fillSlots(dlg, {{u"个"_s, {}, u"111"_s}, {u"盒"_s, u"10"_s, {}}, {u"箱"_s, u"100"_s, u"333"_s}});
            explanation = dlg->cxLabelSM->text();
            dlg->btnQD->click();
            dlg->btnQX->click();  // continuous entry: leave the next, empty row
            return int(QDialog::Rejected);
        };
        w.btnAdd->click();
        QVERIFY2(msgs.records.isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QVERIFY(before.isEmpty());
        QCOMPARE(baseRelation, 1.0);
        QCOMPARE(explanation, u"说明：1箱10盒100个"_s);
        const qint64 id = SqlScalar(u"SELECT ID FROM HP WHERE HPMC=?"_s, {u"矿泉水"_s}).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=?"_s, {id}), 3);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=? AND XM=2 AND DWID=? AND DWGX=100 AND TM='333'"_s,
                       {id, unit(u"箱"_s)}),
                 1);
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 1);
    }

    // The units explanation has its own place beside the units grid: it covers no caption and a
    // long one moves no editor.
    void explanationBesideTheUnits()
    {
        TfrmHPZJ dlg;
        dlg.JZDW(0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QWidget *xh = box(&dlg, u"dbdtXH"_s);
        QVERIFY(xh);
        const QRect editorBefore = xh->geometry();
        dlg.cxLabelSM->setText(u"说明：1箱10盒100个"_s);
        dlg.layout()->activate();
        QApplication::processEvents();
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            dlg.grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/hpzj.png"_s);
        QCOMPARE(xh->geometry(), editorBefore);
        const QRect label = dlg.cxLabelSM->geometry();
        QVERIFY(dlg.cxLabelSM->isVisible());
        QVERIFY(label.left() >= dlg.cxGrid1->geometry().right());
        for (const QLabel *caption : dlg.findChildren<QLabel *>())
            if (caption != dlg.cxLabelSM && caption->parentWidget() == &dlg && caption->isVisible())
                QVERIFY2(!caption->geometry().intersects(label), qPrintable(caption->text()));
    }

    // A unit that document lines use stays locked in the grid; prices and barcodes do not.
    void unitInUseLocked()
    {
        const qint64 id = storedGoods(u"00001"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH, HPID, DWID, SL) VALUES ('JH_1', ?, ?, 1)"_s, {id, unit(u"个"_s)}));
        TfrmHP w;
        bool baseUnitEditable = true, auxUnitEditable = false, basePriceEditable = false, barcodeEditable = false;
        steps << [&](QDialog *d) {
            auto *g = static_cast<TfrmHPZJ *>(d)->cxGrid1;
            const ui::GridModel *m = g->model();
            auto editable = [m](int r, const QString &f) {
                return bool(m->flags(m->index(r, m->columnOfField(f))) & Qt::ItemIsEditable);
            };
            baseUnitEditable = editable(0, u"DWID"_s);
            auxUnitEditable = editable(1, u"DWID"_s) && editable(1, u"DWGX"_s);
            basePriceEditable = editable(0, u"LSJ"_s);
            barcodeEditable = editable(0, u"TM"_s);
            return int(QDialog::Rejected);
        };
        w.btnEdit->click();
        QVERIFY(!baseUnitEditable);
        QVERIFY(auxUnitEditable);
        QVERIFY(basePriceEditable);
        QVERIFY(barcodeEditable);
    }

    // A goods item used in a document line is not deleted; one without use goes with its slots.
    void deleteGoods()
    {
        const qint64 used = storedGoods(u"00001"_s);
        const qint64 free = storedGoods(u"00002"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH, HPID, SL) VALUES ('JH_1', ?, 1)"_s, {used}));
        ui::MessageRecorder msgs;
        msgs.defaultAnswer = ui::MsgResult::Ok;
        TfrmHP w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, used));
        w.btnDel->click();
        QCOMPARE(msgs.texts(), QStringList{u"此货品已在单据中使用，不能删除！"_s});
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, free));
        w.btnDel->click();
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=?"_s, {free}), 0);
    }
};

QTEST_MAIN(TestGoods)
#include "tst_goods.moc"
