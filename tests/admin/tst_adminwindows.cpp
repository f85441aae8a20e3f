// The operators and permissions windows, driven offscreen.
#include "OperatorFixture.h"
#include "TestDb.h"

#include "admin/RegisterAdmin.h"
#include "admin/uCZY.h"
#include "admin/uQXSZ.h"
#include "core/db/Database.h"
#include "core/access/Login.h"
#include "core/access/Operators.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Drives the operators window and the permissions window with simulated clicks and key presses,
// then checks button states, recorded messages and the rows left in CZY and CZYQX. Each test
// starts on a newly created database with operator 1 as the current one, and adds what it needs by
// fixture or SQL before building the window that reads it. The two windows meet in one test, where
// the rights button of the first opens the second on the selected operator.
class TestAdminWindows : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    // A click on a disabled button has no effect, which ownRightsAreLocked relies on.
    static void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // One character per button in list order, so a single comparison covers a whole toolbar and a
    // failure shows which position differs.
    static QString states(const QList<QPushButton *> &buttons)
    {
        QString s;
        for (QPushButton *b : buttons)
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    }
    static QString czyStates(TfrmCZY &w)
    {
        // The expected strings in operatorButtonStates are read by position: reordering this list
        // means rewriting them and the legend there.
        return states({w.btnFirst, w.btnPrior, w.btnNext, w.btnLast, w.btnAdd, w.btnEdit, w.btnDel, w.btnSave,
                       w.btnCancel, w.btnQX, w.btnExit});
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        RegisterAdminWindows();
    }
    void init()
    {
        QVERIFY(db.create());
        // Some tests switch the current operator, so it is set back before each one.
        CurCZYID = 1;
    }
    void cleanup()
    {
        // Unlike the windows the tests hold as locals, the one opened through btnQX outlives its
        // test. It goes before the database is dropped.
        delete frmQXSZ;
        db.drop();
    }

    void operatorButtonStates()
    {
        const int id = test::addOperator(u"甲"_s);
        TfrmCZY w;
        QCOMPARE(w.currentId(), 1);
        //                         首上下尾增改删存消权退
        QCOMPARE(czyStates(w), u"00111000011"_s);  // operator 1: no modify, no delete
        click(w.btnLast);
        QCOMPARE(w.currentId(), id);
        QCOMPARE(czyStates(w), u"11001110011"_s);
        QVERIFY(w.dbdtMM->text().isEmpty() && w.dtQRMM->text().isEmpty());
        click(w.btnEdit);
        // While editing, only Save and Cancel stay enabled, so the row cannot change under the
        // edit.
        QCOMPARE(czyStates(w), u"00000001100"_s);
        QVERIFY(!w.cxGrid1DBTableView1->isEnabled());
        QVERIFY(!w.dbdtCZYXM->isReadOnly());
        click(w.btnCancel);
        QCOMPARE(czyStates(w), u"11001110011"_s);
        QVERIFY(w.dbdtCZYXM->isReadOnly());
    }

    void addOperatorThroughTheWindow()
    {
        ui::MessageRecorder rec;
        TfrmCZY w;
        click(w.btnAdd);
        click(w.btnSave);
        // The name is checked before the passwords, and a refused save leaves the record open for
        // the steps below.
        QCOMPARE(rec.texts(), QStringList{u"操作员姓名不能为空值"_s});
        w.dbdtCZYXM->setText(u"新人"_s);
        QTest::keyClicks(w.dbdtMM, u"abc"_s);
        QTest::keyClicks(w.dtQRMM, u"abd"_s);
        click(w.btnSave);
        QCOMPARE(rec.last(), u"密码与确认密码不一致"_s);
        QCOMPARE(w.state(), TfrmCZY::State::Insert);
        // The trailing blank does not count: "abc " confirms "abc", and the login below works with
        // "abc".
        w.dtQRMM->setText(u"abc "_s);
        click(w.btnSave);
        QCOMPARE(w.state(), TfrmCZY::State::Browse);
        const int id = w.currentId();
        QVERIFY(id > 1);
        QCOMPARE(w.dbdtCZYXM->text(), u"新人"_s);
        QVERIFY(w.dtQRMM->text().isEmpty());
        QVERIFY(CheckLogin(id, u"abc"_s));
        // Saving a new operator also writes its rights rows; nothing here adds them separately.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {id}), 107);

        // Saving again without touching the boxes keeps the password.
        click(w.btnEdit);
        w.dbckTY->setChecked(true);
        click(w.btnSave);
        QVERIFY(CheckLogin(id, u"abc"_s) == false);  // disabled operators never log in
        QCOMPARE(SqlScalar(u"SELECT TY FROM CZY WHERE ID=?"_s, {id}).toInt(), 1);
        // The refused login alone could also mean a lost password. Clearing TY directly and
        // logging in again shows that the password was kept.
        QVERIFY(ExecSQLText(u"UPDATE CZY SET TY=0 WHERE ID=?"_s, {id}));
        QVERIFY(CheckLogin(id, u"abc"_s));
    }

    void deleteOperatorThroughTheWindow()
    {
        ui::MessageRecorder rec;
        const int maker = test::addOperator(u"制单人"_s);
        const int idle = test::addOperator(u"闲人"_s);
        // Being the ZDRID of one document is enough to make an operator count as used.
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJBH,ZDBH,DJLB,ZDRID,SH) VALUES ('JH_1','JH_1',2,?,0)"_s, {maker}));
        TfrmCZY w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, maker));
        click(w.btnDel);
        // Exactly one message: a used operator is refused without the confirmation being asked
        // first.
        QCOMPARE(rec.texts(), QStringList{u"此操作员已使用，不能删除！"_s});
        rec.clear();
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, idle));
        // The answer has to be queued before the click that raises the question.
        rec.answers << ui::MsgResult::Cancel;
        click(w.btnDel);
        QCOMPARE(rec.records.size(), 1);
        QCOMPARE(rec.records[0].caption, u"删除"_s);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY WHERE ID=?"_s, {idle}), 1);
        rec.answers << ui::MsgResult::Ok;
        click(w.btnDel);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY WHERE ID=?"_s, {idle}), 0);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {idle}), 0);
        // Operator 1 and the maker remain, so the grid has dropped the deleted row too.
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 2);
    }

    void rightsButtonNeedsTheUseRight()
    {
        const int boss = test::addOperator(u"主管"_s);
        const int other = test::addOperator(u"乙"_s);
        CurCZYID = boss;
        {
            TfrmCZY w;
            QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, other));
            QVERIFY(!w.btnQX->isEnabled());
        }
        // Granting SY on the right tagged 8104 is the only change between the two windows. The
        // first is closed by its block, and the second is built after the grant.
        QVERIFY(ExecSQLText(u"UPDATE CZYQX SET SY=1 WHERE CZYID=? AND QXID=(SELECT ID FROM QX WHERE TAG=8104)"_s, {boss}));
        TfrmCZY w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, other));
        QVERIFY(w.btnQX->isEnabled());
        click(w.btnQX);
        QVERIFY(frmQXSZ);
        QCOMPARE(frmQXSZ->currentOperator(), other);
    }

    void permissionsEditSelectAllAndSave()
    {
        const int id = test::addOperator(u"丙"_s);
        TfrmQXSZ w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, id));
        QCOMPARE(w.currentModule(), 1);
        QVERIFY(!w.rights().isEmpty());
        QVERIFY(w.btnEdit->isEnabled());
        QVERIFY(!w.btnSelectAll->isEnabled());
        click(w.btnEdit);
        QVERIFY(!w.cxGrid1DBTableView1->isEnabled());
        click(w.btnSelectAll);
        // Report rows (not applicable flags) keep their -1.
        QCOMPARE(w.cxGrid3DBTableView1->model()->rows(), w.rights().size());
        click(w.btnSave);
        QVERIFY(!w.editing());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX CQ JOIN QX ON QX.ID=CQ.QXID WHERE CQ.CZYID=? AND QX.MKID=1 "
                                   "AND CQ.SY=1"_s, {id}),
                 6);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX CQ JOIN QX ON QX.ID=CQ.QXID WHERE CQ.CZYID=? AND QX.TAG=1201 "
                                   "AND CQ.SY=1 AND CQ.XZ=-1"_s, {id}),
                 1);
        // The same 6 as for module 1 alone: selecting all touches just the module on show.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND SY=1"_s, {id}), 6);

        // Clearing, then cancelling, brings back what is stored.
        click(w.btnEdit);
        click(w.btnClearAll);
        // Clearing changes only the flags in memory; the stored rows still count 6 after the
        // cancel.
        QCOMPARE(w.rights()[0].flags[0], 0);
        click(w.btnCancel);
        QCOMPARE(w.rights()[0].flags[0], 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND SY=1"_s, {id}), 6);
    }

    void clickingACellTogglesOnlyApplicableFlags()
    {
        const int id = test::addOperator(u"丁"_s);
        TfrmQXSZ w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, id));
        w.ToggleCell(0, 0);  // not editing: nothing
        QCOMPARE(w.rights()[0].flags[0], 0);
        click(w.btnEdit);
        // Finds a row whose second flag is -1, meaning not applicable; if several match, the last
        // is used.
        int report = -1;
        for (int i = 0; i < w.rights().size(); ++i)
            if (w.rights()[i].flags[1] == -1)
                report = i;
        QVERIFY(report >= 0);
        w.ToggleCell(report, 1);
        QCOMPARE(w.rights()[report].flags[1], -1);
        w.ToggleCell(report, 0);
        QCOMPARE(w.rights()[report].flags[0], 1);
        // The grid's model must follow the flags row for row, with SY showing the first flag.
        QCOMPARE(w.cxGrid3DBTableView1->model()->value(report, u"SY"_s).toInt(), 1);
    }

    void ownRightsAreLocked()
    {
        const int me = test::addOperator(u"我"_s);
        CurCZYID = me;
        TfrmQXSZ w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, me));
        QVERIFY(!w.btnEdit->isEnabled());
        click(w.btnEdit);
        QVERIFY(!w.editing());
        // The lock belongs to the selected row: the same operator may edit someone else's rights.
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, 1));
        QVERIFY(w.btnEdit->isEnabled());
    }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
