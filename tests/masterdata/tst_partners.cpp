// Suppliers and customers: each kind's windows see only their own rows and categories; codes are
// unique per kind; a partner named on documents is not deleted. The picker over both kinds.
#include "TestDb.h"
#include "MasterFixture.h"

#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "masterdata/uGYS.h"
#include "masterdata/uKH.h"
#include "masterdata/uWLDWXZ.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/TreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {
int count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }
qint64 partner(int dwlb, const QString &code, const QString &name, qint64 flid)
{
    return InsertReturningId(u"INSERT INTO WLDW (DWBH, DWMC, DWLB, FLID, DQID) VALUES (?, ?, ?, ?, 1) RETURNING ID"_s,
                             {code, name, dwlb, flid});
}
qint64 category(int dwlb, qint64 pid, const QString &name)
{
    return InsertReturningId(u"INSERT INTO WLDWFL (PID, FLBH, FLMC, DWLB) VALUES (?, ?, ?, ?) RETURNING ID"_s,
                             {pid, name, name, dwlb});
}
}  // namespace

class TestPartners : public QObject, test::SignedInBooks {
    Q_OBJECT
    test::DialogSteps dialogs;
    QList<std::function<int(QDialog *)>> &steps = dialogs.steps;
    qint64 khCat = 0, gysCat = 0;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
    }
    void init()
    {
        QVERIFY(signIn());
        steps.clear();
        khCat = category(1, 1, u"零售客户"_s);
        gysCat = category(2, 2, u"厂家"_s);
        partner(1, u"00001"_s, u"客甲"_s, khCat);
        partner(1, u"00002"_s, u"客乙"_s, 1);
        partner(2, u"00001"_s, u"供甲"_s, gysCat);
    }
    void cleanup() { signOut(); }

    // Each list shows its own kind's rows and its own kind's category tree; a click on the root
    // lists that kind only. Both windows open at once do not disturb each other.
    void kindsSeparated()
    {
        TfrmKH kh;
        TfrmGYS gys;
        QCOMPARE(test::ColumnTexts(kh.cxGrid1DBTableView1, u"DWMC"_s), (QStringList{u"客甲"_s, u"客乙"_s}));
        QCOMPARE(test::ColumnTexts(gys.cxGrid1DBTableView1, u"DWMC"_s), QStringList{u"供甲"_s});
        QCOMPARE(kh.cxDBTreeList1->model()->rows(), 2);
        QCOMPARE(gys.cxDBTreeList1->model()->rows(), 2);
        QVERIFY(kh.cxDBTreeList1->model()->rowOfId(gysCat) < 0);
        QVERIFY(gys.cxDBTreeList1->model()->rowOfId(khCat) < 0);
        kh.categoryClick(1);
        QCOMPARE(test::ColumnTexts(kh.cxGrid1DBTableView1, u"DWMC"_s), (QStringList{u"客甲"_s, u"客乙"_s}));
        gys.categoryClick(2);
        QCOMPARE(test::ColumnTexts(gys.cxGrid1DBTableView1, u"DWMC"_s), QStringList{u"供甲"_s});
        // The category names of each window come from its own kind's categories.
        QCOMPARE(PartnerCategories(1)->text(khCat, u"FLMC"_s), u"零售客户"_s);
        QVERIFY(PartnerCategories(1)->text(gysCat, u"FLMC"_s).isEmpty());
        // A search never reaches the other kind.
        kh.dtName->setText(u"甲"_s);
        kh.btnCX->click();
        QCOMPARE(test::ColumnTexts(kh.cxGrid1DBTableView1, u"DWMC"_s), QStringList{u"客甲"_s});
    }

    // A supplier may take code 00001 beside a customer with it; a second supplier with it is
    // refused and nothing is written.
    void codesPerKind()
    {
        ui::MessageRecorder msgs;
        TfrmGYS gys;
        QString firstCode, categoryShown;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            firstCode = dlg->fieldValue(u"DWBH"_s).toString();
            categoryShown = static_cast<ui::LookupEdit *>(dlg->editor(u"FLID"_s))->text();
            dlg->findChild<QLineEdit *>(u"dbdtDWBH"_s)->setText(u"00001"_s);
            dlg->findChild<QLineEdit *>(u"dbdtDWMC"_s)->setText(u"供乙"_s);
            dlg->btnQD->click();
            return int(QDialog::Rejected);
        };
        gys.btnAdd->click();
        QCOMPARE(firstCode, u"00002"_s);
        QVERIFY(!categoryShown.isEmpty());  // the supplier root category
        QCOMPARE(msgs.texts(), QStringList{u"单位编号不能重复"_s});
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDW WHERE DWLB=2"_s), 1);
    }

    // The kind's dialog offers only the kind's categories in its category box.
    void dialogCategoriesOfKind()
    {
        TfrmKH kh;
        int rows = -1;
        qint64 flid = 0;
        steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            auto *box = static_cast<ui::LookupEdit *>(dlg->editor(u"FLID"_s));
            rows = box->source()->rowCount();
            flid = dlg->fieldValue(u"FLID"_s).toLongLong();
            return int(QDialog::Rejected);
        };
        kh.btnAdd->click();
        QCOMPARE(rows, 2);  // the customer root and 零售客户
        QCOMPARE(flid, 1);
    }

    void deleteRefusedWhileUsed()
    {
        ui::MessageRecorder msgs;
        msgs.defaultAnswer = ui::MsgResult::Ok;
        const qint64 used = SqlScalar(u"SELECT ID FROM WLDW WHERE DWMC=?"_s, {u"客甲"_s}).toLongLong();
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (ZDBH, DJBH, DJLB, DWID) VALUES ('XS_1', 'XS_1', 5, ?)"_s, {used}));
        TfrmKH kh;
        QVERIFY(kh.cxGrid1DBTableView1->locate(u"ID"_s, used));
        kh.btnDel->click();
        QCOMPARE(msgs.texts(), QStringList{u"此单位已使用，不能删除！"_s});
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDW WHERE ID=?"_s, {used}), 1);
    }

    // The picker over both kinds: customers first; ticked "单位分类" narrows to the chosen kind.
    void anyPartnerPicker()
    {
        TfrmWLDWXZ p;
        p.btnCX->click();
        QCOMPARE(test::ColumnTexts(p.cxGrid1DBTableView1, u"DWMC"_s), (QStringList{u"客甲"_s, u"客乙"_s, u"供甲"_s}));
        QCOMPARE(test::ColumnTexts(p.cxGrid1DBTableView1, u"FLMC"_s).first(), u"零售客户"_s);
        QVERIFY(!p.cbbDWLX->isEnabled());
        p.cxCheckBox1->setChecked(true);
        QVERIFY(p.cbbDWLX->isEnabled());
        p.cbbDWLX->setCurrentIndex(1);
        p.btnCX->click();
        QCOMPARE(test::ColumnTexts(p.cxGrid1DBTableView1, u"DWMC"_s), QStringList{u"供甲"_s});
        QCOMPARE(p.cbbDWFLID->source()->rowCount(), 2);
        p.cbbDWFLID->setValue(gysCat);
        p.btnCX->click();
        QCOMPARE(p.cxGrid1DBTableView1->model()->rows(), 1);
    }
};

QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
