#pragma once
// The shared texts of an .xls workbook (BIFF8), read by the reader itself where the library
// reads them wrongly.
//
// Excel keeps every text cell's text in one table (SST) of records of at most 8224 bytes; a text
// that does not fit goes on in the CONTINUE records after it. The library follows a text over
// one such seam only: a longer one (past some 8,200 characters in two-byte characters, or 16,400
// in one-byte ones) it cuts, fills with whatever lies behind its buffer, or gives up on, and then
// the whole workbook. So when a text of the table crosses two seams or more, the reader reads the
// table itself, hands the library a copy of the file whose table holds a single short text that
// every text cell points to, and puts the real texts back into the first sheet's cells by place.
#include "CompoundFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kalmor::xlsread {

struct SharedTexts {
    std::vector<std::string> strings;  // UTF-8, by their index in the table
    // The text cells of the first sheet: row << 16 | column -> index into strings.
    std::unordered_map<std::uint32_t, std::uint32_t> cells;

    // The text of the first sheet's cell at that place, or null.
    const std::string *at(unsigned row, unsigned column) const;
};

// When the workbook's table holds a text the library cannot read whole: reads all of them into
// `texts`, changes `file` (the bytes of the compound file `cf` was made from) as above, and
// returns true. False, with `file` unchanged, when the library reads the table right as it is, or
// the workbook is not one whose table the reader can read (the library then has it as it is).
bool TakeOverSharedTexts(std::vector<unsigned char> &file, const CompoundFile &cf, SharedTexts &texts);

}  // namespace kalmor::xlsread
