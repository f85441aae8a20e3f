#pragma once
// Reading and writing a document's rows: the DJ header, its DJL lines and its money rows.
// Used by the DocumentStore inside its transaction; nothing here posts anything.
#include "core/db/DocTypes.h"
#include "core/db/Sql.h"

namespace kalmor {

// The document with this header ID: header, lines in ID order, money rows in ID order.
std::optional<Document> ReadDocument(qint64 id, bool *ok = nullptr);

// Inserts a new header (ID 0) and sets its ID, at version 1. When another header holds its
// number it inserts nothing and returns false with *numberTaken set and no message, the
// transaction still usable, so the caller can draw fresh numbers and try again; any other failure
// shows its message. `takesPlace`: the document is posted by this action, and the insert draws
// its place in the order of posting (SHXH).
// A place drawn beforehand (h.SHXH above 0) is written as it is, and so is an ID (`id`).
bool InsertHeader(DocHeader &h, bool *numberTaken, bool takesPlace = false, qint64 id = 0);
// The same insert sent ahead (ReadAhead) with the statement that next reads, the lines' insert:
// a ticket for TakeInsertedHeader, 0 when it cannot go ahead (no action running, or a place to
// draw that the lines must carry: then InsertHeader). Its answer is taken as InsertHeader's.
int InsertHeaderAhead(const DocHeader &h, bool takesPlace, qint64 id = 0);
bool TakeInsertedHeader(int ticket, DocHeader &h, bool *numberTaken);

// What PostgreSQL hands a new document before its rows go in, read with the action's next trip
// (ReadAhead): its place in the order of posting (with `takesPlace`) and the IDs of its header and
// money rows, so that the header's insert can go with the lines' and the money rows' with what
// follows.
// With `lines`, the IDs of that many lines too, so that nothing of the rows' inserts need come
// back. A ticket, 0 on SQLite or when no action runs.
int DrawNewRowsAhead(const Document &doc, bool takesPlace, qsizetype lines = 0);
// Sets doc.header.SHXH (with `takesPlace`) and gives the header's ID, the money rows' IDs and the
// lines' IDs, each ascending. False when nothing was drawn: the rows then draw their own.
bool TakeNewRows(int ticket, Document &doc, bool takesPlace, qint64 &headerId, QList<qint64> &moneyIds,
                 QList<qint64> &lineIds);
// Queues the inserts of a new document's header, lines and money rows under the IDs drawn for
// them (TakeNewRows; doc.header.ID and SHXH and the lines' IDs set, the money rows take
// `moneyIds`), to go with the writes that wait (DeferWritesToCommit): nothing comes back. The
// header takes its number as it is: one another header holds fails the insert, which the
// caller's action must take as a clash (Action::countUniqueViolationsAsClashes) and run
// again. Sets the lines' link key, kind and GUID as WriteLines does.
bool InsertDrawnRows(Document &doc, const QList<qint64> &moneyIds);
// Writes every column of a stored header except its ID, its link key and its audited flag.
bool UpdateHeader(const DocHeader &h);

// Writes the lines and money rows as the document now has them, under the header's ZDBH and
// with its place in the order of posting (SHXH, none while 0):
// stored rows missing from the document are deleted, rows with an ID are updated, rows without
// one inserted (their IDs set). A row ID that does not belong to the document gives false with
// *stale set and no message. `headerIsNew`: the header was inserted by this transaction, so no
// row is stored under it yet and none is looked for. Then with `returning` (columns over the
// table DJL, the ID first) the lines, all of them new, come back as stored into `stored` (the
// answer of each insert, in ID order), without a statement of their own.
bool WriteLines(Document &doc, bool *stale, bool headerIsNew, const QString &returning = QString(),
                QList<SqlRows> *stored = nullptr);
// The lines of a new header sent ahead (ReadAhead) with the statement that next reads, so that
// what the action queues after them goes in the same trip: none sent (`sent` false) when they
// cannot go ahead (no action running, a line stored already): then WriteLines. Their link key,
// kind and GUID are set as WriteLines sets them. TakeInsertedLines sets their IDs from the answers
// and, with `returning`, gives the lines as stored, as WriteLines does; false after the message.
struct LinesAhead {
    struct Chunk {
        int ticket = 0;
        qsizetype from = 0, count = 0;  // the document's lines it inserts
        QString sql;
    };
    QList<Chunk> chunks;
    QString returning;
    bool sent = false;
};
LinesAhead InsertLinesAhead(Document &doc, const QString &returning);
bool TakeInsertedLines(Document &doc, const LinesAhead &ahead, QList<SqlRows> *stored);

// `drawnIds`: the IDs new money rows take (TakeNewRows), so that their inserts wait with the
// writes (DeferWritesToCommit) instead of reading their IDs back.
bool WriteMoneyRows(Document &doc, bool *stale, bool headerIsNew, const QList<qint64> &drawnIds = {});

}  // namespace kalmor
