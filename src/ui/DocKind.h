#pragma once
// What one kind of document window is: the description the document window frame is given.
// A new kind of document is a new description, not a new window:
//
//   DocKind k;
//   k.formName = "frmJHD"; k.caption = "进货单"; k.tag = 1102; k.djlb = 2;
//   k.partnerKind = 2; k.missingPartner = "供应商不能为空值"; k.newYY = "应付";
//   k.labels = {"供  应  商", "收货仓库", "付款日期", "应付款余额："};
//   k.extraSubjects = {2};
//   k.lines = LineRulesFor(2);
//   k.lineGuard = LineDeleteGuard::Taken;
//   k.lineTakenMessage = "该行货品已经被退货单选用，不能删除。";
//   k.followUp = {"TfrmJTD", 1103, {DJLB::PurchaseReturn, "THSL", "进货单：", "单据已经执行完毕，…"}};
//
// The save, audit, un-audit and delete checks and the postings follow from the category (core
// DocRefusals and DocumentStore::post), installed by the store itself before its first action.
#include "core/db/DocTypes.h"
#include "core/books/FollowUp.h"
#include "core/lines/LineRules.h"
#include "ui/GridColumn.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>

class QWidget;

namespace kalmor::ui {

class DocumentWindow;

struct DocLabels {
    QString partner;    // "供  应  商"
    QString warehouse;  // "收货仓库"
    QString dueDate;    // "付款日期" (JZRQ); empty: the kind has no agreed date
    QString balance;    // "应付款余额："; empty: no balance label
    // "交货日期": the delivery date JHRQ of orders, in the header and, hidden by default, on
    // each line (a new line takes the header's date of that moment); empty: neither.
    QString deliveryDate;
    QString employee = QStringLiteral("经  办  人");  // JBRID ("盘  点  人" on a count)
    QString department = QStringLiteral("部        门");  // BMID; empty: the kind has none
};

// One set of goods lines of a kind and how its grid shows them. Most kinds have one; an
// assembly has two (the goods going out above, those coming in below), each in a grid of its
// own: the same lines grid, given its set.
struct DocLineSet {
    LineRules rules;  // the set's line category and entry rules (LineRulesFor(category))
    QString view = QStringLiteral("cxGrid1DBTableView1");  // grid view: key of its column layout
    // Column captions where the kind names a column otherwise, by field ("DJ" "单位成本",
    // "CKID" "发货仓库"). Naming "CKID2" gives the lines a second warehouse (a transfer's
    // receiving one), which new lines take from the header's.
    QHash<QString, QString> captions;
};

// Which lines the lines grid refuses to delete, with the kind's lineTakenMessage.
enum class LineDeleteGuard {
    None,  // any line (returns and stock documents: nothing is taken from their lines)
    // A stored line that a line of another document points at, audited or not (orders, receipts,
    // sales): the received, delivered or returned quantity counts audited documents only and
    // would let a line go that an unaudited document took, which could then be neither audited
    // nor saved. Such a line also keeps a quantity no lower than what the others took.
    Taken
};

// 生单: the follow-up document the kind makes from an audited document in view.
struct DocFollowUp {
    QString window;     // class of the target window ("TfrmJTD"); empty: the kind has no 生单
    int tag = 0;        // the target's permission number: 生单 needs its add right ("XZ")
    FollowUpRule rule;  // what the new document takes from this one (core/books/FollowUp.h)
    // A kind that makes its follow-ups itself (a stock count: a loss and a surplus report) in
    // place of the rule; 生单 is enabled while the add right of one of `tags` is held.
    std::function<void(DocumentWindow *)> make;
    QList<int> tags;
};

// A toolbar button of a kind beyond the frame's own, standing before the frame button named
// `before` ("btnSD"); enabled while the document is edited (whileEditing) or else in browse.
struct DocButton {
    QString name, text, hint;
    QString before;
    bool whileEditing = false;
    std::function<void(DocumentWindow *)> click;
};

// Which line grid a kind shows: goods lines, the settlement lines of a payment or receipt
// (taken from open documents through 选单 only), or subject lines (income or expense types
// with an amount).
enum class DocLineKind { Goods, Settlement, Subjects };

struct DocKind {
    QString formName;  // object name and column-layout key ("frmJHD")
    QString caption;   // window caption ("进货单")
    int tag = 0;       // permission number (i_Tag)
    int djlb = 0;      // document category (i_DJLB); its money rows are its category's (MoneyCategory)
    int partnerKind = 0;      // DWLB of the partners offered: 1 customers, 2 suppliers, 0 both kinds
    // The partner box's drop-down columns; empty: code, name and mnemonic code. The partners of
    // both kinds come with their balances (YSHJE, YSJE, HJJE) for a kind that shows them.
    QList<GridColumn> partnerColumns;
    QString missingPartner;   // refusal of a save without partner
    QString newYY;            // YY of a new document ("应付"); empty leaves it unset
    qint64 newKMID = 1;       // KMID of a new document (0 leaves it unset)
    int newSKLB = 0;          // SKLB of a new document (0 leaves it unset)
    bool newJZRQToday = false;  // a new document's JZRQ is the day it was made (no editor shows it)
    DocLabels labels;
    QList<qint64> extraSubjects;  // KJKM rows offered on money rows beside the accounts (LB 1)
    DocLineKind lineGrid = DocLineKind::Goods;
    LineRules lines;              // line entry rules of goods lines (LineRulesFor(djlb), adjusted)
    // Subject lines: the picker's category (1701 income types, 1801 expense types) and the
    // KJKM.LB their lookup columns offer (2, 3).
    int subjectPick = 0;
    int subjectLB = 0;
    // Settlement lines: a 0 typed as the amount settled now is refused in the cell.
    bool zeroSettleRefused = false;
    // The "未分配金额转入" panel: the choices of YY ("应付", "预付"); empty: no panel.
    QStringList yyChoices;
    // The money rows stand above the lines (a payment is first the money, then what it settles).
    bool moneyRowsFirst = false;
    // Toolbar buttons the kind never uses, by object name ("btnSD", "btnPrint", "btnConfig").
    QStringList hiddenButtons;
    // Deleting a line the guard names is refused with this text (empty: never refused).
    LineDeleteGuard lineGuard = LineDeleteGuard::None;
    QString lineTakenMessage;
    // Read-only line columns of what later documents did with a line (hidden by default):
    // "退货数量" (THSL) on receipts and sales; "收货数量"/"发货数量" (SHSL) on orders. Empty: none.
    QString returnedColumn = QStringLiteral("退货数量");
    QString executedColumn;
    // Entering the partner box of a stored document whose lines other documents took is
    // refused with this text (empty: never refused).
    QString partnerLockedMessage;
    // A partner change removes the lines taken from other documents (YDID not 0).
    bool partnerChangeDropsSourceLines = true;
    // While a grid has the focus, F5 does not close the window (Enter moves between cells in
    // every kind): orders, returns and sales, where F5 in the middle of a line would drop it.
    bool gridKeepsKeys = false;
    // 生单 (DocumentWindow::btnSDClick); disabled while followUp.window is empty.
    DocFollowUp followUp;
    // Later actions of a kind: 选单 and 打印 stay disabled while they are not given.
    std::function<void(DocumentWindow *)> chooseSource;
    std::function<void(DocumentWindow *, int mode)> print;

