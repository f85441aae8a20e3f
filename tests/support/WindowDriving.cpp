#include "WindowDriving.h"

#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace kalmor::test {

void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.isLetterOrNumber() && ch.unicode() < 128 ? ch.toUpper().unicode() : 0,
                        Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

void typeCell(ui::DataGrid *grid, int row, const QString &column, const QString &text)
{
    ui::GridView *v = grid->view();
    const QModelIndex idx = grid->model()->index(row, grid->columnIndex(column));
    QVERIFY(idx.isValid());
    if (v->isEditing())  // the editor a new row opened on its first cell
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
    v->setCurrentIndex(idx);
    v->edit(idx);
    QWidget *ed = v->activeEditor();
    QVERIFY(ed);
    if (auto *le = qobject_cast<QLineEdit *>(ed))
        le->clear();
    typeText(ed, text);
    if (auto *box = qobject_cast<ui::LookupEdit *>(ed); box && box->isPopupVisible())
        box->hidePopup();
    QTest::keyClick(ed, Qt::Key_Return);
    if (v->isEditing())
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
}

void typeBox(ui::LookupEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    typeText(box, text);
    box->hidePopup();
    box->commitTypedText();
}

}  // namespace kalmor::test
