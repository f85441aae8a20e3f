// The lookup editor: filtering the drop-down as the user types, choosing by id, by name, code or
// mnemonic code, and the open list driven with the keys and the mouse while the box keeps the
// focus.
#include "WindowDriving.h"

#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {
std::shared_ptr<LookupSource> goods()
{
    auto s = std::make_shared<LookupSource>();
    // GG (规格) is a hidden drop-down column.
    s->setRows({u"ID"_s, u"HPBH"_s, u"HPMC"_s, u"ZJM"_s, u"GG"_s},
               {{1, u"00001"_s, u"正品钻机"_s, u"ZPZJ"_s, u"大号"_s},
                {2, u"00002"_s, u"zj螺丝"_s, u"ZJLS"_s, u"M6"_s},
                {3, u"00003"_s, u"扳手"_s, u"BS"_s, u"zj-3"_s},
                {4, u"00104"_s, u"50%酒精"_s, u"JJ"_s, QVariant()}});
    return s;
}

QList<GridColumn> dropColumns()
{
    return {TextColumn(u"HPBH"_s, u"货品编号"_s), TextColumn(u"HPMC"_s, u"货品名称"_s),
            TextColumn(u"ZJM"_s, u"助记码"_s), TextColumn(u"GG"_s, u"规格"_s, 60, false)};
}

// Employees: two of them share the mnemonic code LM.
std::shared_ptr<LookupSource> employees()
{
    auto s = std::make_shared<LookupSource>();
    s->setRows({u"ID"_s, u"ZYBH"_s, u"ZYXM"_s, u"ZJM"_s},
               {{1, u"001"_s, u"李明"_s, u"LM"_s}, {2, u"002"_s, u"刘敏"_s, u"LM"_s}, {3, u"003"_s, u"王五"_s, u"WW"_s}});
    return s;
}

// A box and a button in a window of their own, the box with the keyboard.
struct BoxAndButton {
    QWidget window;
    LookupEdit *box = new LookupEdit(&window);
    QPushButton *button = new QPushButton(u"保存"_s, &window);
    BoxAndButton()
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(box);
        lay->addWidget(button);
        box->setSource(employees(), u"ZYXM"_s, EmployeeDropColumns());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
};

QList<int> idsOf(const LookupEdit &box)
{
    QList<int> ids;
    for (int r : box.filteredRows())
        ids << box.source()->key(r).toInt();
    return ids;
}
}  // namespace

