// The settings and password dialogs, driven offscreen.
#include "TestDb.h"

#include "admin/uXGKL.h"
#include "admin/uXTSZ.h"
#include "core/db/Database.h"
#include "core/access/Login.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/db/Sql.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Drives the settings and password dialogs through simulated typing and clicks, then checks the
// outcome through the database, the recorded messages and a login. Qt Test runs init and cleanup
// around every test function and every data row, so each case starts on a fresh database with
// operator 1 current. Settings saved or a password changed in one case therefore never reach the
// next.
class TestSettingsDialogs : public QObject {
    Q_OBJECT
    test::TestDatabase db;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
    }
    void cleanup() { db.drop(); }

    void emptySettingsShowDefaultsAndSaveAll()
    {
        TfrmXTSZ dlg;
        for (QCheckBox *c : dlg.findChildren<QCheckBox *>())
            QVERIFY2(c->isChecked(), qPrintable(c->text()));
        QCOMPARE(dlg.spSHL->text(), QString());
        for (QLineEdit *contact : {dlg.dtLXDH, dlg.dtLXSJ, dlg.dtLXQQ})
            QVERIFY(contact->text().isEmpty());  // none is made up
        dlg.chFKC->setChecked(false);
        QTest::keyClicks(dlg.spSHL, u"13"_s);
        QTest::keyClicks(dlg.dtLXQQ, u" 800123 "_s);
        QTest::mouseClick(dlg.btnBC, Qt::LeftButton);
        QVERIFY(dlg.b_Ret);
        // Eleven rows are the seven check boxes, SHL and the three contacts, so contacts left
        // empty get a row too. Six boxes stay ticked and store -1, while the cleared FKC stores 0.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM STSZ"_s), 11);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM STSZ WHERE SVALUE='-1'"_s), 6);
        QCOMPARE(LoadSetting(u"FKC"_s), u"0"_s);
        QCOMPARE(LoadIntSetting(u"SHL"_s), 13);
        QCOMPARE(LoadSetting(u"LXQQ"_s), u"800123"_s);
        QCOMPARE(LoadSetting(u"LXDH"_s), QString());

        // A second dialog shows that the values are read back from the table, not kept in the
        // first one.
        TfrmXTSZ again;
        QVERIFY(!again.chFKC->isChecked());
        QCOMPARE(again.spSHL->text(), u"13"_s);
        QCOMPARE(again.dtLXQQ->text(), u"800123"_s);
    }

    void failedSaveWritesNothing()
    {
        ui::MessageRecorder rec;
        int n = 0;
        // The && counts only inserts into STSZ, so four succeed and the fifth fails; finding no
        // rows afterwards proves the save is all or nothing.
        SetFailureInjector([&n](const QString &sql) { return sql.startsWith(u"INSERT INTO STSZ"_s) && ++n == 5; });
        TfrmXTSZ dlg;
        QTest::mouseClick(dlg.btnBC, Qt::LeftButton);
        // Cleared before the checks, because a failing check returns at once and would leave an
        // injector holding a reference to the dead n.
        SetFailureInjector({});
        QVERIFY(!dlg.b_Ret);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM STSZ"_s), 0);
        QCOMPARE(rec.records.size(), 1);
        QVERIFY(rec.last().startsWith(u"ExecSQL出错"_s));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("loginWith");
        // An empty loginWith means the initial empty password must still work after a refused
        // change.
        QTest::newRow("wrong old") << u"x"_s << u"a"_s << u"a"_s << u"原密码输入错误！"_s << QString();
        QTest::newRow("mismatch") << QString() << u"a"_s << u"b"_s << u"新密码与确认密码不一致！"_s << QString();
        QTest::newRow("changed") << QString() << u"a1"_s << u"a1"_s << u"密码修改成功！"_s << u"a1"_s;
    }
    void passwordChange()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, loginWith);
        ui::MessageRecorder rec;
        TfrmXGKL dlg;
        QTest::keyClicks(dlg.dtYMM, oldPw);
        QTest::keyClicks(dlg.dtXMM, newPw + u" "_s);  // the space is refused
        QTest::keyClicks(dlg.dtQRMM, confirm);
        QTest::mouseClick(dlg.btnQD, Qt::LeftButton);
        QCOMPARE(rec.last(), message);
        QVERIFY(CheckLogin(1, loginWith));
    }
};

QTEST_MAIN(TestSettingsDialogs)
#include "tst_xtsz.moc"
