#pragma once
// Driving a document window as the operator does: text typed key by key into header boxes and
// grid cells (the editor opened, typed into, left with Enter).
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace kalmor::test {

// Key presses carrying any text (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.isLetterOrNumber() && ch.unicode() < 128 ? ch.toUpper().unicode() : 0,
                        Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Types a text into a cell: open the editor, type, Enter; the editor Enter opens on the next cell
// is left with Escape.
inline void typeCell(ui::DataGrid *grid, int row, const QString &column, const QString &text)
{
    ui::GridView *v = grid->view();
    const QModelIndex idx = grid->model()->index(row, grid->columnIndex(column));
    QVERIFY2(idx.isValid(), qPrintable(column));
    if (v->isEditing())
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
    v->setCurrentIndex(idx);
    v->edit(idx);
    QWidget *ed = v->activeEditor();
    QVERIFY2(ed, qPrintable(column));
    if (auto *le = qobject_cast<QLineEdit *>(ed))
        le->clear();
    typeText(ed, text);
    if (auto *box = qobject_cast<ui::LookupEdit *>(ed); box && box->isPopupVisible())
        box->hidePopup();
    QTest::keyClick(ed, Qt::Key_Return);
    if (v->isEditing())
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
}

// Types a name into a lookup box and leaves it, which chooses the row of that name.
inline void typeBox(ui::LookupEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    typeText(box, text);
    box->hidePopup();
    box->commitTypedText();
}

}  // namespace kalmor::test
