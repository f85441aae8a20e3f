#pragma once
// One owner of the SQLite file at a time. Every process connected to the database file holds a
// claim on it that the operating system keeps for it: a lock on the side file "<file>.claim",
// never on the database file itself (SQLite keeps its own locks there, and a restore replaces
// it). The lock belongs to an open file description of the process's own, so the kernel drops
// it when the process ends however it ends, and closing another handle on the file does not.
//
//   byte 0   the file: shared while connected; exclusive, taken from the shared claim without
//            letting it go, while the whole file is replaced or rewritten (a restore, a
//            compaction, the books costed afresh at first start), from the first check to the
//            last rename;
//   byte 1   the start gate: held while one process decides whether the books must be costed
//            afresh and does so, so that two starting at once do not both try;
//   byte 2-4 what the exclusive holder does (restore, compaction, costing), for the message of
//            a process that waits for it.
//
// A process that wants the file while another holds it exclusively waits (OtherWork.h) and then
// opens the file as it is then, or gives up.
#include "core/db/OtherWork.h"

#include <QString>

namespace kalmor {

enum class ClaimResult { Held, OtherWorks, Failed };

// The shared claim on dbFile, taken before the file is opened; nothing to do when this process
// holds a claim on it already. OtherWorks when the wait for another's work was given up (`work`
// says which), Failed when the side file cannot be opened or made (`why` says so).
ClaimResult JoinFile(const QString &dbFile, OtherWork *work = nullptr, QString *why = nullptr);

// From the shared claim this process holds to the exclusive one, marked as `work`'s (Unknown:
// unmarked), without letting the shared one go. Tried for up to waitMs (0: once): false while
// another process holds a claim.
bool TakeFileAlone(OtherWork work, int waitMs = 0);
// Back from exclusive to shared, again without a moment of none.
void ShareFileAgain();
// The claim given up (nothing when the process holds none).
void LeaveFile();

enum class ClaimMode { None, Shared, Alone };
ClaimMode HeldClaim();
// The database file the claim is held on (empty when none).
QString ClaimedFile();

// The start gate of dbFile's claim, waited for (told as OtherWork::Recosting); false when the
// wait was given up or the side file cannot be opened. Held until LeaveStartGate().
bool EnterStartGate(const QString &dbFile);
void LeaveStartGate();

// The side file of a database file.
QString ClaimFileOf(const QString &dbFile);

}  // namespace kalmor
