#pragma once
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace kalmor {

namespace ui {
class DataGrid;
}

// A tool-bar button of the administration windows (no default button: Enter moves on).
QPushButton *AddToolButton(QWidget *parent, QBoxLayout *bar, const QString &name, const QString &text);

// "首条", "上条", "下条", "尾条" over the rows of a grid.
struct RecordButtons {
    QPushButton *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;

    void create(QWidget *parent, QBoxLayout *bar);
    void connectTo(ui::DataGrid *grid);
    // On unless at the first (first, prior) or last row (next, last); all off when not browsing.
    void refresh(const ui::DataGrid *grid, bool browsing);
};

}  // namespace kalmor
