/*
 * Drives the program's windows through Qt events: text goes in as key presses, buttons are pressed
 * with mouse clicks, and dialogs are answered through the installed modal runner. typeText is the
 * base of typeCell and typeBox, which typeLines and typeNew combine into a whole document. choose
 * replaces the shared modal runner for one click and MdiFrame sets the shared MDI area for its
 * lifetime; each undoes this at its end.
 */
#include "WindowDriving.h"

#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/SourceChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

namespace kalmor::test {

void typeText(QWidget *w, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character past U+FFFF (an emoji) arrives in one key event, its two halves together.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        // Steps over the second half of a pair, which the loop would otherwise send again by
        // itself.
        i += n - 1;
        const QChar c = ch.at(0);
        // Qt's key codes for ASCII letters are the capitals, so 'a' goes out as Key_A with the
        // text "a"; for other characters such as 中 the key is 0 and only the text counts.
        QKeyEvent press(QEvent::KeyPress, n == 1 && c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0,
                        Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
    }
}

void typeCell(ui::DataGrid *grid, int row, const QString &column, const QString &text)
{
    ui::GridView *v = grid->view();
    const QModelIndex idx = grid->model()->index(row, grid->columnIndex(column));
    // A failed QVERIFY leaves this function only: typeLines would still go on to its next cell.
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
    // Closed first, so that Return meets the editor and not an open list.
    if (auto *box = qobject_cast<ui::LookupEdit *>(ed); box && box->isPopupVisible())
        box->hidePopup();
    QTest::keyClick(ed, Qt::Key_Return);
    if (v->isEditing())
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
}

void typeLines(ui::DataGrid *grid, const QList<TypedLine> &lines, const QString &goodsColumn)
{
    for (const TypedLine &t : lines) {
        // The count before appending is the new row's index: with 2 rows present, r is 2.
        const int r = grid->model()->rows();
        grid->appendRow();
        typeCell(grid, r, goodsColumn, t.code);
        if (!t.sl.isEmpty())
            typeCell(grid, r, QStringLiteral("SL"), t.sl);
        if (!t.dj.isEmpty())
            typeCell(grid, r, QStringLiteral("DJ"), t.dj);
    }
}

void typeBox(ui::LookupEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    typeText(box, text);
    box->hidePopup();
    box->commitTypedText();
}

void typeNew(ui::DocumentWindow *w, const TypedHeader &header, const QList<TypedLine> &lines)
{
    QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    if (!header.partner.isEmpty())
        typeBox(w->cbbDWID, header.partner);
    if (!header.warehouse.isEmpty())
        typeBox(w->cbbCKID, header.warehouse);
    // isVisible() is also false while the window itself is hidden, and the second warehouse is
    // then skipped silently.
    if (!header.warehouse2.isEmpty() && w->cbbCKID2->isVisible())
        typeBox(w->cbbCKID2, header.warehouse2);
    typeLines(w->lines->grid(), lines);
}

void tick(ui::DataGrid *g, int row, bool on)
{
    ui::GridModel *m = g->model();
    m->setData(m->index(row, g->columnIndex(QStringLiteral("XZ"))), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Reads the field, not the check state; a null value converts to 0 and counts as unticked.
bool isTicked(ui::DataGrid *g, int row) { return g->model()->value(row, QStringLiteral("XZ")).toInt() != 0; }

void choose(ui::DocumentWindow *w, const std::function<void(ui::SourceChooser *)> &answer)
{
    const ui::ModalRunner previous = ui::SetModalRunner([&](QDialog *d) {
        if (auto *c = qobject_cast<ui::SourceChooser *>(d))
            answer(c);
        // Set by the buttons that `answer` pressed; a dialog nobody answered gives 0, which is
        // Rejected.
        return d->result();
    });
    QTest::mouseClick(w->btnXD, Qt::LeftButton);
    ui::SetModalRunner(previous);
}

std::function<void(ui::SourceChooser *)> takeAll(bool append)
{
    // `append` is captured by value because the returned function outlives this call.
    return [append](ui::SourceChooser *c) {
        for (int r = 0; r < c->cxGrid1->model()->rows(); ++r)
            tick(c->cxGrid1, r);
        c->ckZJXD->setChecked(append);
        c->btnOK->click();
    };
}

void settle()
{
    // Several rounds, since one event may post another; processEvents() alone can leave deferred
    // deletes waiting, so they are sent explicitly.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget *f = QApplication::focusWidget();
    QVERIFY2(f, "no widget has the keyboard");
    QTest::keyClick(f, key, mods);
    settle();
}

QString focusedName()
{
    const QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("nowhere");
}

void showActive(QDialog *d)
{
    // Set before show(), as Qt ignores a change of modality on a visible window.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    d->activateWindow();
    // Waits about 2 seconds at most, then only warns.
    for (int i = 0; i < 200 && !d->isActiveWindow(); ++i)
        QTest::qWait(10);
    if (!d->isActiveWindow())
        qWarning("the dialog did not become active");
}

MdiFrame::MdiFrame() : m_area(new QMdiArea)
{
    m_area->setViewMode(QMdiArea::TabbedView);
    m_area->resize(1200, 800);
    ui::SetMdiArea(m_area);
    m_area->show();
    activate();
}

MdiFrame::~MdiFrame()
{
    // Must live through the closing below, to answer No to what the windows ask.
    ui::MessageRecorder rec;
    rec.defaultAnswer = ui::MsgResult::No;
    m_area->closeAllSubWindows();
    // Closed windows are deleted while the area still exists and is still set.
    settle();
    ui::SetMdiArea(nullptr);
    delete m_area;
}

void MdiFrame::activate()
{
    settle();
    m_area->activateWindow();
    if (!QTest::qWaitForWindowActive(m_area))
        qWarning("the MDI area did not become active");
}

}  // namespace kalmor::test
