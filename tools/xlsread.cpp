// kalmor-xlsread: reads the first worksheet of an .xls file and writes its cells on standard
// output (the records of core/exchange/XlsFrames.h).
//
//   kalmor-xlsread [--seconds N] FILE
//
// The program runs it as a process of its own, under a time and a memory limit, because the
// library that reads the BIFF format trusts the file: a damaged or hostile file can make it read
// out of bounds and crash, loop, or allocate without end. Whatever happens here, the program
// itself only sees output that ends early, and says the file cannot be read.
//
// The library reads the cells typed in; the reader reads the rest of the first sheet itself
// (SheetValues: formula results, texts with formatting runs, booleans and errors), and the shared
// texts where the library would cut them (SharedTexts), from the same compound file.
//
// The reader also keeps a limit of its own, N seconds (60 unless told) of time and as much of
// processor time, after which the system stops it: the program stops it sooner, and has it
// stopped when the program itself ends, but a reader must never outlive a program that was
// killed halfway, whatever it is reading.
#include "CompoundFile.h"
#include "SharedTexts.h"
#include "SheetValues.h"
#include "core/exchange/XlsFrames.h"

#include <freexl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kalmor::xlsframes;
using kalmor::xlsread::CompoundFile;
using kalmor::xlsread::SharedTexts;
using kalmor::xlsread::SheetValue;
using kalmor::xlsread::SheetValues;

namespace {

void put(const void *data, std::size_t n)
{
    if (std::fwrite(data, 1, n, stdout) != n)
        std::_Exit(3);  // the program stopped listening
}

void putTag(char tag) { put(&tag, 1); }

void fail(XlsFailure why)
{
    putTag(kFailure);
    put(&why, 1);
    std::fflush(stdout);
}

void putPlace(std::uint32_t row, std::uint16_t column, CellKind kind)
{
    putTag(kCell);
    put(&row, sizeof row);
    put(&column, sizeof column);
    put(&kind, 1);
}

void putBytes(const char *text, std::size_t length)
{
    const std::uint32_t size = std::uint32_t(length);
    put(&size, sizeof size);
    put(text, size);
}

// A text cell; an empty text is no cell.
void putText(std::uint32_t row, std::uint16_t column, CellKind kind, const char *text, std::size_t length)
{
    if (length == 0)
        return;
    putPlace(row, column, kind);
    putBytes(text, length);
}

// A cell the reader read itself.
void putOwn(std::uint32_t row, std::uint16_t column, const SheetValue &v, bool date1904)
{
    switch (v.kind) {
    case SheetValue::Number: {
        putPlace(row, column, CellKind::FormattedNumber);
        put(&v.number, sizeof v.number);
        const std::uint8_t system = date1904 ? 1 : 0;
        put(&system, 1);
        put(&v.formatId, sizeof v.formatId);
        putBytes(v.formatCode.data(), v.formatCode.size());
        break;
    }
    case SheetValue::Bool: {
        putPlace(row, column, CellKind::Bool);
        const std::uint8_t yes = v.yes ? 1 : 0;
        put(&yes, 1);
        break;
    }
    case SheetValue::Text:
    case SheetValue::Error: putText(row, column, CellKind::Text, v.text.data(), v.text.size()); break;
    case SheetValue::Empty: break;
    }
}

// A cell as the library gives it; a text cell of the table as `own` gives it when the reader
// read the table itself (null otherwise). False for a text cell that points past the table: the
// library refuses such a cell as damage when it reads the table, and so does the reader.
bool putCell(std::uint32_t row, std::uint16_t column, const FreeXL_CellValue &cell, const SharedTexts *own)
{
    const char *text = nullptr;
    CellKind kind;
    switch (cell.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE: {
        const double number = cell.type == FREEXL_CELL_INT ? double(cell.value.int_value) : cell.value.double_value;
        putPlace(row, column, CellKind::Number);
        put(&number, sizeof number);
        return true;
    }
    case FREEXL_CELL_SST_TEXT:
        if (own) {
            const std::string *s = own->at(row, column);
            if (!s)
                return false;
            putText(row, column, CellKind::Text, s->data(), s->size());
            return true;
        }
        [[fallthrough]];
    case FREEXL_CELL_TEXT: kind = CellKind::Text; text = cell.value.text_value; break;
    case FREEXL_CELL_DATE: kind = CellKind::Date; text = cell.value.text_value; break;
    case FREEXL_CELL_DATETIME: kind = CellKind::DateTime; text = cell.value.text_value; break;
    case FREEXL_CELL_TIME: kind = CellKind::Time; text = cell.value.text_value; break;
    default: return true;  // empty
    }
    if (text)
        putText(row, column, kind, text, std::strlen(text));
    return true;
}

bool readWhole(const char *path, std::vector<unsigned char> &bytes)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    if (std::fseek(f, 0, SEEK_END) == 0) {  // room at once: growing doubles it on the way
        const long size = std::ftell(f);
        if (size > 0)
            bytes.reserve(std::size_t(size));
        std::rewind(f);
    }
    unsigned char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The changed copy the library reads instead of the file: in memory, under a name it can open.
// Empty when there is none to be had.
std::string memoryCopy(const std::vector<unsigned char> &bytes)
{
    const int fd = memfd_create("kalmor-xlsread", 0);
    if (fd < 0)
        return {};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return {};
        }
        done += std::size_t(n);
    }
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    if (::access(name.c_str(), R_OK) != 0) {  // no /proc: the file as it is, then
        ::close(fd);
        return {};
    }
    return name;
}

