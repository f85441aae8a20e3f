#include "SharedTexts.h"

#include "BiffRecords.h"

namespace kalmor::xlsread {

namespace {

constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;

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
    const std::vector<Record> records = RecordsOf(stream);
    if (!IsBiff8(stream, records))
        return false;

    // The workbook's own records, up to its EOF: the table; and the first sheet.
    std::size_t sst = 0;
    for (std::size_t i = 1; i < records.size() && records[i].type != biff::kEof && sst == 0; ++i)
        if (records[i].type == kSst)
            sst = i;
    const std::size_t first = FirstSheet(stream, records);
    if (sst == 0 || records[sst].size < 12 || first == records.size())
        return false;

    // Whether the library can read the table: no text crosses two seams. Only then are the
    // texts read again, and kept.
    const std::uint32_t count = U32(&stream[records[sst].at + 4]);
    std::vector<std::string> strings;
    const auto readTable = [&](bool keep, bool &beyondLibrary) {
        RecordRun table = RecordRun::From(stream, records, sst, 8);
        std::u16string units;
        for (std::uint32_t i = 0; i < count; ++i) {
            int seams = 0;
            if (!ReadText(table, units, seams))
                return false;
            beyondLibrary = beyondLibrary || seams >= 2;
            if (keep)
                strings.push_back(Utf8Of(units));
        }
        return true;
    };
    bool beyondLibrary = false;
    // A table cut short or garbled is left to the library, which says what it makes of it.
    if (!readTable(false, beyondLibrary) || !beyondLibrary || !readTable(true, beyondLibrary))
        return false;

    // The text cells of the first sheet, from its BOF to the EOF that closes it (charts inside
    // it open and close their own).
    texts.cells.clear();
    for (std::size_t i = first, depth = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        if (r.type == biff::kBof)
            ++depth;
        else if (r.type == biff::kEof && --depth == 0)
            break;
        else if (r.type == kLabelSst && r.size >= 10)
            texts.cells[std::uint32_t(U16(&stream[r.at])) << 16 | U16(&stream[r.at + 2])] = U32(&stream[r.at + 6]);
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
