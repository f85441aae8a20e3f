#pragma once
// The opening receivables and payables: a list of the partners of one kind with their opening
// values ("期初应收" and "期初预收" of customers, "期初应付" and "期初预付" of suppliers), searched by
// code, name and mnemonic, and the dialog that changes one partner's two values. Every confirmed
// change moves the partner's balance by the difference and rewrites its opening rows, in one
// transaction (core/books/OpeningBalances.h). One window and one dialog configured per kind:
// TfrmQCYS / TfrmXGQCYS (customers), TfrmQCYF / TfrmXGQCYF (suppliers).
#include "core/db/RecordStamp.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kalmor {

namespace ui {
class DataGrid;
}

struct OpeningKind {
    QString formName;       // "frmQCYS"
    QString caption;        // "期初应收"
    QString dialogName;     // "frmXGQCYS"
    QString dialogCaption;  // "修改期初应收预收"
    int tag = 0;            // permission number (5102, 5103)
    int dwlb = 0;           // partners listed: 1 customers, 2 suppliers
    QString ysCaption;      // "期初应收" / "期初应付" (QCYSYF)
    QString yusCaption;     // "期初预收" / "期初预付" (QCYUSYF)
};

class TfrmQCYSYF : public QWidget {
    Q_OBJECT
public:
    TfrmQCYSYF(const OpeningKind &kind, QWidget *owner);

    int i_Tag = 0;
    int i_DWLB = 0;
    const OpeningKind &kind() const { return m_kind; }

    QLineEdit *dtDWBH, *dtDWMC, *dtZJM;
    QPushButton *btnCX, *btnXG, *btnTC;
    ui::DataGrid *cxGrid1DBTableView1;

    // "查询&Q": the partners of the kind matching the three boxes.
    void btnCXClick();
    // "修改" (and a double click): the dialog on the current partner; the list shows the stored
    // values afterwards.
    void btnXGClick();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void reload(qint64 locateId);

    OpeningKind m_kind;
};

// The dialog of one partner's two opening values.
class TfrmXGQCYSYF : public QDialog {
    Q_OBJECT
public:
    // caption and editor labels from the kind; the values as the list shows them (empty: none),
    // which give way to the values stored now when the partner is still there.
    TfrmXGQCYSYF(const OpeningKind &kind, qint64 partnerId, const QVariant &qcysyf, const QVariant &qcyusyf,
                 QWidget *owner);

    qint64 i_DWID = 0;
    bool b_Ret = false;  // a change was written
    QLineEdit *dbdtQCYSYF, *dbdtQCYUSYF;
    QPushButton *btnQD, *btnTC;

    // "确定": writes the values (a text that is no number, or a failed write, says so and the
    // dialog stays open); closes when written or unchanged. An opening another workstation
    // changed since the dialog opened is refused (RecordChangedMessage) and nothing written.
    void btnQDClick();

private:
    RecordStamp m_loaded;
};

}  // namespace kalmor
