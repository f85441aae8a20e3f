/*
 * Decides whether a document may be saved, audited, un-audited or deleted, from what its category
 * is and what other documents have built on it. The Refuse functions turn lookups of settlements
 * and taken lines into a Refusal, and AuditQuantityChecks picks the quantity checks by category.
 * InstallDocumentChecks registers these same functions with DocumentStore, so a direct call and
 * the store's own run follow one set of rules. Checks run in a fixed order and the first refusal
 * is the one returned.
 */
#include "core/DocRefusals.h"

#include "core/DocChecks.h"
#include "core/MoneyDocChecks.h"
#include "core/OrderExecution.h"
#include "core/Settings.h"
#include "core/Settlement.h"
#include "core/StockCount.h"
#include "core/StockDocChecks.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

bool isOrder(int djlb) { return djlb == DJLB::PurchaseOrder || djlb == DJLB::SalesOrder; }
bool isSource(int djlb) { return djlb == DJLB::PurchaseReceipt || djlb == DJLB::Sale; }
bool isReturn(int djlb) { return djlb == DJLB::PurchaseReturn || djlb == DJLB::SalesReturn; }

// A lookup that fails counts as a refusal: nothing may be changed on a guess.
Refusal refuseIf(bool found, bool ok, const QString &text)
{
    if (!ok)
        return Refusal::failure();
    return found ? Refusal::message(text) : Refusal();
}

Refusal settled(qint64 id, const QString &text)
{
    bool ok = true;
    const bool found = DocHasSettlement(id, &ok);
    return refuseIf(found, ok, text);
}

// Lines of another document were taken from this one: returns from receipts and sales,
// receipts and sales from orders.
Refusal taken(int djlb, qint64 id, const QString &text)
{
    bool ok = true;
    const bool found = DocLinesTaken(djlb, id, &ok);
    return refuseIf(found, ok, text);
}

// Orders are left out, so they go straight to the taken-lines lookup without one for settlements.
bool tradeSettles(int djlb) { return isSource(djlb) || isReturn(djlb); }

}  // namespace

// A category outside the three branches runs no query and gives false with *ok true. Since false
// can also come with a failed lookup, a caller that acts on the answer has to pass ok and test it.
bool DocLinesTaken(int djlb, qint64 id, bool *ok)
{
    bool good = true;
    bool found = false;
    if (isSource(djlb))
        found = DocHasReturns(id, &good);
    else if (isOrder(djlb))
        found = OrderHasReceipts(id, &good);
    else if (djlb == DJLB::StockCount)
        found = CountHasDocuments(id, &good);  // its loss or surplus report is stored
    if (ok)
        *ok = good;
    return found;
}

Refusal RefuseModify(int djlb, qint64 id)
{
    // ID 0 is a document not stored yet, which nothing can have settled.
    if (!tradeSettles(djlb) || id == 0)
        return Refusal();
    return settled(id, u"此单已付过款，不能进行修改。"_s);
}

Refusal RefuseRemove(int djlb, qint64 id)
{
    // Settlement is asked first, so a receipt both paid and returned from gets the payment text. A
    // purchase order skips this block and is refused only if OrderHasReceipts finds something or
    // fails.
    if (tradeSettles(djlb)) {
        const Refusal r = settled(id, u"此单已付过款，不能进行删除。"_s);
        if (r.refused())
            return r;
    }
    return taken(djlb, id, isOrder(djlb) ? u"当前单据已被其他单据选中，不能删除。"_s
                                         : u"当前单据已被其他单据选中，不能进行删除。"_s);
}

Refusal RefuseAuditToggle(int djlb, qint64 id)
{
    if (tradeSettles(djlb)) {
        const Refusal r = settled(id, u"此单已付过款，不能进行反审。"_s);
        if (r.refused())
            return r;
    }
    return taken(djlb, id, u"当前单据已被其他单据选中，不能进行反审。"_s);
}

Refusal AuditQuantityChecks(const Document &doc)
{
    const int djlb = doc.header.DJLB;
    // Relies on the numbering of DJLB: categories up to PurchaseReturn read CLJDD, all higher ones
    // CLXDD. A new trade category must be numbered on the right side of that border.
    const bool purchase = djlb <= DJLB::PurchaseReturn;
    const bool orderRule = LoadBoolSetting(purchase ? u"CLJDD"_s : u"CLXDD"_s);
    if (isSource(djlb)) {
        Refusal r = CheckQtyNotBelowReturned(doc);
        // The order setting switches off only this step; a sale still goes on to the stock check
        // below.
        if (!r.refused() && orderRule)
            r = CheckQtyAgainstOrder(doc);
        if (!r.refused() && djlb == DJLB::Sale)
            r = CheckStockEnough(doc);  // nothing while negative stock is allowed (FKC)
        return r;
    }
    if (isReturn(djlb))
        return CheckReturnQtyAgainstSource(doc);
    if (isOrder(djlb) && orderRule)
        return CheckOrderQtyNotBelowReceived(doc);
    return Refusal();
}

bool InstallDocumentChecks(int djlb, const QString &missingPartner)
{
    // Shared by all calls in the process. A later call for the same category returns before
    // registering, so its missingPartner is ignored and the first call's text stays in force.
    static QSet<int> installed;
    if (installed.contains(djlb))
        return false;
    installed.insert(djlb);
    if (IsStockDoc(djlb)) {
        InstallStockDocChecks(djlb);  // nothing is built on them: their own checks say it all
        if (djlb == DJLB::Loss || djlb == DJLB::Surplus)
            InstallCountFollowUpChecks(djlb);  // one of each from a stock count
        return true;
    }
    if (djlb == DJLB::StockCount) {
        InstallStockCountChecks();  // it posts nothing: the counter, its lines, what was made of it
        return true;
    }
    // A range test, so any category numbered between Payment and GeneralExpense takes this branch.
    if (djlb >= DJLB::Payment && djlb <= DJLB::GeneralExpense) {
        InstallMoneyDocChecks(djlb, missingPartner);  // nothing refuses their un-audit or delete
        return true;
    }
    // The captures are copies because the store runs the check after this call has returned.
    DocumentStore::addCheck(djlb, StoreAction::Save, [djlb, missingPartner](const StoreContext &c) {
        if (!missingPartner.isEmpty() && c.doc.header.DWID == 0)
            return Refusal::message(missingPartner, -1, u"DWID"_s);
        Refusal r = ValidateDocLines(c.doc.lines, djlb);
        if (!r.refused())
            r = CheckSourceLines(c.doc);
        if (!r.refused() && c.doc.header.ID != 0)
            r = RefuseModify(djlb, c.doc.header.ID);
        if (!r.refused() && c.asAuditor)
            r = AuditQuantityChecks(c.doc);
        return r;
    });
    DocumentStore::addCheck(djlb, StoreAction::Audit, [djlb](const StoreContext &c) {
        const Refusal r = RefuseAuditToggle(djlb, c.doc.header.ID);
        return r.refused() ? r : AuditQuantityChecks(c.doc);
    });
    DocumentStore::addCheck(djlb, StoreAction::Unaudit,
                            [djlb](const StoreContext &c) { return RefuseAuditToggle(djlb, c.doc.header.ID); });
    DocumentStore::addCheck(djlb, StoreAction::Remove,
                            [djlb](const StoreContext &c) { return RefuseRemove(djlb, c.doc.header.ID); });
    return true;
}

}  // namespace kalmor
