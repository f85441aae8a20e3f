/*
 * Opens an OLE2 compound file held in memory and copies streams out of it. The constructor goes
 * from the header to the list of FAT sectors, then to the FAT itself and last to the directory,
 * and each early return on the way leaves m_valid false. The FAT has to be loaded before the
 * directory, because chain follows it for the directory as well as for the streams. A caller gets
 * an entry from stream and passes it to contents, which hands streams of m_miniCutoff bytes or
 * more on to read and gathers smaller ones from the mini stream.
 */
#include "CompoundFile.h"

#include <cstring>

namespace kalmor::xlsread {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifat = 109;  // FAT sectors named in the header itself

std::uint16_t u16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char *p) { return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16; }
std::uint64_t u64(const unsigned char *p) { return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32; }

}  // namespace

CompoundFile::CompoundFile(const std::vector<unsigned char> &bytes) : m_bytes(bytes)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // 512 bytes cover each header field used below: the last of the 109 FAT sector numbers sits at
    // 0x4C + 4 * 108 = 508.
    if (bytes.size() < 512 || std::memcmp(bytes.data(), kSignature, 8) != 0 || u16(&bytes[0x1C]) != 0xFFFE)
        return;
    const unsigned shift = u16(&bytes[0x1E]);
    if (shift != 9 && shift != 12)
        return;
    m_sectorSize = 1u << shift;
    m_miniCutoff = u32(&bytes[0x38]);
    // The cap keeps the shift below the width of the type, as a larger one would be undefined; a
    // mini sector that comes out larger than a sector is refused in contents.
    m_miniSectorSize = 1u << std::min<unsigned>(u16(&bytes[0x20]), 16);
    m_miniFatStart = u32(&bytes[0x3C]);
    const std::uint64_t sectors = bytes.size() / m_sectorSize;  // at most, the header's included

    // The FAT's own sectors: the header names the first 109, a chain of DIFAT sectors the rest.
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = u32(&bytes[0x2C]);
    // Bounds the loops below by the size of the file instead of a count a damaged header may give.
    if (fatCount > sectors)
        return;
    for (std::size_t i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(&bytes[0x4C + 4 * i]));
    std::uint32_t difat = u32(&bytes[0x44]);
    // The last four bytes of a DIFAT sector name the next one, so 512 bytes hold 127 FAT sector
    // numbers and a link at 508.
    const std::size_t perDifat = m_sectorSize / 4 - 1;
    for (std::uint64_t hops = 0; fatSectors.size() < fatCount; ++hops) {
        if (difat >= sectors || hops > sectors || offsetOf(difat) + m_sectorSize > bytes.size())
            return;
        const unsigned char *p = &bytes[offsetOf(difat)];
        for (std::size_t i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(p + 4 * i));
        difat = u32(p + 4 * perDifat);
    }
    for (const std::uint32_t s : fatSectors) {
        if (s == kFreeSector)
            continue;
        if (offsetOf(s) + m_sectorSize > bytes.size())
            return;
        const unsigned char *p = &bytes[offsetOf(s)];
        for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(u32(p + 4 * i));
    }

    std::vector<std::uint32_t> dir;
    // Once chain succeeds, each directory sector lies wholly in the file, so the entries below are
    // read without another check.
    if (!chain(u32(&bytes[0x30]), dir))
        return;
    for (const std::uint32_t s : dir) {
        for (std::uint32_t at = 0; at + 128 <= m_sectorSize; at += 128) {
            const unsigned char *e = &bytes[offsetOf(s) + at];
            Entry entry;
            entry.type = e[66];
            const std::uint16_t nameBytes = u16(e + 64);
            // Type 0 marks an unused slot. The name's length is in bytes and counts the two-byte
            // terminator, so 2 is an empty name and 64 fills the field.
            if (entry.type == 0 || nameBytes < 2 || nameBytes > 64)
                continue;
            // Stops before the terminator: 18 bytes for "Workbook" give 8 characters.
            for (std::uint16_t i = 0; i + 2 < nameBytes; i += 2) {
                const std::uint16_t c = u16(e + i);
                entry.name += c < 0x80 ? char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) : '?';
            }
            entry.start = u32(e + 116);
            // Files of 512-byte sectors keep only the low half of the size.
            entry.size = m_sectorSize == 512 ? u32(e + 120) : u64(e + 120);
            if (entry.type == 5 && m_root.type == 0)
                m_root = entry;
            m_entries.push_back(entry);
        }
    }
    m_valid = true;
}

