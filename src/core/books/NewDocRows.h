#pragma once
// Writing the rows of a document new to the database: header, lines and money rows, in as few
// round trips as the engine allows. Used by the DocumentStore inside its transaction.
#include "core/db/DocTypes.h"
#include "core/db/Sql.h"

#include <functional>

namespace kalmor {

// What the action draws for a new document with its first trip (on PostgreSQL: its place in the
// order of posting, its header's and its money rows' IDs), so that its rows can go in together later. Call once
// the action holds its locks: the place drawn comes after whatever posted before them.
class NewRowsAhead {
public:
    // `lines`: IDs for that many lines too (InsertDrawnRows).
    NewRowsAhead(const Document &doc, bool takesPlace, qsizetype lines = 0);
    // Sets what was drawn into the document (header.SHXH) before its rows are written.
    void take(Document &doc);
    qint64 headerId() const { return m_headerId; }  // 0: the insert draws it
    const QList<qint64> &moneyIds() const { return m_moneyIds; }
    const QList<qint64> &lineIds() const { return m_lineIds; }

private:
    bool m_takesPlace = false;
    int m_ticket = 0;
    qint64 m_headerId = 0;
    QList<qint64> m_moneyIds, m_lineIds;
};

// Inserts the new document's header, lines and money rows. The header goes with the lines'
// insert where it can; a number another header holds (another workstation, an older program) is
// renewed and the rows written again under the new one (nothing stays under the other), the
// insert tried again: on PostgreSQL the day's counter never hands a number out twice, so one
// renewal is enough unless rows were numbered past it; on SQLite workstations that lost the same
// number draw the same next one, so from the second clash on each steps a random distance
// further. With `returning` (columns over DJL, the ID first) the lines come back as stored into
// `stored`. `withRows` queues what is to go in the same trip as the rows' inserts (reads sent
// ahead, locks), called once, after the inserts are queued; false from it ends the write with false.
// False after the message; *stale as WriteLines says it.
bool WriteNewDocument(Document &doc, bool takesPlace, NewRowsAhead &drawn, const QString &returning,
                      QList<SqlRows> *stored, bool *stale, const std::function<bool()> &withRows = {});

}  // namespace kalmor
