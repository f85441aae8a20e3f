// The data-maintenance and rebuild dialogs, driven offscreen.
#include "OperatorFixture.h"
#include "TestDb.h"

#include "admin/RegisterAdmin.h"
#include "admin/uBackUp.h"
#include "admin/uXTCJ.h"
#include "app/RegisterApp.h"
#include "app/uDH.h"
#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/access/Operators.h"
#include "core/db/Restore.h"
#include "core/db/RestoreChecks.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/Termination.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Drives TfrmBackUp and TfrmXTCJ by mouse clicks and judges them by what a user would notice: the
// texts ui::MessageRecorder collects, the count of termination requests, the dialog result and the
// rows left in the tables. init() gives each test a new database and operator 1 as the current
// operator, and cleanup() undoes the global state a test may have changed. The file choosers are
// replaced through ChooseOpenFile and ChooseSaveFile, so no native dialog opens. A row put into DW
// serves in many tests as the marker that shows whether the books were kept, emptied or replaced.
// A question that no test setting answers otherwise gets Yes from the recorder.
class TestMaintenance : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    // An operator saved in the operators window: a rights row per catalogue row, at its defaults.
    static int savedOperator() { return test::addOperator(u"业务员"_s); }

    // The restore question and the proposed backup name must both contain the date in this form,
    // so a change of format in either shows up in the tests.
    static QString today() { return QDate::currentDate().toString(u"yyyy-MM-dd"_s); }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // maintenanceNeedsItsRight opens TfrmBackUp by its name through ui::RunModalWindow, so the
        // windows have to be registered before the first test runs.
        RegisterAppWindows();
        RegisterAdminWindows();
    }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
    }
    void cleanup()
    {
        CurCZYID = 1;
        // The runner set in maintenanceNeedsItsRight captures a local list by reference. A failed
        // QCOMPARE leaves the test function early, so the runner is taken away here and not at the
        // end of the test.
        ui::SetModalRunner({});
        db.drop();
    }

    // Restore and compaction replace or rewrite everyone's books: "数据维护" has a right of its
    // own, which a new operator lacks until it is granted, like any other window's.
    void maintenanceNeedsItsRight()
    {
        ui::MessageRecorder rec;
        const int op = savedOperator();
        QVERIFY(op > 1);
        // Exactly one row with SY=0 means that saving the operator did create the right, but
        // refused. The refusals below therefore do not come from a missing row.
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM CZYQX WHERE CZYID=? AND SY=0 AND QXID IN (SELECT ID FROM QX WHERE TAG=8107)"_s,
                           {op})
                     .toInt(),
                 1);
        QStringList opened;
        // Stands in for the modal loop: it notes which dialog would have opened and returns at
        // once, so the test never blocks.
        ui::SetModalRunner([&opened](QDialog *d) {
            // Keeps what follows the last "::", so a class name such as kalmor::TfrmBackUp is
            // noted as TfrmBackUp.
            opened << QString::fromLatin1(d->metaObject()->className()).section(u"::"_s, -1);
            return int(QDialog::Rejected);
        });
        CurCZYID = op;
        {
            // A new TfrmDH is built after each change of rights, here and after the grant, so the
            // test does not depend on an open window noticing the change.
            TfrmDH dh;
            QVERIFY(!dh.button(u"数据维护"_s)->isEnabled());
        }
        // -1 means the window was not opened at all. The runner above would have returned
        // QDialog::Rejected, which is 0, so the two cases cannot be confused.
        QCOMPARE(ui::RunModalWindow(u"TfrmBackUp"_s), -1);
        QCOMPARE(rec.texts(), QStringList{ui::kNoOpenRight});
        // The dialog's own restore and compaction ask again.
        rec.clear();
        const int before = ui::TerminationRequests();
        {
            // Building the dialog directly goes round the check in RunModalWindow, which leaves
            // only the checks behind the two buttons to refuse.
            TfrmBackUp dlg;
            dlg.ChooseOpenFile = [](QWidget *, const QString &) { return u"/nonexistent.bak"_s; };
            QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
            QTest::mouseClick(dlg.btnSJYS, Qt::LeftButton);
        }
        QCOMPARE(rec.texts(), (QStringList{ui::kNoOpenRight, ui::kNoOpenRight}));
        QCOMPARE(ui::TerminationRequests(), before);

        // Only SY is set. This one flag has to be enough both to enable the button and to open the
        // window.
        QVERIFY(ExecSQLText(u"UPDATE CZYQX SET SY=1 WHERE CZYID=? AND QXID IN (SELECT ID FROM QX WHERE TAG=8107)"_s, {op}));
        {
            TfrmDH dh;
            QVERIFY(dh.button(u"数据维护"_s)->isEnabled());
            rec.clear();
            QTest::mouseClick(dh.button(u"数据维护"_s), Qt::LeftButton);
        }
        QCOMPARE(rec.texts(), QStringList());
        // One entry for the whole test: the refused attempt further up never reached the runner,
        // and the click after the grant reached it once.
        QCOMPARE(opened, QStringList{u"TfrmBackUp"_s});
    }

    // A database of the previous version gets the new catalogue row at start-up, and a rights
    // row refusing it for every operator who has rights rows; the administrator passes anyway.
    void olderDatabaseGetsTheRightForTheAdministratorOnly()
    {
        const int op = savedOperator();
        QVERIFY(op > 1);
        // Inserted straight into CZY, so this operator has no rights rows at all, unlike the one
        // from savedOperator().
        QVERIFY(ExecSQLText(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('00009','从未保存','')"_s));
        // The rights rows go before the catalogue row, because the subselect finds them through
        // it. In the other order it would yield no ID and the rows would stay behind.
        QVERIFY(ExecSQLText(u"DELETE FROM CZYQX WHERE QXID IN (SELECT ID FROM QX WHERE TAG=8107)"_s));
        QVERIFY(ExecSQLText(u"DELETE FROM QX WHERE TAG=8107"_s));
        // Opening the database again is the start-up step that has to put the catalogue row and
        // the rights rows back.
        QVERIFY(OpenDatabase());
        QCOMPARE(SqlScalar(u"SELECT ID FROM QX WHERE TAG=8107"_s).toInt(), 107);
        QCOMPARE(SqlScalar(u"SELECT GN FROM QX WHERE TAG=8107"_s).toString(), u"数据维护"_s);
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM QX"_s).toInt(), 107);
        // Of the three operators only the saved one gets a row. The administrator and 00009 have
        // no rights rows, so none is added for them.
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM CZYQX WHERE QXID=107"_s).toInt(), 1);
        QCOMPARE(SqlScalar(u"SELECT SY FROM CZYQX WHERE QXID=107 AND CZYID=?"_s, {op}).toInt(), 0);
        CurCZYID = op;
        QVERIFY(!HasRight(u"SY"_s, 8107));
        CurCZYID = 1;
        // There is no CZYQX row for operator 1, so this right cannot come from the table.
        QVERIFY(HasRight(u"SY"_s, 8107));
        // Opened again: nothing more.
        QVERIFY(OpenDatabase());
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM CZYQX WHERE QXID=107"_s).toInt(), 1);
        // A catalogue row added later still gets its key from the counter.
        QVERIFY(InsertReturningId(u"INSERT INTO QX (MKID,TAG,GN) VALUES (8,9999,'试') RETURNING ID"_s) > 107);
    }

    // Both file dialogs start in BackUp/ beside the program, made first when it is missing.
    void dialogsStartInBackUp()
    {
        // Removed first, so that the last check proves the dialog made the folder itself.
        QDir(db.home() + u"BackUp"_s).removeRecursively();
        ui::MessageRecorder rec;
        rec.defaultAnswer = ui::MsgResult::No;
        TfrmBackUp dlg;
        QString proposed, folder;
        dlg.ChooseSaveFile = [&](QWidget *, const QString &p) {
            proposed = p;
            // An empty name is what a cancelled chooser returns, so both clicks end after the
            // proposal has been noted and nothing is written or restored.
            return QString();
        };
        dlg.ChooseOpenFile = [&](QWidget *, const QString &f) {
            folder = f;
            return QString();
        };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        const QString backUp = QDir(db.home() + u"BackUp"_s).absolutePath();
        QCOMPARE(QFileInfo(proposed).absolutePath(), backUp);
        QCOMPARE(QFileInfo(proposed).fileName(), u"DataBack"_s + today());
        QCOMPARE(QDir(folder).absolutePath(), backUp);
        QVERIFY(QFileInfo(backUp).isDir());
    }

    // Before the books are replaced the restore names the file and its date and says that the
    // program closes afterwards; No changes nothing.
    void restoreAsksFirst()
    {
        ui::MessageRecorder rec;
        QVERIFY(BackupDatabaseTo(db.backupFile(u"good.bak"_s)));
        // Added after the backup was taken, so the file lacks it. A count of 1 at the end means
        // the books were not replaced; a restore would have left 0.
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        dlg.ChooseOpenFile = [this](QWidget *, const QString &) { return db.backupFile(u"good.bak"_s); };
        rec.answers << ui::MsgResult::No;
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.records.size(), 1);
        const QString question = rec.records.first().text;
        QVERIFY2(question.contains(u"[good.bak]"_s) && question.contains(today()) && question.contains(u"程序将关闭"_s),
                 qPrintable(question));
        // The file was written by BackupDatabaseTo, so the question must not carry the warning
        // that copiedFileIsRestoredOnlyAfterAWarning expects.
        QVERIFY(!question.contains(u"注意"_s));
        QCOMPARE(rec.records.first().buttons, ui::MsgButtons::YesNo);
        QCOMPARE(rec.records.first().dflt, ui::MsgDefault::Refuse);  // Enter answers 否
        QCOMPARE(ui::TerminationRequests(), before);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
    }

    // A database file copied while the program ran is no backup of ours: the question says what
    // it may lack.
    void copiedFileIsRestoredOnlyAfterAWarning()
    {
        if (CurrentEngine() == Engine::Postgres)
            QSKIP("the server's files are not copied by hand");
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        // Copies only the main file while the database is open. The row inserted above may still
        // be in the -wal file beside it, and so be absent from the copy.
        QVERIFY(QFile::copy(db.home() + u"Data/DB.db"_s, db.backupFile(u"copied.bak"_s)));
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseOpenFile = [this](QWidget *, const QString &) { return db.backupFile(u"copied.bak"_s); };
        rec.answers << ui::MsgResult::No;
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.records.size(), 1);
        QVERIFY2(rec.records.first().text.startsWith(u"注意："_s) && rec.records.first().text.contains(u"-wal"_s),
                 qPrintable(rec.records.first().text));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
        rec.clear();
        // The same dialog is used a second time, so a refused restore must leave it able to try
        // again.
        rec.answers << ui::MsgResult::Yes;
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.texts().last(), u"成功恢复数据！"_s);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 0);  // it was still in the log
    }

    // A refused backup names what it holds that cannot go back.
    void refusalNamesTableAndColumn()
    {
        if (CurrentEngine() == Engine::Postgres)
            QSKIP("PostgreSQL's typed columns never hold such a value");
        QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,5,1,10)"_s));
        // SQLite accepts text in a numeric column, so the update succeeds and the backup after it
        // carries the value along.
        QVERIFY(ExecSQLText(u"UPDATE KC SET SL='abc'"_s));
        QVERIFY(BackupDatabaseTo(db.backupFile(u"edited.bak"_s)));
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseOpenFile = [this](QWidget *, const QString &) { return db.backupFile(u"edited.bak"_s); };
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        // The question comes first and is answered Yes; the value is reported only after that. The
        // second text has to name the table, the column and the value.
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(rec.texts().last(), u"恢复错误：表KC的列SL中有不符合该列类型的值'abc'。数据没有改变。"_s);
    }

    // Compaction says before it starts that the program closes afterwards; No changes nothing.
    void compactionAsksFirst()
    {
        ui::MessageRecorder rec;
        rec.answers << ui::MsgResult::No;
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        QTest::mouseClick(dlg.btnSJYS, Qt::LeftButton);
        QCOMPARE(rec.records.size(), 1);
        QVERIFY(rec.records.first().text.contains(u"程序将关闭"_s));
        QCOMPARE(rec.records.first().buttons, ui::MsgButtons::YesNo);
        QCOMPARE(rec.records.first().dflt, ui::MsgDefault::Refuse);
        QCOMPARE(ui::TerminationRequests(), before);
        // Answering No must come before the connection is given up for the work, so the database
        // is still open.
        QVERIFY(DatabaseIsOpen());
    }

    // A name typed without a suffix, here "mine", must end up on disk as mine.bak, while the
    // proposal still begins with DataBack.
    void backupWritesChosenNameWithBak()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        QString proposed;
        dlg.ChooseSaveFile = [&](QWidget *, const QString &p) {
            proposed = p;
            return db.backupFile(u"mine"_s);
        };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QVERIFY(QFileInfo(proposed).fileName().startsWith(u"DataBack"_s));
        QCOMPARE(rec.texts(), QStringList{u"备份成功！"_s});
        QVERIFY(QFileInfo::exists(db.backupFile(u"mine.bak"_s)));
    }

    // Cancelling and failing have to look different: an empty name ends without any message,
    // whereas a path that cannot be written gives the error text.
    void cancelledOrFailedBackup()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseSaveFile = [](QWidget *, const QString &) { return QString(); };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        // The new home folder has no folder named missing, so the backup file cannot be created
        // there.
        dlg.ChooseSaveFile = [this](QWidget *, const QString &) { return db.home() + u"missing/x"_s; };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"备份失败，请重试！"_s});
    }

    // A file that is no database is turned down before the question is asked, so the error is the
    // only text. The program goes on: no termination request, the connection open and the dialog
    // not accepted.
    void restoreRefusesForeignFileAndGoesOn()
    {
        ui::MessageRecorder rec;
        QFile f(db.backupFile(u"foreign.bak"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        dlg.ChooseOpenFile = [&](QWidget *, const QString &) { return f.fileName(); };
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"恢复错误："_s + kBackupNoDatabase + u"。数据没有改变。"_s});
        QCOMPARE(ui::TerminationRequests(), before);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Makes the whole round through the dialog: backup, one more row, restore. The row is gone
    // afterwards because the file was written before it, and exactly one termination request is
    // added.
    void restoreEndsTheProgram()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseSaveFile = [this](QWidget *, const QString &) { return db.backupFile(u"good"_s); };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        rec.clear();
        const int before = ui::TerminationRequests();
        dlg.ChooseOpenFile = [this](QWidget *, const QString &) { return db.backupFile(u"good.bak"_s); };
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 2);  // the question, answered Yes
        QCOMPARE(rec.texts().last(), u"成功恢复数据！"_s);
        QCOMPARE(ui::TerminationRequests(), before + 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 0);
    }

    // A successful compaction ends like a successful restore, with the question, the success text
    // and one termination request.
    void compactionEndsTheProgram()
    {
        ui::MessageRecorder rec;
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        QTest::mouseClick(dlg.btnSJYS, Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 2);  // the question, answered Yes
        QCOMPARE(rec.texts().last(), u"数据压缩成功！"_s);
        QCOMPARE(ui::TerminationRequests(), before + 1);
    }

    // The two boxes are linked in one direction at a time: ticking chJC ticks chDJ too, but
    // clearing chDJ leaves chJC ticked. A double click on pnlXX shows the hidden button btnXTCSH
    // and the next one hides it again.
    void rebuildOptions()
    {
        TfrmXTCJ dlg;
        // isVisible() is false for every child of a window that is not shown. Without this the
        // first check would pass for the wrong reason and the one after the double click would
        // fail.
        dlg.show();
        QVERIFY(!dlg.btnXTCSH->isVisible());
        dlg.chJC->setChecked(true);
        QVERIFY(dlg.chDJ->isChecked());
        dlg.chDJ->setChecked(false);
        QVERIFY(dlg.chJC->isChecked());
        QTest::mouseDClick(dlg.pnlXX, Qt::LeftButton);
        QVERIFY(dlg.btnXTCSH->isVisible());
        QTest::mouseDClick(dlg.pnlXX, Qt::LeftButton);
        QVERIFY(!dlg.btnXTCSH->isVisible());
    }

    // Emptying asks first, with 取消 under Enter; 确定 empties and closes.
    void rebuildRunsAndCloses()
    {
        ui::MessageRecorder rec;
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        TfrmXTCJ dlg;
        dlg.chJC->setChecked(true);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{u"系统重建将清空所选的数据，清空后不能恢复。确定继续吗？"_s, u"系统初始化完毕"_s}));
        QCOMPARE(rec.records.first().dflt, ui::MsgDefault::Refuse);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 0);
    }

    // The question answered 取消 (what Enter answers) empties nothing and keeps the dialog.
    void rebuildRefusedKeepsEverything()
    {
        ui::MessageRecorder rec;
        // Each question gets its default answer, as if the user had just pressed Enter.
        rec.answerAsEnter = true;
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        TfrmXTCJ dlg;
        dlg.chDJ->setChecked(true);
        dlg.chJC->setChecked(true);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
    }

    // A failure in the middle must undo what was already deleted, show the error and leave the
    // dialog ready for another try, with btnQD enabled again.
    void failedRebuildStaysOpenWithNothingDeleted()
    {
        ui::MessageRecorder rec;
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        // Returning true makes the matching statement fail. The comparison is exact, so other
        // deletes run normally. KC is emptied along with the documents, which are included because
        // ticking chJC ticks chDJ.
        SetFailureInjector([](const QString &sql) { return sql == u"DELETE FROM KC"_s; });
        TfrmXTCJ dlg;
        dlg.chJC->setChecked(true);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        // The injector is global and would also break the statements of later tests, so it is
        // taken away right after the click.
        SetFailureInjector({});
        QCOMPARE(rec.texts().size(), 2);  // the question, then the failure
        QVERIFY(rec.last().startsWith(u"ExecSQL出错"_s));
        QVERIFY(dlg.btnQD->isEnabled());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
    }

    void initializationCountsFailedBatches()
    {
        ui::MessageRecorder rec;
        // The scripts are read from a folder per engine under the program's home, so the extra
        // script has to go into the one for the running engine.
        const QString dir = db.home() + (CurrentEngine() == Engine::Postgres ? u"Sql/postgresql"_s : u"Sql/sqlite"_s);
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + u"/09_extra.sql"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Four batches, each closed by GO on a line of its own. The second and fourth name tables
        // that do not exist, which gives the 2 in the message, while the DW row from the first
        // must survive the failures after it.
        f.write("INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')\nGO\nINSERT INTO NOSUCHTABLE VALUES (1)\nGO\n"
                "SELECT 1\nGO\nINSERT INTO NOSUCHTABLE2 VALUES (1)\nGO\n");
        f.close();
        TfrmXTCJ dlg;
        QTest::mouseClick(dlg.btnXTCSH, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"系统初始化完成，其中2批语句执行失败"_s});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
        // With the only script gone nothing can fail, so the message must come without a count.
        QVERIFY(QFile::remove(f.fileName()));
        rec.clear();
        QTest::mouseClick(dlg.btnXTCSH, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"系统初始化完成"_s});
    }
};

// The dialogs are widgets and need a QApplication, which QTEST_MAIN creates when Qt Widgets is in
// use.
QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
