// Start-up, login, the frame and its exit backup, driven offscreen.
#include "AcctFixture.h"
#include "TestDb.h"

#include "app/Startup.h"
#include "app/uDataM.h"
#include "app/uGY.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/access/Login.h"
#include "core/db/PgTools.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/books/BooksAfresh.h"
#include "core/books/DocNumbers.h"
#include "core/db/FileClaim.h"
#include "core/db/Sql.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestStartup : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    QString todaysBackup() const
    {
        return db.home() + u"BackUp/DataBack"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".bak"_s;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        CurCZYXM = u"系统管理员"_s;
    }
    void cleanup() { db.drop(); }

    void exitQuestionNoKeepsFrame()
    {
        ui::MessageRecorder rec;
        rec.answers << ui::MsgResult::No;
        TfrmMain frame;
        frame.show();
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        QCOMPARE(rec.records.size(), 1);
        QCOMPARE(rec.records[0].text, u"你真的想退出Kalmor进销存管理软件吗？请确认"_s);
        QCOMPARE(rec.records[0].caption, u"退出系统"_s);
        QVERIFY(!QDir(db.home() + u"BackUp"_s).exists());
    }

    void exitBackup_data()
    {
        QTest::addColumn<QString>("tcsbf");  // null: not stored
        QTest::addColumn<bool>("written");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("off") << u"0"_s << false;
        QTest::newRow("on") << u"-1"_s << true;
    }
    void exitBackup()
    {
        QFETCH(QString, tcsbf);
        QFETCH(bool, written);
        if (!tcsbf.isNull())
            QVERIFY(SaveSetting(u"TCSBF"_s, tcsbf));
        ui::MessageRecorder rec;
        {
            TfrmMain frame;
            frame.show();
            QVERIFY(frame.close());
        }
        QVERIFY(QDir(db.home() + u"BackUp"_s).exists());  // made whatever the setting
        QCOMPARE(QFileInfo::exists(todaysBackup()), written);
        QVERIFY(!QFileInfo::exists(todaysBackup() + u".tmp"_s));
        QCOMPARE(rec.records.size(), 1);  // the question alone
        if (written) {
            // What 数据维护 writes: the SQLite file, or the server's dump.
            QFile f(todaysBackup());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(16).startsWith(CurrentEngine() == Engine::Postgres ? QByteArray("PGDMP") : QByteArray("SQLite format 3")));
        }
    }

    void secondExitSameDayHoldsLaterCopy()
    {
        ui::MessageRecorder rec;
        {
            TfrmMain frame;
            frame.show();
            QVERIFY(frame.close());
        }
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','后来的仓库')"_s));
        {
            TfrmMain frame;
            frame.show();
            QVERIFY(frame.close());
        }
        QCOMPARE(QDir(db.home() + u"BackUp"_s).entryList(QDir::Files).size(), 1);
        if (CurrentEngine() == Engine::Postgres) {
            const ToolRun rows =
                RunPgTool(u"pg_restore"_s, {u"--data-only"_s, u"--table=ck"_s, u"--file=-"_s, todaysBackup()}, {});
            QVERIFY(rows.ok);
            QVERIFY(QString::fromUtf8(rows.output).contains(u"后来的仓库"_s));
            return;
        }
        const QVariant warehouses = test::TestDatabase::scalarOn({Engine::SQLite, todaysBackup()}, u"SELECT COUNT(*) FROM CK"_s);
        QVERIFY(!warehouses.isNull());
        QCOMPARE(warehouses.toInt(), 2);
    }

    // A backup that could not be written is said so on the way out (a shop must not believe it
    // is backed up), and the earlier copy of the day stays.
    void failedBackupSaysSoAndKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the copy fails") << u"copy"_s;
        QTest::newRow("BackUp is no folder") << u"folder"_s;
    }
    void failedBackupSaysSoAndKeepsPreviousFile()
    {
        QFETCH(QString, how);
        ui::MessageRecorder rec;
        QTemporaryDir noTools;
        const QByteArray path = qgetenv("PATH");
        if (how == u"folder"_s) {
            QFile blocker(db.home() + u"BackUp"_s);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QDir().mkpath(db.home() + u"BackUp"_s);
            QFile old(todaysBackup());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier copy");
            // SQLite's copy is refused; PostgreSQL's pg_dump is nowhere to be found.
            SetFailureInjector([](const QString &sql) { return sql.startsWith(u"VACUUM"_s); });
            qputenv("PATH", noTools.path().toUtf8());
        }
        {
            TfrmMain frame;
            frame.show();
            QVERIFY(frame.close());
        }
        SetFailureInjector({});
        qputenv("PATH", path);
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(rec.texts().last(), kExitBackupFailed);
        if (how == u"copy"_s) {
            QFile old(todaysBackup());
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("earlier copy"));
        }
    }

    // The status bar shows no contact numbers the program made up: as shipped it shows none;
    // the contacts set in 系统设置 show while LXFS is on, the ones left empty left out.
    void statusBar_data()
    {
        QTest::addColumn<QString>("lxfs");  // null: not stored
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("qq");
        QTest::addColumn<QString>("line");  // empty: the item is hidden
        QTest::newRow("as shipped") << QString() << QString() << QString() << QString();
        QTest::newRow("phone set") << QString() << u"0571-1234 5678"_s << QString()
                                   << u"技术支持 电话：0571-1234 5678"_s;
        QTest::newRow("phone and QQ") << u"-1"_s << u"0571-1234 5678"_s << u"12345"_s
                                      << u"技术支持 电话：0571-1234 5678  QQ客服：12345"_s;
        QTest::newRow("off") << u"0"_s << u"0571-1234 5678"_s << QString() << QString();
    }
    void statusBar()
    {
        QFETCH(QString, lxfs);
        QFETCH(QString, phone);
        QFETCH(QString, qq);
        QFETCH(QString, line);
        if (!lxfs.isNull())
            QVERIFY(SaveSetting(u"LXFS"_s, lxfs));
        QVERIFY(SaveSetting(u"LXDH"_s, phone));
        QVERIFY(SaveSetting(u"LXQQ"_s, qq));
        TfrmMain frame;
        frame.show();
        QCOMPARE(frame.windowTitle(), u"Kalmor进销存管理软件"_s);
        QCOMPARE(frame.cxBarEditItem1->text(), u"用户名称:系统管理员"_s);
        QCOMPARE(frame.cxBarEditItem2->isVisible(), !line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(frame.cxBarEditItem2->text(), line);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            frame.grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/frame-%1.png"_s.arg(QTest::currentDataTag()));
        ui::MessageRecorder rec;
        rec.answers << ui::MsgResult::Yes;
        frame.close();
    }

    // "关于" shows the contacts that are set and hides the rows of those that are not.
    void aboutShowsTheContactsSet()
    {
        QVERIFY(SaveSetting(u"LXSJ"_s, u"139 1234 5678"_s));
        TfrmGY about;
        about.show();
        QCOMPARE(about.contactLabels.size(), 3);
        QVERIFY(!about.contactLabels[0]->isVisible());
        QVERIFY(about.contactLabels[1]->isVisible());
        QCOMPARE(about.contactLabels[1]->text(), u"139 1234 5678"_s);
        QVERIFY(!about.contactLabels[2]->isVisible());
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            about.grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/GY.png"_s);
    }

    // A message box of a short text is as wide as its caption needs on the title bar, the
    // program's name after it included, with room for the title bar's buttons.
    void messageBoxKeepsItsTitleWhole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("the program's name") << ui::AppTitle();
        QTest::newRow("a caption of its own") << u"删除"_s;
    }
    void messageBoxKeepsItsTitleWhole()
    {
        QFETCH(QString, caption);
        qApp->setApplicationDisplayName(ui::AppTitle());
        const auto box =
            ui::MakeMessageBox(nullptr, u"货品[fb]不存在"_s, caption, ui::MsgIcon::None, ui::MsgButtons::Ok);
        box->show();
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const QString title = caption == ui::AppTitle() ? caption : caption + u" \u2014 "_s + ui::AppTitle();
        QVERIFY2(box->width() >= fm.horizontalAdvance(title) + 100, qPrintable(QString::number(box->width())));
        QCOMPARE(box->windowTitle(), caption);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            box->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/message-%1.png"_s.arg(caption.size()));
        qApp->setApplicationDisplayName(QString());
    }

    // The frame covers the screen's available area, with no window manager to maximize it.
    void frameTakesTheScreen()
    {
        auto *frame = new TfrmMain;
        frame->ShowOnWholeScreen();
        const QRect area = frame->screen()->availableGeometry();
        QVERIFY(frame->frameGeometry().width() >= area.width() && frame->frameGeometry().height() >= area.height());
        ui::MessageRecorder rec;
        rec.answers << ui::MsgResult::Yes;
        frame->close();
        delete frame;
    }

    void loginDialog()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO CZY (ID,CZYBH,CZYXM,TY) VALUES (2,'002','张三',0),(3,'003','停用',1)"_s));
        QVERIFY(StoreOperatorPassword(2, u"pw"_s));
        CurCZYID = 0;
        CurCZYXM.clear();
        ui::MessageRecorder rec;
        TfrmLogin dlg;
        QCOMPARE(dlg.windowTitle(), u"系统登录"_s);
        QCOMPARE(dlg.cbbCZYBH->count(), 2);  // the disabled operator is not offered
        QCOMPARE(dlg.cbbCZYBH->currentText(), u"系统管理员"_s);
        dlg.cbbCZYBH->setCurrentIndex(1);
        QTest::keyClicks(dlg.dtMM, u"wrong"_s);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(rec.last(), u"请确认登录的用户名和密码是否正确！"_s);
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(CurCZYID, 0);
        dlg.dtMM->clear();
        QTest::keyClicks(dlg.dtMM, u" pw "_s);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CurCZYID, 2);
        QCOMPARE(CurCZYXM, u"张三"_s);
    }

    // A day's work, then the program ends as a shop ends it: every connection closes. On SQLite
    // the log is folded into Data/DB.db and removed, so a copy of that file alone (what a shop
    // that backs up by hand takes) holds the work; on the server no session of ours is left.
    // With and without the exit backup, which checkpoints the file on its own.
    void exitLeavesTheWorkInTheFileItself_data()
    {
        QTest::addColumn<QString>("tcsbf");
        QTest::newRow("exit backup off") << u"0"_s;
        QTest::newRow("exit backup on") << u"-1"_s;
    }
    void exitLeavesTheWorkInTheFileItself()
    {
        QFETCH(QString, tcsbf);
        QVERIFY(SaveSetting(u"TCSBF"_s, tcsbf));
        const QString live = db.home() + u"Data/DB.db"_s;
        ui::MessageRecorder rec;  // the exit question answered yes
        bool worked = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *login = qobject_cast<TfrmLogin *>(w); login && login->isVisible())
                    login->accept();
            if (frmMain && frmMain->isVisible() && !worked) {
                worked = true;
                for (int i = 0; i < 200; ++i)
                    ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?)"_s, {u"T%1"_s.arg(i), u"日终仓"_s});
                CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);  // the numbering's connection too
                if (CurrentEngine() == Engine::SQLite)
                    QVERIFY(QFileInfo(live + u"-wal"_s).size() > 0);
                frmMain->close();
            }
        });
        driver.start(20);
        QCOMPARE(RunKalmor(*qApp), 0);
        QVERIFY(worked);
        QVERIFY(!DatabaseIsOpen());
        if (CurrentEngine() == Engine::Postgres) {
            const QVariant others = test::TestDatabase::scalarOn(CurrentConnection(),
                                                           u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                            "current_database() AND pid <> pg_backend_pid()"_s);
            QVERIFY(!others.isNull());
            QCOMPARE(others.toInt(), 0);
        } else {
            QVERIFY(!QFileInfo::exists(live + u"-wal"_s));
            QTemporaryDir copyDir;
            const QString alone = copyDir.filePath(u"DB.db"_s);
            QVERIFY(QFile::copy(live, alone));
            const QVariant kept = test::TestDatabase::scalarOn({Engine::SQLite, alone}, u"SELECT COUNT(*) FROM CK WHERE CKMC='日终仓'"_s);
            QVERIFY(!kept.isNull());
            QCOMPARE(kept.toInt(), 200);
        }
        QVERIFY(OpenDatabase());  // for the clean-up
    }

    // A database whose books an earlier version costed: the start costs them afresh before the
    // login, showing how far it got as the lines are costed (each batch held here a while, as a
    // large book's batches take), and goes on; the books then follow this version's rule.
    void startCostsOlderBooksShowingHowFar()
    {
        const qint64 piece = test::addUnit(u"个"_s), wh = test::addWarehouse(u"A"_s);
        for (int i = 0; i < 6; ++i) {
            const qint64 goods = test::addGoods(u"货品%1"_s.arg(i), piece);
            Document d = test::makeDoc(DJLB::OtherIn, 0, {test::goodsLine(DJLB::OtherIn, goods, wh, 2, 5, piece)});
            d.header.CKID = wh;
            QVERIFY(test::saveNew(d) > 0);
        }
        QVERIFY(ExecSQLText(u"DELETE FROM STSZ WHERE SNAME='CBGZ'"_s));
        CloseDatabase();
        SetCostingBatchLines(1);
        SetFailureInjector([](const QString &sql) {
            if (sql.contains(u"ORDER BY L.HPID"_s))
                QThread::msleep(300);
            return false;
        });
        QList<int> shown;
        QString label;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (!d || d->objectName() != u"dlgBooksAfresh"_s || !d->isVisible())
                    continue;
                if (shown.isEmpty())
                    d->grab().save(QDir::temp().filePath(u"kalmor-books-afresh.png"_s));
                if (shown.isEmpty() || shown.last() != d->value())
                    shown << d->value();
                label = d->labelText();
            }
        });
        look.start(20);
        ui::MessageRecorder rec;
        bool opened = false;
        {
            TfrmDataM dataModule;
            opened = dataModule.DataModuleCreate();
        }
        look.stop();
        SetFailureInjector({});
        SetCostingBatchLines(0);
        QVERIFY(opened);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(label, u"正在按本版本的成本规则重新计算库存成本，请稍候…"_s);
        QVERIFY2(shown.size() >= 2 && std::is_sorted(shown.cbegin(), shown.cend()), qPrintable(QString::number(shown.size())));
        QVERIFY(OpenDatabase());
        QVERIFY(BooksFollowThisRule());
    }

    // The program starting while another workstation restores the SQLite file: it waits,
    // showing what for, and opens the file once the restore is done; or the user gives up with
    // 退出, and it says why and ends.
    void startWaitsForAnotherWorkstationsRestore_data()
    {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("waits and opens") << false;
        QTest::newRow("given up") << true;
    }
    void startWaitsForAnotherWorkstationsRestore()
    {
        if (test::TestDatabase::isPostgres())
            QSKIP("the SQLite file's claim (on PostgreSQL: tst_restoreraces)");
        QFETCH(bool, givenUp);
        const QString file = CurrentConnection().sqlitePath;
        CloseDatabase();
        // Another process's restore as the claim on the file shows it: the file held alone
        // (byte 0), marked as a restore's (byte 2).
        int other = ::open(QFile::encodeName(ClaimFileOf(file)).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        for (const off_t byte : {0, 2}) {
            struct flock fl{};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = byte;
            fl.l_len = 1;
            QCOMPARE(::fcntl(other, F_OFD_SETLK, &fl), 0);
        }
        QString said;
        QTimer::singleShot(900, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (!d || d->objectName() != u"dlgWaitOther"_s || !d->isVisible())
                    continue;
                said = d->labelText();
                d->grab().save(QDir::temp().filePath(u"kalmor-wait-other.png"_s));
                if (givenUp)
                    d->cancel();
            }
            if (!givenUp)
                ::close(std::exchange(other, -1));  // the restore done
        });
        ui::MessageRecorder rec;
        bool opened = false;
        {
            TfrmDataM dataModule;
            opened = dataModule.DataModuleCreate();
        }
        if (other >= 0)
            ::close(other);
        QCOMPARE(said, u"另一个工作站正在恢复数据，请稍候…"_s);
        QCOMPARE(opened, !givenUp);
        QCOMPARE(rec.texts(), givenUp ? QStringList{u"另一个工作站正在恢复数据，请在恢复完成后再启动本程序。"_s} : QStringList());
        QVERIFY(OpenDatabase());  // for the clean-up
    }

    void failedConnectionNeverShowsLogin()
    {
        db.drop();
        QTemporaryDir empty;
        qputenv("KALMOR_HOME", empty.path().toUtf8());
        ui::MessageRecorder rec;
        bool loginSeen = false;
        // Should a login appear after all, note it and close it so the test cannot hang.
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmLogin *>(w) && w->isVisible()) {
                    loginSeen = true;
                    static_cast<QDialog *>(w)->reject();
                }
        });
        watchdog.start(50);
        QCOMPARE(RunKalmor(*qApp), 1);
        QVERIFY(!loginSeen);
        QCOMPARE(rec.texts(), QStringList{u"不能连接到数据库!"_s});
        QCOMPARE(rec.records[0].caption, u"提示信息"_s);
        QVERIFY(!QFileInfo::exists(empty.filePath(u"Data/DB.db"_s)));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
