// Master-data workbooks as office programs save them import what the sheet shows, the same from
// .xls and .xlsx: codes, names and prices from formulas, partly formatted texts, booleans; error
// and boolean cells in a number column are refused alike; dates styled by their column (as
// Gnumeric saves the employee sheet) import as dates; and every finding names the sheet row.
#include "SheetFiles.h"
#include "TestDb.h"
#include "XlsFiles.h"

#include "core/access/Rights.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"
#include "core/exchange/MasterExchange.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;
using test::XlsCell;

namespace {

// Which file the same sheet is saved as.
enum class Saved { Xls, XlsSmall, Xlsx };

// Returns the path of the saved sheet, or an empty string when writing fails, which goodsAsShown
// checks before reading. Xls and XlsSmall share one file name, so each save replaces the one
// before.
QString write(const QTemporaryDir &dir, Saved as, const QList<XlsCell> &cells)
{
    const QString path = dir.filePath(as == Saved::Xlsx ? u"sheet.xlsx"_s : u"sheet.xls"_s);
    if (as == Saved::Xlsx)
        return test::WriteXlsxCells(path, cells) ? path : QString();
    test::XlsLayout layout;
    // The two .xls kinds differ in this flag alone; the cells and the rest of the layout are the
    // same.
    layout.miniStream = as == Saved::XlsSmall;
    QFile f(path);
    const QByteArray bytes = test::XlsWorkbook(cells, layout);
    // The size check catches a short write. QFile buffers, but f is closed, and so flushed, when
    // the function returns, before the caller opens the path.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

// The entity's headings in row 1.
QList<XlsCell> headings(ExchangeEntity e)
{
    QList<XlsCell> cells;
    const ExchangeSheet &sheet = ExchangeSheetOf(e);
    // Headings go in by the entity's own column order, the same index column() returns, so a cell
    // placed by heading lands under it.
    for (int c = 0; c < sheet.columns.size(); ++c)
        cells << XlsCell{0, c, XlsCell::Text, sheet.columns.at(c).heading};
    return cells;
}

// The heading must match exactly. The -1 for an unknown one is not checked by the callers here,
// which put the result straight into an XlsCell.
int column(ExchangeEntity e, const QString &heading)
{
    const ExchangeSheet &sheet = ExchangeSheetOf(e);
    for (int c = 0; c < sheet.columns.size(); ++c)
        if (sheet.columns.at(c).heading == heading)
            return c;
    return -1;
}

// Rows count from 0 with the headings in row 0, so row 3 here is row 4 of the sheet. Columns are
// looked up in the goods entity only.
XlsCell cell(int row, const QString &heading, XlsCell::Kind kind, const QVariant &value, int format = 0)
{
    return XlsCell{row, column(ExchangeEntity::HP, heading), kind, value, format};
}

// Row 3 of the sheet is left empty, so sheet rows and grid rows part.
QList<XlsCell> goodsSheet(const QList<XlsCell> &more)
{
    QList<XlsCell> cells = headings(ExchangeEntity::HP);
    // Two goods, F001 in sheet row 2 and F002 in sheet row 4. F002 has no retail price, which
    // leaves that place free for the bad cell refusedAlike adds.
    cells << cell(1, u"货品编号"_s, XlsCell::Formula, u"F001"_s)  // ="F"&"001"
          << cell(1, u"货品名称"_s, XlsCell::RichText, u"雪糕大红"_s)
          << cell(1, u"规格"_s, XlsCell::RichText, u"330ml"_s)
          << cell(1, u"基本单位编号"_s, XlsCell::Text, u"001"_s)
          << cell(1, u"基本单位零售价"_s, XlsCell::Number, 3.5)
          << cell(1, u"基本单位最低售价"_s, XlsCell::Formula, u"5.00"_s)  // =TEXT(5;"0.00")
          << cell(1, u"基本单位预设售价1"_s, XlsCell::Formula, 3.15)      // =I2*0.9
          << cell(1, u"辅助单位1编号"_s, XlsCell::Text, u"002"_s)
          << cell(1, u"辅助单位1关系"_s, XlsCell::Number, 24.0)
          << cell(1, u"辅助单位1零售价"_s, XlsCell::Formula, 84.0)  // =I2*P2
          << cell(1, u"备注"_s, XlsCell::BoolErr, true)
          << cell(1, u"分类编号"_s, XlsCell::Formula, u"01"_s)
          << cell(3, u"货品编号"_s, XlsCell::Text, u"F002"_s)
          << cell(3, u"货品名称"_s, XlsCell::Formula, u"雪糕小"_s)
          << cell(3, u"基本单位编号"_s, XlsCell::Formula, u"001"_s)
          << cell(3, u"备注"_s, XlsCell::Formula, false)
          << cell(3, u"分类编号"_s, XlsCell::Text, u"01"_s);
    return cells + more;
}

}  // namespace

// QFETCH and addColumn need both types known to the meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Saved)
Q_DECLARE_METATYPE(kalmor::test::XlsCell)

class TestOfficeImport : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QTemporaryDir dir;

