#pragma once
// Partner balances (WLDWZ): what a partner owes or is owed (YSYF) and its advance (YUSYF).
#include "core/db/DocTypes.h"
#include <QString>

namespace kalmor {

// Purchase receipt/return, sale/sales return (2, 3, 5, 6): the partner is charged the document
// total (the lines' JSHJ, the same figure as the header JE) net of what was paid with it; an
// overpayment goes by YY ("应收"/"应付" lowers the balance, "预收"/"预付" becomes an advance);
// money paid from the advance subjects (KMID 2, 3) leaves the advance. Returns count negative.
// Other income and general expenses (17, 18) post the lines' JE net of the money rows, the
// sign following the partner's kind. Other categories change nothing. Direction 1 applies
// (creating the balance row by an upsert), 0 reverses (never creating a row). A document
// without partner posts nothing.
bool PostPartnerLedger(qint64 docId, int direction);

// Orders (1, 4): the deposit (sum of the money rows) raises the partner's advance.
bool PostOrderDeposit(qint64 docId, int direction);

// Adds the partner's stored opening values (WLDW.QCYSYF, QCYUSYF) to its balance and writes its
// audited opening rows: DJ category 20 (opening receivable/payable) and 21 (opening advance),
// created dated today, or given the new amount keeping their date.
bool PostOpeningBalance(qint64 partnerId);
// Subtracts the partner's stored opening values from its balance (call before they change).
bool UnpostOpeningBalance(qint64 partnerId);
// The text of the balance label of a document window: YSYF, "0" without a row or value.
QString ShowPartnerBalance(qint64 partnerId);

// Moves a partner's balance by the given amounts (direction 0 subtracts, and only on an
// existing row). The one statement every balance posting runs.
bool AddPartnerBalance(qint64 partnerId, int direction, double ysyf, double yusyf);

// Sums of a stored document: lines (total column), money rows (paid) and the money rows on the
// advance subjects.
struct DocAmounts {
    double lines = 0, paid = 0, advance = 0;
};
bool ReadDocAmounts(const QString &zdbh, int djlb, const QString &lineColumn, DocAmounts &out);
// The running action will read these sums, and writes nothing they count before it does: they
// are read with its next trip to the database (ReadAhead) and ReadDocAmounts answers from that.
void ReadDocAmountsAhead(const QString &zdbh, int djlb, const QString &lineColumn);
// The sums of a trade document the running action has just written whole (a new one), as the
// rows it wrote add up: ReadDocAmounts answers from them, as if it had read them ahead.
void KnowNewDocAmounts(const Document &doc);

// While it lives, ReadDocAmounts reads the sums of one document and column once and answers
// again from them: for postings that follow each other without writing a line or money row of
// the document (its settlement tracking, then its partner's balance).
class DocAmountsScope {
public:
    DocAmountsScope();
    ~DocAmountsScope();
    DocAmountsScope(const DocAmountsScope &) = delete;
    DocAmountsScope &operator=(const DocAmountsScope &) = delete;
};

}  // namespace kalmor
