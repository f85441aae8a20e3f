#pragma once
// The unique keys behind the codes the master-data dialogs keep unique, and the counter table of
// the document numbering with its key: part of the shipped scripts, and added at start-up to a
// database made before they existed.
#include "core/db/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kalmor {

// A code the dialogs keep unique: within the whole table, or within each value of a scope
// column (partners and partner categories per partner kind). Empty codes are outside the key.
struct CodeKey {
    const char *index;  // "UX_HP_HPBH"
    const char *table;  // "HP"
    const char *scope;  // "DWLB", or nullptr for the whole table
    const char *code;   // "HPBH"
    const char *label;  // "货品编号": how the start-up message names the code
};
const QList<CodeKey> &CodeKeys();

// The statements that make the keys and the numbering counter's key, safe to run again.
QStringList SchemaKeyStatements(Engine e);

// Run once the program's connection is open: makes what is missing of the above. A key that
// cannot be made because the table holds the same code twice is left out (the program runs on
// without it); the answer then names the tables and codes for the start-up message, and is
// empty otherwise.
QString EnsureSchemaKeys(Engine e);

}  // namespace kalmor
