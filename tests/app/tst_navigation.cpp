// The navigation window: one button per catalogue entry, enabled by the operator's rights and by
// whether its window is there, and each opening its window the way the table says.
#include "TestDb.h"

#include "app/RegisterApp.h"
#include "app/uDH.h"
#include "app/uGY.h"
#include "app/uMain.h"
#include "core/db/Catalogue.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {
// Gives 1 or 0 for the enabled state of the first button carrying the number, and -1 when no
// button carries it. A missing button therefore fails a comparison with either expected state
// instead of passing as a disabled one.
int enabledTag(const TfrmDH &dh, int tag)
{
    for (QPushButton *b : dh.buttons())
        if (b->property("Tag").toInt() == tag)
            return b->isEnabled() ? 1 : 0;
    return -1;
}
}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QStringList opened;      // class names, in order
    // Filled by the NewReport factories alone, so an index here is not the index of the same
    // window in opened.
    QList<ui::ReportArgs> reportArgs;
    QStringList modals;

    // Every window of the table except "进货退货单" (TfrmJTD), which stays unregistered.
    void registerStandIns()
    {
        for (const NavButton &b : NavButtons()) {
            const QString cls = b.window;
            if (cls.isEmpty() || cls == u"TfrmJTD"_s || cls == u"TfrmGY"_s)
                continue;
            switch (b.mode) {
            case OpenMode::NewDocument:
                // The factory runs long after this loop has ended, when a button is clicked, so it
                // holds its own copy of cls. A reference would dangle.
                ui::RegisterDocumentWindow(cls, [this, cls](QWidget *o, const QString &) {
                    opened << cls;
                    return new QWidget(o);
                });
                break;
            case OpenMode::NewReport:
                ui::RegisterReportWindow(cls, [this, cls](QWidget *o, const ui::ReportArgs &a) {
                    opened << cls;
                    reportArgs << a;
                    return new QWidget(o);
                });
                break;
            case OpenMode::Modal:
                ui::RegisterWindow(cls, [this, cls](QWidget *o) {
                    opened << cls;
                    return new QDialog(o);
                });
                break;
            default:
                ui::RegisterWindow(cls, [this, cls](QWidget *o) {
                    opened << cls;
                    return new QWidget(o);
                });
            }
        }
        RegisterAppWindows();
    }

    // The ordering matters once rightsEnableButtons has added a second QX row for 1202: the lowest
    // ID is read first.
    qint64 qxId(int tag) { return SqlScalar(u"SELECT ID FROM QX WHERE TAG=? ORDER BY ID"_s, {tag}).toLongLong(); }
    void grant(int czy, qint64 qx, int sy)
    {
        QVERIFY(ExecSQLText(u"INSERT INTO CZYQX (CZYID, QXID, SY) VALUES (?,?,?)"_s, {czy, qx, sy}));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerStandIns();
        // Notes the dialog's class and returns at once without running the dialog, so a click on a
        // modal entry cannot block the test. The caller sees a cancelled dialog.
        ui::SetModalRunner([this](QDialog *d) {
            modals << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
    }
    void init()
    {
        // QtTest calls init before each data row too, so the rights granted for one row of
        // rightsEnableButtons are gone before the next.
        QVERIFY(db.create());
        opened.clear();
        reportArgs.clear();
        modals.clear();
        // Operator 1 has buttons enabled even without a rights row, as the last row of
        // rightsEnableButtons_data expects. Tests that leave this value alone can therefore click
        // without granting anything.
        CurCZYID = 1;
    }
    void cleanup()
    {
        CurCZYID = 0;
        db.drop();
    }

    void everyCatalogueNumberHasOneButton()
    {
        TfrmDH dh;
        QCOMPARE(dh.cxPageControl1->count(), 8);
        for (int t = 0; t < 8; ++t)
            QCOMPARE(dh.cxPageControl1->tabText(t), NavTabs().at(t));
        QCOMPARE(dh.cxPageControl1->currentIndex(), 0);
        QCOMPARE(dh.buttons().size(), NavButtons().size());
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT TAG FROM QX"_s));
        int catalogue = 0;
        while (q.next()) {
            ++catalogue;
            // Counts the buttons with this number; each true comparison adds 1. Both 0 (no button)
            // and 2 (a duplicate) fail the check.
            int n = 0;
            for (QPushButton *b : dh.buttons())
                n += b->property("Tag").toInt() == q.value(0).toInt();
            QVERIFY2(n == 1, qPrintable(q.value(0).toString()));
        }
        // The opposite direction: with one button found for each catalogue row, equal totals leave
        // no button with a number the catalogue lacks. Buttons without a number read as 0 and are
        // not counted.
        int numbered = 0;
        for (QPushButton *b : dh.buttons())
            numbered += b->property("Tag").toInt() != 0;
        QCOMPARE(numbered, catalogue);
        // Hidden buttons; unregistered windows stay visible and disabled.
        dh.show();
        QVERIFY(!dh.button(u"会计科目"_s)->isVisibleTo(&dh));
        QVERIFY(!dh.button(u"职员业绩统计"_s)->isVisibleTo(&dh));
        // The operator is 1, so rights do not hold this button back; it is disabled because
        // TfrmJTD was never registered.
        QVERIFY(!dh.button(u"进货退货单"_s)->isEnabled());
        QVERIFY(dh.button(u"进货单"_s)->isEnabled());
        QVERIFY(dh.button(u"关于我们"_s)->isEnabled());
        QVERIFY(dh.button(u"退出系统"_s)->isEnabled());
    }

    void rightsEnableButtons_data()
    {
        QTest::addColumn<int>("operatorId");
        QTest::addColumn<QList<int>>("flags");  // SY of each CZYQX row for tag 1202; empty: no row
        QTest::addColumn<int>("enabled");
        QTest::newRow("no row") << 2 << QList<int>{} << 0;
        QTest::newRow("one row 1") << 2 << QList<int>{1} << 1;
        QTest::newRow("one row 0") << 2 << QList<int>{0} << 0;
        // Being nonzero is not enough for SY; the value has to be 1.
        QTest::newRow("one row -1") << 2 << QList<int>{-1} << 0;
        // Two rows that both say 1 still leave the button disabled, so the right needs exactly one
        // matching row.
        QTest::newRow("two rows") << 2 << QList<int>{1, 1} << 0;
        QTest::newRow("operator 1, row 0") << 1 << QList<int>{0} << 1;
        QTest::newRow("operator 1, no row") << 1 << QList<int>{} << 1;
    }
    void rightsEnableButtons()
    {
        QFETCH(int, operatorId);
        QFETCH(QList<int>, flags);
        QVERIFY(ExecSQLText(u"INSERT INTO CZY (CZYBH, CZYXM, TY) VALUES ('002', '张三', 0)"_s));
        // The 2 in the data only means "not operator 1"; the ID the database gave the new operator
        // is looked up by its CZYBH.
        const int czy = operatorId == 1 ? 1 : SqlScalar(u"SELECT ID FROM CZY WHERE CZYBH='002'"_s).toInt();
        qint64 qx = qxId(1202);
        for (int i = 0; i < flags.size(); ++i) {
            // With flags {1, 1} the first pass grants on the original QX row, then the second pass
            // creates another row for 1202 and grants on that one. Tag 1202 then has two CZYQX
            // rows for the operator.
            if (i == 1) {
                // A second catalogue row with the same number: the only way to two rows.
                qx = InsertReturningId(u"INSERT INTO QX (MKID, TAG, GN) VALUES (1, 1202, '重复') RETURNING ID"_s);
                QVERIFY(qx > 0);
            }
            grant(czy, qx, flags.at(i));
        }
        // A control: 1201 is granted in each case, so a disabled 1202 cannot be blamed on rights
        // failing altogether.
        grant(czy, qxId(1201), 1);
        // The operator and the rows must be in place before TfrmDH is constructed, since the
        // states are read straight afterwards.
        CurCZYID = czy;
        TfrmDH dh;
        QTEST(enabledTag(dh, 1202), "enabled");
        QCOMPARE(enabledTag(dh, 1201), 1);
        QCOMPARE(enabledTag(dh, 1102), operatorId == 1 ? 1 : 0);  // no row
        QVERIFY(dh.button(u"关于我们"_s)->isEnabled());  // no number, no test
    }

    void buttonsOpenTheirWindows()
    {
        QMdiArea area;
        ui::SetMdiArea(&area);
        {
            TfrmDH dh;
            dh.button(u"进货单"_s)->click();
            dh.button(u"进货单"_s)->click();
            dh.button(u"进货单查询"_s)->click();
            dh.button(u"进货单查询"_s)->click();
            dh.button(u"组装拆分明细表"_s)->click();
            dh.button(u"进货明细表"_s)->click();
            dh.button(u"期初应收"_s)->click();
            dh.button(u"期初应收"_s)->click();
            // Eight clicks give seven entries: the second click on 进货单查询 opens nothing new, while
            // 进货单 and 期初应收 open a fresh window each time.
            QCOMPARE(opened, (QStringList{u"TfrmJHD"_s, u"TfrmJHD"_s, u"TfrmJHDCX"_s, u"TfrmZZCFDMX"_s, u"TfrmJHDMX"_s,
                                          u"TfrmQCYS"_s, u"TfrmQCYS"_s}));
            QCOMPARE(area.subWindowList().size(), 7);  // one list window
            const QDate today = QDate::currentDate();
            QCOMPARE(reportArgs.at(0).iDJLB, 11);
            QCOMPARE(reportArgs.at(0).iDJLBL, 1101);
            QCOMPARE(reportArgs.at(1).iDJLB, 0);
            for (const ui::ReportArgs &a : reportArgs) {
                QVERIFY(a.bCh);
                // The period runs from the first to the last day of the current month; on 10
                // February of a leap year that is 1 to 29 February.
                QCOMPARE(a.tBegin, QDate(today.year(), today.month(), 1));
                QCOMPARE(a.tEnd, QDate(today.year(), today.month(), today.daysInMonth()));
            }
            dh.button(u"关于我们"_s)->click();
            dh.button(u"基本资料导入"_s)->click();
            QCOMPARE(modals, (QStringList{u"kalmor::TfrmGY"_s, u"QDialog"_s}));
        }
        // The windows it opened went with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 0);
        ui::SetMdiArea(nullptr);
    }

    void exitAsksFirst()
    {
        ui::MessageRecorder rec;
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        rec.answers << ui::MsgResult::No;
        auto *frame = new TfrmMain;
        auto *dh = new TfrmDH;
        ui::ShowAsMdiChild(dh);
        frame->show();
        dh->button(u"退出系统"_s)->click();
        QCOMPARE(rec.texts(), QStringList{u"你真的想退出Kalmor进销存管理软件吗？请确认"_s});
        // After the answer No, both the frame and the navigation window must still exist.
        QVERIFY(frmMain);
        QVERIFY(frmDH);
        frame->Terminate();
        delete frame;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting the frame and delivering the pending deletions must also remove the navigation
        // window and reset its global pointer.
        QVERIFY(!frmDH);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
