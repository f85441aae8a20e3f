/*
 * Builds small BIFF8 workbooks byte by byte, with chosen record splits, cell kinds and storage.
 * XlsWithTexts and XlsWorkbook each assemble one stream: the globals with the shared string table,
 * then the sheets. Cells name shared texts by index, so the table is filled before a sheet is
 * written, and a sheet's offset is computed only when the sizes of the records before it are
 * settled. CompoundFileBytes then wraps the stream in an OLE compound file. The put functions
 * overwrite bytes in place, the add functions append; both write little-endian.
 */
#include "XlsFiles.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

namespace kalmor::test {

namespace {

constexpr int kSector = 512;
// Reserved values that stand in a FAT entry instead of the next sector's number; 0xFFFFFFFF also
// means "no entry" in the directory's links.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr int kRecordData = 8224;  // the most a BIFF8 record holds

// The array must already reach to at + 2, or at + 4 for put32.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void add16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void add32(QByteArray &b, quint32 v) { add16(b, quint16(v & 0xFFFF)); add16(b, quint16(v >> 16)); }

// A record is its type, the size of its data and the data; splitting data longer than kRecordData
// is the caller's job.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r;
    add16(r, type);
    add16(r, quint16(data.size()));
    return r + data;
}

QByteArray directoryEntry(const QString &name, int type, quint32 right, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(e, 2 * i, name.at(i).unicode());
    // The length is in bytes and counts the closing null: "Workbook" gives 2 * (8 + 1) = 18.
    // Cutting names at 31 characters leaves room for that null in the 64-byte field.
    put16(e, 64, quint16(2 * (qMin(int(name.size()), 31) + 1)));
    e[66] = char(type);
    e[67] = 1;  // black
    // No left sibling: the streams hang together by their right links alone.
    put32(e, 68, kFreeSector);
    put32(e, 72, right);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

bool fitsOneByte(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// The shared table: SST and its CONTINUE records.
class TableWriter {
public:
    explicit TableWriter(bool narrowTails) : m_narrowTails(narrowTails) {}

    // Writes the string's 16-bit length, a width byte and the characters, going on in new records
    // as each fills up. The order of the calls fixes the index by which cells find a string.
    void add(const QString &text)
    {
        bool wide = !fitsOneByte(text);
        // The 3 bytes of the string's head may not be split, and are kept together with room for
        // one character.
        if (room() < 3 + (wide ? 2 : 1))
            nextRecord();
        add16(m_current, quint16(text.size()));
        m_current.append(char(wide ? 1 : 0));
        qsizetype done = 0;
        while (done < text.size()) {
            // Whole characters only: with 5 bytes left, a wide text puts 2 characters here and
            // leaves the last byte unused.
            qsizetype n = qMin(text.size() - done, qsizetype(room() / (wide ? 2 : 1)));
            if (n == 0) {
                nextRecord();
                // With narrow tails the width is chosen again for what remains: a text with 中
                // before the break and only Latin letters after it goes on with one byte a
                // character.
                if (m_narrowTails)
                    wide = !fitsOneByte(QStringView(text).sliced(done));
                // Each continuation of a split string repeats the width byte, which leaves 8223
                // bytes: 8223 narrow or 4111 wide characters.
                m_current.append(char(wide ? 1 : 0));
                continue;
            }
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t c = text.at(done + i).unicode();
                if (wide)
                    add16(m_current, c);
                else
                    m_current.append(char(c));
            }
            done += n;
        }
    }

    QByteArray records(quint32 total, quint32 unique)
    {
        QByteArray out;
        // Until a record has filled up, everything is still in m_current; afterwards the first
        // finished record is the SST, the others and m_current its CONTINUE records. The counts go
        // into a copy, over the 8 bytes kept for them.
        QByteArray first = m_done.isEmpty() ? m_current : m_done.first();
        put32(first, 0, total);
        put32(first, 4, unique);
        out += record(0x00FC, first);
        for (qsizetype i = 1; i < m_done.size(); ++i)
            out += record(0x003C, m_done.at(i));
        if (!m_done.isEmpty())
            out += record(0x003C, m_current);
        return out;
    }

private:
    int room() const { return kRecordData - int(m_current.size()); }
    void nextRecord()
    {
        m_done << m_current;
        m_current.clear();
    }

    bool m_narrowTails;
    QList<QByteArray> m_done;
    QByteArray m_current = QByteArray(8, '\0');  // the SST's two counts, set at the end
};

// `kind` is 0x0005 for the workbook's globals and 0x0010 for a worksheet.
QByteArray bof(quint16 kind)
{
    QByteArray d;
    add16(d, 0x0600);  // BIFF8
    add16(d, kind);
    add16(d, 0x0DBB);
    add16(d, 0x07CC);
    add32(d, 0x000100C9);
    add32(d, 0x00000406);
    return record(0x0809, d);
}

// A sheet's BOF and the DIMENSION record of its cells (anything with a row and a column).
template <typename Cell>
QByteArray sheetStart(const QList<Cell> &cells)
{
    // The limits are one past the last cell used: a single cell at row 4, column 2 gives 5 and 3,
    // and no cells give 0 and 0.
    int rows = 0, columns = 0;
    for (const Cell &c : cells) {
        rows = qMax(rows, c.row + 1);
        columns = qMax(columns, c.column + 1);
    }
    QByteArray dims;
    add32(dims, 0);
    add32(dims, quint32(rows));
    add16(dims, 0);
    add16(dims, quint16(columns));
    add16(dims, 0);
    return bof(0x0010) + record(0x0200, dims);
}

QByteArray sheetStream(const QList<XlsTextCell> &cells, const QHash<QString, quint32> &index)
{
    QByteArray s = sheetStart(cells);
    for (const XlsTextCell &c : cells) {
        QByteArray d;
        add16(d, quint16(c.row));
        add16(d, quint16(c.column));
        add16(d, 15);  // the default cell format
        // A text missing from the index would silently become string 0, so the table must cover
        // the cells of both sheets.
        add32(d, index.value(c.text));
        s += record(0x00FD, d);
    }
    return s + record(0x000A, {});
}

// `at` is the place of the sheet's BOF, counted from the start of the workbook stream. It takes
// four bytes whatever its value, so a record made with 0 measures the same as the final one.
QByteArray boundSheet(quint32 at, const QString &name)
{
    QByteArray d;
    add32(d, at);
    d.append(char(0)).append(char(0));  // visible worksheet
    // The name's length in one byte, then the flag for two-byte characters.
    d.append(char(name.size())).append(char(1));
    for (const QChar c : name)
        add16(d, c.unicode());
    return record(0x0085, d);
}

}  // namespace

QByteArray CompoundFileBytes(const QList<QPair<QString, QByteArray>> &streams, bool miniStream)
{
    // Sectors: each large stream's, the mini stream's and the mini FAT's, then the directory's,
    // then the FAT's own.
    QByteArray data;
    QList<quint32> starts, fat;
    // Appends to `data` and `fat` in step, so fat.size() is at each call the number of the next
    // sector. 513 bytes take 2 sectors; an empty stream takes none and starts at the end-of-chain
    // mark.
    const auto addSectors = [&](const QByteArray &bytes) {
        const int sectors = int((bytes.size() + kSector - 1) / kSector);
        const quint32 start = sectors ? quint32(fat.size()) : kEndOfChain;
        // fat.size() is read before the entry is appended, so each entry names the one after it: 3
        // sectors from number 5 give 6, 7, end.
        for (int i = 0; i < sectors; ++i)
            fat << (i + 1 < sectors ? quint32(fat.size() + 1) : kEndOfChain);
        QByteArray padded = bytes;
        padded.resize(qsizetype(sectors) * kSector, '\0');
        data += padded;
        return start;
    };
    constexpr int kMiniSector = 64;
    QByteArray mini;
    QList<quint32> miniFat;
    for (const auto &s : streams) {
        // 4096 is the cutoff the header states below: readers look for shorter streams in the mini
        // stream. Empty ones need no sector in either place.
        if (!miniStream || s.second.size() >= 4096 || s.second.isEmpty()) {
            starts << addSectors(s.second);
            continue;
        }
        const int sectors = int((s.second.size() + kMiniSector - 1) / kMiniSector);
        // A number of 64-byte mini sectors, looked up in the mini FAT and not in the FAT; a stream
        // of 100 bytes takes two.
        starts << quint32(miniFat.size());
        for (int i = 0; i < sectors; ++i)
            miniFat << (i + 1 < sectors ? quint32(miniFat.size() + 1) : kEndOfChain);
        QByteArray padded = s.second;
        padded.resize(qsizetype(sectors) * kMiniSector, '\0');
        mini += padded;
    }
    quint32 rootStart = kEndOfChain, miniFatStart = kEndOfChain, miniFatSectors = 0;
    if (!mini.isEmpty()) {
        // The mini stream is itself an ordinary sector chain, whose start and size the root entry
        // holds.
        rootStart = addSectors(mini);
        QByteArray table;
        for (const quint32 next : miniFat)
            add32(table, next);
        // Fills the last sector with free marks: 3 entries make 12 bytes, and 125 more bring them
        // to 512.
        while (table.size() % kSector)
            add32(table, kFreeSector);
        miniFatStart = addSectors(table);
        miniFatSectors = quint32(table.size() / kSector);
    }
    // The root is entry 0 and its child is entry 1, the first stream; stream i is entry i + 1 and
    // links right to i + 2, the last one to nothing.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, kFreeSector, streams.isEmpty() ? kFreeSector : 1,
                                    rootStart, quint32(mini.size()));
    for (int i = 0; i < streams.size(); ++i)
        dir += directoryEntry(streams.at(i).first, 2, i + 1 < streams.size() ? quint32(i + 2) : kFreeSector, kFreeSector,
                              starts.at(i), quint32(streams.at(i).second.size()));
    // Four entries make a sector; the zero bytes added read as unused entries.
    dir.resize((dir.size() + kSector - 1) / kSector * kSector, '\0');
    const quint32 firstDir = quint32(fat.size());
    const int dirSectors = int(dir.size() / kSector);
    for (int i = 0; i < dirSectors; ++i)
        fat << (i + 1 < dirSectors ? quint32(fat.size() + 1) : kEndOfChain);
    int fatSectors = 1;
    // The FAT also lists its own sectors, so its size depends on itself. With 128 entries a
    // sector, 127 other sectors fit with one FAT sector (128 in all), while 128 need two.
    while ((fat.size() + fatSectors) > fatSectors * (kSector / 4))
        ++fatSectors;
    // The header has room for 109 FAT sectors and no further list is written, which limits the
    // sectors to 109 * 128, about 7 MB.
    Q_ASSERT(fatSectors <= 109);
    const quint32 firstFat = quint32(fat.size());
    for (int i = 0; i < fatSectors; ++i)
        fat << kFatSector;
    QByteArray fatBytes(fatSectors * kSector, '\0');
    for (int i = 0; i < fatSectors * kSector / 4; ++i)
        put32(fatBytes, 4 * i, i < fat.size() ? fat.at(i) : kFreeSector);

