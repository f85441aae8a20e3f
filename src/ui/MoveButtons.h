#pragma once
#include <QList>
#include <QString>
#include <functional>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kalmor::ui {

// The toolbar of the list and tree windows starts with the four movement buttons "首条",
// "上条", "下条", "尾条" (btnFirst, btnPrior, btnNext, btnLast).
struct MoveButtons {
    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;

    // Adds the four buttons to the bar; a press calls moveTo with the row to make current.
    // `row` and `count` tell where the window is now.
    void create(QWidget *parent, QBoxLayout *bar, std::function<int()> row, std::function<int()> count,
                std::function<void(int row)> moveTo);
    // First and previous are enabled unless the current row is the first, next and last unless
    // it is the last; all four disabled without rows.
    void update(int row, int count);
};

// A toolbar button with its object name, reached by Tab but not taking the keyboard on a click.
QPushButton *ToolButton(QWidget *parent, const QString &name, const QString &text);
// A dialog button with its object name that Enter does not press by default.
QPushButton *DialogButton(QWidget *parent, const QString &name, const QString &text);
// A named search box of a search strip ("dt" + column).
QLineEdit *SearchBox(QWidget *parent, const QString &name);
// Adds a label and its box to a strip.
void AddLabelled(QBoxLayout *bar, const QString &label, QWidget *box);
// The gap between two groups of toolbar buttons.
void AddToolGap(QBoxLayout *bar);

// Lists search as the operator types: `search` runs once the typing in any of the boxes pauses
// (kSearchPause), so a quick word costs one query, not one a letter. A lookup box (a category)
// searches when its value changes too. The search button stays, for the same search at once.
constexpr int kSearchPause = 250;  // milliseconds
void SearchWhileTyping(QWidget *owner, const QList<QLineEdit *> &boxes, std::function<void()> search);

}  // namespace kalmor::ui