    // The caption of the header's second warehouse CKID2 (a transfer's or an assembly's
    // receiving one, "收货仓库"); empty: none.
    QString warehouse2Label;
    // Captions of the goods grid's columns where the kind names them otherwise (DocLineSet).
    QHash<QString, QString> lineCaptions;
    // A second goods grid below the first, for lines of a category of their own (an assembly's
    // goods coming in), whose new lines take the header's second warehouse; its own column
    // set-up is "配置2". lines2.rules.DJLB 0: none.
    DocLineSet lines2;
    // The header editor 新增 puts the focus in, by object name; empty: the first header box
    // still empty (a transfer's 发货仓库).
    QString focusOnAdd = QStringLiteral("cbbDWID");

    // 新增 asks first (a count: the warehouse to count); false adds nothing. The ids it sets in
    // the header (CKID, ...) go into the new document.
    std::function<bool(DocumentWindow *, DocHeader &)> beforeAdd;
    // The header's warehouse is the one 新增 was given and is never changed afterwards.
    bool warehouseFixed = false;
    // The delivery date's editor stands in the header alone (a count's "盘点日期"), not on lines.
    bool deliveryDateOnLines = true;
    // Lines of a stock count: the counted quantity (SL "实盘数", FSL) beside the book quantity
    // (ZMSL "账面数", FZMSL) and their difference (CYS "差异数", FCYS), without price or amount.
    bool bookQuantities = false;
    QList<DocButton> extraButtons;
    // A 审核 the store refuses (goods short of stock) leaves the document in edit state, to be
    // changed and saved or cancelled (the documents that take goods out at their cost).
    bool auditRefusalEdits = false;
};

}  // namespace kalmor::ui
