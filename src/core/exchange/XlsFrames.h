#pragma once
// What the .xls reader (kalmor-xlsread, a process of its own) writes on its standard output and
// the program reads back: a run of records, each a one-byte tag and fixed little fields in the
// machine's own byte order (both ends run on the one machine), texts as a length and UTF-8 bytes.
// Plain C++ only: the reader links neither Qt nor anything of ours.
//
//   'C' row:u32 column:u16 kind:u8 then, by kind, value:f64 (Number) or length:u32 bytes (others)
//   'F' reason:u8   the file could not be read (XlsFailure); nothing follows
//   'E'             every cell was written; the output is complete
//
// Output that ends without 'E' or 'F' comes from a reader that died or was stopped.
#include <cstdint>

namespace kalmor::xlsframes {

constexpr char kCell = 'C';
constexpr char kFailure = 'F';
constexpr char kEnd = 'E';

enum class CellKind : std::uint8_t { Number = 1, Text = 2, Date = 3, DateTime = 4, Time = 5 };

enum class XlsFailure : std::uint8_t {
    NotFound = 1,     // the file is not there or cannot be opened
    Damaged = 2,      // no compound file, or a workbook stream the library refuses
    Password = 3,     // protected by a password
    NoSheet = 4,      // no worksheet
    OutOfMemory = 5,  // the library ran out of the memory it is allowed
};

}  // namespace kalmor::xlsframes
