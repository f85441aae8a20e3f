#include "core/books/StockDocChecks.h"

#include "core/books/DocChecks.h"
#include "core/books/DocumentStore.h"
#include "core/books/PriceAdjust.h"
#include "core/db/DocKinds.h"

namespace kalmor {

namespace {

// Whether some line of the category moves goods the way `test` asks.
bool linesMove(int djlb, bool (*test)(StockMove))
{
    for (const int line : KindOf(djlb).lineCategories())
        if (test(StockKindOf(line).move))
            return true;
    return false;
}

// Stock documents that take goods out, whose quantities the negative-stock check covers.
bool takesOut(int djlb)
{
    return linesMove(djlb, [](StockMove m) { return m == StockMove::Out || m == StockMove::Across; });
}

// Stock documents that bring goods in: reversing them takes the goods out again.
bool bringsIn(int djlb)
{
    return linesMove(djlb, [](StockMove m) { return m == StockMove::In || m == StockMove::Across; });
}

// The reversal of a document stored audited may not leave stock negative either.
Refusal reversalChecks(const StoreContext &c)
{
    if (!c.wasAudited || !bringsIn(c.doc.header.DJLB))
        return Refusal();
    return CheckReversalLeavesStock(c.doc, c.action == StoreAction::Save && c.asAuditor);
}

}  // namespace

bool IsStockDoc(int djlb)
{
    const DocKindRow &k = KindOf(djlb);
    return k.role == KindRole::Document && k.stock.placed && k.tradeSign == 0;
}

Refusal StockDocAuditChecks(const Document &doc)
{
    const int djlb = doc.header.DJLB;
    if (takesOut(djlb))
        return CheckStockEnough(doc);
    if (djlb == DJLB::PriceAdjust)
        return CheckPriceAdjustLines(doc, true);
    return Refusal();
}

void InstallStockDocChecks(int djlb)
{
    DocumentStore::addCheck(djlb, StoreAction::Save, [djlb](const StoreContext &c) {
        Refusal r = ValidateDocLines(c.doc.lines, djlb);
        if (!r.refused() && djlb == DJLB::PriceAdjust && !c.asAuditor)
            r = CheckPriceAdjustLines(c.doc, false);
        if (!r.refused() && c.asAuditor)
            r = StockDocAuditChecks(c.doc);
        return r.refused() ? r : reversalChecks(c);
    });
    DocumentStore::addCheck(djlb, StoreAction::Audit, [](const StoreContext &c) { return StockDocAuditChecks(c.doc); });
    for (StoreAction a : {StoreAction::Unaudit, StoreAction::Remove})
        DocumentStore::addCheck(djlb, a, [](const StoreContext &c) { return reversalChecks(c); });
}

}  // namespace kalmor
