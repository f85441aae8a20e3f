#pragma once
// The cost amounts of a new document's lines worked out before the lines are written, so that
// they go in with the costs posting them will give and the posting has nothing to write back on
// them. Used by the DocumentStore for a new document saved audited whose lines cost from stock.
//
// It is only a head start: the posting that follows costs the stored lines as always, and
// writes whatever differs (a unit changed meanwhile, a line the costs could not be worked out for
// from what was read ahead).
#include "core/db/DocTypes.h"
#include "core/masters/Pickers.h"

namespace kalmor {

class NewLineCosts {
public:
    // Queues what working the costs out reads (the stock rows of the lines, the unit ratios of
    // their goods) with the action's next trip. Call once the action holds the stock rows.
    explicit NewLineCosts(const Document &doc);
    // Sets CBJE of each goods line to what posting the document now gives; leaves the lines as
    // they are where that cannot be told from what was read ahead.
    void fill(Document &doc);

private:
    int m_ratios = 0;  // the unit ratios read ahead (0: read when needed)
    BoundSql m_ratioRead;
};

}  // namespace kalmor
