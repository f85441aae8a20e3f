#pragma once
// The document window frame: every document of the program (purchase and sales documents, stock
// documents, payments and receipts, income and expenses) is this window given the description
// of its kind (DocKind). It shows one stored document (opened by number) or, opened without a
// number, the documents added in it since, the last one in view; it adds, modifies, saves,
// cancels, deletes, audits and un-audits through the document store, one transaction each.
//
//   class TfrmJHD : public ui::DocumentWindow {
//   public:
//       TfrmJHD(QWidget *owner, const QString &sDJBH) : DocumentWindow(JHDKind(), owner, sDJBH) {}
//   };
//
// 生单 opens the follow-up document of the kind (DocKind::followUp) through OpenFollowUp, which
// any window may call with a header and lines of its own making (the stock count's loss and
// surplus reports).
#include "core/db/DocTypes.h"
#include "ui/DateBox.h"
#include "ui/DocKind.h"
#include "ui/DocStates.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class DocLineGrid;
class DocLines;
class DocMoneyGrid;
class DocSettlementGrid;
class DocSubjectGrid;
class LookupEdit;

class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    DocumentWindow(DocKind kind, QWidget *owner, const QString &sDJBH);
    ~DocumentWindow() override;

    const DocKind &kind() const { return m_kind; }
    DocState state() const { return m_state; }
    // The document in view as the window holds it (header editors not yet gathered).
    const Document &document() const { return m_doc; }
    // Header IDs of the documents added in this window, in order.
    const QList<qint64> &addedDocuments() const { return m_added; }

    int i_Tag = 0;
    int i_DJLB = 0;
    int i_DJLBL = 0;
    QString s_DJBH;
    bool b_SH = false;

    // Toolbar.
    QPushButton *btnAdd, *btnEdit, *btnSave, *btnCancel, *btnDelete, *btnSH;
    QPushButton *btnXD, *btnSD, *btnPrint, *btnConfig, *btnConfig2, *btnExit;
    // Header editors and labels.
    QLineEdit *dbdtDJBH;
    DateBox *dbdtDJRQ;
    LookupEdit *cbbDWID, *cbbJBRID, *cbbBMID, *cbbCKID;
    LookupEdit *cbbCKID2;  // second warehouse, shown for kinds with DocKind::warehouse2Label
    DateBox *dbdtJZRQ;
    DateBox *dbdtJHRQ;  // delivery date, shown for kinds with DocLabels::deliveryDate
    QLineEdit *dbdtBZ;
    QLabel *lblZDR, *lblSH, *lblYSYF;
    // "未分配金额转入": YY and the unallocated amount YYJE (nullptr without the panel).
    QComboBox *cbbYY = nullptr;
    QLabel *lblYYJE = nullptr;
    // The line grid the kind shows; the others are nullptr.
    DocLineGrid *lines = nullptr;                   // goods lines
    DocLineGrid *lines2 = nullptr;                  // goods lines of the second set (DocKind::lines2)
    DocSettlementGrid *settlementLines = nullptr;   // settlement lines of payments and receipts
    DocSubjectGrid *subjectLines = nullptr;         // income and expense lines
    DocMoneyGrid *moneyRows;  // nullptr when the kind has no money rows

    // Whichever of the three line grids the kind shows.
    DocLines *lineGrid() const { return m_lines; }

    void btnAddClick();
    void btnEditClick();
    bool btnSaveClick();
    void btnCancelClick();
    void btnDeleteClick();
    void btnSHClick();
    // 生单: the kind's follow-up document from the audited document in view, opened unsaved.
    void btnSDClick();
    void btnConfigClick();
    // The unallocated amount YYJE from the money rows and the lines' settled-now amounts.
    void UpdateYYJE();
    // Re-reads the lookup lists the editors use (goods, partners, warehouses, ...) and the
    // partner's balance, which other windows may have moved.
    void FormActivate();
    // The document is being added or edited and differs from what 新增 or 修改 began with (or a
    // cell is being typed into).
    bool isModified() const;
    // Before the window closes (by itself, with its owner or with the program): a modified
    // document asks whether to save it; 是 saves (a refused save keeps the window open), 否
    // drops the edits, 取消 keeps the window open. False keeps it open.
    bool askToSave();

    // A follow-up document: a new window of the document kind registered as `className`, owned
    // by `owner` (it closes with it), shown, and put in insert state as 新增 does (the kind's
    // numbers and defaults), then filled: the header's partner, employee, department, warehouses,
    // source document (YDID) and note where `header` gives one, and the lines as given (the new document's ZDBH, its
    // category where a line has none, a GUID each). The window's change handlers (partner,
    // new-line defaults, recalculation) are detached while it fills and its display suspended;
    // nothing is saved. nullptr when no document window has that name or 新增 failed.
    static DocumentWindow *OpenFollowUp(const QString &className, QWidget *owner, const DocHeader &header,
                                        const QList<LineValues> &lines);
    // The instance half of OpenFollowUp: 新增, then the header and lines filled in.
    bool addFilled(const DocHeader &header, const QList<LineValues> &lines);
    // 选单's lines (ui/SourceChooser.h) on the document being added or edited: in place of its
    // lines (none replaced when the kind's line guard refuses one of them: its message is shown)
    // or, with `append`, after them; the partner becomes `partner`. Filled as OpenFollowUp fills,
    // with the change handlers detached; nothing is saved. False when nothing was changed.
    bool takeSourceLines(qint64 partner, bool append, const QList<LineValues> &lines);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void buildHeader();
    void buildToolbar();
    void buildLines();
    void buildYYPanel();
    void showDocument(const std::optional<Document> &doc);
    bool newDocument(const DocHeader *preset = nullptr);
    // The partner, employee, department, warehouses and source of `from` that are set.
    static void takeIds(DocHeader &h, const DocHeader &from);
    void showHeader();
    void gatherHeader();
    void gatherHeaderInto(DocHeader &h) const;
    // The document as the editors and grids hold it now.
    Document current() const;
    // What isModified compares with: the document as 新增 or 修改 left it.
    void takeSnapshot();
    void setState(DocState s);
    void refreshBalance();
    void showRefusal(const Refusal &r);
    void partnerChanged(const QVariant &id);
    // The header box 新增 leaves the focus in: the kind's, else the first one still empty that
    // can be typed into.
    QWidget *boxToFill() const;
    // The header box 修改 leaves the focus in.
    QWidget *boxToEdit() const;
    // The keyboard after an action that ends an edit (save, cancel, delete, audit) and when the
    // window opens: on 新增, else 修改, else 退出.
    void restFocus();
    // Sets the header in code (`header`) and appends lines, with the display suspended and the
    // change handlers detached (addFilled, takeSourceLines).
    void fillDocument(const std::function<void()> &header, const QList<LineValues> &lines);

    DocKind m_kind;
    DocLines *m_lines = nullptr;
    QList<std::pair<QPushButton *, bool>> m_extra;  // the kind's buttons, enabled while editing or not
    QList<QWidget *> m_headerBoxes;  // the header's shown editors, row by row, left to right
    DocState m_state = DocState::Empty;
    Document m_doc;
    Document m_snapshot;
    QList<qint64> m_added;
    bool m_entryWindow = true;
    bool m_loading = false;
    bool m_freshLookups = true;
};

}  // namespace kalmor::ui
