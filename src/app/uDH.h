#pragma once
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace kalmor {

struct NavButton;

// The navigation window "导航": every function of the program starts from one of its buttons.
// The buttons come from the navigation table (NavButtons()); each carries its permission
// number in the property "Tag" and opens its window the way the table says. A button whose
// window is not registered, or that the operator's rights refuse, is disabled.
class TfrmDH : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDH(QWidget *parent = nullptr);
    ~TfrmDH() override;

    QTabWidget *cxPageControl1;
    // Every button, in table order (hidden ones included).
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QPushButton *button(const QString &caption) const;

    // What a press does (also what a click runs).
    void ButtonClick(int index);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    void FormCreate();
    QWidget *makeSheet(int tab);

    QList<QPushButton *> m_buttons;
    QList<QWidget *> m_panels;
};

extern TfrmDH *frmDH;

}  // namespace kalmor
