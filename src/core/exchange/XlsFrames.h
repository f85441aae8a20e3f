#pragma once
// What the .xls reader (kalmor-xlsread, a process of its own) writes on its standard output and
// the program reads back: a run of records, each a one-byte tag and fixed little fields in the
// machine's own byte order (both ends run on the one machine), texts as a length and UTF-8 bytes.
// Plain C++ only: the reader links neither Qt nor anything of ours.
//
//   'C' row:u32 column:u16 kind:u8 then, by kind:
//         Number             value:f64
//         Bool               value:u8 (0 or 1)
//         FormattedNumber    value:f64 date1904:u8 formatId:u16 length:u32 bytes (the format's code)
//         the others         length:u32 bytes
//   'F' reason:u8   the file could not be read (XlsFailure); nothing follows
//   'E'             every cell was written; the output is complete
//
// Output that ends without 'E' or 'F' comes from a reader that died or was stopped.
#include <cstdint>

namespace kalmor::xlsframes {

constexpr char kCell = 'C';
constexpr char kFailure = 'F';
constexpr char kEnd = 'E';

// Date, DateTime and Time come as the library writes them (yyyy-MM-dd, yyyy-MM-dd hh:mm:ss,
// hh:mm:ss); a FormattedNumber is a number whose format the program reads (a formula's date).
// An error cell comes as the Text the sheet shows (#DIV/0!).
enum class CellKind : std::uint8_t {
    Number = 1,
    Text = 2,
    Date = 3,
    DateTime = 4,
    Time = 5,
    Bool = 6,
    FormattedNumber = 7,
};

enum class XlsFailure : std::uint8_t {
    NotFound = 1,     // the file is not there or cannot be opened
    Damaged = 2,      // no compound file, or a workbook stream the library refuses
    Password = 3,     // protected by a password
    NoSheet = 4,      // no worksheet
    OutOfMemory = 5,  // the library ran out of the memory it is allowed
    NotWorkbook = 6,  // a compound file of another kind (a Word or PowerPoint document)
};

}  // namespace kalmor::xlsframes
