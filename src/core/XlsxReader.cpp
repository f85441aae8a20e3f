// The first worksheet of an .xlsx file (Office Open XML, a zip of XML parts): the package's
// relationships lead from the workbook to its first sheet, its shared strings and its styles;
// cell styles tell which numbers are dates.
#include "core/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <unzip.h>

using namespace Qt::StringLiterals;

namespace kalmor::workbook_detail {

namespace {

// Sheets are at most 16384 columns by 1048576 rows; references beyond are damage.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
// A part that unpacks to more than this is no sheet a person made, but a file made to exhaust memory.
constexpr qsizetype kMaxPartBytes = qsizetype(1) << 30;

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
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            data.append(buffer, n);
            if (data.size() > kMaxPartBytes) {
                n = -1;
                break;
            }
        }
        const int closed = unzCloseCurrentFile(m_zip);  // checks the part's CRC
        if (found)
            *found = n == 0 && closed == UNZ_OK;
        return data;
    }

private:
    unzFile m_zip;
};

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
    QXmlStreamReader x(pkg.part(relsPart));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship"_s) {
            const QString target = resolve(ownerPart, x.attributes().value(u"Target"_s).toString());
            const QString type = x.attributes().value(u"Type"_s).toString().section(u'/', -1);
            rels.byId.insert(x.attributes().value(u"Id"_s).toString(), target);
            if (!rels.byType.contains(type))
                rels.byType.insert(type, target);
        }
    }
    return rels;
}

QString relsOf(const QString &part)
{
    const int slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// The text of a string item (<si> or <is>): its <t> runs, without phonetic guides (<rPh>).
QString stringItem(QXmlStreamReader &x)
{
    const QStringView end = x.name();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh"_s)
                ++phonetic;
            else if (x.name() == u"t"_s && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh"_s)
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(Package &pkg, const QString &part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    QXmlStreamReader x(pkg.part(part));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si"_s)
            strings << stringItem(x);
    }
    return strings;
}

// The date kind of every cell style (index into cellXfs).
QVector<DateKind> readStyles(Package &pkg, const QString &part)
{
    QVector<DateKind> kinds;
    if (part.isEmpty())
        return kinds;
    QHash<int, QString> formats;
    QXmlStreamReader x(pkg.part(part));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"numFmt"_s)
                formats.insert(x.attributes().value(u"numFmtId"_s).toInt(), x.attributes().value(u"formatCode"_s).toString());
            else if (x.name() == u"cellXfs"_s)
                inCellXfs = true;
            else if (inCellXfs && x.name() == u"xf"_s) {
                const int id = x.attributes().value(u"numFmtId"_s).toInt();
                kinds << NumberFormatDateKind(id, formats.value(id));
            }
        } else if (x.isEndElement() && x.name() == u"cellXfs"_s) {
            inCellXfs = false;
        }
    }
    return kinds;
}

// "BC12" -> column 54 (0-based) and row 11 (0-based); false when it is no cell reference.
bool parseRef(QStringView ref, int &row, int &column)
{
    int i = 0, col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > kMaxRows)
        return false;
    row = r - 1;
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

struct SheetContext {
    QStringList shared;
    QVector<DateKind> styles;
    bool date1904 = false;
};

