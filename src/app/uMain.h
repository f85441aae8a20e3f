#pragma once
#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace kalmor {

// The frame: every window of the program is a tab of its MDI area.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    QLabel *cxBarEditItem1;  // operator
    QLabel *cxBarEditItem2;  // vendor contact line

    // Shows the frame maximized over the screen's available area, with or without a window
    // manager to do it.
    void ShowOnWholeScreen();

    // Ends the program without the exit question and without the exit backup (compaction,
    // a restore that replaced the database).
    void Terminate();
    // The status bar's contact line as the settings say now (also after 系统设置 saved them).
    void ShowContactLine();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();

    QMdiArea *m_mdi;
    bool m_terminating = false;
};

extern TfrmMain *frmMain;

}  // namespace kalmor
