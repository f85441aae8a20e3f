/*
 * Maps a document's category to a chain of posting calls and runs it in one direction. Each chain
 * is joined by &&, so the first posting that answers false ends it and PostDocument returns false;
 * nothing here undoes the postings that ran before. The trade chains take two shortcuts from
 * PostingFacts, which is worked out from the document's lines.
 */
#include "core/books/DocPostings.h"

#include "core/books/OrderExecution.h"
#include "core/books/Settlement.h"

#include <algorithm>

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
    // A document without lines, or with YDID 0 in all of them, gives false here.
    f.sources = std::any_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.YDID != 0; });
    return f;
}

// The answer does not come from the switch below, so a change to its PostStock cases must agree
// with TakesPostingPlace.
bool PostsStock(int djlb) { return TakesPostingPlace(djlb); }

bool PostDocument(const DocHeader &header, int djlb, int direction, StockRun &run, const PostingFacts &facts,
                  TradeAmountsAhead sums)
{
    switch (djlb) {
    case 1: case 4:
        return PostOrderDeposit(header, direction, &run.last);
    case 2: case 5:
        // Without source lines the bracket is true at once and the chain goes on to the
        // settlement; facts left at their defaults run the update.
        return PostStock(header, direction, run) && (!facts.sources || UpdateSourceSHSL(header, direction))
            && settleAndCharge(header, direction, facts.fresh, sums, run.last);
    case 3: case 6:
        return PostStock(header, direction, run) && (!facts.sources || UpdateSourceTHSL(header, direction))
            && settleAndCharge(header, direction, facts.fresh, sums, run.last);
    case 7: case 8: case 9: case 10: case 11: case 13: case 14: case 19:
        return PostStock(header, direction, run);
    case 15: case 16:
        return PostSettlementToDocs(header, direction) && PostSettlementToTracks(header, direction)
            && PostSettlementToLedger(header, direction, &run.last);
    case 17: case 18:
        return PostPartnerLedger(header, direction, &run.last);
    default:
        return true;  // stock counts and anything else post nothing
    }
}

}  // namespace kalmor