    QByteArray header(kSector, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    // Sector sizes as powers of two, which must agree with kSector and kMiniSector: 2^9 = 512 and
    // 2^6 = 64.
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, firstDir);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, miniFatSectors);
    put32(header, 0x44, kEndOfChain);
    for (int i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, i < fatSectors ? firstFat + quint32(i) : kFreeSector);
    // Sector 0 follows the header, so sector n starts at byte (n + 1) * 512. The parts must be
    // joined in the order their FAT entries were made.
    return header + data + dir + fatBytes;
}

QByteArray XlsWithTexts(const QList<XlsTextCell> &firstSheet, const QList<XlsTextCell> &secondSheet, bool narrowTails)
{
    QHash<QString, quint32> index;
    TableWriter table(narrowTails);
    quint32 total = 0;
    for (const QList<XlsTextCell> *cells : {&firstSheet, &secondSheet})
        for (const XlsTextCell &c : *cells) {
            // Counts cells, while the index counts different texts: the cells A, B, A give a total
            // of 3 and 2 strings, with A at 0 and B at 1.
            ++total;
            if (!index.contains(c.text)) {
                index.insert(c.text, quint32(index.size()));
                table.add(c.text);
            }
        }
    QByteArray codePage;
    add16(codePage, 1200);
    const QByteArray sst = table.records(total, quint32(index.size()));
    // The sheets' places are known once the workbook's own records are: their size does not
    // depend on the places written into them.
    QByteArray globals = bof(0x0005) + record(0x0042, codePage);
    const QByteArray sheet1 = sheetStream(firstSheet, index), sheet2 = sheetStream(secondSheet, index);
    // Made with place 0 only to measure them; the real ones are written below.
    const QByteArray names = boundSheet(0, QStringLiteral("第一")) + boundSheet(0, QStringLiteral("第二"));
    // A workbook under 4096 bytes belongs in the mini stream, which CompoundFileBytes does not
    // write: a record nobody reads makes up the size.
    const qsizetype plain = globals.size() + names.size() + sst.size() + 4 + sheet1.size() + sheet2.size();
    // The filler's own 4-byte header comes on top: a plain size of 3000 gets 1096 bytes of data
    // and ends at 4100.
    if (plain < 4096)
        globals += record(0x00EB, QByteArray(4096 - plain, '\0'));
    // Computed after the filler, which moves the sheets. The 4 is the EOF record that closes the
    // globals, a header without data.
    const quint32 at1 = quint32(globals.size() + names.size() + sst.size() + 4);
    const quint32 at2 = at1 + quint32(sheet1.size());
    globals += boundSheet(at1, QStringLiteral("第一")) + boundSheet(at2, QStringLiteral("第二")) + sst + record(0x000A, {});
    return CompoundFileBytes({{QStringLiteral("Workbook"), globals + sheet1 + sheet2}});
}

