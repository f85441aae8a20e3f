// The real pickers opened through the picker routines, as the document and report windows open
// them: goods in multi-select returning the ticked IDs in the list's order, the subject rows per
// document category; and the subject lists with their system rows.
#include "TestDb.h"
#include "MasterFixture.h"

#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "masterdata/RegisterMasterData.h"
#include "masterdata/uHP.h"
#include "masterdata/uKJKMXZ.h"
#include "masterdata/uSRLX.h"
#include "masterdata/uYHZH.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/PickerRoutines.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestPickers : public QObject, test::SignedInBooks {
    Q_OBJECT
    test::DialogSteps dialogs;
    QList<std::function<int(QDialog *)>> &steps = dialogs.steps;
    QList<qint64> goods;

    std::unique_ptr<ui::DataGrid> lineGrid()
    {
        auto g = std::make_unique<ui::DataGrid>(u"cxGrid1DBTableView1"_s);
        g->setColumns({ui::TextColumn(u"HPID"_s, u"货品"_s), ui::TextColumn(u"KMID"_s, u"科目"_s)});
        g->setEditable(true);
        g->model()->setFields({u"HPID"_s, u"KMID"_s});
        return g;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterMasterDataWindows();
    }
    void init()
    {
        QVERIFY(signIn());
        steps.clear();
        goods.clear();
        for (const QString &n : {u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s})
            goods << InsertReturningId(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES (?, ?, 1) RETURNING ID"_s,
                                       {u"0000"_s + QString::number(goods.size() + 1), n});
    }
    void cleanup() { signOut(); }

    // On a new line the goods picker opens with check boxes; the ticked goods come back in the
    // list's order, whatever order they were ticked in, and become one line each.
    void goodsMultiSelect()
    {
        ui::MessageRecorder msgs;
        auto lines = lineGrid();
        bool multi = false, addShown = false;
        steps << [&](QDialog *d) {
            auto *p = static_cast<TfrmHPXZ *>(d);
            multi = p->isMultiSelect();
            addShown = !p->btnAdd->isHidden();
            p->btnXZ->click();  // nothing ticked: refused, the picker stays
            p->cxGrid1DBTableView1->setChecked(3, true);
            p->cxGrid1DBTableView1->setChecked(1, true);
            p->btnXZ->click();
            return p->result();
        };
        QVERIFY(ui::PickGoodsForLine(lines.get()));
        QVERIFY(multi);
        QVERIFY(addShown);
        QCOMPARE(msgs.texts(), QStringList{u"至少选择一条有效数据。"_s});
        QCOMPARE(test::ColumnTexts(lines.get(), u"HPID"_s), (QStringList{QString::number(goods[1]), QString::number(goods[3])}));
    }

    // On a line with goods: one choice, located on the line's goods, which replaces it.
    void goodsSingleSelect()
    {
        auto lines = lineGrid();
        lines->model()->setRows({u"HPID"_s, u"KMID"_s}, {{goods[2], QVariant()}});
        lines->setCurrentRow(0);
        qint64 focused = 0;
        steps << [&](QDialog *d) {
            auto *p = static_cast<TfrmHPXZ *>(d);
            focused = p->cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
            p->cxGrid1DBTableView1->setCurrentRow(0);
            p->btnXZ->click();
            return p->result();
        };
        QVERIFY(ui::PickGoodsForLine(lines.get()));
        QCOMPARE(focused, goods[2]);
        QCOMPARE(lines->model()->rows(), 1);
        QCOMPARE(lines->model()->value(0, u"HPID"_s).toLongLong(), goods[0]);
    }

    void subjectRows_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("purchase order") << 1 << QString() << QStringList{u"现金"_s, u"银行存款"_s};
        QTest::newRow("payment") << 15 << QString() << QStringList{u"现金"_s, u"银行存款"_s, u"预付账款"_s};
        QTest::newRow("sale") << 5 << QString() << QStringList{u"现金"_s, u"银行存款"_s, u"预收账款"_s};
        QTest::newRow("receipt narrowed") << 2 << u"预付"_s << QStringList{u"预付账款"_s};
        QTest::newRow("income lines") << 1701 << QString() << QStringList{u"其他收入"_s, u"利息收入"_s};
        QTest::newRow("expense lines") << 1801 << QString() << QStringList{u"办公费用"_s, u"差旅费用"_s};
    }
    // The subject picker offers the rows of the opener's document category; "新增" is hidden.
    void subjectRows()
    {
        QFETCH(int, djlb);
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        QStringList seen;
        bool addShown = true;
        steps << [&](QDialog *d) {
            auto *p = static_cast<TfrmKJKMXZ *>(d);
            addShown = !p->btnAdd->isHidden();
            if (!name.isEmpty()) {
                p->dtName->setText(name);
                p->btnCX->click();
            }
            seen = test::ColumnTexts(p->cxGrid1DBTableView1, u"KMMC"_s);
            return int(QDialog::Rejected);
        };
        ui::LookupEdit box;
        QVERIFY(!ui::PickSubjectForFilter(&box, djlb));
        QCOMPARE(seen, rows);
        QVERIFY(!addShown);
    }

    // System subjects show "修改" and "删除" disabled even for operator 1; a new income type takes
    // the first code of its own kind and can be changed.
    void subjectListSystemRows()
    {
        TfrmSRLX w;
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 2);
        QVERIFY(!w.btnEdit->isEnabled());
        QVERIFY(!w.btnDel->isEnabled());
        QVERIFY(ExecSQLText(u"DELETE FROM KJKM WHERE LB=2"_s));
        w.btnCX->click();
        QString code;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            code = dlg->fieldValue(u"KMBH"_s).toString();
            dlg->findChild<QLineEdit *>(u"dbdtKMMC"_s)->setText(u"租金收入"_s);
            dlg->btnQD->click();
            return int(QDialog::Rejected);
        };
        w.btnAdd->click();
        QCOMPARE(code, u"00001"_s);
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM KJKM WHERE LB=2 AND XTKM=0 AND KMMC=?"_s, {u"租金收入"_s}).toInt(), 1);
        QVERIFY(w.btnEdit->isEnabled());
        QVERIFY(w.btnDel->isEnabled());
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
