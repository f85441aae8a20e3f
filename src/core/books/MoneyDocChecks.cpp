/*
 * Decides whether a money document may be saved or audited, and hands those decisions to the
 * DocumentStore as callbacks per category and action. Each check returns a Refusal: a default one
 * lets the action go on, and the first problem found ends the check. Tests on the document in
 * memory come before the ones that query its source documents. The save check of a settling
 * document and its audit check share the source and amount tests, so a change to either test
 * affects both actions.
 */
#include "core/books/MoneyDocChecks.h"

#include "core/books/DocChecks.h"
#include "core/books/DocumentStore.h"
#include "core/books/Settlement.h"
#include "core/db/DocKinds.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QString rowText(int n) { return u"第"_s + QString::number(n) + u"行"_s; }

// An empty missingPartner switches the test off, so a document without a partner then passes.
bool partnerMissing(const Document &doc, const QString &missingPartner)
{
    return !missingPartner.isEmpty() && doc.header.DWID == 0;
}

}  // namespace

QList<int> SettlementSourceCategories(int djlb)
{
    // The trade documents on its side: the same category of money rows.
    const DocKindRow &settling = KindOf(djlb);
    if (!(settling.postings & Posts::Settles))
        return {};
    // A kind counts as a source when it has a trade sign and the same money value as the settling
    // kind, so the list follows the kinds table.
    return KindCategories([&settling](const DocKindRow &k) { return k.tradeSign != 0 && k.money == settling.money; });
}

Refusal CheckMoneyRowSubjects(const Document &doc)
{
    for (int i = 0; i < doc.moneyRows.size(); ++i) {
        if (doc.moneyRows[i].KMID != 0)
            continue;
        // The text counts rows from 1 and the refusal from 0: for i = 0 it says 第1行 but carries
        // index 0.
        Refusal r = Refusal::message(rowText(i + 1) + u"：会计科目不能为空值!"_s, i, u"KMID"_s);
        r.moneyRow = true;
        return r;
    }
    return Refusal();
}

Refusal CheckSettlementSources(const Document &doc)
{
    const QList<int> kinds = SettlementSourceCategories(doc.header.DJLB);
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        const QString row = rowText(i + 1);
        QSqlQuery q;
        // A line without a source runs no query; the next condition must test YDID first, so that
        // next() is not called on a query that never ran.
        if (l.YDID != 0 && !OpenSQL(q, u"SELECT DJLB, SH, DWID, DJBH FROM DJ WHERE ID=?"_s, {l.YDID}))
            return Refusal::failure();
        if (l.YDID == 0 || !q.next() || !kinds.contains(q.value(0).toInt()))
            return Refusal::message(row + u"没有选择结算的单据，不能继续。"_s, i);
        // An unaudited source has no open amount on the books yet: settling it would leave a
        // document that can never be audited (a settled document refuses it).
        if (q.value(1).toInt() == 0)
            return Refusal::message(row + u"原单["_s + q.value(3).toString() + u"]未审核，不能结算。"_s, i);
        if (q.value(2).toLongLong() != doc.header.DWID)
            return Refusal::message(u"请选择与同一单位关联的单据。"_s, i);
    }
    return Refusal();
}

Refusal CheckSettlementDocSave(const Document &doc, const QString &missingPartner)
{
    if (partnerMissing(doc, missingPartner))
        return Refusal::message(missingPartner, -1, u"DWID"_s);
    const QString yy = doc.header.YY.trimmed();
    if (yy.isEmpty())
        return Refusal::message(u"未分配金额转入不能为空值"_s, -1, u"YY"_s);
    // The totals are compared only under these two choices; equal totals pass.
    if ((yy == u"应付"_s || yy == u"应收"_s) && DocSettledTotal(doc) > DocPaidTotal(doc))
        return Refusal::message(u"结算金额超过了可分配的总金额！"_s);
    if (doc.moneyRows.isEmpty()) {
        Refusal r = Refusal::message(u"表身必须录入数据,请检查!"_s);
        r.moneyRow = true;
        return r;
    }
    Refusal r = CheckMoneyRowSubjects(doc);
    if (!r.refused())
        r = CheckSettlementSources(doc);
    if (!r.refused())
        r = CheckSettlementAmounts(doc);
    return r;
}

Refusal CheckSettlementDocAudit(const Document &doc)
{
    const Refusal r = CheckSettlementSources(doc);
    return r.refused() ? r : CheckSettlementAmounts(doc);
}

Refusal CheckIncomeDocSave(const Document &doc, const QString &missingPartner)
{
    if (partnerMissing(doc, missingPartner))
        return Refusal::message(missingPartner, -1, u"DWID"_s);
    const Refusal r = ValidateDocLines(doc.lines, doc.header.DJLB);
    return r.refused() ? r : CheckMoneyRowSubjects(doc);
}

void InstallMoneyDocChecks(int djlb, const QString &missingPartner)
{
    if (djlb == DJLB::Payment || djlb == DJLB::Receipt) {
        // The text is captured by value because the store keeps the callback after this function
        // has returned.
        DocumentStore::addCheck(djlb, StoreAction::Save, [missingPartner](const StoreContext &c) {
            return CheckSettlementDocSave(c.doc, missingPartner);
        });
        DocumentStore::addCheck(djlb, StoreAction::Audit,
                                [](const StoreContext &c) { return CheckSettlementDocAudit(c.doc); });
    } else if (djlb == DJLB::OtherIncome || djlb == DJLB::GeneralExpense) {
        // These two categories get a save check only; no audit check is added here.
        DocumentStore::addCheck(djlb, StoreAction::Save, [missingPartner](const StoreContext &c) {
            return CheckIncomeDocSave(c.doc, missingPartner);
        });
    }
}

}  // namespace kalmor
