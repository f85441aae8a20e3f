/*
 * Builds tool-bar buttons and a four-button navigator over the rows of a grid.
 * RecordButtons::create has to run before connectTo and refresh, which use the button pointers
 * unchecked. A click only moves the grid's current row; which buttons are enabled changes when the
 * owner calls refresh.
 */
#include "ui/RecordButtons.h"

#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

QPushButton *AddToolButton(QWidget *parent, QBoxLayout *bar, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

void AddToolButtons(QWidget *parent, QBoxLayout *bar, const QList<ToolButton> &buttons)
{
    for (const ToolButton &b : buttons) {
        *b.button = AddToolButton(parent, bar, b.name, b.text);
        // The parent is the connection's context, so the handler is dropped when the window is
        // destroyed.
        QObject::connect(*b.button, &QPushButton::clicked, parent, b.clicked);
    }
    bar->addStretch();
}

void RecordButtons::create(QWidget *parent, QBoxLayout *bar)
{
    first = AddToolButton(parent, bar, u"btnFirst"_s, u"首条"_s);
    prior = AddToolButton(parent, bar, u"btnPrior"_s, u"上条"_s);
    next = AddToolButton(parent, bar, u"btnNext"_s, u"下条"_s);
    last = AddToolButton(parent, bar, u"btnLast"_s, u"尾条"_s);
}

void RecordButtons::create(QWidget *parent, QBoxLayout *bar, QPushButton *&f, QPushButton *&p, QPushButton *&n,
                           QPushButton *&l)
{
    create(parent, bar);
    f = first;
    p = prior;
    n = next;
    l = last;
}

void RecordButtons::connectTo(ui::DataGrid *grid)
{
    // Targets are clamped: with 5 rows, going on from row 4 asks for 5 and stays at 4, and going
    // back from row 0 asks for -1 and stays at 0. An empty grid is left alone.
    const auto move = [grid](int to) {
        const int n = grid->model()->rows();
        if (n > 0)
            grid->setCurrentRow(qBound(0, to, n - 1));
    };
    QObject::connect(first, &QPushButton::clicked, grid, [move] { move(0); });
    QObject::connect(prior, &QPushButton::clicked, grid, [grid, move] { move(grid->currentRow() - 1); });
    QObject::connect(next, &QPushButton::clicked, grid, [grid, move] { move(grid->currentRow() + 1); });
    QObject::connect(last, &QPushButton::clicked, grid, [grid, move] { move(grid->model()->rows() - 1); });
}

void RecordButtons::refresh(const ui::DataGrid *grid, bool browsing)
{
    const int rows = grid->model()->rows();
    const int row = grid->currentRow();
    // A negative row means no current row. With a single row both comparisons below fail and all
    // four buttons are off.
    const bool any = browsing && rows > 0 && row >= 0;
    first->setEnabled(any && row > 0);
    prior->setEnabled(any && row > 0);
    next->setEnabled(any && row < rows - 1);
    last->setEnabled(any && row < rows - 1);
}

}  // namespace kalmor
