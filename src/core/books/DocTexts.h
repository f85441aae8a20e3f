#pragma once
// The texts of a document against their columns, the first check of every save: the store
// installs it before all others (core/books/DocRefusals.h), so no text longer than its column,
// or holding a control character, is ever written, whoever saves. PostgreSQL would refuse the
// first with a bare statement and keep the second cut at a NUL; SQLite would keep both, and the
// database's own restore would then refuse every backup made of it.
#include "core/db/DocTypes.h"

namespace kalmor {

// The first text of the header, the lines or the money rows that does not fit (StoredValueFault):
// one message "<label>['value']<fault>" ("备注['……']超过255个字符"), for a line or a money row
// after its row number ("第2行备注[…]…", rows as the grids count them), with the field to open.
// Empty when every text fits.
Refusal CheckDocTexts(const Document &doc);

}  // namespace kalmor
