#pragma once
// The source-document chooser (选单): a modal dialog of one ChooserKind over the audited documents
// of the kind's source category that still have open lines. A filter panel ("单据日期" with its
// dates, the partner, the number, 查询), the documents grid, the grid of the focused document's
// open lines, "追加选单", "确定" and "关闭". Only the "选择" cells are editable: ticking a
// document ticks its open lines, ticking a line ticks its document, unticking a document's last
// line unticks it.
//
// The ticks are the dialog's own (not rows shared by everyone logged in as one operator), and a
// 查询 starts them afresh. The host window gives its partner (the partner filter's preset, and
// with 追加选单 the only partner allowed) and its document ID (what it stored audited from a
// source line is open for it again):
//
//   TfrmDJXZJDD chooser(window, {partnerId, documentId});
//   ExecModal(&chooser);
//   if (chooser.b_Ret) ... chooser.chosenPartner(), chooser.appendChosen(), chosenLines() ...
//
// A document kind runs all of it, and fills its lines, through ChooseSourceWith<TfrmDJXZJDD>()
// in its DocKind::chooseSource.
#include "ui/ChooserKind.h"
#include "ui/DateBox.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class DataGrid;
class DocumentWindow;
class LookupEdit;
class ReportFilterPanel;

// What the host hands to its chooser.
struct ChooserHost {
    qint64 DWID = 0;  // the host's partner, 0 for none
    qint64 ID = 0;    // the host's header ID, 0 while it is new
};

class SourceChooser : public QDialog {
    Q_OBJECT
public:
    SourceChooser(ChooserKind kind, QWidget *parent, const ChooserHost &host);

    const ChooserKind &kind() const { return m_kind; }

    bool b_Ret = false;
    int i_DWLB = 0;

    ReportFilterPanel *panel;
    QCheckBox *ckDJRQ;  // "单据日期"
    DateBox *dtBegin, *dtEnd;
    LookupEdit *cbbDWID;
    QLineEdit *dtDJBH;
    QPushButton *btnCX;
    DataGrid *cxGrid1;  // documents
    DataGrid *cxGrid2;  // the focused document's open lines
    QCheckBox *ckZJXD;  // "追加选单"
    QPushButton *btnOK, *btnClose;

    // 查询: the documents again, every tick cleared. False when the statement failed.
    bool btnCXClick();
    // 确定: at least one line ticked, of one partner (with 追加选单: the host's, when it has one).
    void btnOKClick();

    // The choice, once confirmed: the partner of the ticked documents, 追加选单, and the ticked
    // source lines in the order of their documents and lines.
    qint64 chosenPartner() const { return m_partner; }
    bool appendChosen() const;
    QList<qint64> chosenLines() const;

protected:
    void done(int result) override;

private:
    void showLines(int docRow);
    void docTicked(int row);
    void lineTicked(int row);
    QList<qint64> openLinesOf(int docRow) const;
    qint64 docId(int row) const;

    ChooserKind m_kind;
    ChooserHost m_host;
    OpenQty m_open;
    qint64 m_shown = 0;                   // the document whose lines are listed
    QHash<qint64, QSet<qint64>> m_ticked;  // ticked lines by document
    bool m_syncing = false;
    qint64 m_partner = 0;
};

// The host's side of 选单 (a document window being added or edited): runs the chooser made by
// `make`, then puts the chosen lines on the document (DocumentWindow::takeSourceLines): without
// 追加选单 in place of its lines, with it after them, leaving out the source lines it holds
// already; the partner becomes the sources'. Nothing is saved.
void ChooseSource(DocumentWindow *window, const std::function<SourceChooser *(QWidget *, const ChooserHost &)> &make);

// DocKind::chooseSource of a kind whose chooser is the class C (C(QWidget *, const ChooserHost &)).
template <class C>
std::function<void(DocumentWindow *)> ChooseSourceWith()
{
    return [](DocumentWindow *w) {
        ChooseSource(w, [](QWidget *parent, const ChooserHost &host) -> SourceChooser * { return new C(parent, host); });
    };
}

}  // namespace kalmor::ui
