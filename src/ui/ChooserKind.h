#pragma once
// What one source-document chooser (选单) is: the description the chooser frame SourceChooser is
// given. A chooser of another source is another description, not another dialog:
//
//   ChooserKind k;
//   k.formName = "frmDJXZJDD"; k.caption = "单据选择:采购订单";
//   k.rule = {DJLB::PurchaseOrder, {DJLB::PurchaseReceipt, "SHSL", "进货订单：", ""}};
//   k.partnerKind = 2; k.partnerLabel = "供应商";
//   k.lineColumns = {{"SL", "数量"}, {"ZXSL", "已到数量"}, {"KSL", "未到数量"}, {"DJ", "单价"}, {"JE", "金额"}};
//
// and the host document kind switches its 选单 on with
//
//   k.chooseSource = ui::ChooseSourceWith<TfrmDJXZJDD>();
#include "core/books/SourceLines.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kalmor::ui {

struct ChooserKind {
    QString formName;  // object name and column-layout key ("frmDJXZJDD")
    QString caption;   // "单据选择:采购订单"
    SourceRule rule;   // the source category offered and the lines the host makes of it
    int partnerKind = 0;            // i_DWLB: the partners of the partner box (1 customers, 2 suppliers)
    QString partnerLabel;           // "供应商"
    QString queryCaption = QStringLiteral("查询(&Q)");
    // The date range: with monthByDefault the chooser opens on the current month with the range
    // on, and the dates can be changed only while it is on; otherwise it opens with the range off
    // (every date) and the dates stay enabled, counting only while the box is ticked.
    bool monthByDefault = true;
    // The numeric columns of the lines grid between "货品名称" and "备注", from the fields of
    // SourceLinesSQL: SL (the line's quantity), ZXSL (received, delivered or returned), KSL (open),
    // DJ, JE.
    QList<QPair<QString, QString>> lineColumns;
};

}  // namespace kalmor::ui
