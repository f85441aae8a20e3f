#pragma once
#include <QWidget>

namespace kalmor::ui {

class GridView;

// The footer row under a grid: the count or sum of each column that asks for one, drawn under
// that column and following it when columns are resized, moved or scrolled.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(GridView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The text shown under a column (logical index).
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridView *m_view;
};

}  // namespace kalmor::ui
