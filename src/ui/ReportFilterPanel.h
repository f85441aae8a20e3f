#pragma once
#include "core/books/ReportSql.h"
#include "ui/DateBox.h"
#include "ui/ReportKind.h"

#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class LookupEdit;

// The filter panel of a report window: the boxes its description asks for, in statement order,
// with their labels, pickers (double-click) and lookup lists; what the boxes hold as arguments
// and as conditions of the statement. The search button "查询&Q" closes the panel.
class ReportFilterPanel : public QWidget {
    Q_OBJECT
public:
    // With datesFollowCheck the check box "时间范围" enables and disables the two dates (lists,
    // summaries, queries); otherwise they stay enabled and the box only decides (line details).
    ReportFilterPanel(const QList<ReportFilter> &filters, bool datesFollowCheck, QWidget *parent);

    // The boxes show these arguments (an id of 0 shows nothing; -1 shows "(无)" and asks for the
    // rows without one until the user changes the box).
    void setArgs(const ReportArgs &args);
    // The conditions of the boxes as they stand, in statement order; `applied` takes what they
    // amount to (0 or empty for a box that adds nothing; the dates also while the range is off).
    QList<ReportCondition> conditions(ReportArgs &applied) const;
    // A lookup box still showing a name that names nothing, or a date box a date that does not
    // exist: its refusal is shown (true).
    bool refuseUnmatchedText();
    bool refuseInvalidDates();
    // The range is on and begins after it ends.
    bool datesReversed() const;
    // The same, told: "开始时间不能晚于结束时间，请重新选择开始时间！" and the focus on the begin date.
    bool tellDatesReversed();
    // Reads the lookup lists of the boxes again, in the panel's order; the first failure stops
    // (its message has been shown).
    bool reloadLookups();

    QCheckBox *cxCheckBox1 = nullptr;
    DateBox *dtBegin = nullptr, *dtEnd = nullptr;
    LookupEdit *cbbDWID = nullptr, *cbbJBRID = nullptr, *cbbBMID = nullptr, *cbbHPID = nullptr;
    LookupEdit *cbbCKID = nullptr, *cbbCKID2 = nullptr, *cbbKMID = nullptr;
    QLineEdit *dtDJBH = nullptr;
    QPushButton *btnCX = nullptr;

    // A Choice box by name ("cbbSH"), a Compare box's value ("dtXX") or operator ("cbbXX").
    QComboBox *choice(const QString &name) const;
    QLineEdit *compareValue(const QString &name) const;

private:
    struct Box {
        ReportFilter filter;
        QWidget *widget = nullptr;      // the box (for Compare: the value)
        QComboBox *op = nullptr;        // Compare: the operator
    };
    QWidget *makeBox(Box &b);
    LookupEdit *lookupBox(const ReportFilter &f, const QString &name, const QString &source, const QString &display,
                          const QList<GridColumn> &drop);
    void addPair(QGridLayout *g, int &slot, const QString &label, QWidget *box);
    int choiceItem(const Box &b) const;  // the chosen item, -1 for none

    QList<Box> m_boxes;
    bool m_datesFollowCheck = false;
    QSet<const LookupEdit *> m_without;  // boxes asking for the rows without one
    qint64 m_unit = 0, m_unitGoods = 0;  // the lines' unit and the goods it belongs to
};

}  // namespace kalmor::ui
