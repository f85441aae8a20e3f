#pragma once
// Columns later versions added to tables an older database already holds: added at start-up,
// and filled from the stored documents where the program relies on what they hold.
#include "core/Dialect.h"

#include <QString>

namespace kalmor {

// Brings an older database up to the columns of this version, in one transaction: the cost
// variance an older version kept on a line (DJL.CBCY), the latest incoming line and the last
// place posted on a stock row (KC.ZJLID, KC.ZHXH), the place of each document in the order of
// posting (DJ.SHXH, copied to its lines, DJL.SHXH) and its version (DJ.BBH). The audited
// documents that post stock are given their places in the order they were made (ZDSJ, then ID),
// and each stock row's latest incoming line is found again in that order; the costs stored stay.
// Quiet when everything is there. When the tables cannot be changed (the login does not own them)
// it answers what the user must do; nothing was changed then, and the caller opens nothing.
QString UpgradeOlderDatabase(Engine e);

// A column UpgradeOlderDatabase adds to an older database (its absence does not make a database
// foreign).
bool AddedLater(const QString &table, const QString &column);

// PostgreSQL: moves the sequence the places are drawn from past the highest place stored, should
// it stand behind (a database restored from elsewhere). False when the statement failed.
bool SyncPostingSequence();

}  // namespace kalmor