class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void filterByText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allColumns");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("empty keeps all") << QString() << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("zj any case") << u"zj"_s << false << QList<int>{1, 2};
        QTest::newRow("ZJ any case") << u"ZJ"_s << false << QList<int>{1, 2};
        QTest::newRow("hidden column only when asked") << u"zj"_s << true << QList<int>{1, 2, 3};
        QTest::newRow("middle of a name") << u"螺"_s << false << QList<int>{2};
        QTest::newRow("code") << u"0010"_s << false << QList<int>{4};
        QTest::newRow("percent is a character") << u"%"_s << false << QList<int>{4};
        QTest::newRow("nothing") << u"xyz"_s << false << QList<int>{};
    }
    void filterByText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allColumns);
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, dropColumns());
        box.setText(typed);
        if (allColumns)
            FilterLookupByText(&box);
        else
            FilterDBLookupByText(&box);
        QTEST(idsOf(box), "ids");
        ClearDBLookupFilter(&box);
        QCOMPARE(box.filteredRows().size(), 4);
    }

    // Letter case is ignored for A-Z alone, as the reports' filters ignore it in SQL: the Kelvin
    // sign (U+212A) is no "k" and the long s (U+017F) no "s", in the list and in a text left in
    // the box alike.
    void foldsCaseAsTheReportsDo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("chosen");  // 0: none
        QTest::newRow("k") << u"k"_s << QList<int>{4} << 0;
        QTest::newRow("k9") << u"k9"_s << QList<int>{4} << 4;
        QTest::newRow("Kelvin sign") << u"\u212A"_s << QList<int>{1} << 0;
        QTest::newRow("s") << u"s"_s << QList<int>{3} << 0;
        QTest::newRow("STEEL") << u"STEEL"_s << QList<int>{3} << 3;
        QTest::newRow("long s") << u"\u017Fteel"_s << QList<int>{2} << 2;
        QTest::newRow("plain ASCII") << u"ee"_s << QList<int>{2, 3} << 0;
    }
    void foldsCaseAsTheReportsDo()
    {
        QFETCH(QString, typed);
        auto src = std::make_shared<LookupSource>();
        src->setRows({u"ID"_s, u"HPBH"_s, u"HPMC"_s, u"ZJM"_s},
                     {{1, u"01"_s, u"\u212A9"_s, QVariant()}, {2, u"02"_s, u"\u017Fteel"_s, QVariant()},
                      {3, u"03"_s, u"Steel"_s, QVariant()}, {4, u"04"_s, u"K9"_s, QVariant()}});
        LookupEdit box;
        box.setSource(src, u"HPMC"_s, dropColumns());
        box.setText(typed);
        FilterDBLookupByText(&box);
        QTEST(idsOf(box), "ids");
        box.commitTypedText();
        QTEST(box.value().toInt(), "chosen");
    }

    void typingNarrowsAndWidensAgain()
    {
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, dropColumns());
        box.show();
        box.setFocus();
        QTest::keyClicks(&box, u"z"_s);
        QCOMPARE(idsOf(box), (QList<int>{1, 2}));
        QTest::keyClicks(&box, u"js"_s);  // "zjs": no row
        QCOMPARE(idsOf(box), QList<int>{});
        QTest::keyClick(&box, Qt::Key_Backspace);  // back to "zj"
        QCOMPARE(idsOf(box), (QList<int>{1, 2}));
        QVERIFY(box.value().isNull());  // typing chose nothing
        box.hidePopup();
    }

    void boundToAnId()
    {
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, dropColumns());
        QVariant changed;
        connect(&box, &LookupEdit::valueChanged, this, [&](const QVariant &v) { changed = v; });
        box.setValue(3);
        QCOMPARE(box.text(), u"扳手"_s);
        QCOMPARE(changed.toInt(), 3);
        box.setValue(QVariant());
        QVERIFY(box.value().isNull());
        // A typed name that is exactly one row's chooses it; anything else chooses nothing.
        box.setText(u"ZJ螺丝"_s);
        box.commitTypedText();
        QCOMPARE(box.value().toInt(), 2);
        box.setValue(QVariant());
        box.setText(u"螺丝"_s);
        box.commitTypedText();
        QVERIFY(box.value().isNull());
    }

    void enterChoosesTheHighlightedRow()
    {
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, dropColumns());
        box.show();
        box.setFocus();
        QTest::keyClicks(&box, u"bs"_s);  // the mnemonic of 扳手
        QVERIFY(box.isPopupVisible());
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value().toInt(), 3);
        QVERIFY(!box.isPopupVisible());
        QCOMPARE(box.filteredRows().size(), 4);  // closing the list cleared its filter
    }

    // Left with a text: the row whose name, code or mnemonic code it is, when only one row is.
    void typedTextChoosesItsOnlyRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("id");  // 0: none chosen
        QTest::newRow("mnemonic, any case") << u"ww"_s << 3;
        QTest::newRow("code") << u"002"_s << 2;
        QTest::newRow("name") << u"王五"_s << 3;
        QTest::newRow("mnemonic of two") << u"lm"_s << 0;
        QTest::newRow("part of a code") << u"00"_s << 0;
    }
    void typedTextChoosesItsOnlyRow()
    {
        QFETCH(QString, typed);
        QFETCH(int, id);
        LookupEdit box;
        box.setSource(employees(), u"ZYXM"_s, EmployeeDropColumns());
        box.setText(typed);
        box.commitTypedText();
        QCOMPARE(box.value().toInt(), id);
        // Typing it shows every row it may mean, the mnemonic column among the captions.
        box.setText(typed);
        FilterDBLookupByText(&box);
        QVERIFY(!box.filteredRows().isEmpty());
    }

    // A goods cell's list shows the size and model (规格) too, but "M6" left in it names no goods.
    void typedTextIsCodeNameOrMnemonicOnly()
    {
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, GoodsDropColumns(true));
        for (const auto &[typed, id] : {std::pair{u"M6"_s, 0}, {u"zpzj"_s, 1}, {u"00003"_s, 3}}) {
            box.setValue(QVariant());
            box.setText(typed);
            box.commitTypedText();
            QCOMPARE(box.value().toInt(), id);
        }
    }

    void mnemonicColumnShownEverywhere()
    {
        // Every kind of box shows code, name and mnemonic code under their captions.
        for (const auto &cols : {EmployeeDropColumns(), DepartmentDropColumns(), UnitDropColumns(), BrandDropColumns(),
                                 WarehouseDropColumns(), SubjectDropColumns(), PartnerDropColumns(), GoodsDropColumns(),
                                 CategoryDropColumns(), RegionDropColumns()}) {
            QCOMPARE(cols.size(), 3);
            QCOMPARE(cols.at(2).field, u"ZJM"_s);
            QCOMPARE(cols.at(2).caption, u"助记码"_s);
            QVERIFY(cols.at(0).visible && cols.at(1).visible && cols.at(2).visible);
        }
        QCOMPARE(EmployeeDropColumns().at(1).caption, u"职员姓名"_s);
    }

    // Backspace empties the box and opens its list; the next click elsewhere closes the list and
    // still presses the button.
    void clickOutsideTheListReachesItsTarget()
    {
        BoxAndButton w;
        QSignalSpy pressed(w.button, &QPushButton::clicked);
        kalmor::test::typeText(w.box, u"王"_s);
        QTest::keyClick(w.box, Qt::Key_Backspace);
        QVERIFY(w.box->isPopupVisible());
        QCOMPARE(w.box->filteredRows().size(), 3);
        QTest::mouseClick(w.button, Qt::LeftButton);
        QVERIFY(!w.box->isPopupVisible());
        QCOMPARE(pressed.size(), 1);
    }

    // The window moved by its title bar (no press reaches the program): the list does not stay
    // behind, apart from its box.
    void listClosesWhenItsWindowMoves()
    {
        BoxAndButton w;
        kalmor::test::typeText(w.box, u"lm"_s);
        QVERIFY(w.box->isPopupVisible());
        w.window.move(w.window.pos() + QPoint(40, 30));
        kalmor::test::settle();
        QVERIFY(!w.box->isPopupVisible());
        QVERIFY(w.box->hasFocus());
        QCOMPARE(w.box->text(), u"lm"_s);  // what was typed stays
    }

    void clickOnARowChoosesIt()
    {
        BoxAndButton w;
        kalmor::test::typeText(w.box, u"lm"_s);
        QCOMPARE(w.box->filteredRows().size(), 2);
        QTableView *list = w.box->popupView();
        const QRect second = list->visualRect(list->model()->index(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(w.box->value().toInt(), 2);
        QVERIFY(!w.box->isPopupVisible());
        QVERIFY(w.box->hasFocus());  // the list never took the keyboard
    }

    // The box keeps the keyboard while its list is open: the arrows move in the list, Enter
    // takes the row and stays, Tab takes it and goes on.
    void keysOfTheOpenList_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("focusMoves");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << true;
    }
    void keysOfTheOpenList()
    {
        QFETCH(int, key);
        QFETCH(bool, focusMoves);
        BoxAndButton w;
        kalmor::test::typeText(w.box, u"lm"_s);
        QVERIFY(w.box->hasFocus() && w.box->isPopupVisible());
        QTest::keyClick(w.box, Qt::Key_Down);
        QCOMPARE(w.box->popupView()->currentIndex().row(), 1);
        QTest::keyClick(w.box, Qt::Key(key));
        QCOMPARE(w.box->value().toInt(), 2);
        QCOMPARE(w.box->text(), u"刘敏"_s);
        QVERIFY(!w.box->isPopupVisible());
        QCOMPARE(w.button->hasFocus(), focusMoves);
    }

    // An emptied box's list highlights no row: Enter closes the list, Tab goes on, and the box
    // stays empty either way.
    void emptiedBoxTakesNoRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("focusMoves");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << true;
    }
    void emptiedBoxTakesNoRow()
    {
        QFETCH(int, key);
        QFETCH(bool, focusMoves);
        BoxAndButton w;
        w.box->setValue(3);
        w.box->selectAll();
        QTest::keyClick(w.box, Qt::Key_Backspace);
        QVERIFY(w.box->isPopupVisible());
        QCOMPARE(w.box->filteredRows().size(), 3);
        QVERIFY(!w.box->popupView()->currentIndex().isValid());
        QTest::keyClick(w.box, Qt::Key(key));
        QVERIFY(w.box->value().isNull());
        QVERIFY(w.box->text().isEmpty());
        QVERIFY(!w.box->isPopupVisible());
        QCOMPARE(w.button->hasFocus(), focusMoves);
        // Down in the list of the emptied box does choose: the first row, taken by Tab.
        if (!focusMoves) {
            QTest::keyClick(w.box, Qt::Key_Down);
            QVERIFY(w.box->isPopupVisible());
            QTest::keyClick(w.box, Qt::Key_Down);
            QCOMPARE(w.box->popupView()->currentIndex().row(), 0);
            QTest::keyClick(w.box, Qt::Key_Tab);
            QCOMPARE(w.box->value().toInt(), 1);
        }
    }

    // Part of a name, its first row highlighted for Enter, left with Tab: no row is taken, the
    // text stays as typed.
    void tabAfterTypingTakesOnlyAnExactText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("id");
        QTest::newRow("part of a name") << u"王"_s << 0;
        QTest::newRow("a code") << u"003"_s << 3;
    }
    void tabAfterTypingTakesOnlyAnExactText()
    {
        QFETCH(QString, typed);
        QFETCH(int, id);
        BoxAndButton w;
        kalmor::test::typeText(w.box, typed);
        QCOMPARE(w.box->filteredRows().size(), 1);
        QCOMPARE(w.box->popupView()->currentIndex().row(), 0);
        QTest::keyClick(w.box, Qt::Key_Tab);
        QVERIFY(w.button->hasFocus());
        QCOMPARE(w.box->value().toInt(), id);
        QCOMPARE(w.box->text(), id ? u"王五"_s : typed);
    }

    // Escape closes the list of a box in a dialog; the dialog stays open.
    void escapeClosesOnlyTheList()
    {
        QDialog d;
        auto *box = new LookupEdit(&d);
        box->setSource(employees(), u"ZYXM"_s, EmployeeDropColumns());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        box->setFocus();
        kalmor::test::typeText(box, u"w"_s);
        QVERIFY(box->isPopupVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->isPopupVisible());
        QVERIFY(d.isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    void readOnlyBoxKeepsItsValue_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("alt");
        QTest::newRow("Down") << int(Qt::Key_Down) << false;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << true;
        QTest::newRow("F4") << int(Qt::Key_F4) << false;
    }
    void readOnlyBoxKeepsItsValue()
    {
        QFETCH(int, key);
        QFETCH(bool, alt);
        LookupEdit box;
        box.setSource(goods(), u"HPMC"_s, dropColumns());
        box.setValue(2);
        box.setReadOnly(true);  // a locked header box: the supplier of a returned receipt
        box.show();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key(key), alt ? Qt::AltModifier : Qt::NoModifier);
        QVERIFY(!box.isPopupVisible());
        QCOMPARE(box.value().toInt(), 2);
    }

    void keysMatchAcrossIntegerTypes()
    {
        auto s = goods();
        QCOMPARE(s->text(qlonglong(2), u"HPMC"_s), u"zj螺丝"_s);
        QCOMPARE(s->text(u"2"_s, u"hpmc"_s), u"zj螺丝"_s);
        QCOMPARE(s->rowOfKey(99), -1);
        QCOMPARE(s->text(QVariant(), u"HPMC"_s), QString());
    }
};

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
