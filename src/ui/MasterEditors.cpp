/*
 * Turns a field description into a live widget and moves values between such widgets and
 * QVariants. No state is kept here: the kind is chosen once, at creation, and the later calls
 * recover it from the widget's own class with qobject_cast. They therefore also work on boxes that
 * were not created here.
 */
#include "ui/MasterEditors.h"

#include "core/db/Schema.h"

#include "ui/DateBox.h"
#include "ui/LookupEdit.h"
#include "ui/TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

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
        // Adding items to an empty QComboBox selects the first one. Index -1 undoes that, so an
        // untouched box reads back as null instead of the first item.
        c->setCurrentIndex(-1);
        c->setObjectName(u"cbb"_s + f.field);
        w = c;
        break;
    }
    case MasterField::Kind::Lookup: {
        auto *l = new LookupEdit(parent);
        l->setSource(f.lookup, f.lookupDisplay, f.dropColumns);
        // remove() edits in place, so it works on a copy of the label: "地 区" becomes "地区".
        l->setCaption(QString(f.label).remove(u' '));  // "地区[xyz]不存在"
        l->setObjectName(u"cbb"_s + f.field);
        w = l;
        break;
    }
    case MasterField::Kind::Date: {
        auto *d = new DateBox(parent);  // may stay empty: no date
        d->setEmptyAllowed(true);
        d->setCaption(QString(f.label).remove(u' '));
        d->setObjectName(u"dbdt"_s + f.field);
        w = d;
        break;
    }
    case MasterField::Kind::Check:
        w = new QCheckBox(f.label, parent);
        w->setObjectName(u"chk"_s + f.field);
        break;
    }
    // Each kind above has to set w, since this call would otherwise go through a null pointer.
    w->setProperty("field", f.field);
    return w;
}

QVariant EditorValue(const QWidget *w)
{
    // The project's own editors are tried before the plain Qt classes, so an id or date is
    // returned rather than the shown text.
    if (auto *l = qobject_cast<const LookupEdit *>(w))
        return l->value();
    if (auto *d = qobject_cast<const DateBox *>(w))
        return d->date().isValid() ? QVariant(d->date()) : QVariant();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText().isEmpty() ? QVariant() : QVariant(c->currentText());
    if (auto *b = qobject_cast<const QCheckBox *>(w))
        return b->isChecked() ? 1 : 0;
    return {};
}

void SetEditorValue(QWidget *w, const QVariant &v)
{
    // Id 0 clears the box like null does, and so does text that is not a number, for which
    // toLongLong() gives 0.
    if (auto *l = qobject_cast<LookupEdit *>(w))
        l->setValue(v.isNull() || v.toLongLong() == 0 ? QVariant() : v);
    else if (auto *d = qobject_cast<DateBox *>(w))
        d->setDate(v.toDate());
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(v.toString());
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(v.toString());
    else if (auto *b = qobject_cast<QCheckBox *>(w))
        b->setChecked(!v.isNull() && v.toInt() != 0);
}

void LimitToColumn(QWidget *editor, const QString &table, const QString &column)
{
    const int length = TextColumnLength(table, column);
    if (length <= 0 || qobject_cast<LookupEdit *>(editor))
        return;
    // A QComboBox has a line edit only while it is editable; without one there is nothing to
    // limit.
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        LimitCharacters(e, length);
    else if (auto *c = qobject_cast<QComboBox *>(editor); c && c->lineEdit())
        LimitCharacters(c->lineEdit(), length);
}

}  // namespace kalmor::ui
