// Workbooks as office programs write them read as the sheet shows them, the same from .xls and
// .xlsx: a formula's last result (a number, a date under a date format, a text, a boolean, an
// error), a text with formatting runs, a boolean or an error typed in. In .xlsx a cell without
// a style of its own takes its row's or its column's. A file of another kind (an OpenDocument
// sheet, a Word document) is told it is not an Excel file.
#include "SheetFiles.h"
#include "XlsFiles.h"

#include "core/exchange/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;
using test::XlsCell;

Q_DECLARE_METATYPE(kalmor::test::XlsCell)

namespace {

const QString kNotExcel = u"不是Excel文件(.xls或.xlsx)"_s;

using Parts = QList<QPair<QString, QByteArray>>;  // a zip's parts

// Styles of the .xlsx files: 0 General, 1 the built-in date, 2 the workbook's own date format
// (as XlsWorkbook's 164), 3 General again.
QByteArray styles() { return test::StylesXml({0, 14, 164, 0}, {{164, u"yyyy\"年\"m\"月\"d\"日\""_s}}); }

QString cjkText(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t(0x4E00 + i % 5000));
    return s;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Row 1 a heading, row 2 the cell at B2 between two texts, row 3 a number: the cell's
// neighbours keep their places whatever records the cell takes.
QList<XlsCell> sheetAround(XlsCell cell)
{
    cell.row = 1;
    cell.column = 1;
    return {{0, 0, XlsCell::Text, u"编号"_s},
            {1, 0, XlsCell::Text, u"前"_s},
            cell,
            {1, 2, XlsCell::Text, u"后"_s},
            {2, 0, XlsCell::Number, 7.0}};
}

void compareCell(const QVariant &got, const QVariant &expected)
{
    QCOMPARE(got.typeId(), expected.typeId());
    QCOMPARE(got, expected);
}

}  // namespace

