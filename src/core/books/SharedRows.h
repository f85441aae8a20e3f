#pragma once
// The rows an action writes that none of its locks covers, because actions under other locks
// write them too: the totals of other documents whose lines are priced at their cost (a transfer
// of two goods: one action's posting costs its line of the first goods item again while another's
// costs the line of the second), and the partners' balances (every document of a partner adds to
// its one row, whatever goods it moves). An action that wrote one of them and then waited for
// another, while a second action did the same the other way round, would wait on it in a circle.
// So the postings only note them here, and the action writes them after every row its locks
// cover, in one order for every workstation: the documents' totals in the order of their IDs,
// then the partners' balances in the order of the partners.
#include <QList>
#include <QSet>
#include <QString>

namespace kalmor {

class SharedRows {
public:
    SharedRows() = default;
    SharedRows(const SharedRows &) = delete;
    SharedRows &operator=(const SharedRows &) = delete;

    // The totals of the documents (by link key) whose lines priced at their cost were costed
    // again: the sum of their lines, as the store totals them.
    void documentTotals(const QSet<QString> &zdbhs) { m_totals.unite(zdbhs); }
    // A partner's balance moved as AddPartnerBalance moves it.
    void partnerBalance(qint64 partnerId, int direction, double ysyf, double yusyf);
    bool isEmpty() const { return m_totals.isEmpty() && m_moves.isEmpty(); }

    // Writes what was noted, in the order above (a partner's moves in the order they were
    // noted), and forgets it. False when a statement failed (message shown).
    bool write();

private:
    struct Move {
        qint64 partnerId = 0;
        int direction = 0;
        double ysyf = 0, yusyf = 0;
    };
    QSet<QString> m_totals;
    QList<Move> m_moves;
};

// The totals of the documents as above, written now, their rows taken in the order of their IDs.
bool WriteDocumentTotals(const QSet<QString> &zdbhs);

}  // namespace kalmor
