#include "core/books/DocPostings.h"

#include "core/books/OrderExecution.h"
#include "core/books/Settlement.h"
#include "core/db/DocKinds.h"
#include "core/db/MessageHook.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The settlement tracking and the partner's balance of a trade document: both rest on the
// document's sums, which neither changes, so they are had once.
bool settleAndCharge(const DocHeader &header, int direction, bool fresh, TradeAmountsAhead &sums, SharedRows &last)
{
    DocAmounts m;
    return sums.take(header, m) && PostSettlementTrack(header, direction, m, fresh)
        && PostPartnerLedger(header, direction, m, &last);
}

}  // namespace

PostingFacts PostingFacts::from(const Document &doc, bool fresh)
{
    PostingFacts f;
    f.fresh = fresh;
    f.sources = std::any_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.YDID != 0; });
    return f;
}

bool PostsStock(int djlb) { return (KindOf(djlb).postings & Posts::Stock) != 0; }

bool PostDocument(const DocHeader &header, int djlb, int direction, StockRun &run, const PostingFacts &facts,
                  TradeAmountsAhead sums)
{
    const DocKindRow &kind = KindOf(djlb);
    if (kind.role == KindRole::Unknown) {
        // Posting nothing would leave the books short of a document that was meant to move them.
        ShowCoreMessage(u"单据类别 %1 未知，不能记账。"_s.arg(djlb));
        return false;
    }
    const unsigned p = kind.postings;
    const auto runs = [p](unsigned posting) { return (p & posting) != 0; };
    return (!runs(Posts::OrderDeposit) || PostOrderDeposit(header, direction, &run.last))
        && (!runs(Posts::Stock) || PostStock(header, direction, run))
        && (!runs(Posts::SourceLines) || !facts.sources
            || (kind.tradeSign > 0 ? UpdateSourceSHSL(header, direction) : UpdateSourceTHSL(header, direction)))
        && (!runs(Posts::TradeBooks) || settleAndCharge(header, direction, facts.fresh, sums, run.last))
        && (!runs(Posts::Settles)
            || (PostSettlementToDocs(header, direction) && PostSettlementToTracks(header, direction)
                && PostSettlementToLedger(header, direction, &run.last)))
        && (!runs(Posts::PartnerBalance) || PostPartnerLedger(header, direction, &run.last));
}

}  // namespace kalmor
