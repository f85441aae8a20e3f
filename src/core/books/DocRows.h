#pragma once
// Reading and writing a document's rows: the DJ header, its DJL lines and its money rows.
// Used by the DocumentStore inside its transaction; nothing here posts anything.
#include "core/db/DocTypes.h"

#include <QSqlRecord>

namespace kalmor {

// The document with this header ID: header, lines in ID order, money rows in ID order.
std::optional<Document> ReadDocument(qint64 id, bool *ok = nullptr);

// Inserts a new header (ID 0) and sets its ID, at version 1. When another header holds its
// number it inserts nothing and returns false with *numberTaken set and no message, the
// transaction still usable, so the caller can draw fresh numbers and try again; any other failure
// shows its message. `takesPlace`: the document is posted by this action, and the insert draws
// its place in the order of posting (SHXH).
bool InsertHeader(DocHeader &h, bool *numberTaken, bool takesPlace = false);
// Writes every column of a stored header except its ID, its link key and its audited flag.
bool UpdateHeader(const DocHeader &h);

// Writes the lines and money rows as the document now has them, under the header's ZDBH and
// with its place in the order of posting (SHXH, none while 0):
// stored rows missing from the document are deleted, rows with an ID are updated, rows without
// one inserted (their IDs set). A row ID that does not belong to the document gives false with
// *stale set and no message. `headerIsNew`: the header was inserted by this transaction, so no
// row is stored under it yet and none is looked for. Then with `returning` (columns over the
// table DJL, the ID first) the lines, all of them new, come back as stored into `stored`, in ID
// order, without a statement of their own.
bool WriteLines(Document &doc, bool *stale, bool headerIsNew, const QString &returning = QString(),
                QList<QSqlRecord> *stored = nullptr);
bool WriteMoneyRows(Document &doc, bool *stale, bool headerIsNew);

}  // namespace kalmor
