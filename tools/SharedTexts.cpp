#include "SharedTexts.h"

#include "core/db/Utf8.h"

namespace kalmor::xlsread {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kLabelSst = 0x00FD;

std::uint16_t u16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char *p) { return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16; }

struct Record {
    std::uint16_t type;
    std::size_t at;  // where its data starts in the stream
    std::uint16_t size;
};

// The records of the stream, up to the first that runs past its end.
std::vector<Record> recordsOf(const std::vector<unsigned char> &stream)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const Record r{u16(&stream[at]), at + 4, u16(&stream[at + 2])};
        if (r.at + r.size > stream.size())
            break;
        records.push_back(r);
        at = r.at + r.size;
    }
    return records;
}

std::string utf8Of(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // half a pair
        AppendUtf8(out, c);
    }
    return out;
}

// The table's bytes: the SST record's after its two counts, then each CONTINUE record's, read as
// one run that knows where its seams are.
class Table {
public:
    Table(const std::vector<unsigned char> &stream, std::vector<std::pair<std::size_t, std::size_t>> pieces)
        : m_stream(stream), m_pieces(std::move(pieces)), m_at(m_pieces.front().first)
    {
    }

    // Seams crossed so far.
    int seams() const { return m_seams; }
    std::size_t left() const { return m_pieces[m_piece].second - m_at; }

    // Onto the next record; false past the last.
    bool nextPiece()
    {
        if (m_piece + 1 >= m_pieces.size())
            return false;
        m_at = m_pieces[++m_piece].first;
        ++m_seams;
        return true;
    }
    // Bytes that run on over seams as they are (the parts of a text other than its characters).
    bool skip(std::size_t n, unsigned char *into = nullptr)
    {
        for (std::size_t i = 0; i < n; ++i) {
            while (left() == 0)
                if (!nextPiece())
                    return false;
            const unsigned char b = m_stream[m_at++];
            if (into)
                into[i] = b;
        }
        return true;
    }
    const unsigned char *here() const { return &m_stream[m_at]; }
    void advance(std::size_t n) { m_at += n; }

private:
    const std::vector<unsigned char> &m_stream;
    std::vector<std::pair<std::size_t, std::size_t>> m_pieces;  // [first, end) in the stream
    std::size_t m_piece = 0;
    std::size_t m_at;
    int m_seams = 0;
};

// One text of the table (XLUnicodeRichExtendedString): its characters run on over seams, each
// continuation starting with a byte that says whether its characters take one byte or two; its
// formatting runs and phonetic part run on without one. False when the table ends inside it.
bool readText(Table &t, std::u16string &units, int &seams)
{
    // A text that starts a record crosses no seam to get there (the library starts afresh there).
    while (t.left() == 0)
        if (!t.nextPiece())
            return false;
    const int before = t.seams();
    unsigned char head[3];
    if (!t.skip(3, head))
        return false;
    std::size_t count = u16(head);
    bool wide = head[2] & 0x01;
    std::size_t after = 0;  // formatting runs and the phonetic part, passed over
    unsigned char more[4];
    if (head[2] & 0x08) {
        if (!t.skip(2, more))
            return false;
        after += std::size_t(u16(more)) * 4;
    }
    if (head[2] & 0x04) {
        if (!t.skip(4, more))
            return false;
        after += u32(more);
    }
    units.clear();
    units.reserve(count);
    while (count > 0) {
        if (t.left() == 0) {
            if (!t.nextPiece() || t.left() == 0)
                return false;
            wide = *t.here() & 0x01;
            t.advance(1);
        }
        const std::size_t n = std::min(count, wide ? t.left() / 2 : t.left());
        if (n == 0)
            return false;  // half a two-byte character before a seam
        const unsigned char *p = t.here();
        for (std::size_t i = 0; i < n; ++i)
            units += wide ? char16_t(u16(p + 2 * i)) : char16_t(p[i]);
        t.advance(wide ? 2 * n : n);
        count -= n;
    }
    if (!t.skip(after))
        return false;
    seams = t.seams() - before;
    return true;
}

// Writes a byte of the stream where it lies in the file.
void patch(std::vector<unsigned char> &file, const std::vector<std::uint64_t> &sectors, std::size_t sectorSize,
           std::size_t at, unsigned char value)
{
    file[std::size_t(sectors[at / sectorSize]) + at % sectorSize] = value;
}

}  // namespace

