#pragma once
// An OLE2 compound file (the container of .xls workbooks, and of password-protected .xlsx
// packages) held in memory: its directory and its streams. The reader looks at it before the
// library does, to tell an encrypted package from a damaged file and to read what the library
// reads wrongly. Every offset and chain is checked against the file: a damaged or made-up file
// gives valid() false or a stream that cannot be read, never a read out of bounds or a loop.
// Plain C++, like the rest of the reader.
#include <cstdint>
#include <string>
#include <vector>

namespace kalmor::xlsread {

class CompoundFile {
public:
    // The bytes stay the caller's, and must outlive this.
    explicit CompoundFile(const std::vector<unsigned char> &bytes);
    bool valid() const { return m_valid; }

    struct Entry {
        std::string name;  // in lower case, characters past ASCII as '?'
        int type = 0;      // 1 storage, 2 stream, 5 root
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };
    // The stream of that name (lower case ASCII), or null.
    const Entry *stream(const std::string &name) const;

    // The bytes of a stream kept in the file's regular sectors (as every stream of 4096 bytes and
    // more is), with the file offset of each of its sectors. False for a stream of the mini stream
    // or whose chain does not hold its size.
    bool read(const Entry &entry, std::vector<unsigned char> &out, std::vector<std::uint64_t> &sectorOffsets) const;
    // The bytes of a stream wherever it is kept: a small one (a workbook of a few cells, as some
    // programs write it) lives in the mini stream, in sectors of 64 bytes. False when its chain
    // does not hold its size.
    bool contents(const Entry &entry, std::vector<unsigned char> &out) const;

    std::uint32_t sectorSize() const { return m_sectorSize; }

private:
    bool chain(std::uint32_t start, std::vector<std::uint32_t> &sectors) const;
    std::uint64_t offsetOf(std::uint32_t sector) const { return (std::uint64_t(sector) + 1) * m_sectorSize; }

    const std::vector<unsigned char> &m_bytes;
    bool m_valid = false;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_miniSectorSize = 64;
    std::uint32_t m_miniFatStart = 0;
    Entry m_root;  // holds the mini stream
    std::vector<std::uint32_t> m_fat;
    std::vector<Entry> m_entries;
};

}  // namespace kalmor::xlsread
