#pragma once
// What one kind of document window is: the description the document window frame is given.
// A new kind of document is a new description, not a new window:
//
//   DocKind k;
//   k.formName = "frmJHD"; k.caption = "进货单"; k.tag = 1102; k.djlb = 2; k.djlbl = 1501;
//   k.partnerKind = 2; k.missingPartner = "供应商不能为空值"; k.newYY = "应付";
//   k.labels = {"供  应  商", "收货仓库", "付款日期", "应付款余额："};
//   k.extraSubjects = {2};
//   k.lines = LineRulesFor(2);
//   k.lineTakenMessage = "该行货品已经被退货单选用，不能删除。";
//
// The save, audit, un-audit and delete checks and the postings follow from the category (core
// DocRefusals and DocumentStore::post); a kind adds its own through `installChecks`.
#include "core/LineRules.h"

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
};

// Which line grid a kind shows: goods lines, the settlement lines of a payment or receipt
// (taken from open documents through 选单 only), or subject lines (income or expense types
// with an amount).
enum class DocLineKind { Goods, Settlement, Subjects };

struct DocKind {
    QString formName;  // object name and column-layout key ("frmJHD")
    QString caption;   // window caption ("进货单")
    int tag = 0;       // permission number (i_Tag)
    int djlb = 0;      // document category (i_DJLB)
    int djlbl = 0;     // money-row category (i_DJLBL), 0 when the kind has no money rows
    int partnerKind = 0;      // DWLB of the partners offered: 1 customers, 2 suppliers, 0 none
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
    // Deleting a line whose THSL is above 0 is refused with this text (empty: never refused).
    QString lineTakenMessage;
    // Entering the partner box of a stored document whose lines other documents took is
    // refused with this text (empty: never refused).
    QString partnerLockedMessage;
    // A partner change removes the lines taken from other documents (YDID not 0).
    bool partnerChangeDropsSourceLines = true;
    // Later actions of a kind: 选单, 生单 and 打印 stay disabled while they are not given.
    std::function<void(DocumentWindow *)> chooseSource;
    std::function<void(DocumentWindow *)> makeFollowUp;
    std::function<void(DocumentWindow *, int mode)> print;
    // Store checks of the kind beyond those of its category (run once, with the first window).
    std::function<void()> installChecks;
};

}  // namespace kalmor::ui
