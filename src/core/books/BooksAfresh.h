#pragma once
// The books of every goods item costed afresh from its first line, in one pass each: once, at the
// first start of a database whose books an earlier version costed by other rules (a transfer's
// cost followed later fills there), and whenever the books must be brought back to what their
// audited documents say. The setting CBGZ says which rule the stored costs follow.
#include <QString>

#include <functional>

namespace kalmor {

// Whether the stored costs follow this version's rule; false too when the read failed (`ok`).
bool BooksFollowThisRule(bool *ok = nullptr);

// Costs every goods item's audited lines afresh and marks the books as following this rule, in
// one transaction that holds the stock rows from the start (another workstation's postings wait).
// Line costs and variances, the price adjustments' values, the totals of documents priced at their
// cost and every stock row of those goods become what the lines posted in their order give.
// `progress(done, total)` is told after each batch of goods. An empty text when done; else what
// went wrong, and nothing was changed.
QString CostBooksAfresh(const std::function<void(int done, int total)> &progress = {});

}  // namespace kalmor
