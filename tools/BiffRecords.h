#pragma once
// The records of a BIFF8 workbook stream and the texts inside them, for the parts of an .xls
// file the reader reads itself (the shared texts the library reads wrongly, the cells it passes
// over). Every length is checked against the stream: a damaged stream gives a short list or a
// text that cannot be read, never a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kalmor::xlsread {

namespace biff {
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kBiff8 = 0x0600;  // the version a BOF names
}  // namespace biff

inline std::uint16_t U16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t U32(const unsigned char *p) { return std::uint32_t(U16(p)) | std::uint32_t(U16(p + 2)) << 16; }

struct Record {
    std::uint16_t type;
    std::size_t at;  // where its data starts in the stream
    std::uint16_t size;
};

// The records of the stream, up to the first that runs past its end.
std::vector<Record> RecordsOf(const std::vector<unsigned char> &stream);

// Whether the stream opens with the BOF of a BIFF8 workbook.
bool IsBiff8(const std::vector<unsigned char> &stream, const std::vector<Record> &records);

// The index of the first sheet's BOF among the records (its place named by the first BOUNDSHEET
// of the workbook's own records), or records.size() when there is none.
std::size_t FirstSheet(const std::vector<unsigned char> &stream, const std::vector<Record> &records);

// The bytes of a record and of the CONTINUE records after it, read as one run that knows where
// its seams are: a text that does not fit its record goes on in the next one.
class RecordRun {
public:
    // Pieces of the stream, [first, end) each, in order; at least one.
    RecordRun(const std::vector<unsigned char> &stream, std::vector<std::pair<std::size_t, std::size_t>> pieces);
    // The record records[i] from `offset` bytes into its data, and the CONTINUE records after it.
    static RecordRun From(const std::vector<unsigned char> &stream, const std::vector<Record> &records, std::size_t i,
                          std::size_t offset);

    int seams() const { return m_seams; }  // crossed so far
    std::size_t left() const { return m_pieces[m_piece].second - m_at; }
    // Onto the next record; false past the last.
    bool nextPiece();
    // Bytes that run on over seams as they are (the parts of a text other than its characters).
    bool skip(std::size_t n, unsigned char *into = nullptr);
    const unsigned char *here() const { return &m_stream[m_at]; }
    void advance(std::size_t n) { m_at += n; }

private:
    const std::vector<unsigned char> &m_stream;
    std::vector<std::pair<std::size_t, std::size_t>> m_pieces;
    std::size_t m_piece = 0;
    std::size_t m_at;
    int m_seams = 0;
};

// One text (XLUnicodeRichExtendedString, or the plain XLUnicodeString whose flags say no more):
// its characters run on over seams, each continuation starting with a byte that says whether
// its characters take one byte or two; its formatting runs and phonetic part run on without one
// and are passed over. `seams` tells how many seams it crossed. False when the run ends inside it.
bool ReadText(RecordRun &run, std::u16string &units, int &seams);

// UTF-16 code units as UTF-8; half a surrogate pair as U+FFFD.
std::string Utf8Of(const std::u16string &units);

}  // namespace kalmor::xlsread