    // Kept out of the private slots, or QtTest would run it as a test of its own.
    void formats()
    {
        QTest::addColumn<Saved>("saved");
        QTest::newRow("xls") << Saved::Xls;
        QTest::newRow("xls, small") << Saved::XlsSmall;
        QTest::newRow("xlsx") << Saved::Xlsx;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(dir.isValid());
        // Messages are dropped; the tests judge by outcomes, returned lines and what the tables
        // hold.
        SetCoreMessageHandler([](const QString &) {});
    }
    // QtTest calls this before every data row, not just every function, so each row starts with a
    // database of its own. The zero count in refusedAlike relies on that.
    void init()
    {
        CurCZYID = 1;
        QVERIFY(db.create());
        // The unit codes goodsSheet names, 001 for the base unit and 002 for the auxiliary one;
        // the category 01 it names follows.
        for (const auto &[code, name] : {std::pair{u"001"_s, u"个"_s}, {u"002"_s, u"盒"_s}})
            QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH, DWMC) VALUES (?, ?)"_s, {code, name}));
        QVERIFY(ExecSQLText(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1, '01', '冷饮')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO BM (BMBH, BMMC) VALUES ('01', '销售部')"_s));
    }
    // Runs after a failed check too, so a failure leaves neither the user number nor the database
    // to the next row.
    void cleanup()
    {
        CurCZYID = 0;
        db.drop();
    }

    // The goods as the sheet shows them, whichever way it was saved.
    void goodsAsShown_data() { formats(); }
    void goodsAsShown()
    {
        QFETCH(Saved, saved);
        const QString path = write(dir, saved, goodsSheet({}));
        QVERIFY(!path.isEmpty());
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, path);
        QCOMPARE(read.outcome, ExchangeRead::Read);
        // Sheet rows count from 1 with the headings as row 1. The empty row 3 yields no entry, so
        // the second row read is sheet row 4.
        QCOMPARE(read.sheetRows, (QList<int>{2, 4}));
        const ExchangeImport imported = ImportExchangeRows(ExchangeEntity::HP, read.rows, {1, 2}, read.sheetRows);
        QVERIFY2(imported.ok, qPrintable(imported.message + imported.lines.join(u'\n')));

        QSqlQuery q;
        // The joins are inner ones: no row comes back unless the category was found and both the
        // base unit (XM=0) and the first auxiliary unit (XM=1) were written.
        QVERIFY(OpenSQL(q, u"SELECT H.HPMC, H.GG, H.BZ, F.FLBH, D.LSJ, D.ZDSJ, D.YSSJ1, A.DWGX, A.LSJ FROM HP H "
                           "JOIN HPFL F ON F.ID=H.FLID JOIN DDW D ON D.HPID=H.ID AND D.XM=0 "
                           "JOIN DDW A ON A.HPID=H.ID AND A.XM=1 WHERE H.HPBH='F001'"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"雪糕大红"_s);
        QCOMPARE(q.value(1).toString(), u"330ml"_s);
        // A boolean in a text column is stored as the word the sheet shows.
        QCOMPARE(q.value(2).toString(), u"TRUE"_s);
        QCOMPARE(q.value(3).toString(), u"01"_s);
        QCOMPARE(q.value(4).toDouble(), 3.5);
        // The formula's result was the text "5.00"; a text that reads as a number is accepted in a
        // number column, unlike the "五元" refused below.
        QCOMPARE(q.value(5).toDouble(), 5.0);
        QCOMPARE(q.value(6).toDouble(), 3.15);
        QCOMPARE(q.value(7).toDouble(), 24.0);
        QCOMPARE(q.value(8).toDouble(), 84.0);
        QVERIFY(OpenSQL(q, u"SELECT H.HPMC, H.BZ, U.DWBH FROM HP H JOIN DDW D ON D.HPID=H.ID AND D.XM=0 "
                           "JOIN DW U ON U.ID=D.DWID WHERE H.HPBH='F002'"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"雪糕小"_s);
        QCOMPARE(q.value(1).toString(), u"FALSE"_s);
        QCOMPARE(q.value(2).toString(), u"001"_s);
    }

    // An error or a boolean where a number belongs is refused with the same line whichever way
    // the sheet was saved, naming the row in the grid and in the sheet; nothing is written.
    void refusedAlike_data()
    {
        QTest::addColumn<Saved>("saved");
        QTest::addColumn<XlsCell>("bad");
        QTest::addColumn<QString>("line");
        // Built by hand because cell() takes no error code: 0x07 is #DIV/0! and 0x2A is #N/A.
        const XlsCell div0{3, column(ExchangeEntity::HP, u"基本单位零售价"_s), XlsCell::Formula, {}, 0, 0x07};
        const XlsCell typedNa{3, column(ExchangeEntity::HP, u"基本单位零售价"_s), XlsCell::BoolErr, {}, 0, 0x2A};
        const XlsCell yes = cell(3, u"基本单位零售价"_s, XlsCell::BoolErr, true);
        const XlsCell formulaYes = cell(3, u"基本单位零售价"_s, XlsCell::Formula, true);
        const XlsCell word = cell(3, u"基本单位零售价"_s, XlsCell::Formula, u"五元"_s);
        for (const auto &[name, saved] : {std::pair{"xls", Saved::Xls}, {"xls, small", Saved::XlsSmall}, {"xlsx", Saved::Xlsx}}) {
            // The return type is spelled out because a deduced one would drop the reference, and
            // << has to fill the row QtTest keeps.
            const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s, %s", what, name); };
            row("formula #DIV/0!") << saved << div0 << u"第2行（工作表第4行），基本单位零售价['#DIV/0!']不是有效的数字"_s;
            row("typed #N/A") << saved << typedNa << u"第2行（工作表第4行），基本单位零售价['#N/A']不是有效的数字"_s;
            row("typed TRUE") << saved << yes << u"第2行（工作表第4行），基本单位零售价['TRUE']不是有效的数字"_s;
            row("formula TRUE") << saved << formulaYes << u"第2行（工作表第4行），基本单位零售价['TRUE']不是有效的数字"_s;
            row("formula text") << saved << word << u"第2行（工作表第4行），基本单位零售价['五元']不是有效的数字"_s;
        }
    }
    void refusedAlike()
    {
        QFETCH(Saved, saved);
        QFETCH(XlsCell, bad);
        QFETCH(QString, line);
        const QString path = write(dir, saved, goodsSheet({bad}));
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::HP, path);
        QCOMPARE(read.outcome, ExchangeRead::Read);
        // Both rows are handed over though only the second is bad. The count of 0 below shows that
        // the good F001 is held back with it.
        const ExchangeImport imported = ImportExchangeRows(ExchangeEntity::HP, read.rows, {1, 2}, read.sheetRows);
        QVERIFY(!imported.ok);
        QCOMPARE(imported.lines, QStringList{line});
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM HP"_s).toInt(), 0);
    }

