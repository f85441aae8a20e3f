// Typing into the windows as a shop does: employees, departments and units found by their
// mnemonic code in every kind of box (header, report filter, dialog, line cell) and every box of
// every window found by its rows' mnemonic codes, a click after a list opened landing where it
// was aimed, a unit clicked in a sale line's list taken with the quantity typed after it, a
// stock-out line typed with Tab past the cost columns, and the dates of a header typed in the
// program's format.
#include "FrameFixture.h"

#include "core/db/Catalogue.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/DocLineGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MasterTable.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterZJ.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestWindowEntry : public QObject, FramedBooks {
    Q_OBJECT
    qint64 liMing = 0, sales = 0;

    static QString currentField(DataGrid *g)
    {
        return g->model()->columns().at(g->view()->currentIndex().column()).field;
    }

    // Opens the editor of the first line's cell of that field; returns it.
    static QWidget *openCell(DataGrid *g, const QString &field)
    {
        const QModelIndex cell = g->model()->index(0, g->columnIndex(field));
        g->view()->setCurrentIndex(cell);
        g->view()->edit(cell);
        return g->view()->activeEditor();
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
    }
    void init()
    {
        QVERIFY(openFramed());
        liMing = fx.insert(u"INSERT INTO ZY (ZYBH,ZYXM,ZJM,ZT) VALUES ('001','李明','LM',0)"_s);
        fx.insert(u"INSERT INTO ZY (ZYBH,ZYXM,ZJM,ZT) VALUES ('002','王五','WW',0)"_s);
        sales = fx.insert(u"INSERT INTO BM (BMBH,BMMC,ZJM) VALUES ('01','销售部','XSB')"_s);
        fx.insert(u"INSERT INTO BM (BMBH,BMMC,ZJM) VALUES ('02','采购部','CGB')"_s);
    }
    void cleanup()
    {
        closeFramed();
        SetModalRunner({});
    }

    // "lm" typed into an employee box finds 李明 (the list shows him with his mnemonic code) and
    // Tab takes him; with the list closed first, leaving the box takes him as well.
    void mnemonicFindsTheRow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("库存盘点 盘点人") << u"TfrmKCPD"_s << u"cbbJBRID"_s << u"lm"_s << u"李明"_s;
        QTest::newRow("销售单 经办人") << u"TfrmXSD"_s << u"cbbJBRID"_s << u"LM"_s << u"李明"_s;
        QTest::newRow("销售单 部门") << u"TfrmXSD"_s << u"cbbBMID"_s << u"xsb"_s << u"销售部"_s;
        QTest::newRow("销售单查询 经办人") << u"TfrmXSDCX"_s << u"cbbJBRID"_s << u"lm"_s << u"李明"_s;
        QTest::newRow("销售单查询 部门") << u"TfrmXSDCX"_s << u"cbbBMID"_s << u"xsb"_s << u"销售部"_s;
    }
    void mnemonicFindsTheRow()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        MessageRecorder rec;
        QWidget *w = RegisteredKind(window) == WindowKind::Document ? newDocument(window)
                                                                     : OpenSingleInstance(window, nullptr);
        auto *b = w->findChild<LookupEdit *>(box);
        QVERIFY(b);
        for (bool listClosedFirst : {false, true}) {
            b->setFocus();
            b->clear();
            typeText(b, typed);
            QVERIFY(b->isPopupVisible());
            QCOMPARE(b->filteredRows().size(), 1);
            QAbstractItemModel *list = b->popupView()->model();
            QCOMPARE(list->headerData(list->columnCount() - 1, Qt::Horizontal).toString(), u"助记码"_s);
            QCOMPARE(list->index(0, 1).data().toString(), name);
            if (!listClosedFirst && !qEnvironmentVariableIsEmpty("KALMOR_SHOTS")) {
                const QString shot = qEnvironmentVariable("KALMOR_SHOTS") + u'/' + window.mid(4) + u'-' + box;
                w->window()->grab().save(shot + u".png"_s);
                b->popupView()->window()->grab().save(shot + u"-list.png"_s);
            }
            if (listClosedFirst)
                QTest::keyClick(b, Qt::Key_Escape);
            QTest::keyClick(b, Qt::Key_Tab);
            settle();
            QCOMPARE(b->text(), name);
            QVERIFY(!b->value().isNull());
            QCOMPARE(rec.texts(), QStringList());
        }
    }

    // Backspace empties 经办人 and opens its list; the next click, on 备注 or on a line's cell,
    // closes the list and lands where it was aimed.
    void clickAfterBackspaceReachesItsTarget_data()
    {
        QTest::addColumn<bool>("onLine");
        QTest::newRow("备注") << false;
        QTest::newRow("a line's cell") << true;
    }
    void clickAfterBackspaceReachesItsTarget()
    {
        QFETCH(bool, onLine);
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        DataGrid *g = lineOfA(w);
        LookupEdit *b = w->cbbJBRID;
        b->setFocus();
        typeText(b, u"李"_s);
        QTest::keyClick(b, Qt::Key_Backspace);
        QVERIFY(b->text().isEmpty());
        QVERIFY(b->isPopupVisible());
        if (onLine) {
            const QModelIndex note = g->model()->index(0, g->columnIndex(u"BZ"_s));
            QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(note).center());
            QCOMPARE(g->view()->currentIndex(), note);
        } else {
            QTest::mouseClick(w->dbdtBZ, Qt::LeftButton);
            QVERIFY(w->dbdtBZ->hasFocus());
            typeText(w->dbdtBZ, u"急"_s);
            QCOMPARE(w->dbdtBZ->text(), u"急"_s);
        }
        QVERIFY(!b->isPopupVisible());
        QVERIFY(b->value().isNull());
        QCOMPARE(rec.texts(), QStringList());
    }

    // Every lookup box of every window the navigation opens (document headers, report and list
    // filters, line cells) looks for its rows by mnemonic code too: for each box, a row of its
    // list with a mnemonic code is found by that code typed in small letters.
    void everyBoxOfEveryWindowFindsByMnemonic()
    {
        MessageRecorder rec;
        SetModalRunner([](QDialog *) { return int(QDialog::Rejected); });
        // Mnemonic codes for the rows the fixture made without one.
        for (const char *table : {"WLDW", "HP", "DW", "PP", "DQ", "WLDWFL", "HPFL"})
            QVERIFY(ExecSQLText(u"UPDATE %1 SET ZJM='M'||CAST(ID AS VARCHAR(20)) WHERE ZJM IS NULL OR ZJM=''"_s.arg(QLatin1String(table))));
        QStringList missed;
        int boxes = 0;
        for (const NavButton &nb : NavButtons()) {
            QWidget *w = nullptr;
            if (nb.mode == OpenMode::NewDocument)
                w = OpenDocumentWindow(nb.window, nullptr);
            else if (nb.mode == OpenMode::NewReport)
                w = OpenReportWindow(nb.window, nullptr, ReportArgs::CurrentMonth());
            else if (nb.mode == OpenMode::SingleInstance)
                w = OpenSingleInstance(nb.window, nullptr);
            if (!w)
                continue;
            QList<LookupEdit *> found = w->findChildren<LookupEdit *>();
            // The lookup cells of its grids too (the unit cell, which lists the units of its
            // line's goods, is typed into above).
            std::vector<std::unique_ptr<QWidget>> cells;
            for (DataGrid *g : w->findChildren<DataGrid *>()) {
                for (const GridColumn &c : g->model()->columns()) {
                    if (!c.editor || !c.lookup || c.field == u"DWID"_s)
                        continue;
                    cells.emplace_back(c.editor(nullptr, 0));
                    if (auto *cell = qobject_cast<LookupEdit *>(cells.back().get())) {
                        cell->setObjectName(u"%1 cell %2"_s.arg(g->objectName(), c.caption));
                        found << cell;
                    }
                }
            }
            for (LookupEdit *box : found) {
                const auto src = box->source();
                const QString where = nb.caption + u' ' + box->objectName();
                int row = -1;
                for (int r = 0; src && row < 0 && r < src->rowCount(); ++r)
                    if (!src->value(r, u"ZJM"_s).toString().isEmpty())
                        row = r;
                if (row < 0) {
                    missed << where + u" (no row with a mnemonic code)"_s;
                    continue;
                }
                box->applyFilter(src->value(row, u"ZJM"_s).toString().toLower(), box->filterMode());
                if (!box->filteredRows().contains(row))
                    missed << where;
                box->clearFilter();
                ++boxes;
            }
            cells.clear();
            if (auto *tab = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                tab->close();
            else
                w->close();
            settle();
        }
        SetModalRunner({});
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u", "_s)));
        QVERIFY(boxes > 50);
        QCOMPARE(rec.texts(), QStringList());
    }

    // The department box of the employee dialog, a dialog's lookup: found by mnemonic too.
    void dialogBoxFindsByMnemonic()
    {
        MessageRecorder rec;
        QWidget *list = OpenSingleInstance(u"TfrmZY"_s, nullptr);
        QVERIFY(list);
        bool seen = false;
        SetModalRunner([&](QDialog *d) {
            if (auto *dlg = qobject_cast<TfrmMasterZJ *>(d)) {
                dlg->show();
                auto *b = dlg->findChild<LookupEdit *>(u"cbbBMID"_s);
                b->setFocus();
                typeText(b, u"cgb"_s);
                seen = b->isPopupVisible() && b->filteredRows().size() == 1 &&
                       b->popupView()->model()->columnCount() == 3;
                QTest::keyClick(b, Qt::Key_Return);
                seen = seen && b->text() == u"采购部"_s;
            }
            return QDialog::Rejected;
        });
        QTest::mouseClick(list->findChild<QPushButton *>(u"btnAdd"_s), Qt::LeftButton);
        SetModalRunner({});
        QVERIFY(seen);
    }

    // Keyboard entry of a sale line: Enter from the warehouse opens the unit cell with its text
    // selected; 箱 clicked in its list is taken, and the digits typed next are the quantity.
    void unitClickedThenQuantityTyped()
    {
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        DataGrid *g = lineOfA(w);
        GridView *v = g->view();
        QTest::keyClick(openCell(g, u"CKID"_s), Qt::Key_Return);
        QCOMPARE(currentField(g), u"DWID"_s);
        auto *unit = qobject_cast<LookupEdit *>(v->activeEditor());
        QVERIFY(unit && unit->hasFocus());
        QCOMPARE(unit->selectedText(), u"个"_s);

        unit->findChild<QAction *>(u"actDrop"_s)->trigger();
        QVERIFY(unit->isPopupVisible());
        QTableView *list = unit->popupView();
        QCOMPARE(list->model()->rowCount(), 2);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS")) {
            w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/XSD-unit-cell.png"_s);
            list->window()->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/XSD-unit-list.png"_s);
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), fx.xiang);
        QCOMPARE(currentField(g), u"SL"_s);
        QVERIFY(v->isEditing());
        typeText(v->activeEditor(), u"336"_s);
        QTest::keyClick(v->activeEditor(), Qt::Key_Return);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 336.0);
        QCOMPARE(g->model()->value(0, u"DWID"_s).toLongLong(), fx.xiang);
        QCOMPARE(rec.texts(), QStringList());
    }

    // A stock-out line costs itself: from the quantity Tab and Enter go past 单位成本 and 金额 to
    // the note, Shift+Tab back.
    void stockOutLineSkipsItsCost_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void stockOutLineSkipsItsCost()
    {
        QFETCH(int, key);
        MessageRecorder rec;
        DocumentWindow *w = newDocument(u"TfrmQTCKD"_s);
        DataGrid *g = lineOfA(w);
        GridView *v = g->view();
        typeText(openCell(g, u"SL"_s), u"2"_s);
        QTest::keyClick(v->activeEditor(), Qt::Key(key));
        QCOMPARE(currentField(g), u"BZ"_s);
        QVERIFY(v->isEditing());
        QTest::keyClick(v->activeEditor(), Qt::Key_Backtab);
        QCOMPARE(currentField(g), u"SL"_s);
        QCOMPARE(g->model()->value(0, u"SL"_s).toDouble(), 2.0);
    }

    // 收款日期 of a sale typed as written in the program, with or without its dashes; a date that
    // does not exist is said so, kept in the box, and stops the save.
    void dueDateTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dashes") << u"2026-12-01"_s << QDate(2026, 12, 1);
        QTest::newRow("no dashes") << u"20261201"_s << QDate(2026, 12, 1);
        QTest::newRow("no such day") << u"2026-13-45"_s << QDate();
    }
    void dueDateTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        MessageRecorder rec;
        fx.stockIn(fx.goodsA, 10, 12);
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        typeBox(w->cbbDWID, u"华南商贸"_s);
        typeBox(w->cbbCKID, u"总仓"_s);
        lineOfA(w);
        typeCell(w->lines->grid(), 0, u"SL"_s, u"1"_s);
        DateBox *due = w->dbdtJZRQ;
        due->setFocus();
        QTest::keyClicks(due, typed);
        QTest::keyClick(due, Qt::Key_Tab);
        settle();
        if (date.isValid()) {
            QVERIFY(!due->hasFocus());
            QCOMPARE(due->text(), date.toString(u"yyyy-MM-dd"_s));
            QVERIFY2(w->btnSaveClick(), qPrintable(rec.texts().join(u'|')));
            QCOMPARE(w->document().header.JZRQ, date);
            return;
        }
        const QString said = u"收款日期[2026-13-45]不是有效的日期,请按yyyy-mm-dd录入"_s;
        QCOMPARE(rec.texts(), QStringList{said});
        QVERIFY(due->hasFocus());
        QCOMPARE(due->text(), typed);
        rec.clear();
        QVERIFY(!w->btnSaveClick());
        QCOMPARE(rec.texts(), QStringList{said});
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=?"_s, {DJLB::Sale}), 0.0);
    }

    // The calendar of the empty 收款日期 opens on today, not in 1900.
    void emptyDateOpensOnToday()
    {
        DocumentWindow *w = newDocument(u"TfrmXSD"_s);
        DateBox *due = w->dbdtJZRQ;
        QVERIFY(due->date().isNull() && due->text().isEmpty());
        due->setFocus();
        QTest::keyClick(due, Qt::Key_F4);
        QVERIFY(due->isCalendarVisible());
        QCOMPARE(due->calendar()->selectedDate(), QDate::currentDate());
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            due->calendar()->window()->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/XSD-calendar.png"_s);
        QTest::keyClick(due, Qt::Key_Return);
        QCOMPARE(due->date(), QDate::currentDate());
    }
};

QTEST_MAIN(TestWindowEntry)
#include "tst_windowentry.moc"
