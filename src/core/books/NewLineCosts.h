#pragma once
// What posting a new document needs of its lines before they are written: the stock rows they
// move and their goods' unit ratios, read with the action's first trip. From them its lines'
// cost amounts are worked out before the lines go in (the posting then has none to write back on
// them), and, where the lines' IDs were drawn beforehand, the lines as the posting would read
// them back once stored. Used by the DocumentStore for a new document saved audited.
//
// Working the costs out is only a head start: the posting that follows costs the lines as always
// and writes whatever differs (a line whose cost could not be told from what was read ahead).
#include "core/books/BookPosting.h"
#include "core/books/UnitSlots.h"
#include "core/db/DocTypes.h"
#include "core/masters/Pickers.h"

#include <QHash>
#include <optional>

namespace kalmor {

class NewLineCosts {
public:
    // Queues what the posting reads first (the stock rows of the lines) and the unit ratios of
    // their goods with the action's next trip. Call once the action holds the stock rows.
    // `reads`: the action's, which gets what is read here for its posting (it outlives this);
    // `trip`: the action's round trips, which carry the reads.
    NewLineCosts(const Document &doc, books::PostingReads &reads, Trip &trip);
    // Sets CBJE of each goods line to what posting the document now gives; leaves the lines as
    // they are where that cannot be told from what was read ahead.
    void fill(Document &doc);
    // The goods lines as the posting reads them once the insert stored them as they are (their
    // IDs and the document's place set); none when the ratios could not be read.
    std::optional<QList<books::PostedLine>> storedLines(const Document &doc);

private:
    bool readRatios();
    books::PostedLine postedLine(const Document &doc, const DocLine &l) const;

    books::PostingReads &m_reads;
    Trip &m_trip;
    int m_ticket = 0;  // the unit ratios read ahead (0: read when needed)
    BoundSql m_ratioRead;
    QList<qint64> m_goods;  // whose ratios it reads
    std::optional<books::UnitSlots> m_ratios;
};

}  // namespace kalmor
