#include "ui/MasterEditors.h"

#include "ui/LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
const QDate kEmptyDate(1900, 1, 1);
}

NullableDateEdit::NullableDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setMinimumDate(kEmptyDate);
    setSpecialValueText(u" "_s);
    setDate(kEmptyDate);
}

QVariant NullableDateEdit::value() const
{
    return date() == kEmptyDate ? QVariant() : QVariant(date());
}

void NullableDateEdit::setValue(const QVariant &d)
{
    const QDate date = d.toDate();
    setDate(date.isValid() && date > kEmptyDate ? date : kEmptyDate);
}

void NullableDateEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(kEmptyDate);
        return;
    }
    // Typing into an empty box starts from today rather than from the placeholder year.
    if (date() == kEmptyDate && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

QWidget *CreateFieldEditor(const MasterField &f, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (f.kind) {
    case MasterField::Kind::Text:
        w = new QLineEdit(parent);
        w->setObjectName(u"dbdt"_s + f.field);
        break;
    case MasterField::Kind::Combo: {
        auto *c = new QComboBox(parent);
        c->setEditable(true);
        c->addItems(f.items);
        c->setCurrentIndex(-1);
        c->setObjectName(u"cbb"_s + f.field);
        w = c;
        break;
    }
    case MasterField::Kind::Lookup: {
        auto *l = new LookupEdit(parent);
        l->setSource(f.lookup, f.lookupDisplay, f.dropColumns);
        l->setObjectName(u"cbb"_s + f.field);
        w = l;
        break;
    }
    case MasterField::Kind::Date:
        w = new NullableDateEdit(parent);
        w->setObjectName(u"dbdt"_s + f.field);
        break;
    case MasterField::Kind::Check:
        w = new QCheckBox(f.label, parent);
        w->setObjectName(u"chk"_s + f.field);
        break;
    }
    w->setProperty("field", f.field);
    return w;
}

QVariant EditorValue(const QWidget *w)
{
    if (auto *l = qobject_cast<const LookupEdit *>(w))
        return l->value();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText().isEmpty() ? QVariant() : QVariant(c->currentText());
    if (auto *d = qobject_cast<const NullableDateEdit *>(w))
        return d->value();
    if (auto *b = qobject_cast<const QCheckBox *>(w))
        return b->isChecked() ? 1 : 0;
    return {};
}

void SetEditorValue(QWidget *w, const QVariant &v)
{
    if (auto *l = qobject_cast<LookupEdit *>(w))
        l->setValue(v.isNull() || v.toLongLong() == 0 ? QVariant() : v);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(v.toString());
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(v.toString());
    else if (auto *d = qobject_cast<NullableDateEdit *>(w))
        d->setValue(v);
    else if (auto *b = qobject_cast<QCheckBox *>(w))
        b->setChecked(!v.isNull() && v.toInt() != 0);
}

}  // namespace kalmor::ui
