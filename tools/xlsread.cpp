// kalmor-xlsread: reads the first worksheet of an .xls file and writes its cells on standard
// output (the records of core/XlsFrames.h).
//
//   kalmor-xlsread FILE
//
// The program runs it as a process of its own, under a time and a memory limit, because the
// library that reads the BIFF format trusts the file: a damaged or hostile file can make it read
// out of bounds and crash, loop, or allocate without end. Whatever happens here, the program
// itself only sees output that ends early, and says the file cannot be read.
#include "core/XlsFrames.h"

#include <freexl.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace kalmor::xlsframes;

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

void putCell(std::uint32_t row, std::uint16_t column, const FreeXL_CellValue &cell)
{
    CellKind kind;
    double number = 0;
    const char *text = nullptr;
    switch (cell.type) {
    case FREEXL_CELL_INT: kind = CellKind::Number; number = cell.value.int_value; break;
    case FREEXL_CELL_DOUBLE: kind = CellKind::Number; number = cell.value.double_value; break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: kind = CellKind::Text; text = cell.value.text_value; break;
    case FREEXL_CELL_DATE: kind = CellKind::Date; text = cell.value.text_value; break;
    case FREEXL_CELL_DATETIME: kind = CellKind::DateTime; text = cell.value.text_value; break;
    case FREEXL_CELL_TIME: kind = CellKind::Time; text = cell.value.text_value; break;
    default: return;  // empty
    }
    if (kind != CellKind::Number && (!text || !*text))
        return;
    putTag(kCell);
    put(&row, sizeof row);
    put(&column, sizeof column);
    put(&kind, 1);
    if (kind == CellKind::Number) {
        put(&number, sizeof number);
        return;
    }
    const std::uint32_t length = std::uint32_t(std::strlen(text));
    put(&length, sizeof length);
    put(text, length);
}

int read(const char *path)
{
    const void *xls = nullptr;
    const int opened = freexl_open(path, &xls);
    if (opened != FREEXL_OK) {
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
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls, r, c, &cell) == FREEXL_OK)
                    putCell(r, c, cell);
            }
        }
        putTag(kEnd);
        std::fflush(stdout);
    }
    freexl_close(xls);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: kalmor-xlsread FILE\n", stderr);
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return read(argv[1]);
}
