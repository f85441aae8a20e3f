#pragma once
// What an audited document does to its partner's balance, worked out from the document alone,
// apart from the ledger's own postings: a test sums it over the audited documents (and the
// partners' opening values) and compares the sums with the stored balances.
#include "core/db/DocTypes.h"

namespace kalmor::test {

// Adds the effect of audited document `d` to the receivable/payable `ysyf` and the advance
// `yusyf` of its partner (`customer`: the partner is a customer).
inline void AddToBalance(const Document &d, bool customer, double &ysyf, double &yusyf)
{
    const DocHeader &h = d.header;
    double lines = 0, linesJE = 0, paid = 0, advance = 0, bc = 0;
    for (const DocLine &l : d.lines) {
        lines += l.JSHJ;
        linesJE += l.je();
        bc += l.BCJSJE;
    }
    for (const MoneyRow &m : d.moneyRows) {
        paid += m.JE;
        if (m.KMID == 2 || m.KMID == 3)
            advance += m.JE;
    }
    if (IsTradeDoc(h.DJLB)) {
        const double s = (h.DJLB == 2 || h.DJLB == 5) ? 1 : -1;
        yusyf -= s * advance;
        if (paid <= lines || h.YY == QStringLiteral("应收") || h.YY == QStringLiteral("应付"))
            ysyf += s * (lines - paid);
        else if (h.YY == QStringLiteral("预收") || h.YY == QStringLiteral("预付"))
            yusyf += s * (paid - lines);
    } else if (h.DJLB == 1 || h.DJLB == 4) {
        yusyf += paid;
    } else if (h.DJLB == 15 || h.DJLB == 16) {
        ysyf -= bc;
        yusyf -= advance;
        if (h.YY == QStringLiteral("应收") || h.YY == QStringLiteral("应付"))
            ysyf += bc - paid;
        else if (h.YY == QStringLiteral("预收") || h.YY == QStringLiteral("预付"))
            yusyf += paid - bc;
    } else if (h.DJLB == 17 || h.DJLB == 18) {
        const double s = (h.DJLB == 17) == customer ? 1 : -1;
        ysyf += s * (linesJE - paid);
    }
}

}  // namespace kalmor::test
