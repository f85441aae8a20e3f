#pragma once
#include <QStringList>

namespace kalmor::test {

// Every row of every table of the schema, one text per row: two equal snapshots mean the same
// data (within one engine).
QStringList DatabaseSnapshot();

}  // namespace kalmor::test
