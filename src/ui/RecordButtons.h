#pragma once
#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace kalmor {

namespace ui {
class DataGrid;
}

// A tool-bar button of the administration windows (no default button: Enter moves on).
QPushButton *AddToolButton(QWidget *parent, QBoxLayout *bar, const QString &name, const QString &text);

// One button of a window's tool bar: where the window keeps it, its name and caption, and what a
// click does.
struct ToolButton {
    QPushButton **button;
    QString name, text;
    std::function<void()> clicked;
};
// Adds the buttons to the bar in their order, each connected to its handler, and a stretch after
// them: a window's tool bar is this one table.
void AddToolButtons(QWidget *parent, QBoxLayout *bar, const QList<ToolButton> &buttons);

// "首条", "上条", "下条", "尾条" over the rows of a grid.
struct RecordButtons {
    QPushButton *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;

    void create(QWidget *parent, QBoxLayout *bar);
    // The same, handing each button to the window's own member as well.
    void create(QWidget *parent, QBoxLayout *bar, QPushButton *&f, QPushButton *&p, QPushButton *&n,
                QPushButton *&l);
    void connectTo(ui::DataGrid *grid);
    // On unless at the first (first, prior) or last row (next, last); all off when not browsing.
    void refresh(const ui::DataGrid *grid, bool browsing);
};

}  // namespace kalmor
