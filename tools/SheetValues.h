#pragma once
// The cells of an .xls workbook's first sheet that the library passes over, read by the reader
// itself: a formula's result as the sheet last showed it (a number, a text from the STRING
// record after it, a boolean, an error), a text with formatting runs (RSTRING, as Gnumeric
// writes a partly bold text), and a boolean or error typed into the cell (BOOLERR, which the
// library gives as a bare number or not at all). BIFF8 workbooks only, as Excel 97 and later
// and every other program's ".xls" write them.
#include "CompoundFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kalmor::xlsread {

struct SheetValue {
    enum Kind { Number, Text, Bool, Error, Empty };  // Empty: a formula's empty text
    Kind kind = Number;
    double number = 0;
    bool yes = false;
    std::string text;  // UTF-8; an error as the sheet shows it (#DIV/0!)
    // A number's format, so dates and times show as such: the built-in number (14 is a date)
    // and the workbook's own code for it, when it has one.
    std::uint16_t formatId = 0;
    std::string formatCode;
};

struct SheetValues {
    // row << 16 | column -> the value. These places are the reader's: whatever the library
    // makes of them is not taken.
    std::unordered_map<std::uint32_t, SheetValue> cells;
    bool date1904 = false;

    static std::uint32_t Place(unsigned row, unsigned column) { return std::uint32_t(row) << 16 | (column & 0xFFFF); }
};

enum class SheetValuesRead { None, Read, Damaged };

// Reads those cells of the workbook in `cf`. None when it is no BIFF8 workbook this can read (the
// library then has it alone); Damaged when a record is cut short or a formula's text is missing.
SheetValuesRead ReadSheetValues(const CompoundFile &cf, SheetValues &values);

}  // namespace kalmor::xlsread
