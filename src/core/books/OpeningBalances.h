#pragma once
// Opening receivables and payables: the balance each partner starts with when the shop begins
// to use the program ("期初应收" for customers, "期初应付" for suppliers). The values live in the
// partner's row (WLDW.QCYSYF receivable or payable, QCYUSYF advance received or paid); every
// change of them moves the partner's balance (WLDWZ) by the difference and rewrites its two
// opening rows (DJ categories 20 and 21), which statements and settlement queries read.
#include "core/masters/Pickers.h"
#include "core/db/RecordStamp.h"

#include <optional>

namespace kalmor {

struct OpeningValues {
    std::optional<double> QCYSYF;   // empty: no opening value (counts as 0)
    std::optional<double> QCYUSYF;
};

enum class OpeningSave { Saved, Unchanged, Changed, Failed };

// What the edit dialog loads of a partner's opening: its two stored values.
RecordStamp OpeningStamp(qint64 partnerId, bool *ok = nullptr);

// Writes a partner's new opening values in one transaction: the old values are taken out of
// its balance, the new ones stored and posted, its opening rows updated (created, dated today,
// when missing; an existing row keeps its date, so an opening never moves into the current
// period). Values equal to the stored ones write nothing (Unchanged). Failed after the failing
// statement's message, or when the partner is gone; the database is then as it was. Changed
// (nothing written; the dialog says RecordChangedMessage()) when another workstation changed
// the opening, or deleted the partner, since the dialog loaded it (`loaded`).
OpeningSave SaveOpeningBalance(qint64 partnerId, const OpeningValues &values, const RecordStamp &loaded = RecordStamp());

// The rows of an opening list: partners of the kind (1 customers, 2 suppliers) narrowed by the
// code, name and mnemonic texts, ordered by ID: ID, DWBH, DWMC, ZJM, QCYSYF, QCYUSYF.
BoundSql OpeningListSQL(int dwlb, const SearchTexts &texts);

}  // namespace kalmor
