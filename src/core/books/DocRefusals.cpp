#include "core/books/DocRefusals.h"

#include "core/books/DocChecks.h"
#include "core/books/DocTexts.h"
#include "core/books/MoneyDocChecks.h"
#include "core/books/OrderExecution.h"
#include "core/access/Settings.h"
#include "core/books/Settlement.h"
#include "core/books/StockCount.h"
#include "core/books/StockDocChecks.h"
#include "core/db/DocKinds.h"
#include "core/db/Sql.h"

#include <QSqlRecord>

#include <QSet>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

bool isOrder(int djlb) { return IsOrder(djlb); }
bool isSource(int djlb) { return TradeSign(djlb) > 0; }
bool isReturn(int djlb) { return TradeSign(djlb) < 0; }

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

bool tradeSettles(int djlb) { return isSource(djlb) || isReturn(djlb); }

// A receipt or a sales return brought goods in: taking it back (un-audit, delete, a save over it)
// may not leave a stock below 0 while negative stock is forbidden, as for the stock documents.
Refusal reversalLeavesStock(const StoreContext &c)
{
    const int djlb = c.doc.header.DJLB;
    if (!c.wasAudited || (djlb != DJLB::PurchaseReceipt && djlb != DJLB::SalesReturn))
        return Refusal();
    return CheckReversalLeavesStock(c.doc, c.action == StoreAction::Save && c.asAuditor);
}

}  // namespace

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

Refusal RefuseTakenLineDropped(const Document &doc)
{
    const int djlb = doc.header.DJLB;
    if (doc.header.ID == 0 || (!isSource(djlb) && !isOrder(djlb)))
        return Refusal();
    QList<qint64> kept;
    for (const DocLine &l : doc.lines)
        kept << l.ID;
    bool ok = false;
    // Tracking rows and settlement lines keep a header ID in YDID, which may equal a line ID:
    // they are no lines.
    const QList<QSqlRecord> taken = SqlRecords(
        u"SELECT DISTINCT S.ID FROM DJL S JOIN DJ H ON H.ZDBH=S.ZDBH AND H.ID=? JOIN DJL T ON T.YDID=S.ID "
        "AND T.ZDBH IS NOT NULL AND %1 AND T.ZDBH<>S.ZDBH ORDER BY S.ID"_s.arg(NotSettlingDocsSql(u"T.DJLB"_s)),
        {doc.header.ID}, &ok);
    if (!ok)
        return Refusal::failure();
    for (const QSqlRecord &r : taken) {
        if (kept.contains(r.value(0).toLongLong()))
            continue;
        const QString text = djlb == DJLB::PurchaseOrder ? u"该行货品已经被进货单选用，不能删除。"_s
                             : djlb == DJLB::SalesOrder  ? u"该行货品已经被销售单选用，不能删除。"_s
                                                         : u"该行货品已经被退货单选用，不能删除。"_s;
        return Refusal::message(text);
    }
    return Refusal();
}

Refusal RefuseModify(int djlb, qint64 id)
{
    if (!tradeSettles(djlb) || id == 0)
        return Refusal();
    return settled(id, u"此单已付过款，不能进行修改。"_s);
}

Refusal RefuseRemove(int djlb, qint64 id)
{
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
    const bool purchase = djlb <= DJLB::PurchaseReturn;
    // A sale and a purchase return take goods out: they need the negative-stock setting too, both
    // in one statement.
    const bool takesOut = djlb == DJLB::Sale || djlb == DJLB::PurchaseReturn;
    const QStringList settings = takesOut ? LoadSettings({purchase ? u"CLJDD"_s : u"CLXDD"_s, u"FKC"_s})
                                          : QStringList{LoadSetting(purchase ? u"CLJDD"_s : u"CLXDD"_s)};
    const bool orderRule = SettingBool(settings.at(0));
    if (isSource(djlb)) {
        Refusal r = CheckQtyNotBelowReturned(doc);
        if (!r.refused() && orderRule)
            r = CheckQtyAgainstOrder(doc);
        if (!r.refused() && djlb == DJLB::Sale)
            r = CheckStockEnough(doc, SettingBool(settings.at(1)));  // nothing while negative stock is allowed (FKC)
        return r;
    }
    if (isReturn(djlb)) {
        Refusal r = CheckReturnQtyAgainstSource(doc);
        if (!r.refused() && djlb == DJLB::PurchaseReturn)
            r = CheckStockEnough(doc, SettingBool(settings.at(1)));  // nothing while negative stock is allowed
        return r;
    }
    if (isOrder(djlb) && orderRule)
        return CheckOrderQtyNotBelowReceived(doc);
    return Refusal();
}

QString MissingPartnerText(int djlb)
{
    switch (djlb) {
    case DJLB::PurchaseOrder: case DJLB::PurchaseReceipt: case DJLB::PurchaseReturn: case DJLB::Payment:
        return u"供应商不能为空值"_s;
    case DJLB::SalesOrder: case DJLB::Sale: case DJLB::SalesReturn:
        return u"客户不能为空值"_s;
    case DJLB::Receipt:
        return u"客户名称不能为空值"_s;
    case DJLB::OtherIncome: case DJLB::GeneralExpense:
        return u"供往来单位不能为空值"_s;
    default:
        return QString();
    }
}

namespace {

// The checks of one category (see InstallStoreChecks).
void installChecks(int djlb, const QString &missingPartner)
{
    if (IsStockDoc(djlb)) {
        InstallStockDocChecks(djlb);  // nothing is built on them: their own checks say it all
        if (djlb == DJLB::Loss || djlb == DJLB::Surplus)
            InstallCountFollowUpChecks(djlb);  // one of each from a stock count
        return;
    }
    if (djlb == DJLB::StockCount) {
        InstallStockCountChecks();  // it posts nothing: the counter, its lines, what was made of it
        return;
    }
    if (djlb >= DJLB::Payment && djlb <= DJLB::GeneralExpense) {
        InstallMoneyDocChecks(djlb, missingPartner);  // nothing refuses their un-audit or delete
        return;
    }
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
        return r.refused() ? r : reversalLeavesStock(c);
    });
    DocumentStore::addCheck(djlb, StoreAction::Audit, [djlb](const StoreContext &c) {
        const Refusal r = RefuseAuditToggle(djlb, c.doc.header.ID);
        return r.refused() ? r : AuditQuantityChecks(c.doc);
    });
    DocumentStore::addCheck(djlb, StoreAction::Unaudit, [djlb](const StoreContext &c) {
        const Refusal r = RefuseAuditToggle(djlb, c.doc.header.ID);
        return r.refused() ? r : reversalLeavesStock(c);
    });
    DocumentStore::addCheck(djlb, StoreAction::Remove, [djlb](const StoreContext &c) {
        const Refusal r = RefuseRemove(djlb, c.doc.header.ID);
        return r.refused() ? r : reversalLeavesStock(c);
    });
}

}  // namespace

void InstallStoreChecks()
{
    for (const int djlb : KindCategories([](const DocKindRow &k) { return k.role == KindRole::Document; })) {
        // First of all: every text fits its column, whatever the category.
        DocumentStore::addCheck(djlb, StoreAction::Save, [](const StoreContext &c) { return CheckDocTexts(c.doc); });
        installChecks(djlb, MissingPartnerText(djlb));
    }
}

}  // namespace kalmor
