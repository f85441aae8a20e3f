#pragma once
// Orders and what follows them, for the document window tests of either side: the same order of
// goods A and B, the quantities its follow-ups executed or took back, and 生单 from a window.
#include "AcctFixture.h"

#include "core/db/DocTypes.h"
#include "ui/DocumentWindow.h"

#include <QtTest>

namespace kalmor::test {

// The side's trade fixture (PurchaseFixture, SalesFixture: goods A and B, line(), save()) with
// its order: on the purchase side bought at 12 and 2, on the sales side sold at 20 and 3.
template <class Trade>
struct OrderFixture : Trade {
    int category;
    double priceA, priceB;

    OrderFixture(int category, double priceA, double priceB) : category(category), priceA(priceA), priceB(priceB) {}

    // An order of 10 A at priceA less 10 % with 13 % tax, and 5 B at priceB.
    Document order(bool audited = true) const
    {
        return this->save(category, {this->line(this->goodsA, 10, priceA, 0.9, 13), this->line(this->goodsB, 5, priceB)},
                          audited);
    }
};

// What the follow-ups of a line received or delivered (SHSL), and what returns took back (THSL).
inline double shsl(qint64 lineId) { return num(QStringLiteral("SELECT SHSL FROM DJL WHERE ID=?"), {lineId}); }
inline double thsl(qint64 lineId) { return num(QStringLiteral("SELECT THSL FROM DJL WHERE ID=?"), {lineId}); }

// 生单 in a document's window: the follow-up window it opened, the one `opened` now refers to.
template <class W>
W *followUpOf(ui::DocumentWindow *w, W *const &opened)
{
    QTest::mouseClick(w->btnSD, Qt::LeftButton);
    return opened;
}

}  // namespace kalmor::test