// One <c> element, positioned on its start; leaves the reader on its end.
QVariant readCell(QXmlStreamReader &x, const SheetContext &ctx)
{
    const QString type = x.attributes().value(u"t"_s).toString();
    const int style = x.attributes().value(u"s"_s).toInt();
    QString v;
    bool hasV = false;
    QString inlineText;
    bool hasInline = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"v"_s) {
                v = x.readElementText();
                hasV = true;
            } else if (x.name() == u"is"_s) {
                inlineText = stringItem(x);
                hasInline = true;
            } else {
                x.skipCurrentElement();  // <f> formulas, <extLst>
            }
        } else if (x.isEndElement() && x.name() == u"c"_s) {
            break;
        }
    }
    if (type == u"inlineStr"_s)
        return hasInline ? QVariant(inlineText) : QVariant();
    if (!hasV)
        return QVariant();
    if (type == u"s"_s) {
        bool ok = false;
        const int i = v.trimmed().toInt(&ok);
        return ok && i >= 0 && i < ctx.shared.size() ? QVariant(ctx.shared.at(i)) : QVariant();
    }
    if (type == u"str"_s || type == u"e"_s)
        return v;
    if (type == u"b"_s)
        return v.trimmed() == u"1"_s || v.trimmed().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    if (type == u"d"_s)
        return isoDate(v.trimmed());
    bool ok = false;
    const double d = QLocale::c().toDouble(v.trimmed(), &ok);
    if (!ok)
        return v.trimmed().isEmpty() ? QVariant() : QVariant(v);
    const DateKind kind = style >= 0 && style < ctx.styles.size() ? ctx.styles.at(style) : DateKind::None;
    return kind == DateKind::None ? QVariant(d) : SerialToDate(d, ctx.date1904, kind);
}

void readSheet(const QByteArray &xml, const SheetContext &ctx, QVector<SheetRow> &rows)
{
    QXmlStreamReader x(xml);
    int row = -1, column = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row"_s) {
            bool ok = false;
            const int r = x.attributes().value(u"r"_s).toInt(&ok);
            row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
            column = -1;
        } else if (x.name() == u"c"_s) {
            // Cells name their place; one without a reference follows the one before.
            int r = qMax(row, 0), c = column + 1;
            parseRef(x.attributes().value(u"r"_s), r, c);
            row = r;
            column = c;
            const QVariant value = readCell(x, ctx);
            if (!value.isValid() || column >= kMaxColumns)
                continue;
            if (rows.size() <= row)
                rows.resize(row + 1);
            SheetRow &cells = rows[row];
            if (cells.size() <= column)
                cells.resize(column + 1);
            cells[column] = value;
        }
    }
}

}  // namespace

bool ReadXlsx(const QString &path, QVector<SheetRow> &rows, QString *error)
{
    Package pkg(path);
    if (!pkg.isOpen()) {
        *error = u"文件已损坏或不是Excel文件"_s;
        return false;
    }
    const Rels root = readRels(pkg, u"_rels/.rels"_s, QString());
    const QString workbook = root.byType.value(u"officeDocument"_s, u"xl/workbook.xml"_s);
    bool found = false;
    const QByteArray wbXml = pkg.part(workbook, &found);
    if (!found) {
        *error = u"文件已损坏或不是Excel文件"_s;
        return false;
    }
    const Rels wbRels = readRels(pkg, relsOf(workbook), workbook);

    SheetContext ctx;
    QString firstSheet;
    QXmlStreamReader x(wbXml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"workbookPr"_s) {
            const QStringView d = x.attributes().value(u"date1904"_s);
            ctx.date1904 = d == u"1"_s || d.compare(u"true"_s, Qt::CaseInsensitive) == 0;
        } else if (x.name() == u"sheet"_s && firstSheet.isEmpty()) {
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id"_s && !a.namespaceUri().isEmpty())
                    firstSheet = wbRels.byId.value(a.value().toString());
            if (firstSheet.isEmpty())  // a reader without namespace processing
                firstSheet = wbRels.byId.value(x.attributes().value(u"r:id"_s).toString());
        }
    }
    if (firstSheet.isEmpty()) {
        *error = u"文件中没有工作表"_s;
        return false;
    }
    ctx.shared = readSharedStrings(pkg, wbRels.byType.value(u"sharedStrings"_s));
    ctx.styles = readStyles(pkg, wbRels.byType.value(u"styles"_s));
    const QByteArray sheetXml = pkg.part(firstSheet, &found);
    if (!found) {
        *error = u"文件已损坏或不是Excel文件"_s;
        return false;
    }
    readSheet(sheetXml, ctx, rows);
    return true;
}

}  // namespace kalmor::workbook_detail