int read(const char *path)
{
    // A look of our own first, at what the library cannot tell: a password-protected .xlsx is a
    // compound file too, holding the encrypted package where a workbook would be.
    // The cells the library passes over (formula results, texts with formatting runs, booleans
    // and errors) are read here too.
    std::vector<unsigned char> bytes;
    SharedTexts own;
    bool ownTexts = false;
    SheetValues values;
    std::string copy;
    if (readWhole(path, bytes)) {
        const CompoundFile cf(bytes);
        if (cf.valid() && !cf.stream("workbook") && !cf.stream("book")) {
            // Without a workbook: a protected .xlsx, a Word or PowerPoint document, or damage (a
            // workbook whose name was lost among its directory's entries is still a workbook).
            if (cf.stream("encryptedpackage") || cf.stream("encryptioninfo")) {
                fail(XlsFailure::Password);
                return 0;
            }
            if (cf.stream("worddocument") || cf.stream("powerpoint document")) {
                fail(XlsFailure::NotWorkbook);
                return 0;
            }
        }
        if (cf.valid() && kalmor::xlsread::ReadSheetValues(cf, values) == kalmor::xlsread::SheetValuesRead::Damaged) {
            fail(XlsFailure::Damaged);
            return 0;
        }
        if (cf.valid() && kalmor::xlsread::TakeOverSharedTexts(bytes, cf, own)) {
            copy = memoryCopy(bytes);
            ownTexts = !copy.empty();
        }
    }
    std::vector<unsigned char>().swap(bytes);  // the library reads the file again, its own way

    const void *xls = nullptr;
    const int opened = freexl_open(ownTexts ? copy.c_str() : path, &xls);
    if (opened != FREEXL_OK || !xls) {
        // The library also answers OK without a workbook when it gave up on a record halfway.
        fail(opened == FREEXL_FILE_NOT_FOUND        ? XlsFailure::NotFound
             : opened == FREEXL_INSUFFICIENT_MEMORY ? XlsFailure::OutOfMemory
                                                    : XlsFailure::Damaged);
        if (xls)
            freexl_close(xls);
        return 0;
    }
    unsigned int password = 0;
    unsigned int sheets = 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_info(xls, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        fail(XlsFailure::Password);
    } else if (freexl_get_info(xls, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
               freexl_select_active_worksheet(xls, 0) != FREEXL_OK) {
        fail(XlsFailure::NoSheet);
    } else if (freexl_worksheet_dimensions(xls, &rows, &columns) != FREEXL_OK) {
        fail(XlsFailure::Damaged);
    } else {
        bool whole = true;
        for (unsigned int r = 0; r < rows && whole; ++r) {
            for (unsigned short c = 0; c < columns && whole; ++c) {
                if (values.cells.count(SheetValues::Place(r, c)))
                    continue;
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls, r, c, &cell) == FREEXL_OK)
                    whole = putCell(r, c, cell, ownTexts ? &own : nullptr);
            }
        }
        if (whole) {
            for (const auto &[place, value] : values.cells)
                putOwn(place >> 16, std::uint16_t(place & 0xFFFF), value, values.date1904);
            putTag(kEnd);
            std::fflush(stdout);
        } else {
            fail(XlsFailure::Damaged);  // the cells written so far are dropped with the workbook
        }
    }
    freexl_close(xls);
    return 0;
}

// Time and processor time of our own; past them the system ends the reader (SIGALRM, SIGXCPU
// and SIGKILL a second later), and leaves no core file.
void limitOurselves(unsigned seconds)
{
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    alarm(seconds);
}

}  // namespace

int main(int argc, char **argv)
{
    unsigned long seconds = 60;
    int next = 1;
    if (argc == 4 && std::strcmp(argv[1], "--seconds") == 0) {
        char *end = nullptr;
        seconds = std::strtoul(argv[2], &end, 10);
        if (!end || *end || seconds == 0 || seconds > 86400)
            argc = 0;  // refused below
        next = 3;
    }
    if (argc != next + 1) {
        std::fputs("usage: kalmor-xlsread [--seconds N] FILE\n", stderr);
        return 2;
    }
    limitOurselves(unsigned(seconds));
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return read(argv[next]);
}
