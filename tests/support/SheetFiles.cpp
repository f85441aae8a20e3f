/*
 * Writes small .xlsx packages as lists of named parts that minizip deflates into one file, and
 * reads a zip back into such a list. WriteXlsxCells turns cells into row XML through xlsxCell,
 * SheetXml and StylesXml wrap the pieces, and WriteMinimalXlsx adds the relationships that tie the
 * parts together before WriteZip stores them. XML handed in by a caller is stored as given, so a
 * test can pass malformed parts. The style numbers xlsxCell writes are positions in the list
 * WriteXlsxCells gives to StylesXml; the two must change together.
 */
#include "SheetFiles.h"
#include "XlsFiles.h"

#include <QFile>
#include <QMap>
#include <unzip.h>
#include <zip.h>

namespace kalmor::test {

bool WriteZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // Once a step fails, && skips the remaining minizip calls while the loop runs on idly, so the
    // first failure decides the result.
    bool ok = true;
    for (const auto &p : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, p.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, p.second.constData(), unsigned(p.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before ok so that it runs after a failed part too; the other way round the
    // handle would stay open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QList<QPair<QString, QByteArray>> ReadZip(const QString &path)
{
    QList<QPair<QString, QByteArray>> parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return parts;
    // An entry that cannot be opened ends the loop, and the parts read before it are still
    // returned.
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray data;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zip);
        parts << qMakePair(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return parts;
}

// The fragments go in unescaped, so texts in them must be escaped by the caller. The columns stand
// before the sheet data because the format fixes that order.
QByteArray SheetXml(const QByteArray &rows, const QByteArray &cols)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           (cols.isEmpty() ? QByteArray() : "<cols>" + cols + "</cols>") + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// A cell's s attribute counts from 0 into numFmtIds: with {0, 14, 164, 0}, s="2" means number
// format 164. Ids in the list that are not built in need an entry in ownFormats.
QByteArray StylesXml(const QList<int> &numFmtIds, const QList<QPair<int, QString>> &ownFormats)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!ownFormats.isEmpty()) {
        xml += "<numFmts count=\"" + QByteArray::number(ownFormats.size()) + "\">";
        // The code sits inside an attribute, so the quotes round literal text in a date format
        // must become &quot; or they would end it early.
        for (const auto &f : ownFormats)
            xml += "<numFmt numFmtId=\"" + QByteArray::number(f.first) + "\" formatCode=\"" +
                   f.second.toHtmlEscaped().toUtf8() + "\"/>";
        xml += "</numFmts>";
    }
    xml += "<cellXfs count=\"" + QByteArray::number(numFmtIds.size()) + "\">";
    for (const int id : numFmtIds)
        xml += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// The worksheet is bound to rId1 whatever workbook part is passed, so a caller's own workbookXml
// must name its sheet with r:id="rId1".
bool WriteMinimalXlsx(const QString &path, const QByteArray &sheetXml, const QByteArray &sharedStrings,
                      const QByteArray &workbookXml, const QByteArray &stylesXml)
{
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = !workbookXml.isEmpty() ? workbookXml
        : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    QByteArray wbRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The ids are mere labels: styles keep rId3 even when no shared strings take rId2.
    if (!sharedStrings.isEmpty())
        wbRels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!stylesXml.isEmpty())
        wbRels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    wbRels += "</Relationships>";
    // The content types part declares nothing; a reader has to find the parts through the
    // relationships.
    QList<QPair<QString, QByteArray>> parts{{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                           {QStringLiteral("_rels/.rels"), rels},
                                           {QStringLiteral("xl/workbook.xml"), workbook},
                                           {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                                           {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}};
    if (!sharedStrings.isEmpty())
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    if (!stylesXml.isEmpty())
        parts << qMakePair(QStringLiteral("xl/styles.xml"), stylesXml);
    return WriteZip(path, parts);
}

namespace {

// Column letters count in base 26 without a zero, hence the c - 1 in both places. Row 0, column
// 27: c = 28 gives B, then c = 27 / 26 = 1 gives A, so the result is "AB1"; column 25 gives Z and
// column 26 gives AA.
QByteArray cellReference(int row, int column)
{
    QByteArray letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(row + 1);
}

QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

// A code not listed here also comes out as #N/A.
QByteArray errorShown(int code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
    }
}

// The order of the checks decides the type: text kinds return first, then an error code of 0 or
// more wins over the value, then booleans, then strings, and what is left is written as a number.
QByteArray xlsxCell(const XlsCell &c)
{
    const QByteArray at = "r=\"" + cellReference(c.row, c.column) + "\"";
    // Every formula cell gets the same formula, 1, whatever its result, so a reader shows the
    // right value only if it takes the stored one from v.
    const QByteArray formula = c.kind == XlsCell::Formula ? "<f>1</f>" : "";
    const QString text = c.value.toString();
    switch (c.kind) {
    case XlsCell::Text: return "<c " + at + " t=\"inlineStr\"><is><t>" + escaped(text) + "</t></is></c>";
    case XlsCell::RichText: {
        // "abcd" splits into "ab" and "cd"; a text of one character leaves the first run empty and
        // is bold as a whole.
        const qsizetype cut = qMax(qsizetype(0), text.size() - 2);  // the last two characters in bold
        return "<c " + at + " t=\"inlineStr\"><is><r><t>" + escaped(text.left(cut)) + "</t></r><r><rPr><b/></rPr><t>" +
               escaped(text.mid(cut)) + "</t></r></is></c>";
    }
    default: break;
    }
    if (c.error >= 0)
        return "<c " + at + " t=\"e\">" + formula + "<v>" + errorShown(c.error) + "</v></c>";
    if (c.value.typeId() == QMetaType::Bool)
        return "<c " + at + " t=\"b\">" + formula + "<v>" + (c.value.toBool() ? "1" : "0") + "</v></c>";
    // A cell without a value is written as an empty string result.
    if (c.value.typeId() == QMetaType::QString || !c.value.isValid())
        return "<c " + at + " t=\"str\">" + formula + "<v>" + escaped(text) + "</v></c>";
    // Formats other than 14 and 164 fall back to style 0.
    const int style = c.format == 14 ? 1 : c.format == 164 ? 2 : 0;
    // 17 significant digits bring a double back exactly.
    return "<c " + at + " s=\"" + QByteArray::number(style) + "\">" + formula + "<v>" +
           QByteArray::number(c.value.toDouble(), 'g', 17) + "</v></c>";
}

}  // namespace

bool WriteXlsxCells(const QString &path, const QList<XlsCell> &cells, bool date1904)
{
    // The nested maps put rows and columns in ascending order, as a sheet requires, whatever order
    // the cells come in. Of two cells at the same place the later one stays.
    QMap<int, QMap<int, QByteArray>> rows;
    for (const XlsCell &c : cells)
        rows[c.row][c.column] = xlsxCell(c);
    QByteArray xml;
    for (auto r = rows.cbegin(); r != rows.cend(); ++r) {
        xml += "<row r=\"" + QByteArray::number(r.key() + 1) + "\">";
        for (const QByteArray &c : r.value())
            xml += c;
        xml += "</row>";
    }
    // The 1904 flag only marks the workbook; the serial numbers are written unchanged, so the
    // caller gives them counted from the matching start date.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        QByteArray(date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
        "<sheets><sheet name=\"第一\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return WriteMinimalXlsx(path, SheetXml(xml), {}, workbook,
                            StylesXml({0, 14, 164, 0}, {{164, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")}}));
}

}  // namespace kalmor::test
