#pragma once
#include "core/db/SqlScript.h"

#include <QStringList>

namespace kalmor {

// The statements of a rebuild, in the order they run: master data first, then documents,
// balances, stock, alarm limits and grid layouts. Seed rows (subjects 1-8, warehouse 1, the
// roots of the category trees) stay; operators, rights, the catalogue and settings are untouched.
QStringList RebuildStatements(bool clearMasterData, bool clearDocuments);

// Runs the rebuild in one transaction: either every delete happens or none does. False after
// the failing statement's message.
bool RebuildDatabase(bool clearMasterData, bool clearDocuments);

// Runs the initialization scripts of the engine in use (Sql/<engine>/ beside the executable).
// Failing batches do not stop the rest; the result counts them.
ScriptResult RunInitializationScripts();

}  // namespace kalmor
