// The first worksheet of an .xlsx file (Office Open XML, a zip of XML parts): the package's
// relationships lead from the workbook to its first sheet, its shared strings and its styles;
// cell styles tell which numbers are dates. The small parts go through QXmlStreamReader, the
// sheet and its shared strings, which grow with the rows, through the faster XmlScanner.
#include "core/exchange/Workbook.h"
#include "core/exchange/XmlScanner.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <unzip.h>

using namespace Qt::StringLiterals;

namespace kalmor::workbook_detail {

namespace {

// Sheets are at most 16384 columns by 1048576 rows; references beyond are damage.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// The zip package. Read with minizip, the zip library libxlsxwriter itself links: a second zip
// library in the process (QuaZip exports minizip's names too) would capture the writer's calls.
class Package {
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // A part's bytes; empty (found false) when the package has no such part or it is damaged.
    // A part that unpacks past the limit, or that declares a document type (which a package
    // never does, and through which a file can make a reader expand entities without end), is
    // not read at all: error() says why, and the whole read is refused.
    QByteArray part(QString name, bool *found = nullptr)
    {
        if (name.startsWith(u'/'))
            name.remove(0, 1);
        if (found)
            *found = false;
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2 /* any case */) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK)
            return {};
        QByteArray data;
        unz_file_info64 info{};
        // Room as the part declares it, up to the limit, so a large part is not copied as it
        // grows; the reading below counts what really comes.
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            data.reserve(qsizetype(qMin<quint64>(info.uncompressed_size, quint64(sheet_limits::kPartBytes))));
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            if (data.size() + n > sheet_limits::kPartBytes) {
                fail(TooBigMessage(u"解压后的内容超过%1MB"_s.arg(sheet_limits::kPartBytes >> 20)));
                unzCloseCurrentFile(m_zip);
                return {};
            }
            data.append(buffer, n);
        }
        const int closed = unzCloseCurrentFile(m_zip);  // checks the part's CRC
        if (XmlScanner::HasDoctype(data)) {
            fail(kUnsupported);
            return {};
        }
        if (found)
            *found = n == 0 && closed == UNZ_OK;
        return data;
    }

    // Why the package cannot be read; empty while it can.
    const QString &error() const { return m_error; }
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    unzFile m_zip;
    QString m_error;
};

// The next token of a small part read through QXmlStreamReader; false at its end, and at a
// document type declaration (in an encoding the byte test of Package::part cannot see).
bool nextToken(Package &pkg, QXmlStreamReader &x)
{
    if (x.atEnd())
        return false;
    if (x.readNext() == QXmlStreamReader::DTD) {
        pkg.fail(kUnsupported);
        return false;
    }
    return true;
}

// A small part that does not parse is damage.
void checkParsed(Package &pkg, const QXmlStreamReader &x, const QByteArray &data)
{
    if (x.hasError() && !data.isEmpty())
        pkg.fail(kDamaged);
}