const std::string *SharedTexts::at(unsigned row, unsigned column) const
{
    const auto found = cells.find(std::uint32_t(row) << 16 | (column & 0xFFFF));
    return found == cells.end() || found->second >= strings.size() ? nullptr : &strings[found->second];
}

bool TakeOverSharedTexts(std::vector<unsigned char> &file, const CompoundFile &cf, SharedTexts &texts)
{
    const CompoundFile::Entry *book = cf.stream("workbook");
    std::vector<unsigned char> stream;
    std::vector<std::uint64_t> sectors;
    if (!book || !cf.read(*book, stream, sectors))
        return false;  // Excel 95 and older have no table; a small workbook no text that long
    const std::vector<Record> records = recordsOf(stream);
    if (records.empty() || records[0].type != kBof || records[0].size < 2 || u16(&stream[records[0].at]) != 0x0600)
        return false;

    // The workbook's own records, up to its EOF: the table and the first sheet's place.
    std::size_t sst = 0, firstSheetAt = 0;
    bool sheetNamed = false;
    for (std::size_t i = 1; i < records.size() && records[i].type != kEof; ++i) {
        if (records[i].type == kSst && sst == 0)
            sst = i;
        else if (records[i].type == kBoundSheet && !sheetNamed && records[i].size >= 4) {
            firstSheetAt = u32(&stream[records[i].at]);
            sheetNamed = true;
        }
    }
    if (sst == 0 || records[sst].size < 12 || !sheetNamed)
        return false;
    std::vector<std::pair<std::size_t, std::size_t>> pieces{{records[sst].at + 8, records[sst].at + records[sst].size}};
    for (std::size_t i = sst + 1; i < records.size() && records[i].type == kContinue; ++i)
        pieces.emplace_back(records[i].at, records[i].at + records[i].size);

    // Whether the library can read the table: no text crosses two seams. Only then are the
    // texts read again, and kept.
    const std::uint32_t count = u32(&stream[records[sst].at + 4]);
    std::vector<std::string> strings;
    const auto readTable = [&](bool keep, bool &beyondLibrary) {
        Table table(stream, pieces);
        std::u16string units;
        for (std::uint32_t i = 0; i < count; ++i) {
            int seams = 0;
            if (!readText(table, units, seams))
                return false;
            beyondLibrary = beyondLibrary || seams >= 2;
            if (keep)
                strings.push_back(utf8Of(units));
        }
        return true;
    };
    bool beyondLibrary = false;
    // A table cut short or garbled is left to the library, which says what it makes of it.
    if (!readTable(false, beyondLibrary) || !beyondLibrary || !readTable(true, beyondLibrary))
        return false;

    // The text cells of the first sheet, from its BOF to the EOF that closes it (charts inside
    // it open and close their own).
    std::size_t first = 0;
    while (first < records.size() && records[first].at - 4 != firstSheetAt)
        ++first;
    if (first == records.size() || records[first].type != kBof)
        return false;
    texts.cells.clear();
    for (std::size_t i = first, depth = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        if (r.type == kBof)
            ++depth;
        else if (r.type == kEof && --depth == 0)
            break;
        else if (r.type == kLabelSst && r.size >= 10)
            texts.cells[std::uint32_t(u16(&stream[r.at])) << 16 | u16(&stream[r.at + 2])] = u32(&stream[r.at + 6]);
    }
    texts.strings = std::move(strings);

    // The library's copy: a table of one text (cstUnique 1; the first text one letter long),
    // and every text cell of every sheet pointing at it.
    const std::size_t size = cf.sectorSize();
    const std::size_t at = records[sst].at;
    const unsigned char one[8] = {1, 0, 0, 0, 1, 0, 0, ' '};
    for (std::size_t k = 0; k < 8; ++k)
        patch(file, sectors, size, at + 4 + k, one[k]);
    for (const Record &r : records)
        if (r.type == kLabelSst && r.size >= 10)
            for (std::size_t k = 6; k < 10; ++k)
                patch(file, sectors, size, r.at + k, 0);
    return true;
}

}  // namespace kalmor::xlsread
