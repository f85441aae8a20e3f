#pragma once
// Reading and writing a document's rows: the DJ header, its DJL lines and its money rows.
// Used by the DocumentStore inside its transaction; nothing here posts anything.
#include "core/DocTypes.h"

namespace kalmor {

// The document with this header ID: header, lines in ID order, money rows in ID order.
std::optional<Document> ReadDocument(qint64 id, bool *ok = nullptr);

// Inserts a new header (ID 0) and sets its ID. On a clash with another header's number it
// returns false with *numberTaken set and no message, the statement undone up to a savepoint,
// so the caller can draw fresh numbers and try again; any other failure shows its message.
bool InsertHeader(DocHeader &h, bool *numberTaken);
// Writes every column of a stored header except its ID, its link key and its audited flag.
bool UpdateHeader(const DocHeader &h);

// Writes the lines and money rows as the document now has them, under the header's ZDBH:
// stored rows missing from the document are deleted, rows with an ID are updated, rows without
// one inserted (their IDs set). A row ID that does not belong to the document gives false with
// *stale set and no message.
bool WriteLines(Document &doc, bool *stale);
bool WriteMoneyRows(Document &doc, bool *stale);

}  // namespace kalmor
