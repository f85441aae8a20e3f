#pragma once
// What the stock documents share: a kind of the document window without money rows, source
// documents, follow-ups or printing, whose lines nothing is ever built on.
#include "ui/DocKind.h"

namespace kalmor {

// The description of a stock document kind: its lines of its own category (LineRulesFor),
// the warehouse label "收货仓库", no partner, no line guard; 新增 leaves the focus where it is.
// The caller adds what differs.
ui::DocKind StockDocKind(const QString &formName, const QString &caption, int tag, int djlb);

}  // namespace kalmor
