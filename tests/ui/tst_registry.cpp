// The window registry (single instances, owners, report arguments, references) and the tree
// over a self-referencing table.
#include "ui/MdiHost.h"
#include "ui/Modal.h"
#include "ui/TreeView.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {
// Set by the TfrmTestList factory through TrackReference() and back to null once that window is
// destroyed, so it tells whether the window still lives.
QWidget *frmTestList = nullptr;

// Deletes requested with deleteLater() wait for the event loop, which a running test does not
// return to. Sending them here makes the effects of closing a window visible at once.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

class TestRegistry : public QObject {
    Q_OBJECT
    QMdiArea *area = nullptr;
    // Filled by the report and document factories, so the tests see what was handed to the window
    // last created.
    ReportArgs lastArgs;
    QString lastNumber;

private slots:
    // Registration is done once for all tests. The area has to be set before any test opens a
    // window in it.
    void initTestCase()
    {
        area = new QMdiArea;
        SetMdiArea(area);
        area->show();
        RegisterWindow(u"TfrmTestList"_s, [](QWidget *owner) {
            auto *w = new QWidget(owner);
            TrackReference(w, frmTestList);
            return w;
        });
        RegisterDocumentWindow(u"TfrmTestDoc"_s, [this](QWidget *owner, const QString &sDJBH) {
            lastNumber = sDJBH;
            return new QWidget(owner);
        });
        RegisterReportWindow(u"TfrmTestMX"_s, [this](QWidget *owner, const ReportArgs &a) {
            lastArgs = a;
            return new QWidget(owner);
        });
        RegisterWindow(u"TfrmTestDlg"_s, [](QWidget *owner) { return new QDialog(owner); });
    }
    // The host lets go of the area before it is deleted, so it is not left holding a dangling
    // pointer.
    void cleanupTestCase()
    {
        SetMdiArea(nullptr);
        delete area;
    }
    // The flush follows the closing because closed windows are deleted only later; without it a
    // window, and with it frmTestList, could reach into the next test.
    void cleanup()
    {
        area->closeAllSubWindows();
        flushDeletes();
        SetModalRunner({});
    }

    void kindsAreKeptApart()
    {
        QCOMPARE(RegisteredKind(u"TfrmTestList"_s), WindowKind::Plain);
        QCOMPARE(RegisteredKind(u"TfrmTestDoc"_s), WindowKind::Document);
        QCOMPARE(RegisteredKind(u"TfrmTestMX"_s), WindowKind::Report);
        QCOMPARE(RegisteredKind(u"TfrmNone"_s), WindowKind::None);
        QVERIFY(!OpenSingleInstance(u"TfrmNone"_s, nullptr));
        QVERIFY(!CreateRegisteredWindow(u"TfrmTestDoc"_s, nullptr));  // a document needs its number
        // -1 stands apart from the dialog results Rejected (0) and Accepted (1), so a caller can
        // tell that nothing was run.
        QCOMPARE(RunModalWindow(u"TfrmNone"_s), -1);
    }

    void singleInstanceComesToFront()
    {
        QWidget *first = OpenSingleInstance(u"TfrmTestList"_s, nullptr);
        QVERIFY(first);
        QCOMPARE(frmTestList, first);
        OpenDocumentWindow(u"TfrmTestDoc"_s, nullptr);  // something else in front
        QWidget *second = OpenSingleInstance(u"TfrmTestList"_s, nullptr);
        QCOMPARE(second, first);
        QCOMPARE(area->activeSubWindow()->widget(), first);
        // Two windows, the list and the document: the second request added none.
        QCOMPARE(area->subWindowList().size(), 2);
        // Closed, the reference clears and the next request makes a new window.
        qobject_cast<QMdiSubWindow *>(first->parentWidget())->close();
        flushDeletes();
        QVERIFY(!frmTestList);
        QVERIFY(!FindOpenWindow(u"TfrmTestList"_s));
        QVERIFY(OpenSingleInstance(u"TfrmTestList"_s, nullptr));
        QVERIFY(frmTestList);
    }

    void documentWindowsAreNewEachTime()
    {
        QWidget *a = OpenDocumentWindow(u"TfrmTestDoc"_s, nullptr);
        // The number is optional when opening; the factory gets it as its second argument, and
        // lastNumber keeps that of the latest call.
        QWidget *b = OpenDocumentWindow(u"TfrmTestDoc"_s, nullptr, u"JH20240501001"_s);
        QVERIFY(a && b && a != b);
        QCOMPARE(lastNumber, u"JH20240501001"_s);
    }

