// The date box: a date typed in the program's format with or without dashes, a date that does not
// exist said so (and kept to be corrected) rather than dropped, the calendar opening on today when
// the box is empty, and Tab leaving the box as it leaves any other.
#include "WindowDriving.h"

#include "ui/DateBox.h"
#include "ui/Messages.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {
// A date box (an optional one with a caption) and a box after it, in a window of their own.
struct Form {
    QWidget window;
    DateBox *date = new DateBox(&window);
    QLineEdit *next = new QLineEdit(&window);
    explicit Form(bool emptyAllowed = true)
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(date);
        lay->addWidget(next);
        date->setCaption(u"收款日期"_s);
        date->setEmptyAllowed(emptyAllowed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        date->setFocus();
    }
};
}  // namespace

class TestDateBox : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // null: no date
        QTest::newRow("dashes") << u"2026-12-01"_s << QDate(2026, 12, 1);
        QTest::newRow("no dashes") << u"20261201"_s << QDate(2026, 12, 1);
        QTest::newRow("one-digit month and day") << u"2026-2-3"_s << QDate(2026, 2, 3);
        QTest::newRow("blanks around") << u" 2026-12-01 "_s << QDate(2026, 12, 1);
        QTest::newRow("29 February of a leap year") << u"20280229"_s << QDate(2028, 2, 29);
        QTest::newRow("29 February otherwise") << u"2026-02-29"_s << QDate();
        QTest::newRow("month 13") << u"2026-13-01"_s << QDate();
        QTest::newRow("day 45") << u"20261245"_s << QDate();
        QTest::newRow("too short") << u"2026121"_s << QDate();
        QTest::newRow("dashes out of place") << u"2026-1201"_s << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(DateBox::parse(text), date);
    }

    // Typed as the operator types it, key by key, and left with Tab: the date taken, shown in the
    // program's format, and the focus in the next box.
    void typedDateTakenAndTabGoesOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with dashes") << u"2026-12-01"_s;
        QTest::newRow("without") << u"20261201"_s;
    }
    void typedDateTakenAndTabGoesOn()
    {
        QFETCH(QString, typed);
        MessageRecorder rec;
        Form f;
        QSignalSpy changed(f.date, &DateBox::dateChanged);
        QTest::keyClicks(f.date, typed);
        QCOMPARE(f.date->text(), typed);
        QTest::keyClick(f.date, Qt::Key_Tab);
        QVERIFY(f.next->hasFocus());
        QCOMPARE(f.date->date(), QDate(2026, 12, 1));
        QCOMPARE(f.date->text(), u"2026-12-01"_s);
        QCOMPARE(changed.size(), 1);
        kalmor::test::settle();
        QVERIFY(rec.texts().isEmpty());
    }

    // A date that does not exist is said so once the box is left; the box takes the focus back
    // with the text kept, and keeps the date it had.
    void impossibleDateRefusedNotCleared()
    {
        MessageRecorder rec;
        Form f;
        f.date->setDate(QDate(2026, 1, 5));
        f.date->selectAll();
        QTest::keyClicks(f.date, u"2026-13-45"_s);
        QTest::keyClick(f.date, Qt::Key_Tab);
        kalmor::test::settle();
        QCOMPARE(rec.texts(), QStringList{u"收款日期[2026-13-45]不是有效的日期,请按yyyy-mm-dd录入"_s});
        QVERIFY(f.date->hasFocus());
        QCOMPARE(f.date->text(), u"2026-13-45"_s);
        QCOMPARE(f.date->selectedText(), u"2026-13-45"_s);
        QCOMPARE(f.date->date(), QDate(2026, 1, 5));
        QVERIFY(f.date->refuseInvalidText());  // and again when the window saves
    }

    // An optional date emptied is none; a needed one says it may not be empty.
    void emptied_data()
    {
        QTest::addColumn<bool>("emptyAllowed");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("optional") << true << QStringList();
        QTest::newRow("needed") << false << QStringList{u"收款日期不能为空值"_s};
    }
    void emptied()
    {
        QFETCH(bool, emptyAllowed);
        QFETCH(QStringList, said);
        MessageRecorder rec;
        Form f(emptyAllowed);
        f.date->setDate(QDate(2026, 1, 5));
        f.date->selectAll();
        QTest::keyClick(f.date, Qt::Key_Delete);
        QTest::keyClick(f.date, Qt::Key_Tab);
        kalmor::test::settle();
        QCOMPARE(rec.texts(), said);
        QCOMPARE(f.date->date(), emptyAllowed ? QDate() : QDate(2026, 1, 5));
    }

    // The calendar of an empty box opens on today, of a dated one on its date; a click on a day
    // takes it and closes the calendar, the box keeping the keyboard.
    void calendarOpensOnTodayOrTheDate()
    {
        Form f;
        QTest::keyClick(f.date, Qt::Key_F4);
        QVERIFY(f.date->isCalendarVisible());
        QCOMPARE(f.date->calendar()->selectedDate(), QDate::currentDate());
        QTest::keyClick(f.date, Qt::Key_Escape);
        QVERIFY(!f.date->isCalendarVisible());
        QVERIFY(f.date->date().isNull());

        f.date->setDate(QDate(2026, 3, 10));
        QTest::keyClick(f.date, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(f.date->calendar()->selectedDate(), QDate(2026, 3, 10));
        // The arrows move in the calendar, Enter takes the day.
        QTest::keyClick(f.date, Qt::Key_Right);
        QTest::keyClick(f.date, Qt::Key_Return);
        QVERIFY(!f.date->isCalendarVisible());
        QCOMPARE(f.date->date(), QDate(2026, 3, 11));
        QVERIFY(f.date->hasFocus());

        QSignalSpy picked(f.date, &DateBox::picked);
        f.date->showCalendar();
        auto *days = f.date->calendar()->findChild<QTableView *>();
        QVERIFY(days);
        // The cell of the 20th: find it among the shown days.
        QModelIndex twentieth;
        for (int r = 0; r < days->model()->rowCount() && !twentieth.isValid(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c)
                if (const QModelIndex i = days->model()->index(r, c); i.data().toString() == u"20"_s) {
                    twentieth = i;
                    break;
                }
        QVERIFY(twentieth.isValid());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(twentieth).center());
        QCOMPARE(f.date->date(), QDate(2026, 3, 20));
        QVERIFY(!f.date->isCalendarVisible());
        QCOMPARE(picked.size(), 1);
    }

    void readOnlyBoxOpensNoCalendar()
    {
        Form f;
        f.date->setDate(QDate(2026, 3, 10));
        f.date->setReadOnly(true);
        QTest::keyClick(f.date, Qt::Key_F4);
        QVERIFY(!f.date->isCalendarVisible());
        QCOMPARE(f.date->date(), QDate(2026, 3, 10));
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