class TestOfficeCells : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // One cell of each kind, from both formats; the .xls in the regular sectors and in the mini
    // stream (a small workbook, as Gnumeric writes it), and with a shared formula's record between
    // a formula and its text.
    void shownValues_data()
    {
        QTest::addColumn<XlsCell>("cell");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QVariant>("shown");
        const auto formula = [](const QVariant &v, int format = 0) { return XlsCell{1, 1, XlsCell::Formula, v, format}; };
        const auto error = [](XlsCell::Kind kind, int code) { return XlsCell{1, 1, kind, {}, 0, code}; };
        QTest::newRow("typed number") << XlsCell{1, 1, XlsCell::Number, 12.5} << false << QVariant(12.5);
        QTest::newRow("typed date") << XlsCell{1, 1, XlsCell::Number, 45352.0, 14} << false << QVariant(QDate(2024, 3, 1));
        QTest::newRow("formula number") << formula(3.15) << false << QVariant(3.15);
        QTest::newRow("formula date") << formula(45352.0, 14) << false << QVariant(QDate(2024, 3, 1));
        QTest::newRow("formula date, own format") << formula(33010.0, 164) << false << QVariant(QDate(1990, 5, 17));
        QTest::newRow("formula date, 1904") << formula(43890.0, 14) << true << QVariant(QDate(2024, 3, 1));
        QTest::newRow("formula text") << formula(u"5.00"_s) << false << QVariant(u"5.00"_s);
        QTest::newRow("formula code with zeros") << formula(u"F001"_s) << false << QVariant(u"F001"_s);
        QTest::newRow("formula Chinese text") << formula(u"雪糕大"_s) << false << QVariant(u"雪糕大"_s);
        QTest::newRow("formula long text") << formula(cjkText(9000)) << false << QVariant(cjkText(9000));
        QTest::newRow("formula empty text") << formula(u""_s) << false << QVariant();
        QTest::newRow("formula empty result") << formula(QVariant()) << false << QVariant();
        QTest::newRow("formula true") << formula(true) << false << QVariant(true);
        QTest::newRow("formula false") << formula(false) << false << QVariant(false);
        QTest::newRow("formula #DIV/0!") << error(XlsCell::Formula, 0x07) << false << QVariant(u"#DIV/0!"_s);
        QTest::newRow("formula #N/A") << error(XlsCell::Formula, 0x2A) << false << QVariant(u"#N/A"_s);
        QTest::newRow("rich text") << XlsCell{1, 1, XlsCell::RichText, u"330ml"_s} << false << QVariant(u"330ml"_s);
        QTest::newRow("rich Chinese text") << XlsCell{1, 1, XlsCell::RichText, u"雪糕大红"_s} << false << QVariant(u"雪糕大红"_s);
        QTest::newRow("typed true") << XlsCell{1, 1, XlsCell::BoolErr, true} << false << QVariant(true);
        QTest::newRow("typed false") << XlsCell{1, 1, XlsCell::BoolErr, false} << false << QVariant(false);
        QTest::newRow("typed error") << error(XlsCell::BoolErr, 0x07) << false << QVariant(u"#DIV/0!"_s);
    }
    void shownValues()
    {
        QFETCH(XlsCell, cell);
        QFETCH(bool, date1904);
        QFETCH(QVariant, shown);
        const auto check = [&](const QVector<SheetRow> &rows) {
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows[0], SheetRow{u"编号"_s});
            compareCell(SheetCell(rows[1], 1), shown);
            QCOMPARE(SheetCell(rows[1], 0), QVariant(u"前"_s));
            QCOMPARE(SheetCell(rows[1], 2), QVariant(u"后"_s));
            QCOMPARE(rows[2], SheetRow{7.0});
        };
        const QList<XlsCell> cells = sheetAround(cell);
        QVector<SheetRow> rows;
        QString error;
        const QString xlsx = dir.filePath(u"cell.xlsx"_s), xls = dir.filePath(u"cell.xls"_s);
        QVERIFY(test::WriteXlsxCells(xlsx, cells, date1904));
        QVERIFY2(ReadFirstSheet(xlsx, rows, &error), qPrintable(error));
        check(rows);
        const test::XlsLayout layouts[] = {{false, false, date1904}, {true, false, date1904}, {false, true, date1904}};
        for (const test::XlsLayout &layout : layouts) {
            QVERIFY(writeFile(xls, test::XlsWorkbook(cells, layout)));
            QVERIFY2(ReadFirstSheet(xls, rows, &error), qPrintable(error));
            check(rows);
            if (QTest::currentTestFailed())
                qWarning() << "xls, mini stream" << layout.miniStream << "shared formula" << layout.sharedFormulas;
        }
    }

    // A formula that says its text follows, without the STRING record that holds it, is damage,
    // not an empty cell.
    void formulaTextMissing()
    {
        QByteArray book = test::XlsWorkbook({{0, 0, XlsCell::Formula, u"F001"_s}, {0, 1, XlsCell::Number, 1.0}});
        const qsizetype string = book.indexOf(QByteArray("\x07\x02\x07\x00", 4));  // STRING of 7 bytes
        QVERIFY(string > 0);
        book[string] = char(0xEB);  // now a record nobody reads
        const QString path = dir.filePath(u"missing.xls"_s);
        QVERIFY(writeFile(path, book));
        QVector<SheetRow> rows;
        QString error;
        QVERIFY(!ReadFirstSheet(path, rows, &error));
        QCOMPARE(error, u"文件已损坏或不是Excel文件"_s);
    }

    // A number without a style of its own shows as its row's format says (when the row says it
    // carries one), else as its column's; a style of its own, even General, holds.
    void inheritedStyles_data()
    {
        QTest::addColumn<QByteArray>("cols");
        QTest::addColumn<QByteArray>("row");   // the attributes of row 2
        QTest::addColumn<QByteArray>("cell");  // the attributes of B2 besides its place
        QTest::addColumn<QVariant>("shown");
        const QVariant date = QDate(1990, 5, 17);
        QTest::newRow("column date") << QByteArray("<col min=\"2\" max=\"2\" style=\"1\"/>") << QByteArray() << QByteArray() << date;
        QTest::newRow("column range, own format")
            << QByteArray("<col min=\"1\" max=\"1\" style=\"0\"/><col min=\"2\" max=\"256\" style=\"2\"/>") << QByteArray()
            << QByteArray() << date;
        QTest::newRow("other column") << QByteArray("<col min=\"3\" max=\"9\" style=\"1\"/>") << QByteArray() << QByteArray()
                                      << QVariant(33010.0);
        QTest::newRow("own style holds") << QByteArray("<col min=\"2\" max=\"2\" style=\"1\"/>") << QByteArray()
                                         << QByteArray("s=\"0\"") << QVariant(33010.0);
        QTest::newRow("row date") << QByteArray() << QByteArray("s=\"1\" customFormat=\"1\"") << QByteArray() << date;
        QTest::newRow("row style not in use") << QByteArray() << QByteArray("s=\"1\"") << QByteArray() << QVariant(33010.0);
        QTest::newRow("row over column") << QByteArray("<col min=\"2\" max=\"2\" style=\"1\"/>")
                                         << QByteArray("s=\"3\" customFormat=\"1\"") << QByteArray() << QVariant(33010.0);
        QTest::newRow("first of overlapping ranges")
            << QByteArray("<col min=\"2\" max=\"4\" style=\"1\"/><col min=\"1\" max=\"16384\" style=\"3\"/>") << QByteArray()
            << QByteArray() << date;
    }
    void inheritedStyles()
    {
        QFETCH(QByteArray, cols);
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, cell);
        QFETCH(QVariant, shown);
        const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>出生日期</t></is></c></row>"
                                "<row r=\"2\" " + row + "><c r=\"A2\" t=\"inlineStr\"><is><t>E001</t></is></c>"
                                "<c r=\"B2\" " + cell + "><v>33010</v></c></row>";
        const QString path = dir.filePath(u"styled.xlsx"_s);
        QVERIFY(test::WriteMinimalXlsx(path, test::SheetXml(rows, cols), {}, {}, styles()));
        QVector<SheetRow> read;
        QString error;
        QVERIFY2(ReadFirstSheet(path, read, &error), qPrintable(error));
        compareCell(SheetCell(read.value(1), 1), shown);
        QCOMPARE(SheetCell(read.value(1), 0), QVariant(u"E001"_s));  // a text stays a text
    }

    // Files of other kinds are said to be no Excel files; a damaged one is still damaged.
    void otherFiles_data()
    {
        QTest::addColumn<Parts>("parts");  // none: a compound file
        QTest::addColumn<QString>("error");
        const QByteArray rels =
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"%1\"/></Relationships>";
        const QByteArray content = "<?xml version=\"1.0\"?><office:document-content/>";
        QTest::newRow("OpenDocument sheet")
            << Parts{{u"mimetype"_s, "application/vnd.oasis.opendocument.spreadsheet"}, {u"content.xml"_s, content}}
            << u"这是OpenDocument表格文件(.ods)，不是Excel文件，请在表格程序中另存为Excel工作簿(.xlsx)后再打开"_s;
        QTest::newRow("OpenDocument text")
            << Parts{{u"mimetype"_s, "application/vnd.oasis.opendocument.text"}, {u"content.xml"_s, content}} << kNotExcel;
        QTest::newRow("Word document") << Parts{{u"[Content_Types].xml"_s, "<Types/>"},
                                                {u"_rels/.rels"_s, QByteArray(rels).replace("%1", "word/document.xml")},
                                                {u"word/document.xml"_s, "<w:document/>"}}
                                       << kNotExcel;
        QTest::newRow("binary workbook") << Parts{{u"[Content_Types].xml"_s, "<Types/>"},
                                                  {u"_rels/.rels"_s, QByteArray(rels).replace("%1", "xl/workbook.bin")}}
                                         << u"不支持Excel二进制工作簿(.xlsb)，请在Excel中另存为.xlsx后再打开"_s;
        QTest::newRow("a zip of photos") << Parts{{u"photo.jpg"_s, "\xFF\xD8\xFF"}} << kNotExcel;
        QTest::newRow("workbook part lost") << Parts{{u"[Content_Types].xml"_s, "<Types/>"},
                                                     {u"_rels/.rels"_s, QByteArray(rels).replace("%1", "xl/workbook.xml")}}
                                            << u"文件已损坏或不是Excel文件"_s;
        QTest::newRow("Word 97 document") << Parts{} << kNotExcel;
    }
    void otherFiles()
    {
        QFETCH(Parts, parts);
        QFETCH(QString, error);
        const QString path = dir.filePath(u"other.xls"_s);
        if (parts.isEmpty())
            QVERIFY(writeFile(path, test::CompoundFileBytes({{u"WordDocument"_s, QByteArray(4096, 'w')}})));
        else
            QVERIFY(test::WriteZip(path, parts));
        QVector<SheetRow> rows;
        QString why;
        QVERIFY(!ReadFirstSheet(path, rows, &why));
        QCOMPARE(why, error);
    }
};

QTEST_GUILESS_MAIN(TestOfficeCells)
#include "tst_officecells.moc"
