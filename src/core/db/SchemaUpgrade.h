#pragma once
// What later versions added to a database an older version made: columns added to its tables at
// start-up, filled from the stored documents where the program relies on what they hold, and
// rows of the permission catalogue.
#include "core/db/Dialect.h"

#include <QString>

namespace kalmor {

// Brings an older database up to the columns of this version, in one transaction: a line's cost
// variance (DJL.CBCY: what filling a transfer's shortage came to beyond the transfer's cost),
// the latest incoming line and the last
// place posted on a stock row (KC.ZJLID, KC.ZHXH), the place of each document in the order of
// posting (DJ.SHXH, copied to its lines, DJL.SHXH) and its version (DJ.BBH). The audited
// documents that post stock are given their places in the order they were made (ZDSJ, then ID),
// and each stock row's latest incoming line is found again in that order; the costs stored stay
// (the books are costed afresh once the program has opened the database: core/books/BooksAfresh).
// Quiet when everything is there. When the tables cannot be changed (the login does not own them)
// it answers what the user must do; nothing was changed then, and the caller opens nothing.
QString UpgradeOlderDatabase(Engine e);

// Catalogue rows (QX) a later version added (the right of "数据维护"): each missing one is seeded
// at start-up, and every operator who has rights rows gets one for it at the catalogue's default
// flags, so that nobody but the administrator holds the new right until it is granted in
// "权限设置". Quiet when nothing is missing; false when it failed (logged; the next start tries
// again).
bool EnsureCatalogue(Engine e);

// A column UpgradeOlderDatabase adds to an older database (its absence does not make a database
// foreign).
bool AddedLater(const QString &table, const QString &column);

// A column an earlier version kept that this one no longer uses (KC.ZJRQ): an older database or
// backup may still hold it, and nothing reads it. `type`, when given, gets its SQL type.
bool RetiredColumn(const QString &table, const QString &column, QString *type = nullptr);

// PostgreSQL: moves the sequence the places are drawn from past the highest place stored, should
// it stand behind (a database restored from elsewhere). False when the statement failed.
bool SyncPostingSequence();

}  // namespace kalmor
