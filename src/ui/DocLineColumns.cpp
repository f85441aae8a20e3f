/*
 * Builds the columns of a goods lines grid from a document kind and one of its line sets. A common
 * start (goods, warehouses, goods details, unit) is followed by one of three tails: the count's
 * quantities, which return early, the price adjustment's old and new values, or the usual price,
 * discount and tax amounts. Columns are prepared as local values and copied when appended, so
 * their captions, colours and editability must be settled before that. A separate function lists
 * the row fields, the same for every kind.
 */
#include "ui/DocLineColumns.h"

#include "core/lines/LineValues.h"
#include "ui/DocGridParts.h"
#include "ui/DocKind.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/NumberFormat.h"

#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

const QString kQtyFormat = u"#,##0.00"_s;

}  // namespace

QList<GridColumn> DocLineColumns(const DocKind &kind, const DocLineSet &set)
{
    const QString &view = set.view;
    const bool priceAdjust = set.rules.arithmetic == LineArithmetic::PriceAdjust;
    const bool fromCost = set.rules.amountsFromCost;
    const QColor grey = QGuiApplication::palette().color(QPalette::Button);
    // The kind's caption wins over the built-in one, but only for columns that ask here; goods
    // details, notes and the secondary quantities keep their fixed text.
    auto caption = [&](const QString &field, const QString &own) { return set.captions.value(field, own); };
    // A read-only cell among typed ones is drawn grey, so that the eye does not try it.
    auto fixed = [&](GridColumn &c) {
        c.editable = false;
        c.background = grey;
    };
    auto goods = LookupSource::shared(u"HP"_s);
    // Details of the goods, looked up through the line's HPID, so they follow the goods chosen.
    // They start hidden, and editing has to be switched off again because NamedLookupColumn turns
    // it on.
    auto ro = [&](const QString &display, const QString &text, int width = 80) {
        GridColumn c = NamedLookupColumn(view, u"HPID"_s, text, goods, display, width);
        c.visible = false;
        c.editable = false;
        return c;
    };
    // Where amounts come from cost, none of these columns can be typed in; the grey is added
    // separately, to the unit price and amount that are visible.
    auto amount = [&](const QString &field, const QString &text, bool visible, FooterKind footer = FooterKind::None) {
        GridColumn c = NumberColumn(field, caption(field, text), kMoneyFormat, 90, footer);
        c.visible = visible;
        c.editable = !fromCost;
        return c;
    };
    GridColumn hpbh = NamedLookupColumn(view, u"HPID"_s, u"货品编号"_s, goods, u"HPBH"_s, 90);
    hpbh.footer = FooterKind::Count;
    const GridColumn hpmc = NamedLookupColumn(view, u"HPID"_s, u"货品名称"_s, goods, u"HPMC"_s, 140);
    QList<GridColumn> cols{hpbh, hpmc};
    for (const auto &[field, own] : {std::pair{u"CKID"_s, u"仓库名称"_s}, {u"CKID2"_s, QString()}}) {
        if (own.isEmpty() && !set.captions.contains(field))
            continue;  // the second warehouse only where the set names it
        GridColumn ck = LookupColumn(field, caption(field, own), LookupSource::shared(u"CK"_s), u"CKMC"_s, 100);
        ck.editable = true;
        ck.editor = LookupCellEditor(ck.lookup, u"CKMC"_s, WarehouseDropColumns());
        cols << ck;
    }
    GridColumn dw = LookupColumn(u"DWID"_s, u"单位"_s, LookupSource::shared(u"DW"_s), u"DWMC"_s, 60);
    dw.editable = true;
    GridColumn sl = NumberColumn(u"SL"_s, caption(u"SL"_s, u"数量"_s), kQtyFormat, 80, FooterKind::Sum);
    sl.editable = true;
    GridColumn dj = amount(u"DJ"_s, u"单价"_s, true), je = amount(u"JE"_s, u"金额"_s, true, FooterKind::Sum);
    if (fromCost) {
        fixed(dj);
        fixed(je);
    }
    // Has to come before the unit column is appended below: the list takes a copy, and greying dw
    // afterwards would not reach it.
    if (priceAdjust) {
        // The stock as read: quantity in the base unit, old unit value and value; what is typed
        // is the new unit value or the new value.
        for (GridColumn *c : {&dw, &sl, &dj, &je})
            fixed(*c);
    }
    cols << ro(u"GG"_s, u"规格"_s) << ro(u"XH"_s, u"型号"_s) << TextColumn(u"TM"_s, u"条码"_s, 100, false) << dw
         << ro(u"DWMC_JB"_s, u"基本单位"_s) << ro(u"DWMC_FZ1"_s, u"辅助单位1"_s)
         << ro(u"DWGX_FZ1"_s, u"辅助单位1单位关系"_s) << ro(u"DWMC_FZ2"_s, u"辅助单位2"_s)
         << ro(u"DWGX_FZ2"_s, u"辅助单位2单位关系"_s);
    // Index 2 is the CKID warehouse, after goods code and name. It is always there because its
    // built-in caption is not empty; a column inserted before it would make this hide the wrong
    // one.
    if (kind.bookQuantities) {
        // A count: what was counted beside the book, no price or amount. The warehouse is the
        // header's, fixed.
        cols[2].visible = cols[2].editable = false;
        auto book = [&](const QString &field, const QString &text, bool visible, FooterKind footer = FooterKind::None) {
            GridColumn c = NumberColumn(field, text, kQtyFormat, 80, footer);
            c.visible = visible;
            fixed(c);
            return c;
        };
        // Replaces whatever caption the set gave SL.
        sl.caption = u"实盘数"_s;
        GridColumn fsl = NumberColumn(u"FSL"_s, u"实盘数(副单位数量)"_s, kQtyFormat, 110, FooterKind::Sum);
        fsl.visible = false;
        fsl.editable = true;
        const GridColumn bz = StoredTextColumn(u"DJL"_s, u"BZ"_s, u"备注"_s, 160);
        // Leaves before the amounts, delivery date and SHSL/THSL columns, so a column meant for
        // every kind has to be added here too.
        return cols << TextColumn(u"FZSL"_s, u"辅助数量"_s, 100, false) << sl << book(u"ZMSL"_s, u"账面数"_s, true)
                    << book(u"CYS"_s, u"差异数"_s, true, FooterKind::Sum) << ro(u"FDWMC"_s, u"副单位"_s) << fsl
                    << book(u"FZMSL"_s, u"账面数(副单位数量)"_s, false) << book(u"FCYS"_s, u"差异数(副单位数量)"_s, false)
                    << bz;
    }
    // ZHDJ and ZHJE carry the adjusted price and value here, while in the other branch the same
    // fields are the price and amount after discount.
    if (priceAdjust) {
        GridColumn zhdj = amount(u"ZHDJ"_s, u"调整后单价"_s, true), zhje = amount(u"ZHJE"_s, u"调整后金额"_s, true, FooterKind::Sum);
        GridColumn tzje = NumberColumn(u"TZJE"_s, u"调整金额"_s, kMoneyFormat, 90);
        tzje.background = grey;
        cols << sl << dj << je << zhdj << zhje << tzje;
    } else {
        cols << TextColumn(u"FZSL"_s, u"辅助数量"_s, 100, false) << sl << dj << je << amount(u"ZK"_s, u"折扣"_s, false)
             << amount(u"ZHDJ"_s, u"折后单价"_s, false) << amount(u"ZHJE"_s, u"折后金额"_s, false, FooterKind::Sum)
             << amount(u"SHL"_s, u"税率"_s, false) << amount(u"HSDJ"_s, u"含税单价"_s, false)
             << amount(u"SHE"_s, u"税额"_s, false, FooterKind::Sum)
             << amount(u"JSHJ"_s, u"价税合计"_s, false, FooterKind::Sum);
    }
    // Between "价税合计" and "副单位": an order's delivery date, what later documents did.
    if (!kind.labels.deliveryDate.isEmpty() && kind.deliveryDateOnLines) {
        GridColumn jhrq = TextColumn(u"JHRQ"_s, kind.labels.deliveryDate, 90, false);
        jhrq.editable = true;
        cols << jhrq;
    }
    // A caption decides whether the column exists. With DocKind's defaults SHSL is left out and
    // THSL appears as a hidden column, so a kind without returns must empty returnedColumn.
    for (const auto &[field, text] : {std::pair{u"SHSL"_s, kind.executedColumn}, {u"THSL"_s, kind.returnedColumn}}) {
        if (text.isEmpty())
            continue;
        GridColumn c = NumberColumn(field, text, kQtyFormat, 80, FooterKind::Sum);
        c.visible = false;
        cols << c;
    }
    if (!priceAdjust) {
        GridColumn fsl = NumberColumn(u"FSL"_s, u"副单位数量"_s, kQtyFormat, 80, FooterKind::Sum);
        fsl.visible = false;
        fsl.editable = true;
        cols << ro(u"FDWMC"_s, u"副单位"_s) << fsl;
    }
    return cols << StoredTextColumn(u"DJL"_s, u"BZ"_s, u"备注"_s, 160);
}

// Does not depend on kind or set: CKID2 and the count's ZMSL are listed even where no column shows
// them.
QStringList DocLineFields()
{
    QStringList f = {u"ID"_s};
    f << LineValueColumns() << u"CKID2"_s << u"JHRQ"_s << u"TM"_s << u"FZSL"_s << u"ZMSL"_s << u"FZMSL"_s << u"CYS"_s
      << u"FCYS"_s;
    return f;
}

}  // namespace kalmor::ui
