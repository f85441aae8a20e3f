#pragma once
// The report window frame: every document list, line detail, summary and query of the program
// is this window given the description of its report (ReportKind, see ReportKind.h). It shows
// the filter panel the description asks for, runs the report's statement with the filters on
// "查询&Q" (and once when it opens), shows the rows read-only with "序号" and the footer, opens
// the document of a row (查看单据) or the line detail of a group (明细), and keeps the user's
// column layout ("配置").
//
//   class TfrmJHDCX : public ui::ReportWindow {
//   public:
//       explicit TfrmJHDCX(QWidget *owner) : ReportWindow(JHDCXKind(), owner) {}
//   };
//
// Lists, summaries and queries open once (RegisterWindow + OpenSingleInstance) with the current
// month; line details open anew with their arguments (RegisterReportWindow + OpenReportWindow).
// Windows opened from a report close with it.
#include "core/masters/GoodsSlotCache.h"
#include "ui/DateBox.h"
#include "ui/ReportKind.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class DataGrid;
class LookupEdit;
class ReportFilterPanel;

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(ReportKind kind, QWidget *owner, const ReportArgs &args = ReportArgs::CurrentMonth());
    ~ReportWindow() override;

    const ReportKind &kind() const { return m_kind; }

    int i_Tag = 0;
    int i_DJLB = 0;
    // The filters of the last query that ran (what 明细 hands on); the arguments before it.
    const ReportArgs &filters() const { return m_applied; }

    // Filter boxes (nullptr where the report has none).
    QCheckBox *cxCheckBox1;
    DateBox *dtBegin, *dtEnd;
    LookupEdit *cbbDWID, *cbbJBRID, *cbbBMID, *cbbHPID, *cbbCKID, *cbbCKID2, *cbbKMID;
    QLineEdit *dtDJBH;
    QComboBox *cbbSH;
    ReportFilterPanel *panel;
    QPushButton *btnCX, *btnDJ, *btnMX, *btnPZ, *btnTC;
    DataGrid *cxGrid1DBTableView1;

    // 查询: false when no query ran (begin after end with a report that stops) or it failed.
    bool btnCXClick();
    void btnDJClick();
    void btnMXClick();
    void btnPZClick();
    // Reads the lookup lists of the filter boxes again.
    void FormActivate();

    // The statement of the boxes as they stand, with the columns the layout shows.
    BoundSql statement() const;
    // The fields the statement reads (keys and the columns shown).
    QStringList selectList() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool run(const QList<ReportCondition> &conditions);
    void cellActivated(int row, int column);
    bool isDrillCell(int column) const;
    void updateButtons();

    ReportKind m_kind;
    ReportArgs m_applied;
    QList<ReportCondition> m_lastConditions;
    QStringList m_lastSelect;
    GoodsSlotCache m_slots;
};

}  // namespace kalmor::ui
