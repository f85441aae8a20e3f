/*
 * Builds the toolbar and search strip pieces of list windows and wires them to callbacks. The
 * movement buttons keep no position of their own: each click asks the window for its row or count
 * and passes a target to moveTo. Nothing here refreshes their enabled state, so the window has to
 * call update() whenever its row or row count changes.
 */
#include "ui/MoveButtons.h"

#include "ui/LookupEdit.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

QPushButton *ToolButton(QWidget *parent, const QString &name, const QString &text)
{
    QPushButton *b = DialogButton(parent, name, text);
    // Reached by Tab, but a click leaves the keyboard where it was (the list's grid).
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QPushButton *DialogButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *SearchBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

void AddLabelled(QBoxLayout *bar, const QString &label, QWidget *box)
{
    bar->addWidget(new QLabel(label, box->parentWidget()));
    bar->addWidget(box);
}

void SearchWhileTyping(QWidget *owner, const QList<QLineEdit *> &boxes, std::function<void()> search)
{
    // The timer belongs to owner and dies with it, so no search fires into a destroyed window.
    auto *pause = new QTimer(owner);
    pause->setSingleShot(true);
    pause->setInterval(kSearchPause);
    QObject::connect(pause, &QTimer::timeout, owner, std::move(search));
    for (QLineEdit *box : boxes) {
        // Starting a running timer restarts it, so each keystroke pushes the search back.
        // textEdited reports only the user's typing; text set by code starts no search.
        QObject::connect(box, &QLineEdit::textEdited, pause, qOverload<>(&QTimer::start));
        if (auto *lookup = qobject_cast<LookupEdit *>(box))
            QObject::connect(lookup, &LookupEdit::valueChanged, pause, qOverload<>(&QTimer::start));
    }
}

void AddToolGap(QBoxLayout *bar)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->addWidget(line);
}

void MoveButtons::create(QWidget *parent, QBoxLayout *bar, std::function<int()> row, std::function<int()> count,
                         std::function<void(int)> moveTo)
{
    btnFirst = ToolButton(parent, u"btnFirst"_s, u"首条"_s);
    btnPrior = ToolButton(parent, u"btnPrior"_s, u"上条"_s);
    btnNext = ToolButton(parent, u"btnNext"_s, u"下条"_s);
    btnLast = ToolButton(parent, u"btnLast"_s, u"尾条"_s);
    for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        bar->addWidget(b);
    QObject::connect(btnFirst, &QPushButton::clicked, parent, [moveTo] { moveTo(0); });
    QObject::connect(btnPrior, &QPushButton::clicked, parent, [row, moveTo] { moveTo(qMax(0, row() - 1)); });
    // Row 4 of 5 stays at min(4, 5) = 4. Without rows the target would be -1, which update()
    // prevents by disabling the button.
    QObject::connect(btnNext, &QPushButton::clicked, parent,
                     [row, count, moveTo] { moveTo(qMin(count() - 1, row() + 1)); });
    QObject::connect(btnLast, &QPushButton::clicked, parent, [count, moveTo] { moveTo(count() - 1); });
}

void MoveButtons::update(int row, int count)
{
    // With rows but no current one (row -1), all four stay enabled; a single row at 0 disables all
    // four.
    const bool any = count > 0;
    btnFirst->setEnabled(any && row != 0);
    btnPrior->setEnabled(any && row != 0);
    btnNext->setEnabled(any && row != count - 1);
    btnLast->setEnabled(any && row != count - 1);
}

}  // namespace kalmor::ui