// The pointer leads into m_entries, so it must not be used after this object is gone. Names are
// compared exactly, which is why the constructor lowers their case; the first match in directory
// order wins.
const CompoundFile::Entry *CompoundFile::stream(const std::string &name) const
{
    for (const Entry &e : m_entries)
        if (e.type == 2 && e.name == name)
            return &e;
    return nullptr;
}

bool CompoundFile::chain(std::uint32_t start, std::vector<std::uint32_t> &sectors) const
{
    // The FAT entry of a sector holds the number of the one after it. A start of kEndOfChain gives
    // an empty list and true, while a loop such as 5, 6, 5 fails once the list is as long as the
    // FAT. On failure the sectors found so far stay in the list.
    for (std::uint32_t s = start; s != kEndOfChain; s = m_fat[s]) {
        // A sector past the FAT or the file, or more sectors than there are: a damaged chain.
        if (s >= m_fat.size() || offsetOf(s) + m_sectorSize > m_bytes.size() || sectors.size() >= m_fat.size())
            return false;
        sectors.push_back(s);
    }
    return true;
}

bool CompoundFile::read(const Entry &entry, std::vector<unsigned char> &out,
                        std::vector<std::uint64_t> &sectorOffsets) const
{
    std::vector<std::uint32_t> sectors;
    // The size is held against the file before the reserve below, so a damaged entry cannot ask
    // for more memory than the file takes up. A chain longer than the size needs is accepted and
    // its surplus sectors are ignored.
    if (!m_valid || entry.size < m_miniCutoff || entry.size > m_bytes.size() || !chain(entry.start, sectors) ||
        std::uint64_t(sectors.size()) * m_sectorSize < entry.size)
        return false;
    out.clear();
    out.reserve(std::size_t(entry.size));
    sectorOffsets.clear();
    for (const std::uint32_t s : sectors) {
        if (out.size() >= entry.size)
            break;
        // A stream of 5000 bytes in 512-byte sectors takes nine whole ones and 392 bytes of the
        // tenth.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(m_sectorSize, entry.size - out.size()));
        out.insert(out.end(), m_bytes.begin() + std::ptrdiff_t(offsetOf(s)), m_bytes.begin() + std::ptrdiff_t(offsetOf(s) + n));
        // Entry i is the file offset of the byte at i * m_sectorSize in out, which lets a caller
        // map stream positions back to the file.
        sectorOffsets.push_back(offsetOf(s));
    }
    return true;
}

bool CompoundFile::contents(const Entry &entry, std::vector<unsigned char> &out) const
{
    std::vector<std::uint64_t> offsets;
    if (entry.size >= m_miniCutoff)
        return read(entry, out, offsets);
    // The mini stream is the root entry's stream, in regular sectors whatever its size; the mini
    // FAT chains its 64-byte sectors as the FAT chains the file's.
    std::vector<std::uint32_t> rootSectors, miniFatSectors;
    if (!m_valid || m_root.type != 5 || m_root.size > m_bytes.size() || !chain(m_root.start, rootSectors) ||
        std::uint64_t(rootSectors.size()) * m_sectorSize < m_root.size || !chain(m_miniFatStart, miniFatSectors))
        return false;
    std::vector<std::uint32_t> miniFat;
    for (const std::uint32_t s : miniFatSectors)
        for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
            miniFat.push_back(u32(&m_bytes[offsetOf(s) + 4 * i]));
    const std::uint64_t miniSectors = m_root.size / m_miniSectorSize;
    const std::size_t perSector = m_sectorSize / m_miniSectorSize;
    out.clear();
    out.reserve(std::size_t(entry.size));
    std::uint64_t hops = 0;
    // The size ends the loop, not the end marker: an empty stream succeeds without its start being
    // looked at, and a chain that ends too early fails the range check.
    for (std::uint32_t s = entry.start; out.size() < entry.size; s = miniFat[s]) {
        // Past the mini stream, or more sectors than it has: a damaged chain.
        if (s >= miniSectors || s >= miniFat.size() || ++hops > miniSectors || perSector == 0)
            return false;
        // With 512-byte sectors and 64-byte mini sectors, mini sector 19 is in rootSectors[2], 3 *
        // 64 = 192 bytes in. The index stays in range because s is below miniSectors and the
        // root's chain was found to hold its size.
        const std::uint64_t at = offsetOf(rootSectors[s / perSector]) + std::uint64_t(s % perSector) * m_miniSectorSize;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(m_miniSectorSize, entry.size - out.size()));
        out.insert(out.end(), m_bytes.begin() + std::ptrdiff_t(at), m_bytes.begin() + std::ptrdiff_t(at + n));
    }
    return true;
}

}  // namespace kalmor::xlsread
