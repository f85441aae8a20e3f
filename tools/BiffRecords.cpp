/*
 * Cuts a workbook stream into records, finds the first sheet among them, and reads texts that may
 * spill from one record into the CONTINUE records behind it. RecordsOf has to run first, since
 * IsBiff8, FirstSheet and RecordRun::From work on its list and rely on the bounds it has checked.
 * ReadText then takes one text off a RecordRun, moving the run past it, and Utf8Of converts the
 * units. A run refers to the stream without copying it, so the stream must outlive the run.
 */
#include "BiffRecords.h"

#include "core/db/Utf8.h"

#include <algorithm>

namespace kalmor::xlsread {

std::vector<Record> RecordsOf(const std::vector<unsigned char> &stream)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        // The four-byte header holds type, then size. Bytes 09 08 10 00 at offset 0 give type
        // 0x0809, data at 4 and size 16, so the next header is read at 20.
        const Record r{U16(&stream[at]), at + 4, U16(&stream[at + 2])};
        if (r.at + r.size > stream.size())
            break;
        records.push_back(r);
        at = r.at + r.size;
    }
    return records;
}

bool IsBiff8(const std::vector<unsigned char> &stream, const std::vector<Record> &records)
{
    return !records.empty() && records[0].type == biff::kBof && records[0].size >= 2 &&
           U16(&stream[records[0].at]) == biff::kBiff8;
}

std::size_t FirstSheet(const std::vector<unsigned char> &stream, const std::vector<Record> &records)
{
    // Record 0 is the workbook's own BOF; stopping at the first EOF keeps out records of later
    // substreams.
    for (std::size_t i = 1; i < records.size() && records[i].type != biff::kEof; ++i) {
        if (records[i].type != biff::kBoundSheet || records[i].size < 4)
            continue;
        const std::uint32_t at = U32(&stream[records[i].at]);
        // BOUNDSHEET gives the offset of the BOF's header, while Record::at is that of the data
        // four bytes on.
        for (std::size_t k = 0; k < records.size(); ++k)
            if (records[k].at - 4 == at)
                return records[k].type == biff::kBof ? k : records.size();
        return records.size();
    }
    return records.size();
}

RecordRun::RecordRun(const std::vector<unsigned char> &stream, std::vector<std::pair<std::size_t, std::size_t>> pieces)
    : m_stream(stream), m_pieces(std::move(pieces)), m_at(m_pieces.front().first)
{
}

RecordRun RecordRun::From(const std::vector<unsigned char> &stream, const std::vector<Record> &records, std::size_t i,
                          std::size_t offset)
{
    const Record &r = records[i];
    // An offset past the record's data is cut to its size, which leaves an empty first piece.
    std::vector<std::pair<std::size_t, std::size_t>> pieces{{r.at + std::min<std::size_t>(offset, r.size), r.at + r.size}};
    for (std::size_t k = i + 1; k < records.size() && records[k].type == biff::kContinue; ++k)
        pieces.emplace_back(records[k].at, records[k].at + records[k].size);
    return RecordRun(stream, std::move(pieces));
}

bool RecordRun::nextPiece()
{
    if (m_piece + 1 >= m_pieces.size())
        return false;
    m_at = m_pieces[++m_piece].first;
    ++m_seams;
    return true;
}

bool RecordRun::skip(std::size_t n, unsigned char *into)
{
    for (std::size_t i = 0; i < n; ++i) {
        // A loop, since a CONTINUE record may have no data at all.
        while (left() == 0)
            if (!nextPiece())
                return false;
        const unsigned char b = m_stream[m_at++];
        if (into)
            into[i] = b;
    }
    return true;
}

bool ReadText(RecordRun &run, std::u16string &units, int &seams)
{
    // A text that starts a record crosses no seam to get there.
    while (run.left() == 0)
        if (!run.nextPiece())
            return false;
    const int before = run.seams();
    unsigned char head[3];
    if (!run.skip(3, head))
        return false;
    std::size_t count = U16(head);
    bool wide = head[2] & 0x01;
    std::size_t after = 0;  // formatting runs and the phonetic part, passed over
    unsigned char more[4];
    if (head[2] & 0x08) {
        if (!run.skip(2, more))
            return false;
        after += std::size_t(U16(more)) * 4;
    }
    if (head[2] & 0x04) {
        if (!run.skip(4, more))
            return false;
        after += U32(more);
    }
    units.clear();
    units.reserve(count);
    while (count > 0) {
        if (run.left() == 0) {
            if (!run.nextPiece() || run.left() == 0)
                return false;
            wide = *run.here() & 0x01;
            run.advance(1);
        }
        // Wide with 7 bytes left and 10 characters to go takes 3; the odd byte then makes n zero
        // in the next round.
        const std::size_t n = std::min(count, wide ? run.left() / 2 : run.left());
        if (n == 0)
            return false;  // half a two-byte character before a seam
        const unsigned char *p = run.here();
        for (std::size_t i = 0; i < n; ++i)
            units += wide ? char16_t(U16(p + 2 * i)) : char16_t(p[i]);
        run.advance(wide ? 2 * n : n);
        count -= n;
    }
    if (!run.skip(after))
        return false;
    seams = run.seams() - before;
    return true;
}

std::string Utf8Of(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the ++i below uses up the second
        // half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // half a pair
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace kalmor::xlsread
