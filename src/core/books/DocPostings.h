#pragma once
// The postings of a stored document by its category, in their order: stock, the source lines'
// counters, the settlement tracking and the partner's balance, a payment's settlements, an
// order's deposit. The document store runs them for every action that applies or reverses one.
#include "core/books/PartnerLedger.h"
#include "core/books/StockPosting.h"

namespace kalmor {

// What the running action knows of a document it posts beyond its stored header, from the rows
// it has just written: each known fact spares a statement.
struct PostingFacts {
    bool fresh = false;    // inserted by this action: nothing was posted for it before
    bool sources = true;   // some line names a source line (whose counter the posting moves)

    static PostingFacts from(const Document &doc, bool fresh);
};

// Whether PostDocument posts the category's lines to stock (PostStock).
bool PostsStock(int djlb);

// The postings of a category, in their order (1 applies, 0 reverses), for the document whose
// header is at hand as stored: read, or just written by the running action. `run`: what the
// action's stock postings carry between them, and what its postings write last (run.last: the
// action writes it after its last posting); `sums`: a trade document's sums as the action has
// them ahead (none: read).
bool PostDocument(const DocHeader &header, int djlb, int direction, StockRun &run, const PostingFacts &facts = {},
                  TradeAmountsAhead sums = {});

}  // namespace kalmor
