#pragma once
// Partner balances (WLDWZ): what a partner owes or is owed (YSYF) and its advance (YUSYF).
#include "core/db/DocTypes.h"
#include <QString>

#include <optional>

namespace kalmor {

class SharedRows;
class Trip;

// Purchase receipt/return, sale/sales return (2, 3, 5, 6): the partner is charged the document
// total (the lines' JSHJ, the same figure as the header JE) net of what was paid with it; an
// overpayment goes by YY ("应收"/"应付" lowers the balance, "预收"/"预付" becomes an advance);
// money paid from the advance subjects (KMID 2, 3) leaves the advance. Returns count negative.
// Other income and general expenses (17, 18) post the lines' JE net of the money rows, the
// sign following the partner's kind. Other categories change nothing. Direction 1 applies
// (creating the balance row by an upsert), 0 reverses (never creating a row). A document
// without partner posts nothing. With `last`, the move is noted there for the running action to
// write after the rows its locks cover (SharedRows); without, it is written now.
bool PostPartnerLedger(const DocHeader &doc, int direction, SharedRows *last = nullptr);

// Orders (1, 4): the deposit (sum of the money rows) raises the partner's advance.
bool PostOrderDeposit(const DocHeader &doc, int direction, SharedRows *last = nullptr);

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
// The same noted in `last` for the action to write last, or written now without it.
bool MovePartnerBalance(SharedRows *last, qint64 partnerId, int direction, double ysyf, double yusyf);

// Sums of a stored document: lines (total column), money rows (paid) and the money rows on the
// advance subjects.
struct DocAmounts {
    double lines = 0, paid = 0, advance = 0;
};
bool ReadDocAmounts(const QString &zdbh, int djlb, const QString &lineColumn, DocAmounts &out);

// A trade document's balance posting with its sums (in JSHJ) at hand: the settlement tracking
// posted just before read the same.
bool PostPartnerLedger(const DocHeader &doc, int direction, const DocAmounts &sums, SharedRows *last = nullptr);

// The sums (in JSHJ) of the trade document an action is about to post, had before the posting
// reads them: added up from the rows the action wrote whole (a new document), or read with the
// action's next trip to the database (ReadAhead), where it writes nothing they count before
// the posting takes them. Empty: the posting reads them when it needs them.
class TradeAmountsAhead {
public:
    TradeAmountsAhead() = default;
    static TradeAmountsAhead ofWritten(const Document &doc);
    static TradeAmountsAhead readAhead(Trip &trip, const QString &zdbh, int djlb);
    // The sums of the document: from what is ahead when it is of this document, else read now.
    bool take(const DocHeader &doc, DocAmounts &out);

private:
    QString m_zdbh;
    int m_djlb = 0;
    Trip *m_trip = nullptr;
    int m_ticket = 0;  // of m_trip
    std::optional<DocAmounts> m_known;
};

}  // namespace kalmor
