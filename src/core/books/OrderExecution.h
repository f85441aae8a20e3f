#pragma once
// Order execution and returns: the executed (SHSL) and returned (THSL) quantities of source
// lines, the "is anything built on this document" tests, and removal of a document's rows.
#include "core/db/DocTypes.h"

#include <QtGlobal>

namespace kalmor {

// Receipts and sales (2, 5): each line's quantity moves its order line's SHSL.
bool UpdateSourceSHSL(const DocHeader &doc, int direction);
// Returns (3, 6): each line's quantity moves its receipt or sale line's THSL.
bool UpdateSourceTHSL(const DocHeader &doc, int direction);

// A stored return line (3 or 6, audited or not) points at one of the document's lines.
bool DocHasReturns(qint64 docId, bool *ok = nullptr);
// A stored receipt or sale line (2 or 5) points at one of the document's lines.
bool OrderHasReceipts(qint64 docId, bool *ok = nullptr);

// Deletes the document's money rows, its lines (or settlement lines) and its settlement-tracking
// row; lines of other documents whose YDID happens to hold the same number stay. The header
// itself is deleted by the caller.
bool DeleteDocLinks(qint64 docId);

}  // namespace kalmor
