#pragma once
// The settlement picker "单据选择" of payments and receipts: the partner's audited documents
// with an open amount (purchase receipts and returns for a payment, sales and sales returns for
// a receipt), filtered by date range, partner and number; several are ticked at once, all of
// one partner. "追加选单" keeps the lines the document has. One dialog configured for both:
// TfrmGYSDJXZ (suppliers) and TfrmKHDJXZ (customers).
#include "ui/DateBox.h"
#include "ui/DocKind.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kalmor {

namespace ui {
class DataGrid;
class DocumentWindow;
class LookupEdit;
}  // namespace ui

class TfrmDJXZ : public QDialog {
    Q_OBJECT
public:
    // djlb: 15 (payment: purchase documents of suppliers) or 16 (receipt: sales documents).
    TfrmDJXZ(QWidget *owner, int djlb);

    qint64 i_DWID = 0;    // in: the partner preset in the filter (0: none); out: the chosen documents' partner
    bool b_Ret = false;   // confirmed with "确定(&O)"
    bool b_ZJXD = false;  // "追加选单" was ticked
    QString s_YDID;       // the chosen documents' IDs joined with "|"

    QCheckBox *chkDJRQ;
    ui::DateBox *dtBegin, *dtEnd;
    ui::LookupEdit *cbbDWID;
    QLineEdit *edtDJBH;
    QPushButton *btnCX;
    ui::DataGrid *cxGrid1DBTableView1;
    QPushButton *btnOK, *btnClose;
    QCheckBox *chkZJXD;

    // Sets the partner filter (and i_DWID).
    void setPartner(qint64 dwid);
    void btnCXClick();
    void btnOKClick();

protected:
    bool event(QEvent *e) override;
    void done(int r) override;

private:
    int m_djlb;
    int m_dwlb;
};

class TfrmGYSDJXZ : public TfrmDJXZ {
    Q_OBJECT
public:
    explicit TfrmGYSDJXZ(QWidget *owner) : TfrmDJXZ(owner, 15) {}
};

class TfrmKHDJXZ : public TfrmDJXZ {
    Q_OBJECT
public:
    explicit TfrmKHDJXZ(QWidget *owner) : TfrmDJXZ(owner, 16) {}
};

// What payments and receipts have in common: settlement lines, the unallocated amount panel,
// the money rows above the lines, "选单" through the picker, no 生单, printing or column setup.
ui::DocKind SettlementDocKind();

// "选单" of a payment or receipt window: runs the picker on the header's partner and, when
// confirmed, sets the header's partner and takes the chosen documents as lines.
void ChooseSettlementSources(ui::DocumentWindow *w);

}  // namespace kalmor
