// The workbook layer: .xlsx parts read the way other spreadsheet programs write them (shared and
// inline strings, phonetic runs, dates by their number format in both date systems, sparse
// cells), parts cut short or malformed refused as damaged, the committed .xls fixture, the
// format told by content, numbers as typed, and the writer's formats and safe replacement of a
// file.
#include "SheetFiles.h"

#include "core/exchange/Workbook.h"
#include "core/exchange/XmlScanner.h"

#include <QTemporaryDir>
#include <QtTest>
#include <unzip.h>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(KALMOR_SOURCE_DIR "/tests/data/");

// One part of a package, as the reader sees it.
QByteArray zipPart(const QString &path, const QString &name)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    QByteArray data;
    if (zip && unzLocateFile(zip, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[4096];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    if (zip)
        unzClose(zip);
    return data;
}

// A workbook whose first sheet (by the workbook's order) is `sheetXml`; a second sheet holds
// other cells. Styles: 0 General, 1 built-in date 14, 2 "yyyy\-mm\-dd", 3 date and time,
// 4 time, 5 a quoted text that holds date letters ("d" "y"), 6 "[$-804]yyyy"年"m"月"d"日"".
bool writeXlsx(const QString &path, const QByteArray &sheetXml, bool date1904 = false)
{
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        QByteArray(date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
        "<sheets><sheet name=\"第一\" sheetId=\"2\" r:id=\"rId7\"/><sheet name=\"第二\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray wbRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>";
    const QByteArray shared =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>职员编号</t></si>"
        "<si><r><rPr><b/></rPr><t>北京</t></r><r><t xml:space=\"preserve\"> 分店 </t></r><rPh sb=\"0\" eb=\"2\"><t>ベイジン</t></rPh></si>"
        "<si><t>O'Neil &amp; Co</t></si></sst>";
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/><numFmt numFmtId=\"165\" formatCode=\"yyyy/m/d h:mm:ss\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"&quot;d&quot;0.00&quot;y&quot;\"/><numFmt numFmtId=\"167\" formatCode=\"[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"20\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs></styleSheet>";
    const QByteArray other =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>不是第一张</t></is></c></row></sheetData></worksheet>";
    return test::WriteZip(path, {{u"[Content_Types].xml"_s, "<Types/>"},
                           {u"_rels/.rels"_s, rels},
                           {u"xl/workbook.xml"_s, workbook},
                           {u"xl/_rels/workbook.xml.rels"_s, wbRels},
                           {u"xl/sharedStrings.xml"_s, shared},
                           {u"xl/styles.xml"_s, styles},
                           {u"xl/worksheets/sheet1.xml"_s, other},
                           {u"xl/worksheets/sheet2.xml"_s, sheetXml}});
}

QByteArray sheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Four rows of the kinds of cells there are, and the shared strings they use, to be cut.
const QByteArray kCutRows =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>E001</t></is></c><c r=\"B2\"><v>12.5</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t><![CDATA[E&002]]></t></is></c><!-- 备注 --><?pi x?></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"B4\"/></row>";
const QByteArray kCutShared =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst count=\"3\" uniqueCount=\"3\">"
    "<si><t>职员编号</t></si><si><r><t>职员</t></r><r><t>姓名</t></r></si><si><t>E003</t></si></sst>";

}  // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString file(const QString &name) const { return dir.filePath(name); }

private slots:
    // Every kind of cell of an .xlsx sheet, placed sparsely by its reference.
    void xlsxCells()
    {
        const QByteArray rows =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>2</v></c></row>"
            "<row r=\"4\"><c r=\"B4\"><v>13800138000</v></c><c r=\"C4\"><v>0.30000000000000004</v></c>"
            "<c r=\"D4\" t=\"b\"><v>1</v></c><c r=\"E4\" t=\"e\"><v>#N/A</v></c><c r=\"F4\" t=\"str\"><f>A1</f><v>公式</v></c>"
            "<c r=\"G4\" t=\"inlineStr\"><is><t>内联</t></is></c><c r=\"H4\" s=\"3\"/></row>"
            // Cells without a reference follow the one before; a row without one follows its predecessor.
            "<!-- a comment --><row><c t=\"inlineStr\"><is><t>甲</t></is></c><c><v>12.0</v></c><c r=\"E5\"><v>-3.25</v></c><c><v>7</v></c>"
            // CDATA, character references and Excel's _xHHHH_ escapes.
            "<c r=\"H5\" t=\"inlineStr\"><is><t><![CDATA[a&b<]]>&#x4E2D;&#25991;_x000D_行</t></is></c></row>";
        QVERIFY(writeXlsx(file(u"cells.xlsx"_s), sheet(rows)));
        QVector<SheetRow> r;
        QString error;
        QVERIFY2(ReadFirstSheet(file(u"cells.xlsx"_s), r, &error), qPrintable(error));
        QCOMPARE(r.size(), 5);
        QCOMPARE(r[0], (SheetRow{u"职员编号"_s, QVariant(), u"北京 分店 "_s, u"O'Neil & Co"_s}));
        QVERIFY(r[1].isEmpty() && r[2].isEmpty());
        QCOMPARE(CellText(SheetCell(r[3], 1)), u"13800138000"_s);
        QCOMPARE(CellText(SheetCell(r[3], 2)), u"0.3"_s);
        QCOMPARE(SheetCell(r[3], 3), QVariant(true));
        QCOMPARE(SheetCell(r[3], 4), QVariant(u"#N/A"_s));
        QCOMPARE(SheetCell(r[3], 5), QVariant(u"公式"_s));
        QCOMPARE(SheetCell(r[3], 6), QVariant(u"内联"_s));
        QCOMPARE(r[3].size(), 7);  // the styled empty cell H4 holds nothing
        QCOMPARE(r[4], (SheetRow{u"甲"_s, 12.0, QVariant(), QVariant(), -3.25, 7.0, QVariant(), u"a&b<中文\r行"_s}));
        QCOMPARE(CellText(SheetCell(r[4], 1)), u"12"_s);
    }

    // Numbers under a date format are dates, in the workbook's date system; a format whose date
    // letters are quoted text is no date.
    void xlsxDates_data()
    {
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("built-in 14") << false << 1 << u"45000"_s << QVariant(QDate(2023, 3, 15));
        QTest::newRow("custom yyyy-mm-dd") << false << 2 << u"32949"_s << QVariant(QDate(1990, 3, 17));
        QTest::newRow("date and time") << false << 3 << u"45000.75"_s << QVariant(QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
        QTest::newRow("time only") << false << 4 << u"0.5208333333"_s << QVariant(QTime(12, 30));
        QTest::newRow("quoted letters are no date") << false << 5 << u"45000"_s << QVariant(45000.0);
        QTest::newRow("Chinese date format") << false << 6 << u"1"_s << QVariant(QDate(1900, 1, 1));
        QTest::newRow("before the invented leap day") << false << 1 << u"59"_s << QVariant(QDate(1900, 2, 28));
        QTest::newRow("after it") << false << 1 << u"61"_s << QVariant(QDate(1900, 3, 1));
        QTest::newRow("1904 system") << true << 1 << u"43538"_s << QVariant(QDate(2023, 3, 15));
        QTest::newRow("1904 epoch") << true << 1 << u"0"_s << QVariant(QDate(1904, 1, 1));
        QTest::newRow("general number") << false << 0 << u"45000"_s << QVariant(45000.0);
        QTest::newRow("ISO date cell") << false << -1 << u"2021-07-08T00:00:00"_s << QVariant(QDate(2021, 7, 8));
        // The last day a sheet shows, and past it a number that no date is made of.
        QTest::newRow("9999-12-31") << false << 1 << u"2958465"_s << QVariant(QDate(9999, 12, 31));
        QTest::newRow("the serial after it") << false << 1 << u"2958466"_s << QVariant(2958466.0);
        QTest::newRow("its last second rounding into the day after")
            << false << 3 << u"2958465.999999999"_s << QVariant(2958465.999999999);
        QTest::newRow("9999-12-31, 1904 system") << true << 1 << u"2957003"_s << QVariant(QDate(9999, 12, 31));
        QTest::newRow("the serial after it, 1904 system") << true << 1 << u"2957004"_s << QVariant(2957004.0);
    }
    void xlsxDates()
    {
        QFETCH(bool, date1904);
        QFETCH(int, style);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        const QByteArray cell = style < 0 ? "<c r=\"A1\" t=\"d\"><v>" + value.toUtf8() + "</v></c>"
                                          : "<c r=\"A1\" s=\"" + QByteArray::number(style) + "\"><v>" + value.toUtf8() + "</v></c>";
        QVERIFY(writeXlsx(file(u"dates.xlsx"_s), sheet("<row r=\"1\">" + cell + "</row>"), date1904));
        QVector<SheetRow> r;
        QVERIFY(ReadFirstSheet(file(u"dates.xlsx"_s), r));
        QCOMPARE(SheetCell(r.value(0), 0), expected);
    }

    // The styles tell which numbers are dates: a styles part that fails its check sum, is empty
    // or is named but missing makes the package damaged, as a damaged sheet does, never a sheet
    // whose dates come as numbers.
    void damagedStyles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole") << QString();
        QTest::newRow("check sum") << u"crc"_s;
        QTest::newRow("empty") << u"empty"_s;
        QTest::newRow("missing") << u"missing"_s;
    }
    void damagedStyles()
    {
        QFETCH(QString, damage);
        const QString path = file(u"styles.xlsx"_s);
        QVERIFY(writeXlsx(path, sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c></row>")));
        const QString styles = u"xl/styles.xml"_s;
        if (damage == u"crc"_s) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray zip = f.readAll();
            f.close();
            // The part's check sum in its local header and in the central directory, both.
            const qsizetype local = zip.indexOf(styles.toUtf8()), central = zip.lastIndexOf(styles.toUtf8());
            QVERIFY(local > 30 && central > local);
            zip[local - 30 + 14] = char(zip[local - 30 + 14] ^ 0x5A);
            zip[central - 46 + 16] = char(zip[central - 46 + 16] ^ 0x5A);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(zip), zip.size());
            f.close();
        } else if (!damage.isEmpty()) {
            QList<QPair<QString, QByteArray>> parts = test::ReadZip(path);
            for (qsizetype i = 0; i < parts.size(); ++i)
                if (parts[i].first == styles) {
                    if (damage == u"empty"_s)
                        parts[i].second.clear();
                    else
                        parts.removeAt(i);
                    break;
                }
            QVERIFY(test::WriteZip(path, parts));
        }
        QVector<SheetRow> r;
        QString error;
        if (damage.isEmpty()) {
            QVERIFY2(ReadFirstSheet(path, r, &error), qPrintable(error));
            QCOMPARE(SheetCell(r.value(0), 0), QVariant(QDate(2023, 3, 15)));
            return;
        }
        QVERIFY(!ReadFirstSheet(path, r, &error));
        QCOMPARE(error, u"文件已损坏或不是Excel文件"_s);
        QVERIFY(r.isEmpty());
    }

    // The .xls fixture made with a spreadsheet writer (tests/data/make_zy_xls.py): SST texts, a
    // date under an ISO and under a Chinese format, a phone number stored as a number, an empty
    // row, and a second sheet that is not read.
    void xlsFixture()
    {
        QVector<SheetRow> r;
        QString error;
        QVERIFY2(ReadFirstSheet(kFixtures + u"zy.xls"_s, r, &error), qPrintable(error));
        QCOMPARE(r.size(), 4);
        QCOMPARE(CellText(SheetCell(r[0], 1)), u" 职员姓名 "_s);
        QCOMPARE(CellText(SheetCell(r[0], 12)), u"银行帐号"_s);
        QCOMPARE(SheetCell(r[1], 0), QVariant(u"E001"_s));
        QCOMPARE(SheetCell(r[1], 2), QVariant());
        QCOMPARE(SheetCell(r[1], 5), QVariant(QDate(1990, 5, 17)));
        QCOMPARE(CellText(SheetCell(r[1], 6)), u"13800138000"_s);
        QCOMPARE(SheetCell(r[1], 13), QVariant(u"O'Neil"_s));
        QVERIFY(r[2].isEmpty());
        QCOMPARE(SheetCell(r[3], 5), QVariant(QDate(1988, 1, 2)));
        QCOMPARE(CellText(SheetCell(r[3], 7)), u"2.5"_s);
    }

    // A part cut short reads as a damaged file: after a row, inside a tag, an attribute, a
    // text, a shared-string item. The rows before the cut are never taken for the whole sheet.
    void cutParts_data()
    {
        QTest::addColumn<bool>("sheetCut");  // else the shared strings
        QTest::addColumn<QByteArray>("at");  // the part ends right after the first of these
        QTest::newRow("after row 3") << true << QByteArray("</row><row r=\"4\">");
        QTest::newRow("inside row 4, in a tag") << true << QByteArray("<c r=\"A");
        QTest::newRow("inside row 4, in a value") << true << QByteArray("<v>");
        QTest::newRow("after the last row") << true << QByteArray("</sheetData>");
        QTest::newRow("before the last >") << true << QByteArray("</worksheet");
        QTest::newRow("shared strings, inside a text") << false << QByteArray("<t>职员");
        QTest::newRow("shared strings, between items") << false << QByteArray("</si>");
    }
    void cutParts()
    {
        QFETCH(bool, sheetCut);
        QFETCH(QByteArray, at);
        const QString path = file(u"cut.xlsx"_s);
        QVector<SheetRow> r;
        QString error;
        QByteArray sheetXml = sheet(kCutRows), shared = kCutShared;
        QVERIFY(test::WriteMinimalXlsx(path, sheetXml, shared));
        QVERIFY2(ReadFirstSheet(path, r, &error), qPrintable(error));
        QCOMPARE(r.size(), 4);
        QByteArray &part = sheetCut ? sheetXml : shared;
        const qsizetype found = part.indexOf(at);
        QVERIFY(found > 0);
        // "after row 3" ends with row 3's end tag; the others with the whole marker.
        part.truncate(found + (at.startsWith("</row><row") ? 6 : at.size()));
        QVERIFY(test::WriteMinimalXlsx(path, sheetXml, shared));
        QVERIFY(!ReadFirstSheet(path, r, &error));
        QCOMPARE(error, u"文件已损坏或不是Excel文件"_s);
        QVERIFY(r.isEmpty());
    }

    // Wherever a part is cut, the scanner that reads the large parts says it is broken once it
    // reaches the end of what is there; the whole part is not.
    void everyCut_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("sheet") << sheet(kCutRows);
        QTest::newRow("shared strings") << kCutShared;
    }
    void everyCut()
    {
        QFETCH(QByteArray, xml);
        const auto broken = [](QByteArrayView part) {
            XmlScanner x(part);
            while (x.next() != XmlScanner::End) {
            }
            return x.broken();
        };
        QVERIFY(!broken(xml));
        for (qsizetype cut = 0; cut < xml.size(); ++cut)
            if (!broken(QByteArrayView(xml).first(cut)))
                QFAIL(qPrintable(u"not broken when cut after %1 bytes: …%2"_s.arg(cut).arg(QString::fromUtf8(xml.first(cut).right(30)))));
    }

    // Parts that are whole but not well-formed, or that point at texts the package does not
    // hold, are damaged too; what spreadsheet programs write around the root is not.
    void malformedSheets_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("ok");
        const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        QTest::newRow("as written") << sheet(row) << true;
        QTest::newRow("byte order mark, blanks and a comment around the root")
            << "\xEF\xBB\xBF" + sheet(row) + "\r\n<!-- end -->\n" << true;
        QTest::newRow("an end tag for another element")
            << sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></row></c>") << false;
        QTest::newRow("an end tag too many") << sheet(row + "</row>") << false;
        QTest::newRow("a second root") << sheet(row) + "<worksheet/>" << false;
        QTest::newRow("text after the root") << sheet(row) + "row 2" << false;
        QTest::newRow("an attribute never closed") << sheet("<row r=\"1><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << false;
        QTest::newRow("nested past any sheet") << sheet(QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300)) << false;
        QTest::newRow("a shared text past the table") << sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>") << false;
        QTest::newRow("a shared text that is no index") << sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0.5</v></c></row>") << false;
        QTest::newRow("an empty part") << QByteArray() << false;
    }
    void malformedSheets()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, ok);
        const QString path = file(u"malformed.xlsx"_s);
        QVERIFY(test::WriteMinimalXlsx(path, xml, "<sst><si><t>甲</t></si></sst>"));
        QVector<SheetRow> r;
        QString error;
        QCOMPARE(ReadFirstSheet(path, r, &error), ok);
        if (ok)
            QCOMPARE(r, QVector<SheetRow>{SheetRow{u"甲"_s}});
        else
            QCOMPARE(error, u"文件已损坏或不是Excel文件"_s);
    }

    // The reader is chosen by the file's first bytes, never by its name.
    void formatByContent()
    {
        QVERIFY(writeXlsx(file(u"named.xls"_s), sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
        QCOMPARE(DetectWorkbookFormat(file(u"named.xls"_s)), WorkbookFormat::Xlsx);
        QVector<SheetRow> r;
        QVERIFY(ReadFirstSheet(file(u"named.xls"_s), r));
        QCOMPARE(r, (QVector<SheetRow>{{1.0}}));

        QFile::remove(file(u"fixture.xlsx"_s));
        QVERIFY(QFile::copy(kFixtures + u"zy.xls"_s, file(u"fixture.xlsx"_s)));
        QVERIFY(ReadFirstSheet(file(u"fixture.xlsx"_s), r));
        QCOMPARE(r.size(), 4);

        QFile text(file(u"text.xlsx"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("职员编号,职员姓名\n");
        text.close();
        QString error;
        QVERIFY(!ReadFirstSheet(text.fileName(), r, &error));
        QVERIFY(r.isEmpty());
        QCOMPARE(error, u"不是Excel文件(.xls或.xlsx)"_s);
        QVERIFY(!ReadFirstSheet(file(u"missing.xlsx"_s), r, &error));
        QCOMPARE(error, u"文件不存在"_s);

        // A zip that is no workbook, not even a package.
        QVERIFY(test::WriteZip(file(u"other.xlsx"_s), {{u"readme.txt"_s, "hello"}}));
        QVERIFY(!ReadFirstSheet(file(u"other.xlsx"_s), r, &error));
        QCOMPARE(error, u"不是Excel文件(.xls或.xlsx)"_s);
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone") << 13800138000.0 << u"13800138000"_s;
        QTest::newRow("whole") << 12.0 << u"12"_s;
        QTest::newRow("binary noise") << 0.1 + 0.2 << u"0.3"_s;
        QTest::newRow("negative") << -3.25 << u"-3.25"_s;
        QTest::newRow("no exponent, large") << 1e20 << u"100000000000000000000"_s;
        QTest::newRow("no exponent, small") << 1.5e-7 << u"0.00000015"_s;
        QTest::newRow("15 significant digits") << 123456789012345678.0 << u"123456789012346000"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value), text);
    }

    // What the writer puts down reads back the same: texts stay texts (a code with leading
    // zeros, a number in a text column), numbers numbers, dates dates; what a column cannot
    // hold as its kind goes in as text.
    void writeAndReadBack()
    {
        const QList<SheetColumn> cols{{u"编号"_s, SheetFormat::Text},
                                      {u"数量"_s, SheetFormat::Number, u"0.00"_s},
                                      {u"日期"_s, SheetFormat::Date}};
        const QVector<SheetRow> rows{{u"00012"_s, 12.5, QDate(2024, 3, 1)},
                                     {13800138000.0, u"abc"_s, u"2024-03-02"_s},
                                     {QVariant(), QVariant(), u"不是日期"_s},
                                     {u"O'Neil"_s, 0.0, QDateTime(QDate(2024, 3, 3), QTime(8, 30))}};
        const QString path = file(u"out.xlsx"_s);
        QString error;
        QVERIFY2(WriteSheet(path, u"盘点[1]"_s, cols, rows, &error), qPrintable(error));
        QVector<SheetRow> back;
        QVERIFY(ReadFirstSheet(path, back, &error));
        QCOMPARE(back.size(), 5);
        QCOMPARE(back[0], (SheetRow{u"编号"_s, u"数量"_s, u"日期"_s}));
        QCOMPARE(back[1], (SheetRow{u"00012"_s, 12.5, QDate(2024, 3, 1)}));
        QCOMPARE(back[2], (SheetRow{u"13800138000"_s, u"abc"_s, QDate(2024, 3, 2)}));
        QCOMPARE(back[3], (SheetRow{QVariant(), QVariant(), u"不是日期"_s}));
        QCOMPARE(back[4], (SheetRow{u"O'Neil"_s, 0.0, QDateTime(QDate(2024, 3, 3), QTime(8, 30))}));

        // The text columns carry "@", so what a person types there later stays text.
        const QByteArray styles = zipPart(path, u"xl/styles.xml"_s);
        QVERIFY(styles.contains("numFmtId=\"49\""));  // the built-in "@"
        QVERIFY(zipPart(path, u"xl/worksheets/sheet1.xml"_s).contains("<cols>"));
    }

    // Texts come back as written: a text holding "_xHHHH_" itself is not read as the character
    // it would name, and control characters, which the library writes in that form, come back
    // as themselves.
    void escapedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a literal carriage return escape") << u"_x000D_"_s;
        QTest::newRow("inside a remark") << u"备注_x000D_行_x000a_尾"_s;
        QTest::newRow("the escape of the underscore itself") << u"_x005F_"_s;
        QTest::newRow("escapes run together") << u"__x0041__x0042_"_s;
        QTest::newRow("not an escape: no hex digits") << u"_x00zz_"_s;
        QTest::newRow("not an escape: capital X") << u"_X000D_"_s;
        QTest::newRow("a real carriage return") << u"甲\r乙"_s;
        QTest::newRow("a control character") << u"甲\x01乙"_s;
    }
    void escapedTexts()
    {
        QFETCH(QString, text);
        const QString path = file(u"escapes.xlsx"_s);
        QString error;
        QVERIFY2(WriteSheet(path, u"一"_s, {{text}, {u"数量"_s, SheetFormat::Number}}, {{text, 1.0}}, &error),
                 qPrintable(error));
        QVector<SheetRow> back;
        QVERIFY2(ReadFirstSheet(path, back, &error), qPrintable(error));
        QCOMPARE(back.size(), 2);
        QCOMPARE(SheetCell(back[0], 0), QVariant(text));  // the heading
        QCOMPARE(SheetCell(back[1], 0), QVariant(text));
    }

    // An existing file is replaced by a complete one; a file that cannot be written leaves
    // nothing behind and says why.
    void replaceAndFail()
    {
        const QString path = file(u"replace.xlsx"_s);
        const QList<SheetColumn> cols{{u"编号"_s}};
        QVERIFY(WriteSheet(path, u"一"_s, cols, {{u"旧"_s}}));
        QVERIFY(WriteSheet(path, u"二"_s, cols, {{u"新"_s}}));
        QVector<SheetRow> back;
        QVERIFY(ReadFirstSheet(path, back));
        QCOMPARE(SheetCell(back.value(1), 0), QVariant(u"新"_s));

        QString error;
        QVERIFY(!WriteSheet(file(u"no/such/folder/x.xlsx"_s), u"一"_s, cols, {}, &error));
        QVERIFY(!error.isEmpty());
        // Renaming over a folder fails: the folder stays, and no temporary file is left.
        QVERIFY(QDir(dir.path()).mkpath(u"taken.xlsx"_s));
        QVERIFY(!WriteSheet(file(u"taken.xlsx"_s), u"一"_s, cols, {}, &error));
        QVERIFY(QFileInfo(file(u"taken.xlsx"_s)).isDir());
        QCOMPARE(QDir(dir.path()).entryList({u".taken*"_s}, QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