// A relationship target resolved against the folder of the part that names it.
QString resolve(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.contains(u'/') ? base.left(base.lastIndexOf(u'/')).split(u'/') : QStringList();
    for (const QString &p : target.split(u'/')) {
        if (p == u".."_s) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u"."_s && !p.isEmpty()) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

// The relationships of a part: id -> target, and type suffix -> target for the first of a type.
struct Rels {
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

Rels readRels(Package &pkg, const QString &relsPart, const QString &ownerPart)
{
    Rels rels;
    const QByteArray data = pkg.part(relsPart);
    QXmlStreamReader x(data);
    while (nextToken(pkg, x)) {
        if (x.isStartElement() && x.name() == "Relationship"_L1) {
            const QString target = resolve(ownerPart, x.attributes().value(u"Target"_s).toString());
            const QString type = x.attributes().value(u"Type"_s).toString().section(u'/', -1);
            rels.byId.insert(x.attributes().value(u"Id"_s).toString(), target);
            if (!rels.byType.contains(type))
                rels.byType.insert(type, target);
        }
    }
    checkParsed(pkg, x, data);
    return rels;
}

QString relsOf(const QString &part)
{
    const int slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// Excel writes characters XML cannot hold as _xHHHH_ (a carriage return as _x000D_).
QString unescapeXstring(QString s)
{
    if (!s.contains(u"_x"_s))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        bool ok = false;
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            const ushort code = QStringView(s).sliced(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t> runs, without phonetic guides (<rPh>).
QString stringItem(XmlScanner &x)
{
    QString text;
    int depth = 1, phonetic = 0;
    while (depth > 0 && x.next() != XmlScanner::End) {
        if (x.isStart()) {
            if (x.name() == "rPh")
                ++phonetic;
            if (x.name() == "t") {
                const QString run = x.readElementText();
                if (phonetic == 0)
                    text += run;
            } else {
                ++depth;
            }
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == "rPh")
                --phonetic;
        }
    }
    return unescapeXstring(text);
}

QStringList readSharedStrings(Package &pkg, const QString &part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    bool found = false;
    const QByteArray xml = pkg.part(part, &found);
    if (!found && xml.isEmpty())  // named but not there: a sheet that uses none still reads
        return strings;
    XmlScanner x(xml);
    while (x.next() != XmlScanner::End) {
        if (x.isStart() && x.name() == "si") {
            if (strings.size() >= sheet_limits::kSharedStrings) {
                pkg.fail(TooBigMessage(u"共享文字超过%1条"_s.arg(sheet_limits::kSharedStrings)));
                return {};
            }
            strings << stringItem(x);
        }
    }
    // Cut short, the table would shift no text but lose the last ones: the cells that use
    // them would read as empty.
    if (!found || x.broken())
        pkg.fail(kDamaged);
    return strings;
}

// The date kind of every cell style (index into cellXfs).
QVector<DateKind> readStyles(Package &pkg, const QString &part)
{
    QVector<DateKind> kinds;
    if (part.isEmpty())
        return kinds;
    QHash<int, QString> formats;
    bool found = false;
    const QByteArray data = pkg.part(part, &found);
    // The styles tell which numbers are dates: read in part, or not at all, the dates of the
    // sheet would come as bare numbers.
    if (!found || data.isEmpty()) {
        pkg.fail(kDamaged);
        return kinds;
    }
    QXmlStreamReader x(data);
    bool inCellXfs = false;
    while (nextToken(pkg, x)) {
        if (x.isStartElement()) {
            if (x.name() == "numFmt"_L1)
                formats.insert(x.attributes().value(u"numFmtId"_s).toInt(), x.attributes().value(u"formatCode"_s).toString());
            else if (x.name() == "cellXfs"_L1)
                inCellXfs = true;
            else if (inCellXfs && x.name() == "xf"_L1) {
                const int id = x.attributes().value(u"numFmtId"_s).toInt();
                kinds << NumberFormatDateKind(id, formats.value(id));
            }
        } else if (x.isEndElement() && x.name() == "cellXfs"_L1) {
            inCellXfs = false;
        }
    }
    checkParsed(pkg, x, data);
    return kinds;
}

// "BC12" -> column 54 (0-based) and row 11 (0-based); false when it is no cell reference.
bool parseRef(QByteArrayView ref, int &row, int &column)
{
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        col = col * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMaxRows)
        r = r * 10 + (ref[i++] - '0');
    if (digits == 0 || i == digits || i != ref.size() || r < 1 || r > kMaxRows)
        return false;
    row = int(r - 1);
    column = col - 1;
    return true;
}

QVariant isoDate(const QString &text)
{
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
}

// A number of the XML (always in the C locale, as "12.5" or "1.5E-3"), read without the
// locale machinery: a sheet holds hundreds of thousands of them.
bool parseNumber(QStringView text, double &d)
{
    text = text.trimmed();
    char buf[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7F)
            return false;
        buf[i] = char(c);
    }
    const char *end = buf + text.size();
    const char *from = buf[0] == '+' ? buf + 1 : buf;
    const auto [ptr, ec] = std::from_chars(from, end, d);
    return ec == std::errc() && ptr == end && std::isfinite(d);
}

struct SheetContext {
    QStringList shared;
    QVector<DateKind> styles;
    bool date1904 = false;
};

// One <c> element, positioned on its start; leaves the scanner on its end. A shared text that
// the table does not hold makes `damaged` true.
QVariant readCell(XmlScanner &x, QByteArrayView type, int style, const SheetContext &ctx, bool &damaged)
{
    QString v;
    bool hasV = false;
    QString inlineText;
    bool hasInline = false;
    int depth = 1;
    while (depth > 0 && x.next() != XmlScanner::End) {
        if (x.isStart()) {
            if (x.name() == "v") {
                v = x.readElementText();
                hasV = true;
            } else if (x.name() == "is") {
                inlineText = stringItem(x);
                hasInline = true;
            } else {
                x.skipElement();  // <f> formulas, <extLst>
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    // An empty text shows nothing, as no text does (a formula's result "" included).
    const auto text = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    if (type == "inlineStr")
        return hasInline ? text(inlineText) : QVariant();
    if (!hasV)
        return QVariant();
    double d = 0;
    const bool number = parseNumber(v, d);
    if (type == "s") {
        const qsizetype i = number && d >= 0 && d < double(ctx.shared.size()) ? qsizetype(d) : -1;
        if (i < 0 || i != d) {
            damaged = true;
            return QVariant();
        }
        return text(ctx.shared.at(i));
    }
    if (type == "str" || type == "e")
        return text(unescapeXstring(v));
    const QStringView t = QStringView(v).trimmed();
    if (type == "b")
        return t == "1"_L1 || t.compare("true"_L1, Qt::CaseInsensitive) == 0;
    if (type == "d")
        return isoDate(t.toString());
    if (!number)
        return t.isEmpty() ? QVariant() : QVariant(v);
    const DateKind kind = style >= 0 && style < ctx.styles.size() ? ctx.styles.at(style) : DateKind::None;
    return kind == DateKind::None ? QVariant(d) : SerialToDate(d, ctx.date1904, kind);
}

// The style a cell without one of its own takes: its row's, when the row says it carries a
// format (customFormat), else its column's (<col min max style>), as spreadsheet programs show
// it. Gnumeric writes a column of dates so: the date format on the column, the cells bare.
class InheritedStyles {
public:
    // A <col> element. Ranges do not overlap in a sheet as programs write it; where they do, the
    // first one holds. Each column is set once, however many elements name it, so a sheet of
    // many wide ranges costs no more than one of a few.
    void column(const XmlScanner &x)
    {
        bool ok = false;
        const int style = x.attribute("style").toByteArray().toInt(&ok);
        const int min = x.attribute("min").toByteArray().toInt();
        const int max = qMin(x.attribute("max").toByteArray().toInt(), kMaxColumns);
        if (!ok || style < 0 || min < 1 || min > max)
            return;
        if (m_columns.isEmpty()) {
            m_columns.fill(-1, kMaxColumns);
            m_unset.resize(kMaxColumns + 1);
            for (int c = 0; c <= kMaxColumns; ++c)
                m_unset[c] = c;
        }
        for (int c = firstUnset(min - 1); c < max; c = firstUnset(c)) {
            m_columns[c] = style;
            m_unset[c] = c + 1;
        }
    }
    // A <row> element.
    void row(const XmlScanner &x)
    {
        const QByteArrayView custom = x.attribute("customFormat");
        bool ok = false;
        const int style = x.attribute("s").toByteArray().toInt(&ok);
        m_row = ok && style >= 0 && (custom == "1" || custom == "true") ? style : -1;
    }
    int of(int column) const
    {
        if (m_row >= 0)
            return m_row;
        return column < m_columns.size() && m_columns.at(column) >= 0 ? m_columns.at(column) : 0;
    }

private:
    // The first column from c on that no range has set yet.
    int firstUnset(int c)
    {
        while (m_unset[c] != c) {
            m_unset[c] = m_unset[m_unset[c]];
            c = m_unset[c];
        }
        return c;
    }

    QVector<int> m_columns;  // every column's style, -1 for none; empty while no range has one
    QVector<int> m_unset;    // towards the first column not yet set, from each
    int m_row = -1;
};

// False when the sheet is damaged: not whole (cut short, or garbled), or pointing at texts the
// package does not hold. A limit of the sheet passed is the sheet's own error.
bool readSheet(const QByteArray &xml, const SheetContext &ctx, SheetBuilder &sheet)
{
    bool damaged = false;
    XmlScanner x(xml);
    InheritedStyles inherited;
    int row = -1, column = -1;
    while (x.next() != XmlScanner::End) {
        if (!x.isStart())
            continue;
        if (x.name() == "row") {
            bool ok = false;
            const int r = x.attribute("r").toByteArray().toInt(&ok);
            row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
            column = -1;
            inherited.row(x);
        } else if (x.name() == "col") {
            inherited.column(x);
        } else if (x.name() == "c") {
            // Cells name their place; one without a reference follows the one before.
            int r = qMax(row, 0), c = column + 1;
            parseRef(x.attribute("r"), r, c);
            row = r;
            column = c;
            if (column >= kMaxColumns || !sheet.keeps(column)) {
                x.skipElement();  // a column nobody reads is not even decoded
                continue;
            }
            const QByteArrayView type = x.attribute("t");
            const QByteArrayView own = x.attribute("s");
            const int style = own.isEmpty() ? inherited.of(column) : own.toByteArray().toInt();
            if (!sheet.put(row, column, readCell(x, type, style, ctx, damaged)))
                return true;
            if (damaged)
                return false;
        }
    }
    return !x.broken();
}

// Why a package without a workbook part is refused: another kind of document (an OpenDocument
// file names its kind in its part "mimetype"; a Word or PowerPoint package leads elsewhere), a
// workbook kept in binary parts, or damage.
// Whether the package's main part is a document of another kind, or a workbook in binary parts.
bool otherDocument(const QString &mainPart)
{
    return mainPart.startsWith(u"word/"_s) || mainPart.startsWith(u"ppt/"_s) || mainPart.endsWith(u".bin"_s, Qt::CaseInsensitive);
}

QString noWorkbook(Package &pkg, const QString &workbook)
{
    const QByteArray mime = pkg.part(u"mimetype"_s).trimmed();
    if (mime == "application/vnd.oasis.opendocument.spreadsheet")
        return kOpenDocument;
    if (mime.startsWith("application/vnd.oasis.opendocument.") || workbook.startsWith(u"word/"_s) ||
        workbook.startsWith(u"ppt/"_s))
        return kNotExcel;  // a Word or PowerPoint package, or another OpenDocument file
    if (workbook.endsWith(u".bin"_s, Qt::CaseInsensitive))
        return u"不支持Excel二进制工作簿(.xlsb)，请在Excel中另存为.xlsx后再打开"_s;
    bool types = false, rels = false;
    pkg.part(u"[Content_Types].xml"_s, &types);
    pkg.part(u"_rels/.rels"_s, &rels);
    return types || rels ? kDamaged : kNotExcel;  // a zip of something else
}

}  // namespace

bool ReadXlsx(const QString &path, SheetBuilder &sheet, QString *error)
{
    Package pkg(path);
    if (!pkg.isOpen()) {
        *error = kDamaged;
        return false;
    }
    // The first reason a part gave, else `why`.
    const auto refuse = [&](const QString &why) {
        *error = pkg.error().isEmpty() ? why : pkg.error();
        return false;
    };
    const Rels root = readRels(pkg, u"_rels/.rels"_s, QString());
    const QString workbook = root.byType.value(u"officeDocument"_s, u"xl/workbook.xml"_s);
    bool found = false;
    const QByteArray wbXml = otherDocument(workbook) ? QByteArray() : pkg.part(workbook, &found);
    if (!found)
        return refuse(noWorkbook(pkg, workbook));
    const Rels wbRels = readRels(pkg, relsOf(workbook), workbook);

    SheetContext ctx;
    QString firstSheet;
    QXmlStreamReader x(wbXml);
    while (nextToken(pkg, x)) {
        if (!x.isStartElement())
            continue;
        if (x.name() == "workbookPr"_L1) {
            const QStringView d = x.attributes().value(u"date1904"_s);
            ctx.date1904 = d == u"1"_s || d.compare(u"true"_s, Qt::CaseInsensitive) == 0;
        } else if (x.name() == "sheet"_L1 && firstSheet.isEmpty()) {
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id"_s && !a.namespaceUri().isEmpty())
                    firstSheet = wbRels.byId.value(a.value().toString());
            if (firstSheet.isEmpty())  // a reader without namespace processing
                firstSheet = wbRels.byId.value(x.attributes().value(u"r:id"_s).toString());
        }
    }
    checkParsed(pkg, x, wbXml);
    if (!pkg.error().isEmpty())
        return refuse(kDamaged);
    if (firstSheet.isEmpty())
        return refuse(kNoSheet);
    ctx.shared = readSharedStrings(pkg, wbRels.byType.value(u"sharedStrings"_s));
    ctx.styles = readStyles(pkg, wbRels.byType.value(u"styles"_s));
    if (!pkg.error().isEmpty())
        return refuse(kDamaged);
    const QByteArray sheetXml = pkg.part(firstSheet, &found);
    if (!found)
        return refuse(kDamaged);
    if (!readSheet(sheetXml, ctx, sheet))
        return refuse(kDamaged);
    return true;
}

}  // namespace kalmor::workbook_detail