namespace {

// An XLUnicodeString as a record's data holds it (characters up to U+00FF one byte each, others
// two), split over CONTINUE records where it does not fit: `head` bytes go before it in the
// first record, and each continuation starts with the byte that says how wide its characters are.
QList<QByteArray> unicodeRecords(const QByteArray &head, const QString &text, const QByteArray &tail = {})
{
    // One width for the whole text, kept over every continuation, unlike TableWriter with narrow
    // tails.
    const bool wide = !fitsOneByte(text);
    QList<QByteArray> records{head};
    add16(records.last(), quint16(text.size()));
    records.last().append(char(wide ? 1 : 0));
    for (const QChar c : text) {
        if (kRecordData - records.last().size() < (wide ? 2 : 1))
            records << QByteArray(1, char(wide ? 1 : 0));
        if (wide)
            add16(records.last(), c.unicode());
        else
            records.last().append(char(c.unicode()));
    }
    // The tail is kept whole; a record begun for it alone has no width byte, since no characters
    // follow.
    if (kRecordData - records.last().size() < tail.size())
        records << QByteArray();
    records.last() += tail;
    return records;
}

QByteArray continued(quint16 type, const QList<QByteArray> &pieces)
{
    QByteArray out = record(type, pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out += record(0x003C, pieces.at(i));
    return out;
}

QByteArray cellHead(const XlsCell &c)
{
    QByteArray d;
    add16(d, quint16(c.row));
    add16(d, quint16(c.column));
    add16(d, c.format == 14 ? 16 : c.format == 164 ? 17 : 15);  // the XFs XlsWorkbook writes
    return d;
}

void addDouble(QByteArray &d, double v)
{
    quint64 bits = 0;
    // The low half goes first, so 1.0 becomes six zero bytes, then F0 3F.
    std::memcpy(&bits, &v, sizeof v);
    add32(d, quint32(bits & 0xFFFFFFFF));
    add32(d, quint32(bits >> 32));
}

// Gives the records of one cell. A formula can take several, in this order: the formula, its
// shared formula, and the string it resulted in.
QByteArray cellRecords(const XlsCell &c, const QHash<QString, quint32> &index, bool sharedFormulas)
{
    QByteArray d = cellHead(c);
    switch (c.kind) {
    case XlsCell::Text:
        add32(d, index.value(c.value.toString()));
        return record(0x00FD, d);
    case XlsCell::Number:
        addDouble(d, c.value.toDouble());
        return record(0x0203, d);
    case XlsCell::BoolErr:
        // An error code of 0 or more wins over the value, and the second byte tells the two apart:
        // error 7 writes 7, 1 and true writes 0x01, 0.
        d.append(char(c.error >= 0 ? c.error : c.value.toBool() ? 1 : 0)).append(char(c.error >= 0 ? 1 : 0));
        return record(0x0205, d);
    case XlsCell::RichText: {
        QByteArray runs;
        add16(runs, 1);
        // A text of 5 characters changes font at character 3; one of two or fewer changes at 0.
        add16(runs, quint16(qMax(0, int(c.value.toString().size()) - 2)));  // the last two characters
        add16(runs, 5);                                                      // in a font of their own
        return continued(0x00D6, unicodeRecords(d, c.value.toString(), runs));
    }
    case XlsCell::Formula: break;
    }
    // The result, then the flags, the cache and the formula itself (=1, which nobody reads).
    const bool text = c.error < 0 && c.value.typeId() == QMetaType::QString;
    const bool none = c.error < 0 && !c.value.isValid();
    // A result that is no number fills the same 8 bytes as a double: kind (0 text, 1 boolean, 2
    // error, 3 empty), a zero, the value, three zeros and 0xFFFF, which marks it as no number.
    // True gives 1, 0, 1, 0, 0, 0, FF, FF.
    if (c.error >= 0 || c.value.typeId() == QMetaType::Bool || text || none) {
        const int kind = c.error >= 0 ? 2 : text ? 0 : none ? 3 : 1;
        const int value = c.error >= 0 ? c.error : text || none ? 0 : int(c.value.toBool());
        d.append(char(kind)).append('\0').append(char(value)).append(3, '\0');
        add16(d, 0xFFFF);
    } else {
        addDouble(d, c.value.toDouble());
    }
    add16(d, sharedFormulas ? 0x0008 : 0);
    add32(d, 0);
    // The formula's length in bytes: an integer token and its 16-bit value.
    add16(d, 3);
    d.append(char(0x1E)).append(char(1)).append('\0');
    QByteArray out = record(0x0006, d);
    if (sharedFormulas) {
        QByteArray shared;
        // First and last row, then first and last column: the shared range is this one cell.
        // Columns have a byte each here, so they must stay below 256.
        add16(shared, quint16(c.row));
        add16(shared, quint16(c.row));
        shared.append(char(c.column)).append(char(c.column)).append('\0').append(char(1));
        add16(shared, 3);
        shared.append(char(0x1E)).append(char(1)).append('\0');
        out += record(0x04BC, shared);
    }
    // The formula record says only that the result is text; the text itself follows in a STRING
    // record.
    if (text)  // an empty one too, as Gnumeric writes it
        out += continued(0x0207, unicodeRecords({}, c.value.toString()));
    return out;
}

QByteArray xf(quint16 format, bool style)
{
    QByteArray d;
    add16(d, 0);       // font
    add16(d, format);  // number format
    // 0xFFF5 marks a style format without a parent, 0x0001 a cell format based on XF 0.
    add16(d, style ? 0xFFF5 : 0x0001);
    d.append(char(0x20)).append('\0');
    d.append(QByteArray(12, '\0'));
    return record(0x00E0, d);
}

}  // namespace

QByteArray XlsWorkbook(const QList<XlsCell> &cells, const XlsLayout &layout)
{
    QHash<QString, quint32> index;
    TableWriter table(false);
    quint32 total = 0;
    // Only Text cells use the shared table; rich text and formula results carry their text in
    // their own records.
    for (const XlsCell &c : cells)
        if (c.kind == XlsCell::Text) {
            ++total;
            if (!index.contains(c.value.toString())) {
                index.insert(c.value.toString(), quint32(index.size()));
                table.add(c.value.toString());
            }
        }
    QByteArray globals = bof(0x0005);
    QByteArray codePage;
    add16(codePage, 1200);
    globals += record(0x0042, codePage);
    QByteArray dateMode;
    add16(dateMode, layout.date1904 ? 1 : 0);
    globals += record(0x0022, dateMode);
    QByteArray format;
    add16(format, 164);
    globals += continued(0x041E, unicodeRecords(format, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")));
    // Fifteen style formats come first, so that the cell formats get the numbers 15 to 17 that
    // cellHead writes.
    for (int i = 0; i < 15; ++i)
        globals += xf(0, true);
    globals += xf(0, false) + xf(14, false) + xf(164, false);  // XF 15, 16 and 17

    QByteArray sheet = sheetStart(cells);
    for (const XlsCell &c : cells)
        sheet += cellRecords(c, index, layout.sharedFormulas);
    sheet += record(0x000A, {});

    // Without Text cells the table is left out altogether.
    const QByteArray sst = total ? table.records(total, quint32(index.size())) : QByteArray();
    const QByteArray name = boundSheet(0, QStringLiteral("第一"));
    qsizetype plain = globals.size() + name.size() + sst.size() + 4 + sheet.size();
    // In a mini-stream layout a short workbook keeps its size, since the filler would lift it past
    // the cutoff.
    if (!layout.miniStream && plain < 4096)  // see XlsWithTexts
        globals += record(0x00EB, QByteArray(4096 - plain, '\0'));
    const quint32 at = quint32(globals.size() + name.size() + sst.size() + 4);
    globals += boundSheet(at, QStringLiteral("第一")) + sst + record(0x000A, {});
    return CompoundFileBytes({{QStringLiteral("Workbook"), globals + sheet}}, layout.miniStream);
}

}  // namespace kalmor::test