    void ownerTakesItsWindowsAlong()
    {
        // Has no parent of its own and becomes an MDI child like the others. It owns list and doc
        // but not other, so closing it must take exactly those two along: four windows before, one
        // after.
        auto *owner = new QWidget;
        ShowAsMdiChild(owner);
        QPointer<QWidget> list = OpenSingleInstance(u"TfrmTestList"_s, owner);
        QPointer<QWidget> doc = OpenDocumentWindow(u"TfrmTestDoc"_s, owner);
        QPointer<QWidget> other = OpenDocumentWindow(u"TfrmTestDoc"_s, nullptr);
        QCOMPARE(area->subWindowList().size(), 4);
        qobject_cast<QMdiSubWindow *>(owner->parentWidget())->close();
        flushDeletes();
        flushDeletes();
        QVERIFY(!list);
        QVERIFY(!doc);
        QVERIFY(other);
        QVERIFY(!frmTestList);
        QCOMPARE(area->subWindowList().size(), 1);
    }

    void reportWindowGetsItsArguments()
    {
        // CurrentMonth() sets bCh and the first and last day of the month, in February 2024 the
        // 1st and the 29th. The fields changed here must arrive changed, and the untouched ones
        // keep 0 and empty.
        ReportArgs a = ReportArgs::CurrentMonth();
        a.iDJLB = 11;
        a.iDJLBL = 1101;
        QVERIFY(OpenReportWindow(u"TfrmTestMX"_s, nullptr, a));
        const QDate today = QDate::currentDate();
        QVERIFY(lastArgs.bCh);
        QCOMPARE(lastArgs.tBegin, QDate(today.year(), today.month(), 1));
        QCOMPARE(lastArgs.tEnd, QDate(today.year(), today.month(), today.daysInMonth()));
        QCOMPARE(lastArgs.iDJLB, 11);
        QCOMPARE(lastArgs.iDJLBL, 1101);
        QCOMPARE(lastArgs.iDWID, 0);
        QVERIFY(lastArgs.sDJBH.isEmpty());
    }

    void modalDialogIsRunAndFreed()
    {
        QPointer<QDialog> seen;
        SetModalRunner([&](QDialog *d) {
            seen = d;
            return int(QDialog::Accepted);
        });
        QCOMPARE(RunModalWindow(u"TfrmTestDlg"_s), int(QDialog::Accepted));
        // Checked without flushDeletes(), so the dialog has to be destroyed before
        // RunModalWindow() returns, not merely scheduled for deletion.
        QVERIFY(seen.isNull());  // freed after it closed
    }

    void treeGuardsAgainstCycles()
    {
        TreeModel m;
        m.setColumns({TextColumn(u"FLMC"_s, u"分类名称"_s)});
        // 4 and 5 name each other as parent; 6's parent does not exist; 7 is its own parent.
        m.setRows({u"ID"_s, u"PID"_s, u"FLMC"_s}, {{1, 0, u"根"_s}, {2, 1, u"a"_s}, {3, 2, u"b"_s}, {4, 5, u"c"_s},
                                                    {5, 4, u"d"_s}, {6, 99, u"e"_s}, {7, 7, u"f"_s}});
        // childRows() and descendantRows() take an ID but return row indexes, which idOf() turns
        // back into IDs.
        QList<qint64> top;
        for (int r : m.childRows(0))
            top << m.idOf(r);
        // Besides the real root 1, rows that no root leads to come to the top: 6 with its missing
        // parent, 7 as its own parent, and 4 as the entry to the cycle, with 5 below it. So no row
        // is lost.
        QCOMPARE(top, (QList<qint64>{1, 4, 6, 7}));
        QList<qint64> below;
        for (int r : m.descendantRows(1))
            below << m.idOf(r);
        QCOMPARE(below, (QList<qint64>{2, 3}));
        // Only 5: the walk from 4 stops when the cycle would lead back to 4.
        QCOMPARE(m.descendantRows(4).size(), 1);
        QVERIFY(m.isAncestor(1, 3));
        QVERIFY(!m.isAncestor(3, 1));
        QVERIFY(!m.isAncestor(1, 5));
        QVERIFY(m.hasChildren(2));
        QVERIFY(!m.hasChildren(3));

        TreeView view;
        view.model()->setColumns(m.columns());
        view.model()->setRows({u"ID"_s, u"PID"_s, u"FLMC"_s}, {{1, 0, u"根"_s}, {2, 1, u"a"_s}, {3, 2, u"b"_s}});
        view.expandAll();
        QVERIFY(view.setCurrentId(3));
        QCOMPARE(view.currentId(), qint64(3));
        QCOMPARE(view.currentValue(u"FLMC"_s).toString(), u"b"_s);
        // indexOfRow() takes a row index, not an ID: row 1 is the node with ID 2, the parent of
        // the selected 3.
        QVERIFY(view.isExpanded(view.model()->indexOfRow(1)));
        // An ID that is not in the tree is refused with false.
        QVERIFY(!view.setCurrentId(42));
    }
};

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
