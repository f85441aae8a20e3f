// The data-maintenance and rebuild dialogs, driven offscreen.
#include "TestDb.h"

#include "admin/uBackUp.h"
#include "admin/uXTCJ.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Sql.h"
#include "ui/Messages.h"
#include "ui/Termination.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestMaintenance : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    QString backUp(const QString &name) const
    {
        QDir().mkpath(db.home() + u"BackUp"_s);
        return db.home() + u"BackUp/"_s + name;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
    }
    void cleanup() { db.drop(); }

    void backupWritesChosenNameWithBak()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        QString proposed;
        dlg.ChooseSaveFile = [&](QWidget *, const QString &p) {
            proposed = p;
            return backUp(u"mine"_s);
        };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QVERIFY(QFileInfo(proposed).fileName().startsWith(u"DataBack"_s));
        QCOMPARE(rec.texts(), QStringList{u"备份成功！"_s});
        QVERIFY(QFileInfo::exists(backUp(u"mine.bak"_s)));
    }

    void cancelledOrFailedBackup()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseSaveFile = [](QWidget *, const QString &) { return QString(); };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        dlg.ChooseSaveFile = [this](QWidget *, const QString &) { return db.home() + u"missing/x"_s; };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"备份失败，请重试！"_s});
    }

    void restoreRefusesForeignFileAndGoesOn()
    {
        ui::MessageRecorder rec;
        QFile f(backUp(u"foreign.bak"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        dlg.ChooseOpenFile = [&](QWidget *, const QString &) { return f.fileName(); };
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"恢复错误"_s});
        QCOMPARE(ui::TerminationRequests(), before);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void restoreEndsTheProgram()
    {
        ui::MessageRecorder rec;
        TfrmBackUp dlg;
        dlg.ChooseSaveFile = [this](QWidget *, const QString &) { return backUp(u"good"_s); };
        QTest::mouseClick(dlg.btnBF, Qt::LeftButton);
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        rec.clear();
        const int before = ui::TerminationRequests();
        dlg.ChooseOpenFile = [this](QWidget *, const QString &) { return backUp(u"good.bak"_s); };
        QTest::mouseClick(dlg.btnHF, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"成功恢复数据！"_s});
        QCOMPARE(ui::TerminationRequests(), before + 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 0);
    }

    void compactionEndsTheProgram()
    {
        ui::MessageRecorder rec;
        const int before = ui::TerminationRequests();
        TfrmBackUp dlg;
        QTest::mouseClick(dlg.btnSJYS, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"数据压缩成功！"_s});
        QCOMPARE(ui::TerminationRequests(), before + 1);
    }

    void rebuildOptions()
    {
        TfrmXTCJ dlg;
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

    void rebuildRunsAndCloses()
    {
        ui::MessageRecorder rec;
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        TfrmXTCJ dlg;
        dlg.chJC->setChecked(true);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"系统初始化完毕"_s});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 0);
    }

    void failedRebuildStaysOpenWithNothingDeleted()
    {
        ui::MessageRecorder rec;
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        SetFailureInjector([](const QString &sql) { return sql == u"DELETE FROM KC"_s; });
        TfrmXTCJ dlg;
        dlg.chJC->setChecked(true);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        SetFailureInjector({});
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.last().startsWith(u"ExecSQL出错"_s));
        QVERIFY(dlg.btnQD->isEnabled());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
    }

    void initializationCountsFailedBatches()
    {
        ui::MessageRecorder rec;
        const QString dir = db.home() + (CurrentEngine() == Engine::Postgres ? u"Sql/postgresql"_s : u"Sql/sqlite"_s);
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + u"/09_extra.sql"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')\nGO\nINSERT INTO NOSUCHTABLE VALUES (1)\nGO\n"
                "SELECT 1\nGO\nINSERT INTO NOSUCHTABLE2 VALUES (1)\nGO\n");
        f.close();
        TfrmXTCJ dlg;
        QTest::mouseClick(dlg.btnXTCSH, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"系统初始化完成，其中2批语句执行失败"_s});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DW"_s), 1);
        QVERIFY(QFile::remove(f.fileName()));
        rec.clear();
        QTest::mouseClick(dlg.btnXTCSH, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"系统初始化完成"_s});
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
