/*
 * Walks the workbook stream's records in two passes. The first goes through the workbook's own
 * records and gathers the date system, the format number of each XF and the format codes. The
 * second goes through the first sheet and turns formula, rich text and boolean/error records into
 * values keyed by place. The order matters, because a numeric formula resolves its format from
 * what the first pass gathered. A formula's text result spans two records, so its place is carried
 * from one turn of the loop to a later one. After Damaged, the map may still hold the cells read
 * before the fault.
 */
#include "SheetValues.h"

#include "BiffRecords.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace kalmor::xlsread {

namespace {

constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kBoolErr = 0x0205;
// What may stand between a formula and the STRING record holding its text.
constexpr std::uint16_t kSharedFormula = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;

std::string errorText(unsigned char code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2B: return "#GETTING_DATA";
    default: return "#N/A";  // 0x2A, and any code a later program may add
    }
}

double littleEndianDouble(const unsigned char *p)
{
    // The low word comes first: the bytes 00 00 00 00 00 00 F0 3F give 0x3FF0000000000000, which
    // is 1.0. The bits are copied because p need not be aligned for a double.
    const std::uint64_t bits = std::uint64_t(U32(p)) | std::uint64_t(U32(p + 4)) << 32;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The number formats of the workbook: each cell format's (XF) number, and the codes the
// workbook gives for numbers of its own (164 and up) or for built-in ones it spells out.
struct Formats {
    std::vector<std::uint16_t> ofXf;
    std::unordered_map<std::uint16_t, std::string> codes;

    // An XF index past the list falls back to format 0. Without a code for the number, formatCode
    // stays empty and formatId alone describes the format.
    void apply(SheetValue &v, std::uint16_t xf) const
    {
        v.formatId = xf < ofXf.size() ? ofXf[xf] : 0;
        const auto code = codes.find(v.formatId);
        if (code != codes.end())
            v.formatCode = code->second;
    }
};

// The offset skips the fields before the text: 2 bytes in FORMAT, 6 in RSTRING, none in STRING. On
// failure out is left as it was.
bool readText(const std::vector<unsigned char> &stream, const std::vector<Record> &records, std::size_t i,
              std::size_t offset, std::string &out)
{
    RecordRun run = RecordRun::From(stream, records, i, offset);
    std::u16string units;
    int seams = 0;
    if (!ReadText(run, units, seams))
        return false;
    out = Utf8Of(units);
    return true;
}

}  // namespace

SheetValuesRead ReadSheetValues(const CompoundFile &cf, SheetValues &values)
{
    values = SheetValues();
    const CompoundFile::Entry *book = cf.stream("workbook");
    std::vector<unsigned char> stream;
    if (!book || !cf.contents(*book, stream))
        return SheetValuesRead::None;  // Excel 95 and older keep a "Book" of another make
    const std::vector<Record> records = RecordsOf(stream);
    if (!IsBiff8(stream, records))
        return SheetValuesRead::None;

    Formats formats;
    for (std::size_t i = 1; i < records.size() && records[i].type != biff::kEof; ++i) {
        const Record &r = records[i];
        const unsigned char *p = &stream[r.at];
        if (r.type == kDateMode && r.size >= 2) {
            values.date1904 = U16(p) == 1;
        } else if (r.type == kXf && r.size >= 4) {
            // Cells name their XF by its position, so these must be added in stream order.
            formats.ofXf.push_back(U16(p + 2));
        } else if (r.type == kFormat && r.size >= 2) {
            std::string code;
            if (!readText(stream, records, i, 2, code))
                return SheetValuesRead::Damaged;
            formats.codes[U16(p)] = code;
        }
    }

    const std::size_t first = FirstSheet(stream, records);
    if (first == records.size())
        return SheetValuesRead::None;  // the library says what it makes of a workbook without one
    // A formula whose text comes in the STRING record after it.
    bool textPending = false;
    std::uint32_t pendingPlace = 0;
    std::size_t depth = 0;
    for (std::size_t i = first; i < records.size(); ++i) {
        const Record &r = records[i];
        if (r.type == biff::kBof) {
            ++depth;
            continue;
        }
        // The count drops only on an EOF. The sheet's BOF makes it 1, a chart's makes it 2 and the
        // chart's EOF brings it back to 1, so only the sheet's own EOF reaches 0 and ends the
        // loop.
        if (r.type == biff::kEof && --depth == 0)
            break;
        if (depth != 1)
            continue;  // a chart's own records inside the sheet
        const unsigned char *p = &stream[r.at];
        if (textPending) {
            if (r.type == kSharedFormula || r.type == kArray || r.type == kTable || r.type == biff::kContinue)
                continue;
            if (r.type != kString)
                return SheetValuesRead::Damaged;  // a formula's text is missing
            SheetValue v;
            v.kind = SheetValue::Text;
            if (!readText(stream, records, i, 0, v.text))
                return SheetValuesRead::Damaged;
            // An empty result is still stored: xlsread skips the library's cell wherever this map
            // has an entry, and writes nothing for Empty.
            if (v.text.empty())
                v.kind = SheetValue::Empty;
            values.cells[pendingPlace] = std::move(v);
            textPending = false;
            continue;
        }
        if (r.type != kFormula && r.type != kRString && r.type != kBoolErr)
            continue;
        if (r.size < 6)
            return SheetValuesRead::Damaged;
        const std::uint32_t place = SheetValues::Place(U16(p), U16(p + 2));
        const std::uint16_t xf = U16(p + 4);
        SheetValue v;
        if (r.type == kFormula) {
            if (r.size < 20)
                return SheetValuesRead::Damaged;
            // The result fills bytes 6 to 13. FFFF in its last two marks something other than a
            // number; byte 6 then gives the kind and byte 8 the value, so 01 00 01 00 00 00 FF FF
            // is TRUE.
            if (U16(p + 12) != 0xFFFF) {
                v.number = littleEndianDouble(p + 6);
                formats.apply(v, xf);
            } else if (p[6] == 0) {
                textPending = true;
                pendingPlace = place;
                continue;
            } else if (p[6] == 1) {
                v.kind = SheetValue::Bool;
                v.yes = p[8] != 0;
            } else if (p[6] == 2) {
                v.kind = SheetValue::Error;
                v.text = errorText(p[8]);
            } else {
                v.kind = SheetValue::Empty;  // an empty text, or a result of no kind there is
            }
        } else if (r.type == kRString) {
            v.kind = SheetValue::Text;
            if (!readText(stream, records, i, 6, v.text))
                return SheetValuesRead::Damaged;
            if (v.text.empty())
                v.kind = SheetValue::Empty;
        } else {
            if (r.size < 8)
                return SheetValuesRead::Damaged;
            // Byte 7 tells an error from a boolean: 07 01 is #DIV/0!, 01 00 is TRUE.
            if (p[7] == 0) {
                v.kind = SheetValue::Bool;
                v.yes = p[6] != 0;
            } else {
                v.kind = SheetValue::Error;
                v.text = errorText(p[6]);
            }
        }
        values.cells[place] = std::move(v);
    }
    // The sheet ended while a formula still waited for its STRING record.
    if (textPending)
        return SheetValuesRead::Damaged;
    return SheetValuesRead::Read;
}

}  // namespace kalmor::xlsread
