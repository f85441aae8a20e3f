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
// `progress(done, total)` is told as it begins (0 of 0 while the lines are counted), then with the
// count and after each batch of goods, counting their lines,
// and within a goods item of more lines than a batch holds, after each page of it read or written:
// a batch holds what the last one costed in about a tenth of a second.
// On PostgreSQL a workstation that finds the stock rows held by another's costing waits, saying
// so (OtherWork.h). An empty text when done; else what went wrong (GaveUpText when the wait was
// given up), and nothing was changed.
QString CostBooksAfresh(const std::function<void(int done, int total)> &progress = {});

// For tests: batches of at most so many lines, whatever the last one took (0: as fast as it went).
void SetCostingBatchLines(qint64 lines);

// What a start does: the books costed afresh when they do not follow this version's rule yet,
// while no other process works on them. On SQLite this process holds the file alone meanwhile
// (FileClaim.h): others that started at the same instant give it up and wait at the start gate,
// and the first through the gate costs while the others wait, saying so, and find it done; on
// PostgreSQL the stock rows are held so (CostBooksAfresh). The connection is open afterwards
// unless the wait was given up. Empty when the books follow the rule (already or now); else what
// went wrong in one line (a right the login lacks, a full disk), nothing changed, and `gaveUp`
// says whether it was a wait for another workstation that was given up.
QString BringBooksUpToDate(const std::function<void(int done, int total)> &progress = {}, bool *gaveUp = nullptr);

}  // namespace kalmor
