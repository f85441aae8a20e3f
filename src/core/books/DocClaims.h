#pragma once
// What an action claims on a stored document's header before it posts or reverses it: the audited
// flag, taken from the state the action expects and only from it (the conditional update locks
// the row, so a second window that read the same state finds nothing to change), and the
// document's place in the order of posting, which its lines carry for the posting.
#include <QString>

#include <optional>

namespace kalmor {

// Takes the audited flag from `from` to `to`. The auditor (SHID) is the operator who audits, and
// none (0, as a new header stores it) once it is un-audited: the printed document names who
// audited it. The number of rows changed, -1 when the statement failed.
int ClaimAudited(qint64 id, bool from, bool to);

// The audited flag taken on by the save that posts the document: it must change the one row. A
// header this action inserted (unaudited, and seen by no other workstation before the commit) is
// that row for certain, so its claim goes with the COMMIT unjudged; a stored one is judged before
// the COMMIT is sent.
bool ClaimAudit(qint64 id, bool insertedHere);

// What the first claim of an action does to the document's place in the order of posting.
enum class PlaceClaim { Keep, Clear, Draw };

// The first claim of an action on a stored document: the audited flag taken off (from `from`),
// the version moved on, the place kept, cleared or drawn anew (*shxh: the place it holds now).
// With `version`, only while the stored document is still at the version its window loaded. The
// number of rows claimed, -1 when the statement failed.
int ClaimForAction(qint64 id, bool from, PlaceClaim place, qint64 *shxh, std::optional<qint64> version = std::nullopt);

// The lines of a document carry its place (0: none), for the posting that reads them in that order.
bool PlaceLines(const QString &zdbh, qint64 shxh);

}  // namespace kalmor
