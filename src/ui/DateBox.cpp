#include "ui/DateBox.h"

#include "ui/DropDownFrame.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
const QString kFormat = u"yyyy-MM-dd"_s;
}

DateBox::DateBox(QWidget *parent) : QLineEdit(parent)
{
    // Digits and dashes only: what the program's format is written with.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9-]{0,10}"_s), this));
    setMinimumWidth(fontMetrics().horizontalAdvance(u"2026-12-31"_s) + 40);
    connect(AddDropArrow(this), &QAction::triggered, this, [this] {
        if (isCalendarVisible()) {
            hideCalendar();
            return;
        }
        setFocus(Qt::MouseFocusReason);
        showCalendar();
    });
    // Typing is entering the date by hand: the calendar steps aside.
    connect(this, &QLineEdit::textEdited, this, [this] { hideCalendar(); });
}

DateBox::~DateBox() { delete m_drop; }

QDate DateBox::date() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return m_emptyAllowed ? QDate() : m_date;
    const QDate typed = parse(t);
    return typed.isValid() ? typed : m_date;
}

void DateBox::setDate(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate();
    setText(d.isValid() ? d.toString(kFormat) : QString());
    if (d == m_date)
        return;
    m_date = d;
    emit dateChanged(m_date);
}

QDate DateBox::parse(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression dashed(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"_s);
    static const QRegularExpression plain(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    QRegularExpressionMatch m = dashed.match(t);
    if (!m.hasMatch())
        m = plain.match(t);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

bool DateBox::holdsInvalidText() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return !m_emptyAllowed;
    return !parse(t).isValid();
}

QString DateBox::refusal(const QString &caption) const
{
    if (!holdsInvalidText())
        return {};
    const QString name = !caption.isEmpty() ? caption : !m_caption.isEmpty() ? m_caption : u"日期"_s;
    const QString t = text().trimmed();
    if (t.isEmpty())
        return name + u"不能为空值"_s;
    return u"%1[%2]不是有效的日期,请按yyyy-mm-dd录入"_s.arg(name, t);
}

bool DateBox::refuseInvalidText()
{
    if (isReadOnly() || !isEnabled() || !holdsInvalidText())
        return false;
    ShowMessage(refusal(), window());
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return true;
}

void DateBox::commitText()
{
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        if (m_emptyAllowed)
            setDate(QDate());
        return;
    }
    // A date as it is written in the program; a wrong one keeps its text and its refusal.
    if (const QDate d = parse(t); d.isValid())
        setDate(d);
}

bool DateBox::isCalendarVisible() const { return m_drop && m_drop->isVisible(); }

QCalendarWidget *DateBox::calendar()
{
    if (m_calendar)
        return m_calendar;
    m_drop = new DropDownFrame(this);
    m_calendar = new QCalendarWidget(m_drop);
    m_calendar->setObjectName(u"calendar"_s);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    // The box keeps the keyboard (and passes the calendar its keys); a click on a day takes it.
    m_calendar->setFocusPolicy(Qt::NoFocus);
    if (auto *days = m_calendar->findChild<QAbstractItemView *>())
        days->setFocusPolicy(Qt::NoFocus);
    auto *lay = new QVBoxLayout(m_drop);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::pick);
    return m_calendar;
}

void DateBox::showCalendar()
{
    if (isReadOnly())
        return;
    QCalendarWidget *c = calendar();
    // On the box's date, or on today when it holds none (or none that exists).
    const QDate typed = parse(text());
    c->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    m_drop->dropUnder(c->sizeHint().expandedTo(QSize(width(), 0)));
}

void DateBox::hideCalendar()
{
    if (isCalendarVisible())
        m_drop->hide();
}

void DateBox::pick(const QDate &date)
{
    hideCalendar();
    setDate(date);
    selectAll();
    emit picked(date);
}

bool DateBox::calendarKey(QKeyEvent *event)
{
    if (!isCalendarVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (event->modifiers() & Qt::AltModifier)
            hideCalendar();
        else if (auto *days = m_calendar->findChild<QAbstractItemView *>())
            QApplication::sendEvent(days, event);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick(m_calendar->selectedDate());
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        hideCalendar();
        return true;
    default:
        return false;
    }
}

bool DateBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isCalendarVisible()) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
            event->accept();  // the open calendar's keys are the box's, not a shortcut's
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && isCalendarVisible()) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
            hideCalendar();  // and Tab goes on
    }
    return QLineEdit::event(event);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (calendarKey(event))
        return;
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && alt)) {
        showCalendar();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commitText();  // and the Enter goes on (to the window that moves the focus, the dialog)
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    // A menu of the calendar (the month list) opening takes the keyboard for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        hideCalendar();
    commitText();
    QLineEdit::focusOutEvent(event);
    // Left for another box or button of the window: a date that does not exist is said so, and
    // the box takes the focus back with what was typed.
    if (!m_caption.isEmpty() && !isReadOnly() && holdsInvalidText())
        WhenLeft(this, event, [this] { refuseInvalidText(); });
}

void DateBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        hideCalendar();
    QLineEdit::changeEvent(event);
}

void DateBox::hideEvent(QHideEvent *event)
{
    hideCalendar();
    QLineEdit::hideEvent(event);
}

}  // namespace kalmor::ui