    // The employee sheet as Gnumeric saves it: the date format on the columns, the cells bare;
    // a date under its row's format as well. Both read and import as dates.
    void datesStyledByColumnOrRow()
    {
        const ExchangeSheet &sheet = ExchangeSheetOf(ExchangeEntity::ZY);
        QByteArray header = "<row r=\"1\">", first = "<row r=\"2\">", second = "<row r=\"3\" s=\"1\" customFormat=\"1\">";
        for (int c = 0; c < sheet.columns.size(); ++c) {
            // One letter per column, which works up to 26 columns.
            const QByteArray ref = QByteArray(1, char('A' + c));
            header += "<c r=\"" + ref + "1\" t=\"inlineStr\"><is><t>" + sheet.columns.at(c).heading.toUtf8() + "</t></is></c>";
        }
        // F2 and H2 carry no style, so only their columns make them dates: 33010 is 1990-05-17 and
        // 43890 is 2020-02-29.
        first += "<c r=\"A2\" t=\"inlineStr\"><is><t>Z01</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>张三</t></is></c>"
                 "<c r=\"F2\"><v>33010</v></c><c r=\"H2\"><v>43890</v></c>";
        // F3 lies under both a row style and a column style, each a date format; 32000 is
        // 1987-08-11. H3 is left out altogether.
        second += "<c r=\"A3\" s=\"0\" t=\"inlineStr\"><is><t>Z02</t></is></c><c r=\"B3\" t=\"inlineStr\"><is><t>李四</t></is></c>"
                  "<c r=\"F3\"><v>32000</v></c>";
        // Column numbers count from 1, so 6 is F and 8 is H. Style 2 is the third entry of the
        // StylesXml list below, format 164.
        const QByteArray cols = "<col min=\"1\" max=\"5\" style=\"0\"/><col min=\"6\" max=\"6\" style=\"2\"/>"
                                "<col min=\"7\" max=\"7\" style=\"0\"/><col min=\"8\" max=\"8\" style=\"2\"/>";
        const QString path = dir.filePath(u"zy.xlsx"_s);
        QVERIFY(test::WriteMinimalXlsx(path, test::SheetXml(header + "</row>" + first + "</row>" + second + "</row>", cols), {},
                                       {}, test::StylesXml({0, 14, 164}, {{164, u"yyyy\\-mm\\-dd"_s}})));
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::ZY, path);
        QCOMPARE(read.outcome, ExchangeRead::Read);
        const ExchangeImport imported = ImportExchangeRows(ExchangeEntity::ZY, read.rows, {1, 2}, read.sheetRows);
        QVERIFY2(imported.ok, qPrintable(imported.message + imported.lines.join(u'\n')));
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT ZYBH, CSRQ, RZRQ FROM ZY WHERE ZYBH IN ('Z01', 'Z02') ORDER BY ZYBH"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toDate(), QDate(1990, 5, 17));
        QCOMPARE(q.value(2).toDate(), QDate(2020, 2, 29));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toDate(), QDate(1987, 8, 11));
        // The date style of column H alone makes no value: without a cell the date stays null.
        QVERIFY(q.value(2).isNull());
    }
};

QTEST_GUILESS_MAIN(TestOfficeImport)
#include "tst_officeimport.moc"
