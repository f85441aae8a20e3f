#pragma once
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace kalmor::ui {

class DropDownFrame;

// The date box of every window (document headers, report ranges, dialogs, grid cells): the
// date typed in the program's format, "2026-12-01" or "20261201", or chosen in a calendar that
// drops down from the arrow, Alt+Down or F4 and opens on the box's date (today when it has
// none). Tab and Enter leave it as they leave any box. Left holding a date that does not exist
// ("2026-13-45"), it says so and takes the focus back with the text kept, rather than dropping
// what was typed; a box that may not stay empty says so when emptied.
//
//   auto *d = new DateBox(this);
//   d->setObjectName("dbdtJZRQ");
//   d->setCaption("收款日期");      // names the box in its refusals
//   d->setEmptyAllowed(true);       // an optional date: empty is "no date"
//   d->setDate(h.JZRQ);             // a null date empties the box
//   ... h.JZRQ = d->date();         // null when empty
class DateBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit DateBox(QWidget *parent = nullptr);
    ~DateBox() override;

    // The date the box shows: what is typed when it is a date (also before the box is left),
    // null when the box is empty and may be; otherwise the last date it held.
    QDate date() const;
    void setDate(const QDate &date);
    void setEmptyAllowed(bool on) { m_emptyAllowed = on; }
    bool emptyAllowed() const { return m_emptyAllowed; }
    // What the box is called in its refusals ("收款日期"); a box with a caption also says so
    // when it is left holding a wrong date (a grid cell's editor leaves that to the grid).
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }

    // A typed text as a date: yyyy-mm-dd (one-digit month and day too) or yyyymmdd; a null date
    // when it is none.
    static QDate parse(const QString &text);
    // The box holds a text that is no date (or nothing, where a date is needed).
    bool holdsInvalidText() const;
    // What the box says of that text (empty when it holds none), naming the box by its caption
    // or by `name`.
    QString refusal(const QString &name = QString()) const;
    // When it does: the message, the focus back in the box with the text selected, and true.
    // Windows ask it before they save or query.
    bool refuseInvalidText();
    // Takes the typed text as the date when it is one (leaving the box does it too).
    void commitText();

    bool isCalendarVisible() const;
    void showCalendar();
    void hideCalendar();
    QCalendarWidget *calendar();

signals:
    void dateChanged(const QDate &date);
    // A day was chosen in the calendar (a click, or Enter in it).
    void picked(const QDate &date);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool calendarKey(QKeyEvent *event);
    void pick(const QDate &date);

    QDate m_date;
    bool m_emptyAllowed = false;
    QString m_caption;
    DropDownFrame *m_drop = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

}  // namespace kalmor::ui
